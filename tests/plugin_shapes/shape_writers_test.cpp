// Graphics, images, groups and text boxes as an export writes them: rects from layout bounds or
// from the device context, matrices, identifiers, containers and left-out shapes.
#include <gtest/gtest.h>

#include "export_json.h"

namespace plugin_test {
namespace {

// One single-page case: the page entry, the section's objects as JSON text, and the elements the
// first page must hold, compared as dumped text.
struct ShapeCase {
  const char* name;
  const char* page;     // the page entry
  const char* objects;  // the section's objects
  const char* expected; // the page's elements
};

// Lets googletest print a failing case by its name.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

// 30 degrees about the origin, then moved to (100, 50).
#define TURN_30 "[0.8660254, 0.5, -0.5, 0.8660254, 100, 50]"

// Bounds [x, y, w, h] are written as rect [x, y, x + w, y + h], e.g. [10, 20, 30, 40] becomes [10,
// 20, 40, 60], and an offset given beside bounds moves nothing. Under a page transform the
// matrices compose. The quarter turn [0, 1, -1, 0, 612, 0] applied after the 30-degree turn gives
// a = -0.5, b = 0.87, c = -0.87, d = -0.5, e = -50 + 612 = 562 and f = 100.
const ShapeCase kShapeCases[] = {
    {"GraphicAtItsLayoutBounds", "{}",
     R"({"type": "graphic", "offset": [1, 2], "layout": {"bounds": [10, 20, 30, 40]}})",
     R"([{"type": "graphic", "rect": [10, 20, 40, 60]}])"},
    {"ImageWithIdentifiers", "{}",
     R"({"type": "image", "annotId": 7, "altText": "logo", "layout": {"bounds": [10, 20, 30, 40]}})",
     R"([{"type": "image", "rect": [10, 20, 40, 60], "annotID": 7, "altText": "logo"}])"},
    {"NegativeAnnotationIdentifierLeftOut", "{}",
     R"({"type": "image", "annotId": -3, "altText": "", "layout": {"bounds": [10, 20, 30, 40]}})",
     R"([{"type": "image", "rect": [10, 20, 40, 60]}])"},
    {"QuarterTurnKeepsLayoutBounds", "{}",
     R"({"type": "image", "layout": {"bounds": [20, 20, 40, 30], "size": [30, 40], "transform": [0, 1, -1, 0, 60, 20]}})",
     R"([{"type": "image", "rect": [20, 20, 60, 50]}])"},
    {"RotatedGraphicWritesItsSizeAndMatrix", "{}",
     R"({"type": "graphic", "annotId": 4, "layout": {"bounds": [0, 0, 90, 90], "size": [40, 20], "transform": )" TURN_30 "}}",
     R"([{"type": "graphic", "rect": [0, 0, 40, 20], "matrix": [0.87, 0.5, -0.5, 0.87, 100, 50], "annotID": 4}])"},
    {"RotationComposesWithThePageTransform", R"({"transform": [0, 1, -1, 0, 612, 0]})",
     R"({"type": "image", "layout": {"size": [40, 20], "transform": )" TURN_30 "}}",
     R"([{"type": "image", "rect": [0, 0, 40, 20], "matrix": [-0.5, 0.87, -0.87, -0.5, 562, 100]}])"},
    {"ShapesWithoutLayoutLeftOut", "{}",
     R"({"type": "graphic", "offset": [10, 20], "width": 30, "height": 40},
        {"type": "image", "width": 30, "height": 40},
        {"type": "group", "objects": [{"type": "graphic", "layout": {"page": 1, "bounds": [1, 1, 1, 1]}}]},
        {"type": "textBox", "objects": []})",
     "[]"},
    {"EmptyGroup", "{}",
     R"({"type": "group", "layout": {"bounds": [1, 2, 3, 4]}, "objects": []})",
     R"([{"type": "group", "rect": [1, 2, 4, 6], "contents": []}])"},
};

class ShapeWriterTest : public ExportJsonTest, public testing::WithParamInterface<ShapeCase> {};

TEST_P(ShapeWriterTest, WritesTheElement) {
  const ShapeCase& c = GetParam();
  // The case's page entry is the only page and its objects fill the only section, so
  // FirstPageElements reads exactly what these objects produce.
  const std::string description = std::string(R"({"pages": [)") + c.page +
                                  R"(], "topic": [{"type": "section", "objects": [)" + c.objects + "]}]}";
  // Both sides are dumped, so key order and number form count, e.g. 0.87 must match the rounded
  // matrix entry.
  EXPECT_EQ(FirstPageElements(description).dump(), OrderedJson::parse(c.expected).dump());
}

// Each case name becomes a test name and must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeWriterTest, testing::ValuesIn(kShapeCases),
                         [](const testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

class ContainerTest : public ExportJsonTest {};

TEST_F(ContainerTest, GroupOffsetsChildrenWithoutBoundsByItsRect) {
  // The group's bounds [100, 200, 80, 60] give rect [100, 200, 180, 260]. A child with an empty
  // layout sits at the group's left and top plus its offset, 100 + 5 and 200 + 6, giving [105,
  // 206, 115, 218]. A child with bounds keeps them, and one with no layout is left out.
  const OrderedJson elements = FirstPageElements(OnePage(R"(
      {"type": "group", "altText": "pair", "annotId": 3, "offset": [7, 7], "layout": {"bounds": [100, 200, 80, 60]},
       "objects": [
         {"type": "graphic", "offset": [5, 6], "width": 10, "height": 12, "layout": {}},
         {"type": "image", "offset": [5, 6], "layout": {"bounds": [120, 210, 20, 20]}},
         {"type": "graphic", "width": 5, "height": 5},
         {"type": "group", "offset": [1, 2], "width": 30, "height": 30, "layout": {},
          "objects": [{"type": "image", "offset": [3, 4], "width": 2, "height": 2, "layout": {}}]}]})"));
  // The inner group's rect is [101, 202, 131, 232], and it offsets its own image by that rect: 101
  // + 3 and 202 + 4 give [104, 206, 106, 208]. The outer group's offset [7, 7] plays no part.
  EXPECT_EQ(elements.dump(), OrderedJson::parse(R"([
      {"type": "group", "rect": [100, 200, 180, 260], "annotID": 3, "altText": "pair", "contents": [
        {"type": "graphic", "rect": [105, 206, 115, 218]},
        {"type": "image", "rect": [120, 210, 140, 230]},
        {"type": "group", "rect": [101, 202, 131, 232], "contents": [
          {"type": "image", "rect": [104, 206, 106, 208]}]}]}])")
                                .dump());
}

TEST_F(ContainerTest, RotatedGroupPlacesChildrenRelativeToItself) {
  // The group's rect is its size at the origin, [0, 0, 100, 50], with the matrix rounded to two
  // decimals. Its children with bounds are written as their sizes at the origin, not at their
  // bounds or offsets.
  const OrderedJson elements = FirstPageElements(OnePage(R"(
      {"type": "group", "offset": [200, 300],
       "layout": {"bounds": [179.29, 279.29, 141.42, 141.42], "size": [100, 50],
                  "transform": [0.70710678, 0.70710678, -0.70710678, 0.70710678, 250, 229.29]},
       "objects": [
         {"type": "graphic", "offset": [10, 10], "layout": {"bounds": [10, 10, 40, 20], "size": [40, 20]}},
         {"type": "image", "offset": [10, 40], "layout": {"bounds": [10, 40, 30, 5], "size": [30, 5]}},
         {"type": "graphic", "layout": {"size": [8, 6], "transform": )" TURN_30 R"(}}]})"));
  // A child turned within the turned group keeps its own matrix only.
  EXPECT_EQ(elements.dump(), OrderedJson::parse(R"([
      {"type": "group", "rect": [0, 0, 100, 50], "matrix": [0.71, 0.71, -0.71, 0.71, 250, 229.29], "contents": [
        {"type": "graphic", "rect": [0, 0, 40, 20]},
        {"type": "image", "rect": [0, 0, 30, 5]},
        {"type": "graphic", "rect": [0, 0, 8, 6], "matrix": [0.87, 0.5, -0.5, 0.87, 100, 50]}]}])")
                                .dump());
}

// A text box case: the section's objects and the expected first-page elements, both as JSON text.
struct TextBoxCase {
  const char* name;
  const char* objects;
  const char* expected;
};

void PrintTo(const TextBoxCase& c, std::ostream* os) { *os << c.name; }

// A text box with zero width or height takes the union of its children's rects. [55, 65, 65, 75]
// and [70, 80, 75, 85] give [55, 65, 75, 85], and a child with no layout adds nothing. In the
// nested case the second inner box, 0 wide, takes its image's [40, 50, 50, 60], and the outer box
// joins everything into [40, 50, 205, 215]. With no child left, the box keeps its bounds: [50, 60,
// 0, 12] becomes [50, 60, 50, 72].
const TextBoxCase kTextBoxCases[] = {
    {"WithExtentKeepsItsRect",
     R"({"type": "textBox", "offset": [9, 9], "layout": {"bounds": [50, 60, 100, 40]},
         "objects": [{"type": "graphic", "offset": [1, 1], "width": 4, "height": 4, "layout": {}}]})",
     // Children of a text box are not offset by it.
     R"([{"type": "textbox", "rect": [50, 60, 150, 100], "contents": [{"type": "graphic", "rect": [1, 1, 5, 5]}]}])"},
    {"WithoutExtentTakesItsChildrensRects",
     R"({"type": "textBox", "altText": "note", "layout": {"bounds": [50, 60, 0, 0]}, "objects": [
         {"type": "graphic", "layout": {"bounds": [55, 65, 10, 10]}},
         {"type": "image", "layout": {"bounds": [70, 80, 5, 5]}},
         {"type": "graphic", "width": 500, "height": 500}]})",
     R"([{"type": "textbox", "rect": [55, 65, 75, 85], "altText": "note", "contents": [
         {"type": "graphic", "rect": [55, 65, 65, 75]}, {"type": "image", "rect": [70, 80, 75, 85]}]}])"},
    {"RotatedWithoutSizeTakesItsChildrensRects",
     R"({"type": "textBox", "layout": {"transform": )" TURN_30 R"(}, "objects": [
         {"type": "graphic", "layout": {"size": [10, 12], "transform": [1, 0, 0, 1, 5, 6]}},
         {"type": "image", "layout": {"size": [4, 30]}}]})",
     R"([{"type": "textbox", "rect": [0, 0, 15, 30], "matrix": [0.87, 0.5, -0.5, 0.87, 100, 50], "contents": [
         {"type": "graphic", "rect": [5, 6, 15, 18], "matrix": [1, 0, 0, 1, 5, 6]},
         {"type": "image", "rect": [0, 0, 4, 30]}]}])"},
    {"NestedBoxesCollectAllTheirRects",
     R"({"type": "textBox", "layout": {"bounds": [0, 0, 0, 0]}, "objects": [
         {"type": "textBox", "layout": {"bounds": [60, 70, 20, 20]}, "objects": [
           {"type": "image", "layout": {"bounds": [200, 210, 5, 5]}}]},
         {"type": "textBox", "layout": {"bounds": [300, 310, 0, 8]}, "objects": [
           {"type": "image", "layout": {"bounds": [40, 50, 10, 10]}}]}]})",
     R"([{"type": "textbox", "rect": [40, 50, 205, 215], "contents": [
         {"type": "textbox", "rect": [60, 70, 80, 90], "contents": [{"type": "image", "rect": [200, 210, 205, 215]}]},
         {"type": "textbox", "rect": [40, 50, 50, 60], "contents": [{"type": "image", "rect": [40, 50, 50, 60]}]}]}])"},
    {"WithoutExtentOrChildrenKeepsItsPlace",
     R"({"type": "textBox", "layout": {"bounds": [50, 60, 0, 12]}, "objects": [
         {"type": "graphic", "width": 5, "height": 5}]})",
     R"([{"type": "textbox", "rect": [50, 60, 50, 72], "contents": []}])"},
};

