#include "framework/styles.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Plumbing {

TARN_WRAPPER_LIFETIME(Font, "delete_TarnFramework_Model_Plumbing_Font")

std::wstring Font::GetName() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_Font_GetName");
  return FromNativeWideString(native(handle_));
}

TARN_WRAPPER_LIFETIME(StyleTemplate, "delete_TarnFramework_Model_Plumbing_StyleTemplate")

std::wstring StyleTemplate::GetName() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_StyleTemplate_GetName");
  return FromNativeWideString(native(handle_));
}

TARN_WRAPPER_LIFETIME(TextStyleTemplate, "delete_TarnFramework_Model_Plumbing_TextStyleTemplate")

TARN_WRAPPER_LIFETIME(ParagraphStyleTemplate, "delete_TarnFramework_Model_Plumbing_ParagraphStyleTemplate")

TARN_WRAPPER_LIFETIME(ListLevels, "delete_TarnFramework_Model_Plumbing_ListLevels")

std::shared_ptr<ListStyle> ListLevels::GetListStyle(int32_t level) {
  static const auto native = NativeFunction<Handle(Handle, int32_t)>("TarnFramework_Model_Plumbing_ListLevels_GetListStyle");
  return Wrap<ListStyle>(native(handle_, level));
}

TARN_WRAPPER_LIFETIME(List, "delete_TarnFramework_Model_Plumbing_List")

std::shared_ptr<ListLevels> List::GetListLevels() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_List_GetListLevels");
  return Wrap<ListLevels>(native(handle_));
}

std::wstring List::GenerateLevelText(const FrameworkObject& paragraph) {
  static const auto native = NativeFunction<const wchar_t*(Handle, Handle)>("TarnFramework_Model_Plumbing_List_GenerateLevelText");
  return FromNativeWideString(native(handle_, paragraph.GetHandle()));
}

TARN_WRAPPER_LIFETIME(Style, "delete_TarnFramework_Model_Plumbing_Style")

TARN_WRAPPER_LIFETIME(TextStyle, "delete_TarnFramework_Model_Plumbing_TextStyle")

std::shared_ptr<Font> TextStyle::GetFont() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_TextStyle_GetFont");
  return Wrap<Font>(native(handle_));
}

double TextStyle::FontSize_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_TextStyle_FontSize_get");
  return native(handle_);
}

int TextStyle::FontWeight_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TextStyle_FontWeight_get");
  return native(handle_);
}

bool TextStyle::Italic_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TextStyle_Italic_get");
  return native(handle_) != 0;
}

bool TextStyle::SmallCaps_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TextStyle_SmallCaps_get");
  return native(handle_) != 0;
}

bool TextStyle::GetStrikeThrough() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TextStyle_GetStrikeThrough");
  return native(handle_) != 0;
}

int TextStyle::UnderlineType_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TextStyle_UnderlineType_get");
  return native(handle_);
}

std::shared_ptr<StyleTemplate> TextStyle::GetBasedOn() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_TextStyle_GetBasedOn");
  const Handle handle = native(handle_);
  if (handle == 0) return {};
  static const auto type = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObject_GetObjectType");
  switch (type(handle)) {
    case kTextStyleTemplateType:
      return Wrap<TextStyleTemplate>(handle);
    case kParagraphStyleTemplateType:
      return Wrap<ParagraphStyleTemplate>(handle);
    default:
      return Wrap<ListLevels>(handle);
  }
}

TARN_WRAPPER_LIFETIME(ParagraphStyle, "delete_TarnFramework_Model_Plumbing_ParagraphStyle")

TARN_WRAPPER_LIFETIME(ListStyle, "delete_TarnFramework_Model_Plumbing_ListStyle")

int ListStyle::Format_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_ListStyle_Format_get");
  return native(handle_);
}

int ListStyle::StartValue_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_ListStyle_StartValue_get");
  return native(handle_);
}

std::wstring ListStyle::GetTemplate() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_ListStyle_GetTemplate");
  return FromNativeWideString(native(handle_));
}

}  // namespace TarnFramework::Model::Plumbing
