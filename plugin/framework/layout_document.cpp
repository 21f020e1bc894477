#include "framework/layout_document.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Layout {

TARN_WRAPPER_LIFETIME(LayoutDocument, "delete_TarnFramework_Model_Layout_LayoutDocument")

int LayoutDocument::Count_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutDocument_Count_get");
  return native(handle_);
}

std::shared_ptr<LayoutObject> LayoutDocument::FindLayoutObject(uint32_t id) {
  static const auto native = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutDocument_FindLayoutObject");
  return MakeLayoutObject(native(handle_, id));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutDocument::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutDocument_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

}  // namespace TarnFramework::Model::Layout
