// Paragraph and heading elements as an export writes them: placement, heading levels, text
// styles, spans with their joins and splits, links, page-number fields and left-out paragraphs.
#include <gtest/gtest.h>

#include "text_export.h"

namespace plugin_test {
namespace {

// What the default text style writes.
#define PLAIN R"({"italic": false, "underline": false})"
// What a weight of 700 writes: "bold" and "weight" come before the keys of PLAIN, and the style
// cases expect weight 699 or 400 to write "bold": false with that weight instead.
#define BOLD R"({"bold": true, "weight": 700, "italic": false, "underline": false})"

// One row of the parameterized paragraph tests: a section's object list that OnePageWith builds
// into a one-page description, and the elements that page must produce, given as JSON text.
struct ParagraphCase {
  const char* name;
  const char* objects;   // the section's objects
  const char* expected;  // the page's elements
  // Empty for most rows; the link rows use it to add "hyperlinks" and "bookmarks" beside the pages
  // and topic.
  const char* extra = "";  // further top-level members of the description
};

// Lets gtest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const ParagraphCase& c, std::ostream* os) { *os << c.name; }

// One fixture serves three instantiations, Placement, LeftOut and Links, which share the single
// test body below.
class ParagraphExportTest : public TextExportTest, public testing::WithParamInterface<ParagraphCase> {};

TEST_P(ParagraphExportTest, WritesTheElements) {
  const ParagraphCase& c = GetParam();
  // Both sides are compared as dumps of OrderedJson, which keeps keys in the order written, so a
  // row fails on a wrong key order even when every value matches.
  EXPECT_EQ(Elements(OnePageWith(c.objects, c.extra)).dump(), OrderedJson::parse(c.expected).dump());
}

// Lines given as text are split into words at the spaces after them, each as wide as its share
// of the line: ten units per character below.
const ParagraphCase kPlacementCases[] = {
    {"OneLineOneSpan",
     R"({"type": "paragraph", "runs": ["Hello ", "world"], "layout": {"bounds": [72, 100, 110, 12]}})",
     R"([{"type": "paragraph", "rect": [72, 100, 182, 112], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [72, 100, 182, 112], "text": "Hello world", "style": )" PLAIN R"(}]}])"},
    {"LineEndSplitsTheSpan",
     R"({"type": "paragraph", "runs": ["Hello ", "world"], "layout": {"bounds": [0, 0, 60, 24], "lines": [
         {"bounds": [0, 0, 60, 12], "text": "Hello "}, {"bounds": [0, 12, 50, 12], "text": "world"}]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 60, 24], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 60, 12], "text": "Hello ", "style": )" PLAIN R"(},
         {"type": "span", "rect": [0, 12, 50, 24], "text": "world", "style": )" PLAIN R"(}]}])"},
    {"StyleChangeSplitsTheSpan",
     R"({"type": "paragraph", "runs": [{"text": "bold ", "style": {"weight": 700}}, "plain"],
         "layout": {"bounds": [0, 0, 100, 10]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 100, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 50, 10], "text": "bold ", "style": )" BOLD R"(},
         {"type": "span", "rect": [50, 0, 100, 10], "text": "plain", "style": )" PLAIN R"(}]}])"},
    // The space after "Hello" is a run of its own: a blank piece of a longer word, left out of the
    // span's rects and trimmed from its end.
    {"BlankPieceOfLongerWordIsTrimmed",
     R"({"type": "paragraph", "runs": ["Hello", " ", {"text": "world", "style": {"weight": 700}}],
         "layout": {"bounds": [0, 0, 110, 10]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 110, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 60, 10], "text": "Hello", "style": )" PLAIN R"(},
         {"type": "span", "rect": [60, 0, 110, 10], "text": "world", "style": )" BOLD R"(}]}])"},
    {"SmallCapitalsJoinTheirUpperCaseWords",
     R"({"type": "paragraph", "runs": [{"text": "small", "style": {"smallCaps": true, "weight": 700}}, " caps"],
         "layout": {"bounds": [0, 0, 100, 10]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 100, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 60, 10], "text": "SMALL", "style": )" BOLD R"(},
         {"type": "span", "rect": [60, 0, 100, 10], "text": "caps", "style": )" PLAIN R"(}]}])"},
    {"HyphenTheLayoutAddsIsKept",
     R"({"type": "paragraph", "runs": ["automatic"], "layout": {"bounds": [0, 0, 50, 20], "lines": [
         {"bounds": [0, 0, 50, 10], "text": "auto-"}, {"bounds": [0, 10, 50, 10], "text": "matic"}]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 50, 20], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 50, 10], "text": "auto-", "style": )" PLAIN R"(},
         {"type": "span", "rect": [0, 10, 50, 20], "text": "matic", "style": )" PLAIN R"(}]}])"},
    {"PageNumberFieldShowsHash",
     R"({"type": "paragraph", "runs": ["Page ", {"text": "1", "pageNumberField": true}],
         "layout": {"bounds": [0, 0, 60, 10], "lines": [{"bounds": [0, 0, 60, 10], "text": "Page 3"}]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 60, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 50, 10], "text": "Page ", "style": )" PLAIN R"(},
         {"type": "span", "rect": [50, 0, 60, 10], "text": "#", "style": )" PLAIN R"(}]}])"},
    {"FieldMarksAreRemoved",
     R"({"type": "paragraph", "runs": ["a\u000eb"], "layout": {"bounds": [0, 0, 30, 10], "lines": [
         {"bounds": [0, 0, 30, 10], "text": "a\u000eb"}]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 30, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 30, 10], "text": "ab", "style": )" PLAIN R"(}]}])"},
    // 30 degrees about the origin, then moved to (100, 50): words are placed by their own
    // transforms relative to the paragraph.
    {"RotatedParagraphWritesLocalRectsAndMatrix",
     R"({"type": "paragraph", "runs": ["Tilted text"], "layout": {"bounds": [60, 40, 100, 80], "size": [100, 20],
         "transform": [0.8660254, 0.5, -0.5, 0.8660254, 100, 50], "lines": [
           {"size": [100, 20], "words": [
             {"text": "Tilted ", "size": [70, 20]},
             {"text": "text", "size": [40, 20], "transform": [1, 0, 0, 1, 70, 0]}]}]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 100, 20], "matrix": [0.87, 0.5, -0.5, 0.87, 100, 50],
         "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 110, 20], "text": "Tilted text", "style": )" PLAIN R"(}]}])"},
};

