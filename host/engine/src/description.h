// Reads a JSON document description (docs/document-description.md) into a document.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "document.h"
#include "engine.h"

namespace tarn_engine {

class DescriptionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct LoadedDescription {
  std::shared_ptr<Document> document;
  std::vector<FailureRule> failures;
};

// Throws DescriptionError naming the place and the fault.
LoadedDescription LoadDescription(const std::string& utf8_json);

}  // namespace tarn_engine
