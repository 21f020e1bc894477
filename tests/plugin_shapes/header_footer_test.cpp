// Headers and footers: the templates of each block, inherited by later blocks, chosen per page
// (alternating where even pages differ), and written first and last on the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export_json.h"

namespace plugin_test {
namespace {

// A header or footer whose one image is named `name`.
std::string Part(const char* type, const std::string& name, int top) {
  // The image's layout bounds are x, y, width and height: x 72 on layout page 1, 100 wide and 10
  // high, at the given top.
  return std::string(R"({"type": ")") + type + R"(", "objects": [{"type": "image", "altText": ")" + name +
         R"(", "layout": {"page": 1, "bounds": [72, )" + std::to_string(top) + R"(, 100, 10]}}]})";
}
// Header and Footer differ only in type and top: 20 near the head of the page, 760 near its foot.
// The name becomes the image's altText, which Summary reads back.
std::string Header(const std::string& name) { return Part("header", name, 20); }
std::string Footer(const std::string& name) { return Part("footer", name, 760); }

// pageNumberStart is the page number the block starts on. The choice cases use it to start a block
// on an odd or an even page, which decides whether its first header fills the default slot or the
// alternate one.
std::string Block(int start, const std::vector<std::string>& parts) {
  std::string text = R"({"type": "headerFooterBlock", "pageNumberStart": )" + std::to_string(start) + R"(, "objects": [)";
  // Parts are joined by commas with none before the first, so an empty list gives an empty objects
  // array.
  for (size_t i = 0; i < parts.size(); ++i) text += (i ? ", " : "") + parts[i];
  return text + "]}";
}

// A section with one graphic on each of the layout pages `pages`.
std::string Section(const std::vector<int>& pages, bool different_even_pages = false) {
  // The flag is written as a JSON literal on every section. Where it is set, the cases expect
  // headers to alternate between a block's first and second header.
  std::string text = R"({"type": "section", "differentEvenPages": )" +
                     std::string(different_even_pages ? "true" : "false") + R"(, "objects": [)";
  for (size_t i = 0; i < pages.size(); ++i) {
    // Every graphic has bounds [72, 300, 10, 10], so each body holds one graphic, written as rect
    // [72, 300, 82, 310], between the page's header and footer.
    text += (i ? ", " : "") + std::string(R"({"type": "graphic", "layout": {"page": )") + std::to_string(pages[i]) +
            R"(, "bounds": [72, 300, 10, 10]}})";
  }
  return text + "]}";
}

// Each page entry is an empty object. Topic parts are joined in the order given, so blocks and
// sections apply in that order.
std::string Description(int page_count, const std::vector<std::string>& topic) {
  std::string text = R"({"pages": [)";
  for (int i = 0; i < page_count; ++i) text += i ? ", {}" : "{}";
  text += R"(], "topic": [)";
  for (size_t i = 0; i < topic.size(); ++i) text += (i ? ", " : "") + topic[i];
  return text + "]}";
}

// Each page as its elements' types, a header or footer with the name of its image:
// "header H1, graphic, footer F1".
std::vector<std::string> Summary(const OrderedJson& output) {
  std::vector<std::string> pages;
  // Elements are read in written order, which is how the header-first, footer-last placement is
  // checked.
  for (const auto& page : output.at("pages")) {
    std::string text;
    for (const auto& element : page.at("elements")) {
      if (!text.empty()) text += ", ";
      const std::string type = element.at("type");
      text += type;
      // A header or footer is named by its first content's altText. If that content has none, at()
      // throws, so every named template here starts with an image.
      if (type == "header" || type == "footer") text += " " + element.at("contents").at(0).at("altText").get<std::string>();
    }
    pages.push_back(text);
  }
  return pages;
}

struct ChoiceCase {
  const char* name;
  std::string description;
  std::vector<std::string> expected;
  // Null sets no page-range option, so every page is exported.
  const wchar_t* range = nullptr;  // the page-range option, when set
};

// Lets googletest print a failing case by its name instead of as raw bytes.
void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