// Each row's name becomes the test name, so every name must be unique and made only of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Placement, ParagraphExportTest, testing::ValuesIn(kPlacementCases),
                         [](const testing::TestParamInfo<ParagraphCase>& info) { return info.param.name; });

// Every paragraph here lacks something it needs to be written: layout, runs, any non-blank text,
// chunk layout or bounds, and each expects no element ("[]"). Only a heading is kept without text,
// written with empty contents and its basedOn name as parentStyle.
const ParagraphCase kLeftOutCases[] = {
    {"NoLayoutObject", R"({"type": "paragraph", "runs": ["text"]})", "[]"},
    {"NoRuns", R"({"type": "paragraph", "runs": [], "layout": {"bounds": [0, 0, 10, 10]}})", "[]"},
    {"BlankLineOfAnEmptyRun", R"({"type": "paragraph", "runs": [""], "layout": {"bounds": [0, 0, 10, 10]}})", "[]"},
    {"NoChunkLayout", R"({"type": "paragraph", "runs": ["text"], "layout": {"bounds": [0, 0, 40, 10], "chunks": false}})",
     "[]"},
    {"NoBounds", R"({"type": "paragraph", "runs": ["text"], "layout": {"lines": [{"words": [{"text": "text"}]}]}})",
     "[]"},
    {"HeadingWithoutTextIsKept",
     R"({"type": "paragraph", "style": {"basedOn": "Heading 3"}, "runs": [], "layout": {"bounds": [0, 0, 10, 10]}})",
     R"([{"type": "heading", "rect": [0, 0, 10, 10], "level": 3,
         "textStyle": {"italic": false, "underline": false, "parentStyle": "Heading 3"}, "contents": []}])"},
};

