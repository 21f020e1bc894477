#include "framework/shapes.h"

#include "framework/model.h"
#include "framework/type_codes.h"

namespace TarnFramework::Model::Plumbing {

TARN_WRAPPER_LIFETIME(Shape, "delete_TarnFramework_Model_Plumbing_Shape")

std::wstring Shape::GetAltText() {
  static const auto native = NativeFunction<const wchar_t*(Handle)>("TarnFramework_Model_Plumbing_Shape_GetAltText");
  return FromNativeWideString(native(handle_));
}

int Shape::GetAnnotID() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_Shape_GetAnnotID");
  return native(handle_);
}

std::shared_ptr<MatrixSO> Shape::GetTransform() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Shape_GetTransform");
  return Wrap<MatrixSO>(native(handle_));
}

double Shape::Width_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_Shape_Width_get");
  return native(handle_);
}

double Shape::Height_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_Shape_Height_get");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(Graphic, "delete_TarnFramework_Model_Plumbing_Graphic")

TARN_WRAPPER_LIFETIME(ImageShape, "delete_TarnFramework_Model_Plumbing_ImageShape")

TARN_WRAPPER_LIFETIME(Table, "delete_TarnFramework_Model_Plumbing_Table")

std::vector<std::shared_ptr<Row>> Table::GetRows() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Table_GetRows");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Plumbing_RowsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_RowsCollection_getitem");
  return ReadCollection<Row>(native(handle_), size, getitem, Wrap<Row>);
}

std::shared_ptr<Cell> Table::GetCell(int32_t row, int32_t column) {
  static const auto native = NativeFunction<Handle(Handle, int32_t, int32_t)>("TarnFramework_Model_Plumbing_Table_GetCell");
  return Wrap<Cell>(native(handle_, row, column));
}

int Table::GetHeaderRowCount() {
  static const auto native = NativeFunction<int32_t(Handle)>("TarnFramework_Model_Plumbing_Table_GetHeaderRowCount");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(Group, "delete_TarnFramework_Model_Plumbing_Group")

std::vector<std::shared_ptr<TarnObject>> Group::GetTarnObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Group_GetTarnObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_getitem");
  return ReadCollection<TarnObject>(native(handle_), size, getitem, MakeTarnObject);
}

TARN_WRAPPER_LIFETIME(TextBox, "delete_TarnFramework_Model_Plumbing_TextBox")

std::vector<std::shared_ptr<TarnObject>> TextBox::GetTarnObjects() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_TextBox_GetTarnObjects");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_getitem");
  return ReadCollection<TarnObject>(native(handle_), size, getitem, MakeTarnObject);
}

TARN_WRAPPER_LIFETIME(Row, "delete_TarnFramework_Model_Plumbing_Row")

std::vector<std::shared_ptr<Cell>> Row::GetCells() {
  static const auto native = NativeFunction<Handle(Handle)>("TarnFramework_Model_Plumbing_Row_GetCells");
  static const auto size = NativeFunction<uint32_t(Handle)>("TarnFramework_Model_Plumbing_CellsCollection_size");
  static const auto getitem = NativeFunction<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_CellsCollection_getitem");
  return ReadCollection<Cell>(native(handle_), size, getitem, Wrap<Cell>);
}

double Row::Height_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_Row_Height_get");
  return native(handle_);
}

TARN_WRAPPER_LIFETIME(MatrixSO, "delete_TarnFramework_Model_Plumbing_MatrixSO")

double MatrixSO::XOffset_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_MatrixSO_XOffset_get");
  return native(handle_);
}

double MatrixSO::YOffset_get() {
  static const auto native = NativeFunction<double(Handle)>("TarnFramework_Model_Plumbing_MatrixSO_YOffset_get");
  return native(handle_);
}

}  // namespace TarnFramework::Model::Plumbing