std::vector<ChoiceCase> ChoiceCases() {
  return {
      {"SameOnEveryPageWithoutEvenPages",
       Description(3, {Block(1, {Header("H1"), Header("H2"), Footer("F1")}), Section({1, 2, 3})}),
       // The second header fills the alternate slot, which no page takes.
       {"header H1, graphic, footer F1", "header H1, graphic, footer F1", "header H1, graphic, footer F1"}},
      {"OddStartAlternatesFromTheFirstHeader",
       Description(3, {Block(1, {Header("H1"), Header("H2"), Footer("F1"), Footer("F2")}), Section({1, 2, 3}, true)}),
       {"header H1, graphic, footer F1", "header H2, graphic, footer F2", "header H1, graphic, footer F1"}},
      {"LaterBlockInheritsWhatItDoesNotDefine",
       Description(2, {Block(1, {Header("H1"), Footer("F1")}), Section({1}), Block(1, {Footer("F2")}), Section({2})}),
       {"header H1, graphic, footer F1", "header H1, graphic, footer F2"}},
      {"EvenStartPutsTheFirstHeaderInTheAlternateSlot",
       Description(4, {Block(1, {Header("H1"), Header("H2")}), Section({1, 2}, true), Block(4, {Header("H3")}),
                       Section({3, 4})}),
       // The new block starts on an alternate page with its own header; the next page takes
       // the default header inherited from the first block.
       {"header H1, graphic", "header H2, graphic", "header H3, graphic", "header H1, graphic"}},
      {"OddStartInheritingAlternateHeader",
       Description(4, {Block(1, {Header("H1"), Header("H2")}), Section({1, 2}, true), Block(3, {Header("H3")}),
                       Section({3, 4})}),
       {"header H1, graphic", "header H2, graphic", "header H3, graphic", "header H2, graphic"}},
      {"NewBlockRestartsTheAlternation",
       Description(3, {Block(1, {Header("H1"), Header("H2")}), Section({1}, true), Block(1, {Header("H3"), Header("H4")}),
                       Section({2, 3})}),
       {"header H1, graphic", "header H3, graphic", "header H4, graphic"}},
      {"PagesBeforeTheFirstBlockHaveNone",
       Description(2, {Section({1}), Block(1, {Header("H1")}), Section({2})}), {"graphic", "header H1, graphic"}},
      {"TemplateWithoutElementsIsNotWritten",
       Description(2, {Block(1, {R"({"type": "header", "objects": [{"type": "graphic", "width": 5, "height": 5}]})",
                                 R"({"type": "footer", "objects": []})"}),
                       Section({1, 2})}),
       {"graphic", "graphic"}},
      {"PagesLeftOutOfTheRangeStillAlternate",
       Description(3, {Block(1, {Header("H1"), Header("H2")}), Section({1, 2, 3}, true)}),
       // Page 1's graphic stays on page 1, which is not written.
       {"header H2, graphic", "header H1, graphic"},
       L"2-3"},
      {"ObjectsOtherThanHeadersAndFootersSkipped",
       Description(1, {Block(1, {R"({"type": "image", "altText": "X", "layout": {"bounds": [1, 1, 1, 1]}})",
                                 Footer("F1")}),
                       Section({1})}),
       {"graphic, footer F1"}},
  };
}

class HeaderFooterChoiceTest : public ExportJsonTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(HeaderFooterChoiceTest, EachPageTakesItsTemplates) {
  // Export sets the range only when it is non-null. Summary turns the output into one line per
  // written page, so the whole case is a single comparison.
  EXPECT_EQ(Summary(Export(GetParam().description, GetParam().range)), GetParam().expected);
}

