// List paragraphs: list elements per level with their parents, outer levels opened for a deeper
// first item, numbering across lists, the list context and what ends it, label and body rects.
#include <gtest/gtest.h>

#include <string>

#include "export_json.h"

namespace plugin_test {
namespace {

using nlohmann::json;

// Each level of a list paragraph is indented by 20. The label word sits at the indent, the
// body word 20 to its right; the line covers only the body, so label and body rects differ.
double Indent(int level) { return 72 + 20 * level; }

std::string ListParagraph(int list, int level, const std::string& label, const std::string& text, double y,
                          const std::string& style = "", int page = 1) {
  const double x = Indent(level);
  const auto n = [](double v) { return std::to_string(static_cast<int>(v)); };
  return R"({"type": "paragraph", "list": )" + n(list) + R"(, "listLevel": )" + n(level) +
         R"(, "listLabel": ")" + label + R"(", "runs": [")" + text + R"("])" +
         (style.empty() ? "" : R"(, "style": )" + style) + R"(, "layout": {"page": )" + n(page) +
         R"(, "bounds": [)" + n(x) + ", " + n(y) + R"(, 70, 10], "lines": [{"bounds": [)" + n(x + 20) + ", " + n(y) +
         R"(, 50, 10], "words": [{"text": ")" + label + R"(", "listItem": true, "bounds": [)" + n(x) + ", " + n(y) +
         R"(, 10, 10]}, {"text": ")" + text + R"(", "bounds": [)" + n(x + 20) + ", " + n(y) + R"(, 50, 10]}]}]}})";
}

json LabelRect(int level, double y) { return Rect(Indent(level), y, Indent(level) + 10, y + 10); }
json BodyRect(int level, double y) { return Rect(Indent(level) + 20, y, Indent(level) + 70, y + 10); }

// Lists 50 (three levels, the second in lower-case letters) and 60.
constexpr char kLists[] = R"json("lists": [
    {"id": 50, "levels": [{"format": 1, "template": "%1.", "startValue": 3, "weight": 700},
                          {"format": 4, "template": "%2)"}, {"format": 2}]},
    {"id": 60, "levels": [{"format": 5}]}])json";

std::string ListDocument(const std::string& objects, const std::string& pages = "[{}]") {
  return R"({"pages": )" + pages + ", " + kLists + R"(, "topic": [{"type": "section", "objects": [)" + objects +
         "]}]}";
}

json Item(int level, const std::string& label, double y) {
  return json{{"label", {{"rect", LabelRect(level, y)}, {"text", label}}}, {"body", {{"rect", BodyRect(level, y)}}}};
}

// The parts of a listItem that the list writer decides: its rects, label text and body.
json ItemShape(const json& item) {
  if (item.value("type", "") != "listItem") return item.value("type", json());
  const json& body = item.at("body");
  EXPECT_EQ(body.at("contents").size(), 1u);
  EXPECT_EQ(body["contents"][0].value("rect", json()), body.at("rect")) << "the paragraph takes the body rect";
  EXPECT_EQ(item.value("rect", json()), Rect(std::min(item["label"]["rect"][0].get<double>(), body["rect"][0].get<double>()),
                                             body["rect"][1].get<double>(), body["rect"][2].get<double>(),
                                             body["rect"][3].get<double>()));
  return json{{"label", {{"rect", item["label"]["rect"]}, {"text", item["label"]["text"]}}},
              {"body", {{"rect", body["rect"]}}}};
}

class ListTest : public ExportTest {};

