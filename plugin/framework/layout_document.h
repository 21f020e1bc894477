// The layout document: the pages of the layout and the lookup of layout objects by identifier.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/framework_object.h"
#include "framework/containers.h"

namespace TarnFramework::Model::Layout {

// The page layout of a document; its top-level objects are the pages.
class LayoutDocument : public FrameworkObject, public ILayoutObjectContainer {
 public:
  void Dispose() override;
  ~LayoutDocument() override;
  int Count_get();
  std::shared_ptr<LayoutObject> FindLayoutObject(uint32_t id);
  std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() override;
};

}  // namespace TarnFramework::Model::Layout