class TextBoxWriterTest : public ExportJsonTest, public testing::WithParamInterface<TextBoxCase> {};

TEST_P(TextBoxWriterTest, WritesTheBoxAndItsContents) {
  const TextBoxCase& c = GetParam();
  // Each text box case runs on one default page built by OnePage.
  EXPECT_EQ(FirstPageElements(OnePage(c.objects)).dump(), OrderedJson::parse(c.expected).dump());
}

TEST_F(ContainerTest, TextBoxWithoutExtentTakesTheRectOfItsParagraphs) {
  // The paragraphs' rects [52, 62, 82, 74] and [52, 74, 92, 86] join into the box's [52, 62, 92,
  // 86].
  const OrderedJson elements = FirstPageElements(OnePage(R"(
      {"type": "textBox", "layout": {"bounds": [50, 60, 0, 0]}, "objects": [
        {"type": "paragraph", "runs": ["one"], "layout": {"bounds": [52, 62, 30, 12]}},
        {"type": "paragraph", "runs": ["two"], "layout": {"bounds": [52, 74, 40, 12]}}]})"));
  // The paragraphs stay inside the box and are not written as separate page elements.
  ASSERT_EQ(elements.size(), 1u);
  EXPECT_EQ(elements.at(0).at("rect").dump(), "[52,62,92,86]");
  ASSERT_EQ(elements.at(0).at("contents").size(), 2u);
  EXPECT_EQ(elements.at(0).at("contents").at(1).at("type"), "paragraph");
}

// Names the text box tests after their cases.
INSTANTIATE_TEST_SUITE_P(TextBoxes, TextBoxWriterTest, testing::ValuesIn(kTextBoxCases),
                         [](const testing::TestParamInfo<TextBoxCase>& info) { return info.param.name; });

}  // namespace
}  // namespace plugin_test