// Same fixture and naming as Placement; only the table of rows differs.
INSTANTIATE_TEST_SUITE_P(LeftOut, ParagraphExportTest, testing::ValuesIn(kLeftOutCases),
                         [](const testing::TestParamInfo<ParagraphCase>& info) { return info.param.name; });

// The link's own rects and the text after it: a plain word that opens a span right after a
// link that began its line keeps no url.
const ParagraphCase kLinkCases[] = {
    {"ExternalLinkHasItsOwnSpan",
     R"({"type": "paragraph", "runs": ["see ", {"text": "site", "hyperlink": 9}, " now"],
         "layout": {"bounds": [0, 0, 120, 10]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 120, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 40, 10], "text": "see ", "style": )" PLAIN R"(},
         {"type": "span", "rect": [40, 0, 90, 10], "annotID": 5, "url": "https://example.com/a", "text": "site",
          "style": )" PLAIN R"(},
         {"type": "span", "rect": [90, 0, 120, 10], "text": "now", "style": )" PLAIN R"(}]}])",
     R"("hyperlinks": [{"id": 9, "annotId": 5, "destination": "https://example.com/a"}])"},
    {"PlainWordAfterLinkThatBeganItsLineHasNoLink",
     R"({"type": "paragraph", "runs": ["intro ", {"text": "site ", "hyperlink": 9}, "rest"],
         "layout": {"bounds": [0, 0, 90, 20], "lines": [
           {"bounds": [0, 0, 60, 10], "text": "intro "}, {"bounds": [0, 10, 90, 10], "text": "site rest"}]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 90, 20], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 60, 10], "text": "intro ", "style": )" PLAIN R"(},
         {"type": "span", "rect": [0, 10, 50, 20], "annotID": 5, "url": "https://example.com/a", "text": "site ",
          "style": )" PLAIN R"(},
         {"type": "span", "rect": [50, 10, 90, 20], "text": "rest", "style": )" PLAIN R"(}]}])",
     R"("hyperlinks": [{"id": 9, "annotId": 5, "destination": "https://example.com/a"}])"},
    {"InternalAndZeroIdentifierLinksJoinPlainText",
     R"({"type": "paragraph", "runs": ["see ", {"text": "chapter ", "hyperlink": 9}, {"text": "two", "hyperlink": 0}],
         "layout": {"bounds": [0, 0, 150, 10]}})",
     R"([{"type": "paragraph", "rect": [0, 0, 150, 10], "textStyle": )" PLAIN R"(, "contents": [
         {"type": "span", "rect": [0, 0, 150, 10], "text": "see chapter two", "style": )" PLAIN R"(}]}])",
     R"("bookmarks": ["two"], "hyperlinks": [{"id": 9, "kind": "internal", "annotId": 6, "bookmark": "two"},
         {"id": 0, "annotId": 7, "destination": "https://example.com/b"}])"},
};

// In the first row, twelve characters over a width of 120 give ten units each: "see " covers 0 to
// 40, the word "site " covers 40 to 90 with its space coming from the run after it, and "now"
// covers 90 to 120. Per the third row, an internal link and a link with id 0 write no url and join
// the plain text around them into a single span.
INSTANTIATE_TEST_SUITE_P(Links, ParagraphExportTest, testing::ValuesIn(kLinkCases),
                         [](const testing::TestParamInfo<ParagraphCase>& info) { return info.param.name; });

// One row of the text style tests: the paragraph's "style" value spliced in as raw JSON text, and
// the "textStyle" object it must write.
struct StyleCase {
  const char* name;
  const char* style;     // the paragraph's style
  const char* expected;  // its "textStyle"
};

// Lets gtest print a failing style row by its name.
void PrintTo(const StyleCase& c, std::ostream* os) { *os << c.name; }

