#include "framework/layout_objects.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Layout {

TARN_WRAPPER_LIFETIME(LayoutObject, "delete_TarnFramework_Model_Layout_LayoutObject")

std::shared_ptr<Interop::RectangleF> LayoutObject::GetBounds() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetBounds");
  return Wrap<Interop::RectangleF>(native(handle_));
}

int LayoutObject::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetID");
  return native(handle_);
}

int LayoutObject::GetPageNumber() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetPageNumber");
  return native(handle_);
}

int LayoutObject::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutObject::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutObject::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

int LayoutObject::GetObjectType() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetObjectType");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(LayoutPage, "delete_TarnFramework_Model_Layout_LayoutPage")

int LayoutPage::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutPage_GetID");
  return native(handle_);
}

int LayoutPage::GetPageNumber() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutPage_GetPageNumber");
  return native(handle_);
}

int LayoutPage::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutPage_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutPage::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutPage_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutPage::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutPage_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutPage::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutPage_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

TARN_WRAPPER_LIFETIME(LayoutImage, "delete_TarnFramework_Model_Layout_LayoutImage")

int LayoutImage::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutImage_GetID");
  return native(handle_);
}

int LayoutImage::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutImage_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutImage::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutImage_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutImage::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutImage_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

TARN_WRAPPER_LIFETIME(LayoutGraphic, "delete_TarnFramework_Model_Layout_LayoutGraphic")

int LayoutGraphic::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutGraphic_GetID");
  return native(handle_);
}

int LayoutGraphic::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutGraphic_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutGraphic::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutGraphic_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutGraphic::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutGraphic_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

TARN_WRAPPER_LIFETIME(LayoutGroup, "delete_TarnFramework_Model_Layout_LayoutGroup")

int LayoutGroup::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutGroup_GetID");
  return native(handle_);
}

int LayoutGroup::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutGroup_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutGroup::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutGroup_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutGroup::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutGroup_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutGroup::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutGroup_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

TARN_WRAPPER_LIFETIME(LayoutTable, "delete_TarnFramework_Model_Layout_LayoutTable")

int LayoutTable::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutTable_GetID");
  return native(handle_);
}

int LayoutTable::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutTable_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutTable::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutTable_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutTable::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutTable_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutTable::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutTable_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

TARN_WRAPPER_LIFETIME(LayoutTextBox, "delete_TarnFramework_Model_Layout_LayoutTextBox")

int LayoutTextBox::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutTextBox_GetID");
  return native(handle_);
}

int LayoutTextBox::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutTextBox_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutTextBox::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutTextBox_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutTextBox::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutTextBox_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutTextBox::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutTextBox_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

TARN_WRAPPER_LIFETIME(LayoutParagraph, "delete_TarnFramework_Model_Layout_LayoutParagraph")

int LayoutParagraph::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutParagraph_GetID");
  return native(handle_);
}

int LayoutParagraph::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutParagraph_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutParagraph::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraph_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutParagraph::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraph_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutParagraph::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraph_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

TARN_WRAPPER_LIFETIME(LayoutParagraphLine, "delete_TarnFramework_Model_Layout_LayoutParagraphLine")

int LayoutParagraphLine::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutParagraphLine_GetID");
  return native(handle_);
}

int LayoutParagraphLine::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutParagraphLine_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutParagraphLine::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphLine_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutParagraphLine::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphLine_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::vector<std::shared_ptr<LayoutObject>> LayoutParagraphLine::GetLayoutObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphLine_GetLayoutObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Layout_LayoutObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutObjectsCollection_getitem");
  return ReadCollection<LayoutObject>(native(handle_), size, getitem, MakeLayoutObject);
}

TARN_WRAPPER_LIFETIME(LayoutParagraphWord, "delete_TarnFramework_Model_Layout_LayoutParagraphWord")

std::shared_ptr<Interop::RectangleF> LayoutParagraphWord::GetBounds() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphWord_GetBounds");
  return Wrap<Interop::RectangleF>(native(handle_));
}

int LayoutParagraphWord::GetID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutParagraphWord_GetID");
  return native(handle_);
}

int LayoutParagraphWord::GetRef() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutParagraphWord_GetRef");
  return native(handle_);
}

std::shared_ptr<Interop::SizeF> LayoutParagraphWord::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphWord_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutParagraphWord::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphWord_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::wstring LayoutParagraphWord::GetText() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Layout_LayoutParagraphWord_GetText");
  return FromNativeWideString(native(handle_));
}

TARN_WRAPPER_LIFETIME(LayoutParagraphListItem, "delete_TarnFramework_Model_Layout_LayoutParagraphListItem")

std::shared_ptr<Interop::RectangleF> LayoutParagraphListItem::GetBounds() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphListItem_GetBounds");
  return Wrap<Interop::RectangleF>(native(handle_));
}

std::shared_ptr<Interop::SizeF> LayoutParagraphListItem::GetSize() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphListItem_GetSize");
  return Wrap<Interop::SizeF>(native(handle_));
}

std::shared_ptr<Interop::Matrix> LayoutParagraphListItem::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Layout_LayoutParagraphListItem_GetTransform");
  return Wrap<Interop::Matrix>(native(handle_));
}

std::wstring LayoutParagraphListItem::GetText() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Layout_LayoutParagraphListItem_GetText");
  return FromNativeWideString(native(handle_));
}

std::shared_ptr<LayoutObject> MakeLayoutObject(Handle handle) {
  if (handle == 0) return {};
  static const auto type = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Layout_LayoutObject_GetObjectType");
  switch (type(handle)) {
    case kLayoutPageType:
      return Wrap<LayoutPage>(handle);
    case kLayoutImageType:
      return Wrap<LayoutImage>(handle);
    case kLayoutTableType:
      return Wrap<LayoutTable>(handle);
    case kLayoutGroupType:
      return Wrap<LayoutGroup>(handle);
    case kLayoutGraphicType:
      return Wrap<LayoutGraphic>(handle);
    case kLayoutTextBoxType:
      return Wrap<LayoutTextBox>(handle);
    case kLayoutParagraphType:
      return Wrap<LayoutParagraph>(handle);
    case kLayoutParagraphLineType:
      return Wrap<LayoutParagraphLine>(handle);
    case kLayoutParagraphWordType:
      return Wrap<LayoutParagraphWord>(handle);
    case kLayoutParagraphListItemType:
      return Wrap<LayoutParagraphListItem>(handle);
    default:
      return Wrap<LayoutObject>(handle);
  }
}

}  // namespace TarnFramework::Model::Layout
