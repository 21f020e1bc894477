#include "export/table_writer.h"

#include <map>

#include "export/create_element.h"
#include "export/layout_geometry.h"
#include "export/table_model.h"

namespace {

// Records a cell met for the first time in `row`: its column span by the engine's grid, its
// width, and its contents.
std::shared_ptr<TableCell> StartCell(const CDeviceContext& context, ExportState& state, Plumbing::Table& table,
                                     const TableRow& row, Plumbing::Cell& cell, int id, RectList* rects) {
  auto record = std::make_shared<TableCell>();
  record->rowStart = row.index;
  for (const auto& earlier : row.cells) record->colStart += earlier->colSpan;
  for (;;) {
    auto next = table.GetCell(row.index, record->colStart + record->colSpan);
    if (!next || next->GetID() != id) break;
    ++record->colSpan;
  }
  record->width = cell.Width_get();
  // The objects of one cell share a list context, so that a list inside a cell stays one list.
  ListContext list_context;
  for (const auto& object : cell.GetTarnObjects()) {
    if (!object) continue;
    CreateElement(context, state, *record->contents, *object, list_context, rects, GroupOffset{});
  }
  return record;
}

}  // namespace

std::shared_ptr<json::Dictionary> CreateTable(CDeviceContext context, ExportState& state, json::Array& target,
                                              Plumbing::Table& table, RectList* rects) {
  TableModel model;
  model.rect = GetShapeRect(state.Layout(), table, 0.0, 0.0);
  if (rects != nullptr) rects->push_back(model.rect);
  model.headerRows = table.GetHeaderRowCount();

  std::map<int, std::shared_ptr<TableCell>> cells_by_id;
  for (const auto& row : table.GetRows()) {
    TableRow& record = model.rows.emplace_back();
    record.index = static_cast<int>(model.rows.size()) - 1;
    // An empty row entry keeps its place, so that the row indices stay those of the engine's grid.
    if (!row) continue;
    record.height = row->Height_get();
    for (const auto& cell : row->GetCells()) {
      if (!cell) continue;
      const int id = cell->GetID();
      auto known = cells_by_id.find(id);
      if (known == cells_by_id.end()) {
        auto started = StartCell(context, state, table, record, *cell, id, rects);
        record.cells.push_back(started);
        cells_by_id.emplace(id, std::move(started));
      } else {
        ++known->second->rowSpan;
        record.cells.push_back(known->second);
      }
    }
  }

  auto element = TableToJson(model);
  target.Add(json::Value(element));
  return element;
}
