// Tables: merged cells, header rows, rects from row heights and cell widths, column widths,
// and the degenerate tables.
#include <gtest/gtest.h>

#include "export_json.h"

namespace plugin_test {
namespace {

using nlohmann::json;

class TableTest : public ExportTest {
 protected:
  // The one table written on the first page.
  json Table(const std::string& objects, const std::string& pages = "[{}]") {
    const auto pages_elements = PageElements(R"({"pages": )" + pages +
                                             R"(, "topic": [{"type": "section", "objects": [)" + objects + "]}]}");
    EXPECT_FALSE(pages_elements.empty());
    if (pages_elements.empty() || pages_elements[0].size() != 1) return json();
    return pages_elements[0][0];
  }
};

// A header row with a cell over two columns; a cell over three rows beside cells that are not
// merged; the rows below it list it again and must not repeat it.
//   row 0 (h 20): A A B          th
//   row 1 (h 30): C D E
//   row 2 (h 25): C F G
//   row 3 (h 10): C H I
constexpr char kMergedTable[] = R"({"type": "table", "headerRows": 1,
    "layout": {"page": 1, "bounds": [72, 100, 150, 85]}, "rows": [
    {"height": 20, "cells": [{"id": 10, "width": 100, "colSpan": 2}, {"id": 11, "width": 50}]},
    {"height": 30, "cells": [{"id": 20, "width": 50}, {"id": 21, "width": 50}, {"id": 22, "width": 50}]},
    {"height": 25, "cells": [{"continues": 20}, {"id": 31, "width": 50}, {"id": 32, "width": 50}]},
    {"height": 10, "cells": [{"continues": 20}, {"id": 41, "width": 50}, {"id": 42, "width": 50}]}]})";

json Cell(const char* type, json rect, int row_span, int col_span, int row_start, int col_start) {
  return json{{"type", type},         {"rect", std::move(rect)}, {"rowSpan", row_span}, {"colSpan", col_span},
              {"rowStart", row_start}, {"colStart", col_start},  {"contents", json::array()}};
}

TEST_F(TableTest, MergedCellsAndHeaderRows) {
  const json table = Table(kMergedTable);
  const json expected = {
      {"type", "table"},
      {"rect", Rect(72, 100, 222, 185)},
      {"trs",
       {{{"type", "tr"},
         {"rect", Rect(72, 100, 222, 120)},
         {"tds", {Cell("th", Rect(72, 100, 172, 120), 1, 2, 0, 0), Cell("th", Rect(172, 100, 222, 120), 1, 1, 0, 2)}}},
        {{"type", "tr"},
         {"rect", Rect(72, 120, 222, 150)},
         {"tds",
          {Cell("td", Rect(72, 120, 122, 185), 3, 1, 1, 0), Cell("td", Rect(122, 120, 172, 150), 1, 1, 1, 1),
           Cell("td", Rect(172, 120, 222, 150), 1, 1, 1, 2)}}},
        {{"type", "tr"},
         {"rect", Rect(72, 150, 222, 175)},
         {"tds", {Cell("td", Rect(122, 150, 172, 175), 1, 1, 2, 1), Cell("td", Rect(172, 150, 222, 175), 1, 1, 2, 2)}}},
        {{"type", "tr"},
         {"rect", Rect(72, 175, 222, 185)},
         {"tds",
          {Cell("td", Rect(122, 175, 172, 185), 1, 1, 3, 1), Cell("td", Rect(172, 175, 222, 185), 1, 1, 3, 2)}}}}},
      {"columnWidths", {50, 50, 50}}};
  EXPECT_EQ(table, expected) << table.dump(1);
}

TEST_F(TableTest, WritesKeysInOrder) {
  Document document(R"({"pages": [{}], "topic": [{"type": "section", "objects": [)" + std::string(kMergedTable) +
                    "]}]}");
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  ASSERT_EQ(result, 0);
  const std::string text = output.read();
  EXPECT_NE(text.find(R"({"type":"table","rect":[72,100,222,185],"trs":[{"type":"tr","rect":[72,100,222,120],"tds":[)"
                      R"({"type":"th","rect":[72,100,172,120],"rowSpan":1,"colSpan":2,"rowStart":0,"colStart":0,)"
                      R"("contents":[]},)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"(],"columnWidths":[50,50,50]})"), std::string::npos) << text;
}

TEST_F(TableTest, DegenerateTables) {
  struct Case {
    const char* name;
    std::string table;
    json trs;
    json column_widths;
  };
  const Case cases[] = {
      {"no rows", R"({"type": "table", "rows": [], "layout": {"page": 1, "bounds": [10, 20, 100, 50]}})",
       json::array(), json::array()},
      // An empty row entry keeps its place in the grid; a row without cells has no "tds"; a
      // cell of width 0 gives two equal boundaries.
      {"empty rows and cells",
       R"({"type": "table", "layout": {"page": 1, "bounds": [10, 20, 100, 50]}, "rows": [
           {"height": 10, "cells": []}, null,
           {"height": 5, "cells": [{"width": 0}, {"width": 40}]}]})",
       {{{"type", "tr"}, {"rect", Rect(10, 20, 110, 30)}, {"tds", json::array()}},
        {{"type", "tr"}, {"rect", Rect(10, 30, 110, 30)}, {"tds", json::array()}},
        {{"type", "tr"},
         {"rect", Rect(10, 30, 110, 35)},
         {"tds", {Cell("td", Rect(10, 30, 10, 35), 1, 1, 2, 0), Cell("td", Rect(10, 30, 50, 35), 1, 1, 2, 1)}}}},
       {0, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const json table = Table(c.table);
    EXPECT_EQ(table.value("trs", json()), c.trs) << table.dump(1);
    EXPECT_EQ(table.value("columnWidths", json()), c.column_widths);
    EXPECT_EQ(table.value("rect", json()), Rect(10, 20, 110, 70));
  }
}

