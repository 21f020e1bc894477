#include "framework/core_model.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model {

// The model is closed before it is released.
void CoreModel::Dispose() {
  if (handle_ != 0) Close();
  Release<CoreModel>("delete_TarnFramework_Model_CoreModel");
}

CoreModel::~CoreModel() {
  try {
    CoreModel::Dispose();
  } catch (...) {
  }
}

void CoreModel::Close() {
  static const auto native = NativeFunction<void(Handle)>("TarnFramework_Model_CoreModel_Close");
  native(handle_);
}

std::shared_ptr<CoreModel> CoreModel::WrapNativeModel(void* native_model) {
  static const auto native = NativeFunction<Handle(void*)>("TarnFramework_Model_CoreModel_WrapNativeModel");
  return Wrap<CoreModel>(native(native_model));
}

std::shared_ptr<Plumbing::Section> CoreModel::GetDefaultSection() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_CoreModel_GetDefaultSection");
  return Wrap<Plumbing::Section>(native(handle_));
}

std::shared_ptr<Layout::LayoutDocument> CoreModel::GetLayout() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_CoreModel_GetLayout");
  return Wrap<Layout::LayoutDocument>(native(handle_));
}

std::shared_ptr<Topic> CoreModel::GetTopic() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_CoreModel_GetTopic");
  return Wrap<Topic>(native(handle_));
}

int CoreModel::GetPageWasAutoRotated(uint32_t page) {
  static const auto native = NativeFunction<int32_t(Handle, uint32_t)>("TarnFramework_Model_CoreModel_GetPageWasAutoRotated");
  return native(handle_, page);
}

}  // namespace TarnFramework::Model
