// Tables of contents: one "toc" element per page its entries lie on, entries that write nothing
// left out, and entries on a later page placed by that page.
#include <gtest/gtest.h>

#include <string>

#include "export_json.h"

namespace plugin_test {
namespace {

using nlohmann::json;

std::string Entry(const std::string& text, int page, int top) {
  return R"({"type": "paragraph", "runs": [")" + text + R"("], "layout": {"page": )" + std::to_string(page) +
         R"(, "bounds": [72, )" + std::to_string(top) + R"(, 100, 12]}})";
}

std::string TocDocument(const std::string& entries, const std::string& after = "",
                        const std::string& pages = "[{}, {}]") {
  return R"({"pages": )" + pages + R"(, "topic": [{"type": "section", "objects": [{"type": "toc", "objects": [)" +
         entries + "]}" + (after.empty() ? "" : ", " + after) + "]}]}";
}

json TocItem(json rect, const std::string& text) {
  return json{{"type", "tocItem"}, {"rect", rect}, {"text", text}};
}

// The toc element with, per item, its rect and the text of its one paragraph.
json TocShape(const json& toc) {
  json items = json::array();
  for (const json& item : toc.at("items")) {
    EXPECT_EQ(item.at("contents").size(), 1u);
    const json& paragraph = item["contents"][0];
    items.push_back(TocItem(item.at("rect"), paragraph["contents"][0].value("text", "")));
  }
  return json{{"type", toc.at("type")}, {"rect", toc.at("rect")}, {"items", items}};
}

class TocTest : public ExportTest {};

// Entries on pages 1 and 2 give one toc on each page; an entry without layout writes nothing
// and is left out; what follows the toc on page 2 comes after it.
TEST_F(TocTest, SplitPerPage) {
  const auto pages = PageElements(TocDocument(Entry("Intro", 1, 100) + R"(, {"type": "paragraph", "runs": ["Lost"]}, )" +
                                                  Entry("Scope", 1, 120) + ", " + Entry("Annex", 2, 80),
                                              Entry("Body", 2, 300)));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[0].size(), 1u) << pages[0].dump(1);
  EXPECT_EQ(TocShape(pages[0][0]), (json{{"type", "toc"},
                                         {"rect", Rect(72, 100, 172, 132)},
                                         {"items",
                                          {TocItem(Rect(72, 100, 172, 112), "Intro"),
                                           TocItem(Rect(72, 120, 172, 132), "Scope")}}}));
  ASSERT_EQ(pages[1].size(), 2u) << pages[1].dump(1);
  EXPECT_EQ(TocShape(pages[1][0]), (json{{"type", "toc"},
                                         {"rect", Rect(72, 80, 172, 92)},
                                         {"items", {TocItem(Rect(72, 80, 172, 92), "Annex")}}}));
  EXPECT_EQ(pages[1][1].value("type", ""), "paragraph");
}

TEST_F(TocTest, KeysInOrder) {
  Document document(TocDocument(Entry("Intro", 1, 100)));
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  ASSERT_EQ(result, 0);
  const std::string text = output.read();
  EXPECT_NE(text.find(R"("elements":[{"type":"toc","rect":[72,100,172,112],"items":[{"type":"tocItem",)"
                      R"("rect":[72,100,172,112],"contents":[{"type":"paragraph",)"),
            std::string::npos)
      << text;
}

// Entries that write nothing at all give no toc element; one that is not placed stays on the
// current page.
TEST_F(TocTest, EntriesWithoutLayout) {
  const auto pages = PageElements(TocDocument(R"({"type": "paragraph", "runs": ["a"]}, {"type": "graphic"})"));
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_TRUE(pages[0].empty()) << pages[0].dump(1);
  EXPECT_TRUE(pages[1].empty()) << pages[1].dump(1);
}

// An entry on a later page goes through that page's transform, not the transform of the page
// the table of contents started on.
TEST_F(TocTest, LaterEntriesUseTheirPagesTransform) {
  const std::string rotated_graphic = R"({"type": "graphic", "layout": {"page": 2, "bounds": [72, 80, 40, 20],
      "size": [40, 20], "transform": [0.8660254, 0.5, -0.5, 0.8660254, 10, 20]}})";
  const auto pages = PageElements(TocDocument(Entry("Intro", 1, 100) + ", " + rotated_graphic, "",
                                              R"([{}, {"transform": [1, 0, 0, 1, 0, 50]}])"));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[1].size(), 1u) << pages[1].dump(1);
  const json& graphic = pages[1][0]["items"][0]["contents"][0];
  EXPECT_EQ(graphic.value("type", ""), "graphic");
  EXPECT_EQ(graphic.value("matrix", json()), json({0.87, 0.5, -0.5, 0.87, 10, 70}));
}

// The entries' own elements give the rect of their toc: a table entry by its rect.
TEST_F(TocTest, TableEntry) {
  const auto pages = PageElements(TocDocument(R"({"type": "table", "layout": {"page": 1, "bounds": [50, 60, 200, 30]},
      "rows": [{"height": 30, "cells": [{"width": 200}]}]})"));
  ASSERT_EQ(pages[0].size(), 1u) << pages[0].dump(1);
  EXPECT_EQ(pages[0][0].value("rect", json()), Rect(50, 60, 250, 90));
  EXPECT_EQ(pages[0][0]["items"][0].value("rect", json()), Rect(50, 60, 250, 90));
  EXPECT_EQ(pages[0][0]["items"][0]["contents"][0].value("type", ""), "table");
}

}  // namespace
}  // namespace plugin_test
