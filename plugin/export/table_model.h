// The working records of the table writer: rows and the distinct cells that start in them.
#pragma once

#include <memory>
#include <vector>

#include "export/geometry.h"
#include "json/array.h"
#include "json/dictionary.h"

struct TableCell {
  int rowStart = 0;
  // The sum of the column spans of the cells before it in its starting row.
  int colStart = 0;
  int colSpan = 1;
  int rowSpan = 1;
  double width = 0.0;
  std::shared_ptr<json::Array> contents = std::make_shared<json::Array>();
};

struct TableRow {
  int index = 0;
  double height = 0.0;
  // In the row's order, including cells that started in an earlier row and continue here.
  std::vector<std::shared_ptr<TableCell>> cells;
};

struct TableModel {
  Rect rect;
  int headerRows = 0;
  std::vector<TableRow> rows;
};

// The "table" element of a built model: rows stacked from the table's top by their heights,
// cells side by side from its left by their widths, column widths from the cell boundaries.
std::shared_ptr<json::Dictionary> TableToJson(const TableModel& table);
