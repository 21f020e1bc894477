#include "framework/text_objects.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Plumbing {

TARN_WRAPPER_LIFETIME(Paragraph, "delete_TarnFramework_Model_Plumbing_Paragraph")

std::vector<std::shared_ptr<Run>> Paragraph::GetRuns() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Paragraph_GetRuns");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Plumbing_RunsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_RunsCollection_getitem");
  return ReadCollection<Run>(native(handle_), size, getitem, Wrap<Run>);
}

std::shared_ptr<ParagraphStyle> Paragraph::GetParagraphStyle() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Paragraph_GetParagraphStyle");
  return Wrap<ParagraphStyle>(native(handle_));
}

std::shared_ptr<List> Paragraph::GetAttachedList() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Paragraph_GetAttachedList");
  return Wrap<List>(native(handle_));
}

int Paragraph::AttachedListLevel_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_Paragraph_AttachedListLevel_get");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(Run, "delete_TarnFramework_Model_Plumbing_Run")

std::wstring Run::GetText() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_Run_GetText");
  return FromNativeWideString(native(handle_));
}

std::shared_ptr<TextStyle> Run::GetTextStyle() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Run_GetTextStyle");
  return Wrap<TextStyle>(native(handle_));
}

std::shared_ptr<Hyperlink> Run::GetHyperlink() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Run_GetHyperlink");
  const Handle handle = native(handle_);
  if (handle == 0) return {};
  static const auto type = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObject_GetObjectType");
  if (type(handle) == kInternalHyperlinkType) return Wrap<InternalHyperlink>(handle);
  return Wrap<ExternalHyperlink>(handle);
}

std::shared_ptr<Bookmark> Run::GetBookmarkStart() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Run_GetBookmarkStart");
  return Wrap<Bookmark>(native(handle_));
}

std::shared_ptr<Bookmark> Run::GetBookmarkEnd() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Run_GetBookmarkEnd");
  return Wrap<Bookmark>(native(handle_));
}

bool Run::IsPageNumberField_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_Run_IsPageNumberField_get");
  return native(handle_) != 0;
}

}  // namespace TarnFramework::Model::Plumbing