// Each case name becomes a test name, so names must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(HeadersAndFooters, HeaderFooterChoiceTest, testing::ValuesIn(ChoiceCases()),
                         [](const testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

class HeaderFooterElementTest : public ExportJsonTest {};

TEST_F(HeaderFooterElementTest, WrittenFirstAndLastWithTheBoundsOfTheirContents) {
  // The footer is listed before the header in the block, yet the expected output writes the header
  // first and the footer last on each page.
  const std::string description = Description(2, {
      R"({"type": "headerFooterBlock", "objects": [
          {"type": "footer", "objects": [
            {"type": "textBox", "layout": {"page": 1, "bounds": [200, 700, 0, 0]}, "objects": [
              {"type": "image", "layout": {"bounds": [210, 710, 30, 10]}}]}]},
          {"type": "header", "objects": [
            {"type": "image", "altText": "logo", "layout": {"page": 1, "bounds": [10, 10, 100, 20]}},
            {"type": "graphic", "layout": {"page": 1, "size": [40, 20],
                                           "transform": [0.8660254, 0.5, -0.5, 0.8660254, 300, 5]}}]}]})",
      Section({1, 2})});
  const OrderedJson output = Export(description);
  // The header rect joins the image's [10, 10, 110, 30] with the turned graphic. Its 40 by 20 box
  // under the 30-degree matrix at (300, 5) spans x 290 to 334.64 and y 5 to 42.32, giving [10, 5,
  // 334.64, 42.32]. The footer's zero-sized text box takes its image's rect, and matrix entries
  // are rounded to two decimals.
  const OrderedJson expected = OrderedJson::parse(R"([
      {"type": "header", "rect": [10, 5, 334.64, 42.32], "contents": [
        {"type": "image", "rect": [10, 10, 110, 30], "altText": "logo"},
        {"type": "graphic", "rect": [0, 0, 40, 20], "matrix": [0.87, 0.5, -0.5, 0.87, 300, 5]}]},
      {"type": "graphic", "rect": [72, 300, 82, 310]},
      {"type": "footer", "rect": [210, 710, 240, 720], "contents": [
        {"type": "textbox", "rect": [210, 710, 240, 720], "contents": [
          {"type": "image", "rect": [210, 710, 240, 720]}]}]}])");
  // The block's templates apply from page 1 on, so both pages must match the one expected list.
  ASSERT_EQ(output.at("pages").size(), 2u);
  // Dumps are compared rather than values, so key order also counts; OrderedJson keeps it as
  // written.
  EXPECT_EQ(output.at("pages").at(0).at("elements").dump(), expected.dump());
  EXPECT_EQ(output.at("pages").at(1).at("elements").dump(), expected.dump());
}

// The text of a paragraph element's spans.
std::string SpanText(const OrderedJson& paragraph) {
  std::string text;
  // Spans are joined with nothing between them, so "Page " and "#" read as "Page #".
  for (const auto& span : paragraph.at("contents")) text += span.at("text").get<std::string>();
  return text;
}

TEST_F(HeaderFooterElementTest, PageNumberFieldIsWrittenOnceForEveryPage) {
  // The paragraph's bounds [286, 760, 36, 10] make the footer rect [286, 760, 322, 770] on both
  // pages.
  const std::string description = Description(2, {
      R"({"type": "headerFooterBlock", "objects": [{"type": "footer", "objects": [
          {"type": "paragraph", "runs": [{"text": "Page "}, {"text": "1", "pageNumberField": true}],
           "layout": {"page": 1, "bounds": [286, 760, 36, 10]}}]}]})",
      Section({1, 2})});
  const OrderedJson output = Export(description);
  ASSERT_EQ(output.at("pages").size(), 2u);
  for (const auto& page : output.at("pages")) {
    // back() relies on the footer being the last element on the page.
    const OrderedJson& footer = page.at("elements").back();
    EXPECT_EQ(footer.at("type"), "footer");
    EXPECT_EQ(footer.at("rect").dump(), "[286,760,322,770]");
    ASSERT_EQ(footer.at("contents").size(), 1u);
    EXPECT_EQ(footer.at("contents").at(0).at("type"), "paragraph");
    // The laid-out number belongs to the first page; the template marks where it goes.
    EXPECT_EQ(SpanText(footer.at("contents").at(0)), "Page #");
  }
}

}  // namespace
}  // namespace plugin_test
