// Page ranges of the host's options.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework {

// A set of page numbers parsed from text such as "2-3".
class PageRange : public FrameworkObject {
 public:
  void Dispose() override;
  ~PageRange() override;
  virtual std::wstring ToString();
  bool ContainsPage(int32_t page);
  int First_get();
  static std::shared_ptr<PageRange> SafeParse(const wchar_t* text);
};

}  // namespace TarnFramework