TEST_F(ListTest, NestedLevelGoesIntoTheItemsOfItsParent) {
  const auto pages = PageElements(ListDocument(ListParagraph(50, 0, "3.", "one", 80) + "," +
                                           ListParagraph(50, 1, "a)", "two", 100) + "," +
                                           ListParagraph(50, 0, "4.", "three", 120)));
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_EQ(pages[0].size(), 1u) << pages[0].dump(1);
  const json& outer = pages[0][0];
  EXPECT_EQ(outer.value("type", ""), "list");
  EXPECT_EQ(outer.value("rect", json()), Rect(72, 80, 162, 130)) << "extended by the nested item too";
  EXPECT_EQ(outer.value("labelFormat", ""), "%1.");
  EXPECT_EQ(outer.value("level", -1), 0);
  EXPECT_EQ(outer.value("listId", -1), 1);
  EXPECT_EQ(outer.value("numberFormat", ""), "decimal");
  EXPECT_EQ(outer.value("startValue", -1), 3);
  const json& items = outer.at("items");
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(ItemShape(items[0]), Item(0, "3.", 80));
  EXPECT_EQ(items[0]["label"].value("textStyle", json()),
            json({{"bold", true}, {"weight", 700}, {"italic", false}, {"underline", false}}));
  EXPECT_EQ(items[0]["body"]["contents"][0].value("type", ""), "paragraph");
  EXPECT_EQ(ItemShape(items[2]), Item(0, "4.", 120));

  const json& inner = items[1];
  EXPECT_EQ(inner.value("type", ""), "list");
  EXPECT_EQ(inner.value("level", -1), 1);
  EXPECT_EQ(inner.value("listId", -1), 1);
  EXPECT_EQ(inner.value("numberFormat", ""), "lowerAlpha");
  EXPECT_EQ(inner.value("labelFormat", ""), "%2)");
  EXPECT_EQ(inner.value("rect", json()), Rect(92, 100, 162, 110));
  ASSERT_EQ(inner.at("items").size(), 1u);
  EXPECT_EQ(ItemShape(inner["items"][0]), Item(1, "a)", 100));
}

