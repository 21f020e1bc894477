#include "framework/tarn_objects.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Plumbing {

TARN_WRAPPER_LIFETIME(TarnObject, "delete_TarnFramework_Model_Plumbing_TarnObject")

std::wstring TarnObject::ToString() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_TarnObject_ToString");
  return FromNativeWideString(native(handle_));
}

int TarnObject::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObject_GetID");
  return native(handle_);
}

int TarnObject::GetObjectType() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObject_GetObjectType");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(TarnCollection, "delete_TarnFramework_Model_Plumbing_TarnCollection")

std::vector<std::shared_ptr<TarnObject>> TarnCollection::GetTarnObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_getitem");
  return ReadCollection<TarnObject>(native(handle_), size, getitem, MakeTarnObject);
}

}  // namespace TarnFramework::Model::Plumbing

namespace TarnFramework::Model {

TARN_WRAPPER_LIFETIME(Topic, "delete_TarnFramework_Model_Topic")

TARN_WRAPPER_LIFETIME(BookmarksCollection, "delete_TarnFramework_Model_BookmarksCollection")

TARN_WRAPPER_LIFETIME(FontsCollection, "delete_TarnFramework_Model_FontsCollection")

TARN_WRAPPER_LIFETIME(HyperlinksCollection, "delete_TarnFramework_Model_HyperlinksCollection")

TARN_WRAPPER_LIFETIME(ListsCollection, "delete_TarnFramework_Model_ListsCollection")

TARN_WRAPPER_LIFETIME(StyleTemplatesCollection, "delete_TarnFramework_Model_StyleTemplatesCollection")

}  // namespace TarnFramework::Model

namespace TarnFramework::Model::Plumbing {

TARN_WRAPPER_LIFETIME(Section, "delete_TarnFramework_Model_Plumbing_Section")

bool Section::HasDifferentHeaderFooterForEvenPages_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_Section_HasDifferentHeaderFooterForEvenPages_get");
  return native(handle_) != 0;
}

TARN_WRAPPER_LIFETIME(HeaderFooter, "delete_TarnFramework_Model_Plumbing_HeaderFooter")

bool HeaderFooter::IsHeader_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_HeaderFooter_IsHeader_get");
  return native(handle_) != 0;
}

TARN_WRAPPER_LIFETIME(HeaderFooterBlockCollection, "delete_TarnFramework_Model_Plumbing_HeaderFooterBlockCollection")

int HeaderFooterBlockCollection::PageNumberFormat_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_HeaderFooterBlockCollection_PageNumberFormat_get");
  return native(handle_);
}

int HeaderFooterBlockCollection::PageNumberStartValue_get() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_HeaderFooterBlockCollection_PageNumberStartValue_get");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(Cell, "delete_TarnFramework_Model_Plumbing_Cell")

double Cell::Width_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_Cell_Width_get");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(TOC, "delete_TarnFramework_Model_Plumbing_TOC")

std::shared_ptr<TarnObject> MakeTarnObject(Handle handle) {
  if (handle == 0) return {};
  static const auto type = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObject_GetObjectType");
  switch (type(handle)) {
    case kTextStyleTemplateType:
      return Wrap<TextStyleTemplate>(handle);
    case kParagraphStyleTemplateType:
      return Wrap<ParagraphStyleTemplate>(handle);
    case kFontType:
      return Wrap<Font>(handle);
    case kParagraphType:
      return Wrap<Paragraph>(handle);
    case kSectionType:
      return Wrap<Section>(handle);
    case kTopicType:
      return Wrap<Topic>(handle);
    case kShapeType:
      return Wrap<Shape>(handle);
    case kGroupType:
      return Wrap<Group>(handle);
    case kImageShapeType:
      return Wrap<ImageShape>(handle);
    case kGraphicType:
      return Wrap<Graphic>(handle);
    case kTextBoxType:
      return Wrap<TextBox>(handle);
    case kTableType:
      return Wrap<Table>(handle);
    case kCellType:
      return Wrap<Cell>(handle);
    case kHeaderFooterType:
    case kHeaderFooterAlternateType:
      return Wrap<HeaderFooter>(handle);
    case kHeaderFooterBlockCollectionType:
      return Wrap<HeaderFooterBlockCollection>(handle);
    case kBookmarkType:
      return Wrap<Bookmark>(handle);
    case kListLevelsType:
      return Wrap<ListLevels>(handle);
    case kListType:
      return Wrap<List>(handle);
    case kInternalHyperlinkType:
      return Wrap<InternalHyperlink>(handle);
    case kExternalHyperlinkType:
      return Wrap<ExternalHyperlink>(handle);
    case kTOCType:
      return Wrap<TOC>(handle);
    case kStyleTemplatesCollectionType:
      return Wrap<StyleTemplatesCollection>(handle);
    case kFontsCollectionType:
      return Wrap<FontsCollection>(handle);
    case kBookmarksCollectionType:
      return Wrap<BookmarksCollection>(handle);
    case kHyperlinksCollectionType:
      return Wrap<HyperlinksCollection>(handle);
    case kListsCollectionType:
      return Wrap<ListsCollection>(handle);
    case kHyperlinkType:
      return Wrap<Hyperlink>(handle);
    case kStyleTemplateType:
      return Wrap<StyleTemplate>(handle);
    case kTarnCollectionType:
      return Wrap<TarnCollection>(handle);
    default:
      return Wrap<TarnObject>(handle);
  }
}

}  // namespace TarnFramework::Model::Plumbing
