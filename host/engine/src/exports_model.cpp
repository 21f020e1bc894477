// Model objects: the TarnObject family, collections, sections, headers and footers, cells,
// tables, rows, shapes, hyperlinks, named objects and lists.
#include "export.h"

using namespace tarn_engine;

namespace {

const ModelObject& Model(Engine& e, const char* fn, uint64_t self, Cls cls) { return e.node<ModelObject>(fn, self, cls); }

const std::shared_ptr<const Document>& DocumentOf(Engine& e, const char* fn, uint64_t self, Cls cls) {
  return e.handle(fn, self, cls).document;
}

template <class R, class Read>
R ModelField(const char* function, uint64_t self, Cls cls, Read read) {
  return Call<R>(function, [&](Engine& e, const char* fn) { return static_cast<R>(read(Model(e, fn, self, cls))); });
}

wchar_t* ModelText(const char* function, uint64_t self, Cls cls, std::u16string ModelObject::*field) {
  return Call<wchar_t*>(function, [&](Engine& e, const char* fn) { return e.give_string(Model(e, fn, self, cls).*field); });
}

// A getter handing out the object `pick` chooses, as a handle of `result`.
template <class Pick>
uint64_t ModelObjectGetter(const char* function, uint64_t self, Cls cls, Cls result, Pick pick) {
  return Call<uint64_t>(function, [&](Engine& e, const char* fn) {
    return e.give(DocumentOf(e, fn, self, cls), result, pick(Model(e, fn, self, cls)));
  });
}

}  // namespace

TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_TarnObject_ToString(uint64_t self) {
  return ModelText(__func__, self, Cls::TarnObject, &ModelObject::to_string);
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TarnObject_GetID(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::TarnObject, [](const ModelObject& o) { return o.id; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_TarnObject_GetObjectType(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::TarnObject, [](const ModelObject& o) { return o.code; });
}

TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects(uint64_t self) {
  return ModelObjectsOf(__func__, self, Cls::TarnCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Group_GetTarnObjects(uint64_t self) {
  return ModelObjectsOf(__func__, self, Cls::Group);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_TextBox_GetTarnObjects(uint64_t self) {
  return ModelObjectsOf(__func__, self, Cls::TextBox);
}
TARN_EXPORT uint32_t TarnFramework_Model_Plumbing_TarnObjectsCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::TarnObjectsCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_TarnObjectsCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::TarnObjectsCollection);
}

TARN_EXPORT int32_t TarnFramework_Model_Plumbing_Section_HasDifferentHeaderFooterForEvenPages_get(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::Section, [](const ModelObject& o) { return o.different_even_pages; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_HeaderFooter_IsHeader_get(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::HeaderFooter, [](const ModelObject& o) { return o.is_header; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_HeaderFooterBlockCollection_PageNumberFormat_get(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::HeaderFooterBlockCollection,
                             [](const ModelObject& o) { return o.page_number_format; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_HeaderFooterBlockCollection_PageNumberStartValue_get(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::HeaderFooterBlockCollection,
                             [](const ModelObject& o) { return o.page_number_start; });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_Cell_Width_get(uint64_t self) {
  return ModelField<double>(__func__, self, Cls::Cell, [](const ModelObject& o) { return o.width; });
}

TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Paragraph_GetRuns(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    return e.give_collection(Model(e, fn, self, Cls::Paragraph).runs);
  });
}
TARN_EXPORT uint32_t TarnFramework_Model_Plumbing_RunsCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::RunsCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_RunsCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::RunsCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Paragraph_GetParagraphStyle(uint64_t self) {
  return ModelObjectGetter(__func__, self, Cls::Paragraph, Cls::ParagraphStyle,
                           [](const ModelObject& o) { return o.paragraph_style; });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Paragraph_GetAttachedList(uint64_t self) {
  return ModelObjectGetter(__func__, self, Cls::Paragraph, Cls::List, [](const ModelObject& o) { return o.list; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_Paragraph_AttachedListLevel_get(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::Paragraph, [](const ModelObject& o) { return o.list_level; });
}

TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_Shape_GetAltText(uint64_t self) {
  return ModelText(__func__, self, Cls::Shape, &ModelObject::alt_text);
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_Shape_GetAnnotID(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::Shape, [](const ModelObject& o) { return o.annot_id; });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Shape_GetTransform(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) -> uint64_t {
    const ModelObject& shape = Model(e, fn, self, Cls::Shape);
    if (!shape.offset) return 0;
    auto value = std::make_unique<OffsetValue>();
    value->offset = *shape.offset;
    return e.give_value(DocumentOf(e, fn, self, Cls::Shape), std::move(value));
  });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_Shape_Width_get(uint64_t self) {
  return ModelField<double>(__func__, self, Cls::Shape, [](const ModelObject& o) { return o.shape_width; });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_Shape_Height_get(uint64_t self) {
  return ModelField<double>(__func__, self, Cls::Shape, [](const ModelObject& o) { return o.shape_height; });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_MatrixSO_XOffset_get(uint64_t self) {
  return Call<double>(__func__,
                      [&](Engine& e, const char* fn) { return e.node<OffsetValue>(fn, self, Cls::MatrixSO).offset.x; });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_MatrixSO_YOffset_get(uint64_t self) {
  return Call<double>(__func__,
                      [&](Engine& e, const char* fn) { return e.node<OffsetValue>(fn, self, Cls::MatrixSO).offset.y; });
}

TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Table_GetRows(uint64_t self) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    return e.give_collection(Model(e, fn, self, Cls::Table).rows);
  });
}
TARN_EXPORT uint32_t TarnFramework_Model_Plumbing_RowsCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::RowsCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_RowsCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::RowsCollection);
}
// The cell covering a grid position; 0 outside the grid.
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Table_GetCell(uint64_t self, int32_t row, int32_t column) {
  return ModelObjectGetter(__func__, self, Cls::Table, Cls::Cell, [&](const ModelObject& o) -> const ModelObject* {
    if (row < 0 || column < 0 || static_cast<size_t>(row) >= o.grid.size()) return nullptr;
    const auto& cells = o.grid[row];
    return static_cast<size_t>(column) < cells.size() ? cells[column] : nullptr;
  });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_Table_GetHeaderRowCount(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::Table, [](const ModelObject& o) { return o.header_rows; });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_Row_GetCells(uint64_t self) {
  return Call<uint64_t>(__func__,
                        [&](Engine& e, const char* fn) { return e.give_collection(e.node<Row>(fn, self, Cls::Row).cells); });
}
TARN_EXPORT double TarnFramework_Model_Plumbing_Row_Height_get(uint64_t self) {
  return Call<double>(__func__, [&](Engine& e, const char* fn) { return e.node<Row>(fn, self, Cls::Row).height; });
}
TARN_EXPORT uint32_t TarnFramework_Model_Plumbing_CellsCollection_size(uint64_t self) {
  return CollectionSize(__func__, self, Cls::CellsCollection);
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_CellsCollection_getitem(uint64_t self, uint32_t index) {
  return CollectionItem(__func__, self, index, Cls::CellsCollection);
}

TARN_EXPORT int32_t TarnFramework_Model_Plumbing_InternalHyperlink_GetAnnotID(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::InternalHyperlink, [](const ModelObject& o) { return o.annot_id; });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_InternalHyperlink_GetBookmark(uint64_t self) {
  return ModelObjectGetter(__func__, self, Cls::InternalHyperlink, Cls::Bookmark,
                           [](const ModelObject& o) { return o.bookmark; });
}
TARN_EXPORT int32_t TarnFramework_Model_Plumbing_ExternalHyperlink_GetAnnotID(uint64_t self) {
  return ModelField<int32_t>(__func__, self, Cls::ExternalHyperlink, [](const ModelObject& o) { return o.annot_id; });
}
TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_ExternalHyperlink_GetDestination(uint64_t self) {
  return ModelText(__func__, self, Cls::ExternalHyperlink, &ModelObject::destination);
}

TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_Bookmark_GetName(uint64_t self) {
  return ModelText(__func__, self, Cls::Bookmark, &ModelObject::name);
}
TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_Font_GetName(uint64_t self) {
  return ModelText(__func__, self, Cls::Font, &ModelObject::name);
}
TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_StyleTemplate_GetName(uint64_t self) {
  return ModelText(__func__, self, Cls::StyleTemplate, &ModelObject::name);
}

TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_List_GetListLevels(uint64_t self) {
  return ModelObjectGetter(__func__, self, Cls::List, Cls::ListLevels,
                           [](const ModelObject& o) { return o.list_levels; });
}
// The label of `paragraph` in this list, as numbered in document order.
TARN_EXPORT wchar_t* TarnFramework_Model_Plumbing_List_GenerateLevelText(uint64_t self, uint64_t paragraph) {
  return Call<wchar_t*>(__func__, [&](Engine& e, const char* fn) {
    const ModelObject& list = Model(e, fn, self, Cls::List);
    const ModelObject& item = Model(e, fn, paragraph, Cls::Paragraph);
    if (item.list != &list) throw e.misuse(fn, "the paragraph is not in this list");
    return e.give_string(item.list_label);
  });
}
TARN_EXPORT uint64_t TarnFramework_Model_Plumbing_ListLevels_GetListStyle(uint64_t self, int32_t level) {
  return Call<uint64_t>(__func__, [&](Engine& e, const char* fn) {
    const ModelObject& levels = Model(e, fn, self, Cls::ListLevels);
    if (level < 0 || static_cast<size_t>(level) >= levels.level_styles.size()) {
      throw e.misuse(fn, "the list has no level " + std::to_string(level));
    }
    return e.give(DocumentOf(e, fn, self, Cls::ListLevels), Cls::ListStyle, levels.level_styles[level]);
  });
}