// Worked rows: a size of 0.5 is left out while 10.5 is written as pointSize; an empty font name is
// left out, but an empty basedOn is still written as parentStyle; a null style writes an empty
// object. The last row gives the keys out of order and expects bold, weight, italic,
// strikethrough, underline, pointSize, fontFace, parentStyle in that order.
const StyleCase kStyleCases[] = {
    {"Default", "{}", PLAIN},
    {"None", "null", "{}"},
    {"Weight700IsBold", R"({"weight": 700})", BOLD},
    {"Weight699IsNotBold", R"({"weight": 699})", R"({"bold": false, "weight": 699, "italic": false, "underline": false})"},
    {"ItalicStrikeUnderline", R"({"italic": true, "strikethrough": true, "underline": 0})",
     R"({"italic": true, "strikethrough": true, "underline": true})"},
    {"PointSizeHalfLeftOut", R"({"size": 0.5})", PLAIN},
    {"PointSizeAboveHalf", R"({"size": 10.5})", R"({"italic": false, "underline": false, "pointSize": 10.5})"},
    {"EmptyFontNameLeftOut", R"({"font": ""})", PLAIN},
    {"EmptyTemplateNameKept", R"({"basedOn": ""})", R"({"italic": false, "underline": false, "parentStyle": ""})"},
    {"EveryKeyInOrder",
     R"({"basedOn": "Body", "font": "Serif", "underline": 1, "strikethrough": true, "italic": true, "weight": 400, "size": 12})",
     R"({"bold": false, "weight": 400, "italic": true, "strikethrough": true, "underline": true, "pointSize": 12,
         "fontFace": "Serif", "parentStyle": "Body"})"},
};

class TextStyleTest : public TextExportTest, public testing::WithParamInterface<StyleCase> {};

// Places one paragraph with a single run "x" inside bounds of 10 by 10 so it is written, whatever
// its style.
TEST_P(TextStyleTest, WritesTheParagraphStyle) {
  const OrderedJson elements = Elements(OnePageWith(std::string(R"({"type": "paragraph", "style": )") +
                                                    GetParam().style +
                                                    R"(, "runs": ["x"], "layout": {"bounds": [0, 0, 10, 10]}})"));
  // Stops here if the paragraph was left out, so the at() call below never runs on a missing
  // element.
  ASSERT_EQ(elements.size(), 1u);
  // Compares dumps, so the order of the style's keys is checked too.
  EXPECT_EQ(elements[0].at("textStyle").dump(), OrderedJson::parse(GetParam().expected).dump());
}

INSTANTIATE_TEST_SUITE_P(Styles, TextStyleTest, testing::ValuesIn(kStyleCases),
                         [](const testing::TestParamInfo<StyleCase>& info) { return info.param.name; });

// One row of the heading tests: the paragraph's basedOn name and the heading level it must
// produce.
struct HeadingCase {
  const char* templateName;
  // A level of 0 means the paragraph must stay an ordinary paragraph without a "level" key.
  int level;  // 0: an ordinary paragraph
};

class HeadingLevelTest : public TextExportTest, public testing::WithParamInterface<HeadingCase> {};

// Checks the type and the exact list of keys in order: a heading puts "level" between "rect" and
// "textStyle", and a paragraph has no "level" at all.
TEST_P(HeadingLevelTest, FollowsTheTemplateName) {
  const OrderedJson elements = Elements(OnePageWith(std::string(R"({"type": "paragraph", "style": {"basedOn": ")") +
                                                    GetParam().templateName +
                                                    R"("}, "runs": ["x"], "layout": {"bounds": [0, 0, 10, 10]}})"));
  ASSERT_EQ(elements.size(), 1u);
  // Collected from items() of the ordered object, so the vector keeps the order in which the
  // export wrote the keys.
  std::vector<std::string> keys;
  for (const auto& member : elements[0].items()) keys.push_back(member.key());
  if (GetParam().level == 0) {
    EXPECT_EQ(elements[0].at("type"), "paragraph");
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "rect", "textStyle", "contents"}));
  } else {
    EXPECT_EQ(elements[0].at("type"), "heading");
    EXPECT_EQ(elements[0].at("level"), GetParam().level);
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "rect", "level", "textStyle", "contents"}));
  }
}