TEST_F(ListTest, KeysInOrder) {
  Document document(ListDocument(ListParagraph(50, 0, "3.", "one", 80)));
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  ASSERT_EQ(result, 0);
  const std::string text = output.read();
  EXPECT_NE(text.find(R"("elements":[{"type":"list","rect":[72,80,142,90],"labelFormat":"%1.","level":0,"listId":1,)"
                      R"("numberFormat":"decimal","startValue":3,"items":[{"type":"listItem","rect":[72,80,142,90],)"
                      R"("label":{"rect":[72,80,82,90],"text":"3.","textStyle":{)"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(R"("body":{"rect":[92,80,142,90],"contents":[{"type":"paragraph","rect":[92,80,142,90],)"),
            std::string::npos)
      << text;
}

// A first item at level 2 opens levels 0 and 1 around it; each list element is written once,
// nested in its parent, and a later level-0 item goes into the outer list.
TEST_F(ListTest, OuterLevelsOpenedForADeeperFirstItem) {
  const auto pages =
      PageElements(ListDocument(ListParagraph(50, 2, "i.", "deep", 80) + "," + ListParagraph(50, 0, "3.", "top", 100)));
  ASSERT_EQ(pages[0].size(), 1u) << pages[0].dump(1);
  const json& level0 = pages[0][0];
  EXPECT_EQ(level0.value("level", -1), 0);
  ASSERT_EQ(level0.at("items").size(), 2u) << level0.dump(1);
  const json& level1 = level0["items"][0];
  EXPECT_EQ(level1.value("level", -1), 1);
  ASSERT_EQ(level1.at("items").size(), 1u);
  const json& level2 = level1["items"][0];
  EXPECT_EQ(level2.value("level", -1), 2);
  EXPECT_EQ(level2.value("numberFormat", ""), "lowerRoman");
  ASSERT_EQ(level2.at("items").size(), 1u);
  EXPECT_EQ(ItemShape(level2["items"][0]), Item(2, "i.", 80));
  EXPECT_EQ(ItemShape(level0["items"][1]), Item(0, "3.", 100));
  // Every level covers its own items and those nested in it.
  EXPECT_EQ(level2.value("rect", json()), Rect(112, 80, 182, 90));
  EXPECT_EQ(level1.value("rect", json()), Rect(112, 80, 182, 90));
  EXPECT_EQ(level0.value("rect", json()), Rect(72, 80, 182, 110));
}

// What ends a list: another list in between, a table, a paragraph outside any list. Each run of
// items of one list becomes a list element of its own; the numbering stays by model list.
TEST_F(ListTest, ListContextEnds) {
  struct Case {
    const char* name;
    std::string between;
    std::vector<std::pair<std::string, int>> elements;  // type, listId (0: not a list)
  };
  const std::string table = R"({"type": "table", "layout": {"page": 1, "bounds": [72, 95, 100, 10]},
      "rows": [{"height": 10, "cells": [{"width": 100}]}]})";
  const std::string paragraph = R"({"type": "paragraph", "runs": ["plain"], "layout": {"page": 1, "bounds": [72, 95, 50, 10]}})";
  const Case cases[] = {
      {"another list", ListParagraph(60, 0, "A", "other", 95), {{"list", 1}, {"list", 2}, {"list", 1}}},
      {"a table", table, {{"list", 1}, {"table", 0}, {"list", 1}}},
      {"a plain paragraph", paragraph, {{"list", 1}, {"paragraph", 0}, {"list", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pages = PageElements(
        ListDocument(ListParagraph(50, 0, "3.", "one", 80) + "," + c.between + "," + ListParagraph(50, 0, "4.", "two", 110)));
    ASSERT_EQ(pages[0].size(), c.elements.size()) << pages[0].dump(1);
    for (size_t i = 0; i < c.elements.size(); ++i) {
      EXPECT_EQ(pages[0][i].value("type", ""), c.elements[i].first);
      if (c.elements[i].second != 0) {
        EXPECT_EQ(pages[0][i].value("listId", -1), c.elements[i].second);
        EXPECT_EQ(pages[0][i].at("items").size(), 1u);
      }
    }
  }
}

TEST_F(ListTest, NumberFormats) {
  const std::pair<int, const char*> formats[] = {{1, "decimal"},    {2, "lowerRoman"}, {3, "upperRoman"},
                                                 {4, "lowerAlpha"}, {5, "upperAlpha"}, {6, "decimal"},
                                                 {0, "none"},       {7, "none"}};
  std::string lists;
  std::string objects;
  int y = 80;
  for (const auto& [format, name] : formats) {
    const int id = 100 + format;
    lists += std::string(lists.empty() ? "" : ",") + R"({"id": )" + std::to_string(id) + R"(, "levels": [{"format": )" +
             std::to_string(format) + "}]}";
    objects += (objects.empty() ? "" : ",") + ListParagraph(id, 0, "x", "item", y);
    y += 20;
  }
  const auto pages = PageElements(R"({"pages": [{}], "lists": [)" + lists +
                                  R"(], "topic": [{"type": "section", "objects": [)" + objects + "]}]}");
  ASSERT_EQ(pages[0].size(), std::size(formats));
  for (size_t i = 0; i < std::size(formats); ++i) {
    EXPECT_EQ(pages[0][i].value("numberFormat", ""), formats[i].second) << "format " << formats[i].first;
    EXPECT_EQ(pages[0][i].value("listId", -1), static_cast<int>(i) + 1);
  }
}

// Without words for the label the label and the body both take the paragraph's rect.
TEST_F(ListTest, ItemWithoutWordsTakesTheParagraphRect) {
  const auto pages = PageElements(ListDocument(R"({"type": "paragraph", "list": 50, "listLabel": "3.", "runs": ["x"],
      "layout": {"page": 1, "bounds": [72, 80, 70, 10], "lines": [{"bounds": [72, 80, 70, 10], "words": []}]}})"));
  ASSERT_EQ(pages[0].size(), 1u) << pages[0].dump(1);
  const json& item = pages[0][0]["items"][0];
  EXPECT_EQ(item["label"].value("rect", json()), Rect(72, 80, 142, 90));
  EXPECT_EQ(item["body"].value("rect", json()), Rect(72, 80, 142, 90));
}

// A list that goes on over a page break continues in a list element on the next page: the
// element of the first page has already been written with it.
TEST_F(ListTest, ListContinuesOnTheNextPage) {
  const auto pages = PageElements(ListDocument(ListParagraph(50, 0, "3.", "one", 700, "", 1) + "," +
                                               ListParagraph(50, 1, "a)", "two", 72, "", 2),
                                           "[{}, {}]"));
  ASSERT_EQ(pages.size(), 2u);
  ASSERT_EQ(pages[1].size(), 1u) << pages[1].dump(1);
  EXPECT_EQ(pages[0][0]["items"].size(), 1u);
  const json& continued = pages[1][0];
  EXPECT_EQ(continued.value("listId", -1), 1);
  EXPECT_EQ(continued.value("level", -1), 0);
  ASSERT_EQ(continued["items"].size(), 1u);
  EXPECT_EQ(continued["items"][0].value("level", -1), 1);
  EXPECT_EQ(ItemShape(continued["items"][0]["items"][0]), Item(1, "a)", 72));
}

// A contents entry styled "TOC ..." at a deeper level opens no outer levels; a shallower item
// of the same list after it starts a list of its own level rather than joining the deeper one.
TEST_F(ListTest, TocStyledItemsOpenNoOuterLevels) {
  const std::string toc_style = R"({"basedOn": "TOC 2"})";
  const auto pages = PageElements(ListDocument(ListParagraph(50, 1, "a)", "entry", 80, toc_style) + "," +
                                           ListParagraph(50, 0, "3.", "next", 100, toc_style)));
  ASSERT_EQ(pages[0].size(), 2u) << pages[0].dump(1);
  EXPECT_EQ(pages[0][0].value("level", -1), 1);
  EXPECT_EQ(ItemShape(pages[0][0]["items"][0]), Item(1, "a)", 80));
  EXPECT_EQ(pages[0][1].value("level", -1), 0);
  EXPECT_EQ(ItemShape(pages[0][1]["items"][0]), Item(0, "3.", 100));
}

// In a group turned by 30 degrees the item's words are placed through the paragraph's own
// transform once: the label and body rects come from the words' transforms and sizes.
TEST_F(ListTest, ItemInATurnedGroup) {
  const auto pages = PageElements(ListDocument(R"({"type": "group",
      "layout": {"page": 1, "bounds": [100, 100, 200, 100], "size": [200, 100],
                 "transform": [0.8660254, 0.5, -0.5, 0.8660254, 100, 100]},
      "objects": [{"type": "paragraph", "list": 50, "listLabel": "3.", "runs": ["body"],
        "layout": {"bounds": [0, 0, 70, 10], "size": [70, 10], "transform": [1, 0, 0, 1, 10, 20],
          "lines": [{"size": [50, 10], "transform": [1, 0, 0, 1, 20, 0], "words": [
            {"text": "3.", "listItem": true, "size": [10, 10], "transform": [1, 0, 0, 1, 0, 0]},
            {"text": "body", "size": [50, 10], "transform": [1, 0, 0, 1, 20, 0]}]}]}}]})"));
  ASSERT_EQ(pages[0].size(), 1u);
  const json contents = pages[0][0].value("contents", json());
  ASSERT_EQ(contents.size(), 1u) << pages[0].dump(1);
  const json& list = contents[0];
  EXPECT_EQ(list.value("type", ""), "list");
  ASSERT_EQ(list["items"].size(), 1u);
  const json& item = list["items"][0];
  EXPECT_EQ(item["label"].value("rect", json()), Rect(10, 20, 20, 30));
  EXPECT_EQ(item["body"].value("rect", json()), Rect(30, 20, 80, 30));
  EXPECT_EQ(list.value("rect", json()), Rect(10, 20, 80, 30));
}

}  // namespace
}  // namespace plugin_test
