// The document model of the host's open document.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework::Model {

// The document model of the host's open document.
class CoreModel : public FrameworkObject {
 public:
  void Dispose() override;
  ~CoreModel() override;
  virtual void Close();
  static std::shared_ptr<CoreModel> WrapNativeModel(void* native_model);
  std::shared_ptr<Plumbing::Section> GetDefaultSection();
  std::shared_ptr<Layout::LayoutDocument> GetLayout();
  std::shared_ptr<Topic> GetTopic();
  int GetPageWasAutoRotated(uint32_t page);
};

}  // namespace TarnFramework::Model
