#include "framework/hyperlinks.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Plumbing {

TARN_WRAPPER_LIFETIME(Hyperlink, "delete_TarnFramework_Model_Plumbing_Hyperlink")

TARN_WRAPPER_LIFETIME(InternalHyperlink, "delete_TarnFramework_Model_Plumbing_InternalHyperlink")

int InternalHyperlink::GetAnnotID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_InternalHyperlink_GetAnnotID");
  return native(handle_);
}

std::shared_ptr<Bookmark> InternalHyperlink::GetBookmark() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_InternalHyperlink_GetBookmark");
  return Wrap<Bookmark>(native(handle_));
}

TARN_WRAPPER_LIFETIME(ExternalHyperlink, "delete_TarnFramework_Model_Plumbing_ExternalHyperlink")

int ExternalHyperlink::GetAnnotID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_ExternalHyperlink_GetAnnotID");
  return native(handle_);
}

std::wstring ExternalHyperlink::GetDestination() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_ExternalHyperlink_GetDestination");
  return FromNativeWideString(native(handle_));
}

TARN_WRAPPER_LIFETIME(Bookmark, "delete_TarnFramework_Model_Plumbing_Bookmark")

std::wstring Bookmark::GetName() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_Bookmark_GetName");
  return FromNativeWideString(native(handle_));
}

}  // namespace TarnFramework::Model::Plumbing
