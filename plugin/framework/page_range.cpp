#include "framework/page_range.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework {

TARN_WRAPPER_LIFETIME(PageRange, "delete_TarnFramework_PageRange")

std::wstring PageRange::ToString() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_PageRange_ToString");
  return FromNativeWideString(native(handle_));
}

bool PageRange::ContainsPage(int32_t page) {
  static const auto native = NativeFunction<int32_t(Handle, int32_t)>("TarnFramework_PageRange_ContainsPage__SWIG_1");
  return native(handle_, page) != 0;
}

int PageRange::First_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_PageRange_First_get");
  return native(handle_);
}

std::shared_ptr<PageRange> PageRange::SafeParse(const wchar_t* text) {
  static const auto native = NativeFunction<Handle(const wchar_t*)>("TarnFramework_PageRange_SafeParse");
  return Wrap<PageRange>(native(text));
}

}  // namespace TarnFramework