TEST_F(TableTest, WithoutLayoutTheModelPlacesTheTable) {
  const json table = Table(R"({"type": "table", "offset": [30, 40], "width": 120, "height": 16,
      "rows": [{"height": 16, "cells": [{"width": 60}, {"width": 60}]}]})");
  EXPECT_EQ(table.value("rect", json()), Rect(30, 40, 150, 56));
  EXPECT_EQ(table["trs"][0]["tds"][1].value("rect", json()), Rect(90, 40, 150, 56));
  EXPECT_EQ(table.value("columnWidths", json()), json({60, 60}));
}

// Cells write their objects through the common dispatch: a table in a cell is a table in its
// contents, placed by its own layout.
TEST_F(TableTest, NestedTableInACell) {
  const json table = Table(R"({"type": "table", "layout": {"page": 1, "bounds": [0, 0, 200, 100]}, "rows": [
      {"height": 100, "cells": [{"width": 200, "objects": [
        {"type": "table", "layout": {"page": 1, "bounds": [10, 10, 50, 20]},
         "rows": [{"height": 20, "cells": [{"width": 50}]}]}]}]}]})");
  const json contents = table["trs"][0]["tds"][0].value("contents", json());
  ASSERT_EQ(contents.size(), 1u) << table.dump(1);
  EXPECT_EQ(contents[0].value("type", ""), "table");
  EXPECT_EQ(contents[0].value("rect", json()), Rect(10, 10, 60, 30));
  EXPECT_EQ(contents[0]["trs"][0]["tds"][0].value("rect", json()), Rect(10, 10, 60, 30));
}

// On a page turned by 90 degrees the table keeps its layout bounds and writes no matrix; its
// cells' contents are placed through the page's transform.
TEST_F(TableTest, TableOnARotatedPage) {
  const json table = Table(R"({"type": "table", "layout": {"page": 1, "bounds": [72, 100, 150, 40]}, "rows": [
      {"height": 40, "cells": [{"width": 150, "objects": [
        {"type": "graphic", "layout": {"page": 1, "bounds": [80, 110, 40, 20], "size": [40, 20],
         "transform": [0.8660254, 0.5, -0.5, 0.8660254, 0, 0]}}]}]}]})",
                           R"([{"size": [792, 612], "autoRotated": 90, "transform": [0, 1, -1, 0, 612, 0]}])");
  EXPECT_EQ(table.value("rect", json()), Rect(72, 100, 222, 140));
  EXPECT_FALSE(table.contains("matrix"));
  const json graphic = table["trs"][0]["tds"][0]["contents"][0];
  EXPECT_EQ(graphic.value("rect", json()), Rect(0, 0, 40, 20));
  EXPECT_EQ(graphic.value("matrix", json()), json({-0.5, 0.87, -0.87, -0.5, 612, 0}));
}

// The objects of one cell share a list context of their own: two items of a list in a cell make
// one list there, apart from the same list outside the table.
TEST_F(TableTest, ListInACell) {
  const std::string item = R"({"type": "paragraph", "list": 50, "runs": ["x"],
      "layout": {"page": 1, "bounds": [80, TOP, 50, 10]}})";
  auto at = [&](int top) {
    std::string text = item;
    text.replace(text.find("TOP"), 3, std::to_string(top));
    return text;
  };
  const auto pages = PageElements(R"({"pages": [{}], "lists": [{"id": 50, "levels": [{"format": 1}]}],
      "topic": [{"type": "section", "objects": [)" + at(60) + R"(,
      {"type": "table", "layout": {"page": 1, "bounds": [72, 100, 100, 40]}, "rows": [
        {"height": 40, "cells": [{"width": 100, "objects": [)" + at(105) + ", " + at(120) + R"(]}]}]}]}]})");
  ASSERT_EQ(pages[0].size(), 2u) << pages[0].dump(1);
  EXPECT_EQ(pages[0][0]["items"].size(), 1u);
  const json contents = pages[0][1]["trs"][0]["tds"][0].value("contents", json());
  ASSERT_EQ(contents.size(), 1u) << contents.dump(1);
  EXPECT_EQ(contents[0].value("type", ""), "list");
  EXPECT_EQ(contents[0].value("listId", -1), 1);
  EXPECT_EQ(contents[0]["items"].size(), 2u);
}

}  // namespace
}  // namespace plugin_test