// Only "Heading 1", "Heading 2" and "Heading 6" are expected as headings; "Heading 7", lower-case
// "heading 2", a trailing space and "Body" all stay paragraphs. Names use the row's index because
// template names contain spaces, which gtest does not allow in test names.
INSTANTIATE_TEST_SUITE_P(Templates, HeadingLevelTest,
                         testing::Values(HeadingCase{"Heading 1", 1}, HeadingCase{"Heading 2", 2},
                                         HeadingCase{"Heading 6", 6}, HeadingCase{"Heading 7", 0},
                                         HeadingCase{"heading 2", 0}, HeadingCase{"Heading 2 ", 0},
                                         HeadingCase{"Body", 0}),
                         [](const testing::TestParamInfo<HeadingCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace plugin_test

namespace plugin_test {
namespace {

// The paragraph's rect is its line's here, narrower than its bounds; the layout sets the
// label "1." as the line's first word.
TEST_F(TextExportTest, ListParagraphTakesItsBodyRectAndLeavesItsLabelOut) {
  // Bounds are [x, y, width, height] and rects are [left, top, right, bottom]: the paragraph's
  // rect is its line's, 72 + 120 = 192 by 100 + 14 = 114, not the 28-high bounds. The span starts
  // at 90 after the label and ends at 150 + 40 = 190.
  const OrderedJson elements = Elements(OnePageWith(R"(
      {"type": "paragraph", "list": 50, "runs": ["First item"],
       "layout": {"bounds": [72, 100, 120, 28], "lines": [
         {"bounds": [72, 100, 120, 14], "words": [
           {"text": "1.", "listItem": true, "bounds": [72, 100, 12, 14]},
           {"text": "First ", "bounds": [90, 100, 60, 14]},
           {"text": "item", "bounds": [150, 100, 40, 14]}]}]}})",
                                                    R"("lists": [{"id": 50, "levels": [{"template": "%1."}]}])"));
  // The list paragraph is written as a single top-level list element holding the item.
  ASSERT_EQ(elements.size(), 1u);
  const OrderedJson& item = elements[0].at("items").at(0);
  // The label takes its text from the word the layout marks as listItem, and that word is kept out
  // of the body's span.
  EXPECT_EQ(item.at("label").at("text"), "1.");
  EXPECT_EQ(item.at("body").at("contents").dump(), OrderedJson::parse(R"([
      {"type": "paragraph", "rect": [72, 100, 192, 114], "textStyle": )" PLAIN R"(, "contents": [
        {"type": "span", "rect": [90, 100, 190, 114], "text": "First item", "style": )" PLAIN R"(}]}])").dump());
}

// A written paragraph ends the open list; one left out does not.
TEST_F(TextExportTest, WrittenParagraphEndsTheOpenList) {
  // Each copy of this item is written, so each one either continues the open list or starts a new
  // one.
  const std::string item = R"({"type": "paragraph", "list": 50, "runs": ["item"], "layout": {"bounds": [0, 0, 40, 10]}})";
  const std::string lists = R"("lists": [{"id": 50, "levels": [{"template": "%1."}]}])";
  // Counts only top-level elements whose type is "list".
  const auto list_count = [](const OrderedJson& elements) {
    int count = 0;
    for (const OrderedJson& element : elements) count += element.at("type") == "list" ? 1 : 0;
    return count;
  };
  // The paragraph between the items has one empty run, which the LeftOut rows show is never
  // written, so the two items stay in one list.
  EXPECT_EQ(list_count(Elements(OnePageWith(
                item + R"(, {"type": "paragraph", "runs": [""], "layout": {"bounds": [0, 10, 40, 10]}}, )" + item, lists))),
            1);
  // Here the paragraph between the items has text and is written, so it ends the first list and
  // the second item opens another list.
  EXPECT_EQ(list_count(Elements(OnePageWith(
                item + R"(, {"type": "paragraph", "runs": ["text"], "layout": {"bounds": [0, 10, 40, 10]}}, )" + item,
                lists))),
            2);
}

}  // namespace
}  // namespace plugin_test
