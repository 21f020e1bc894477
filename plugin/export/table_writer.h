// The table writer: rows and the cells that start in them, merged cells found through the
// engine's grid and repeated cell identifiers, rects computed from row heights and cell widths.
#pragma once

#include <memory>

#include "export/device_context.h"
#include "export/export_state.h"
#include "framework/model.h"
#include "json/array.h"
#include "json/dictionary.h"

inline constexpr wchar_t kTableType[] = L"table";
inline constexpr wchar_t kTableRowType[] = L"tr";
inline constexpr wchar_t kTableCellType[] = L"td";
inline constexpr wchar_t kTableHeaderCellType[] = L"th";
inline constexpr wchar_t kTableRowsKey[] = L"trs";
inline constexpr wchar_t kTableCellsKey[] = L"tds";
inline constexpr wchar_t kColumnWidthsKey[] = L"columnWidths";
inline constexpr wchar_t kRowSpanKey[] = L"rowSpan";
inline constexpr wchar_t kColSpanKey[] = L"colSpan";
inline constexpr wchar_t kRowStartKey[] = L"rowStart";
inline constexpr wchar_t kColStartKey[] = L"colStart";

// Writes the "table" element of `table` into `target` and returns it. Cell contents go through
// CreateElement with copies of `context`. `rects` (may be null) collects the table's rect and
// the rects of what its cells write.
std::shared_ptr<json::Dictionary> CreateTable(CDeviceContext context, ExportState& state, json::Array& target,
                                              TarnFramework::Model::Plumbing::Table& table, RectList* rects);
