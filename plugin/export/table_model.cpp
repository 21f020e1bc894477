/*
 * Turns a TableModel into a "table" element. Rows are stacked downward from the table's top, and
 * cells are placed left to right within each row. Every cell, including one continuing from an
 * earlier row, advances x and records its left and right column boundaries, but a cell is written
 * only in its starting row. Column widths are the gaps between consecutive boundaries, e.g. cells
 * 30 and 50 wide from x=0 give boundaries 0, 30, 80 and widths 30, 50.
 */
#include "export/table_model.h"

#include "export/table_writer.h"

namespace {

std::shared_ptr<json::Dictionary> CellToJson(const TableModel& table, const TableCell& cell, double x, double y) {
  double height = 0.0;
  // The height sums the rows the cell spans, clipped at the table's last row: with row heights 10,
  // 20, 30, a cell starting at row 1 with a span of 2 gets 20+30=50.
  for (int row = cell.rowStart; row < cell.rowStart + cell.rowSpan && row < static_cast<int>(table.rows.size());
       ++row) {
    height += table.rows[static_cast<size_t>(row)].height;
  }
  const wchar_t* type = cell.rowStart < table.headerRows ? kTableHeaderCellType : kTableCellType;
  auto element = MakeElement(type, Rect{x, y, cell.width, height}, 0);
  element->Set(kRowSpanKey, json::Value(cell.rowSpan));
  element->Set(kColSpanKey, json::Value(cell.colSpan));
  element->Set(kRowStartKey, json::Value(cell.rowStart));
  element->Set(kColStartKey, json::Value(cell.colStart));
  element->Set(kElementContentsKey, json::Value(cell.contents));
  return element;
}

void SetBoundary(std::vector<double>& positions, size_t index, double value, double x) {
  // New slots are filled with the current x, so a boundary that no cell sets gives a zero width
  // next to it.
  if (positions.size() <= index) positions.resize(index + 1, x);
  positions[index] = value;
}

}  // namespace

std::shared_ptr<json::Dictionary> TableToJson(const TableModel& table) {
  auto element = MakeElement(kTableType, table.rect, 0);
  auto rows = std::make_shared<json::Array>();
  std::vector<double> positions;
  double y = table.rect.y;
  for (const TableRow& row : table.rows) {
    auto tr = MakeElement(kTableRowType, Rect{table.rect.x, y, table.rect.width, row.height}, 0);
    auto cells = std::make_shared<json::Array>();
    double x = table.rect.x;
    for (const auto& cell : row.cells) {
      SetBoundary(positions, static_cast<size_t>(cell->colStart), x, x);
      SetBoundary(positions, static_cast<size_t>(cell->colStart + cell->colSpan), x + cell->width, x);
      // A spanning cell appears once, in its starting row, with its full height.
      if (cell->rowStart == row.index) cells->Add(json::Value(CellToJson(table, *cell, x, y)));
      x += cell->width;
    }
    tr->Set(kTableCellsKey, json::Value(cells));
    rows->Add(json::Value(tr));
    y += row.height;
  }
  auto widths = std::make_shared<json::Array>();
  for (size_t i = 1; i < positions.size(); ++i) widths->Add(json::Value(positions[i] - positions[i - 1]));
  element->Set(kTableRowsKey, json::Value(rows));
  element->Set(kColumnWidthsKey, json::Value(widths));
  return element;
}
