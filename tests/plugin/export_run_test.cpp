// Export runs through the plug-in's filter on the engine stand-in: the document skeleton,
// page selection, pagination, and the result codes.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <winsim/registry.h>

#include "plugin_machine.h"

namespace plugin_test {
namespace {

const std::string kHeader =
    R"({"properties":{"producer":"VaduduvuraDudevu","coordinateSystem":"originTop","schemaVersion":"1.0"},"pages":[)";

std::string Page(int number, int rotation = 0, std::optional<std::pair<int, int>> size = std::pair{612, 792}) {
  std::string text = R"({"properties":{"pageNumber":)" + std::to_string(number) +
                     R"(,"rotation":)" + std::to_string(rotation);
  if (size) text += R"(,"width":)" + std::to_string(size->first) + R"(,"height":)" + std::to_string(size->second);
  return text + R"(},"elements":[]})";
}

std::string Document(const std::vector<std::string>& pages) {
  std::string text = kHeader;
  for (size_t i = 0; i < pages.size(); ++i) text += (i ? "," : "") + pages[i];
  return text + "]}";
}

// Four pages, an object on each. Plain objects have no writer, so pages stay empty and the
// skeleton is all there is to compare.
const std::string kFourPages = R"({"pages": [{}, {}, {}, {}], "topic": [{"type": "section", "objects": [
    {"type": "object", "text": "one", "layout": {"page": 1, "bounds": [72, 72, 100, 12]}},
    {"type": "object", "text": "two", "layout": {"page": 2, "bounds": [72, 72, 100, 12]}},
    {"type": "object", "text": "three", "layout": {"page": 3, "bounds": [72, 72, 100, 12]}},
    {"type": "object", "text": "four", "layout": {"page": 4, "bounds": [72, 72, 100, 12]}}]}]})";

// One layout page, two sections whose content lies on it.
const std::string kTwoSectionsOnePage = R"({"pages": [{}], "topic": [
    {"type": "section", "objects": [{"type": "object", "layout": {"page": 1}}]},
    {"type": "section", "objects": [{"type": "object", "layout": {"page": 1}}]}]})";

struct SkeletonCase {
  const char* name;
  const std::string* description;
  std::optional<std::wstring> range;
  std::optional<int> target_pagination;
  std::optional<int> source_pagination;
  std::string expected;
};

void PrintTo(const SkeletonCase& c, std::ostream* os) { *os << c.name; }

std::string PrintCase(const testing::TestParamInfo<SkeletonCase>& info) { return info.param.name; }

class ExportSkeletonTest : public PluginMachine, public testing::WithParamInterface<SkeletonCase> {
 protected:
  ExportSkeletonTest() { InstallEngine(); }
};

TEST_P(ExportSkeletonTest, WritesTheSelectedPages) {
  const SkeletonCase& c = GetParam();
  plugin_test::Document document(*c.description);
  if (c.range) document.options().SetStringOption(L"converter.options.page.range", c.range->c_str());
  if (c.target_pagination) {
    document.options().SetBoolOption(L"converter.options.expose.target.document.pagination", *c.target_pagination);
  }
  if (c.source_pagination) {
    document.options().SetBoolOption(L"converter.options.expose.source.document.pagination", *c.source_pagination);
  }
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(output.read(), c.expected);
  for (int stack = 0; stack < 4; ++stack) EXPECT_EQ(Engine::Get().handler_depth(stack), 0u);
  EXPECT_EQ(Engine::Get().live_handles(), 0u) << Engine::Get().describe_live_handles();
}

const std::string kNoContent = R"({"pages": [{}, {"autoRotated": 90, "size": [792, 612]}, {}]})";
const std::string kZeroWidth = R"({"pages": [{}, {"size": [0, 792]}, {"size": [612, 0]}], "topic": []})";
const std::string kNoLayout = R"({"layout": false, "topic": [{"type": "section", "objects": [
    {"type": "object"}]}]})";
const std::string kUnplacedBeyondRange = R"({"pages": [{}, {}, {}, {}], "topic": [{"type": "section", "objects": [
    {"type": "object"}]}]})";
const std::string kNoPages = R"({"layout": false})";

INSTANTIATE_TEST_SUITE_P(
    Pages, ExportSkeletonTest,
    testing::Values(
        SkeletonCase{"EveryPageWithoutARange", &kFourPages, std::nullopt, 1, std::nullopt,
                     Document({Page(1), Page(2), Page(3), Page(4)})},
        SkeletonCase{"OnlyTheRangesPagesWithoutALeadingComma", &kFourPages, L"2-3", 1, std::nullopt,
                     Document({Page(2), Page(3)})},
        SkeletonCase{"AnUnparsableRangeWritesEveryPage", &kFourPages, L"two to three", 1, std::nullopt,
                     Document({Page(1), Page(2), Page(3), Page(4)})},
        SkeletonCase{"LayoutPagesWithoutContent", &kNoContent, std::nullopt, std::nullopt, std::nullopt,
                     Document({Page(1), Page(2, 90, std::pair{792, 612}), Page(3)})},
        SkeletonCase{"AZeroWidthOrHeightLeavesTheSizeOut", &kZeroWidth, std::nullopt, 1, std::nullopt,
                     Document({Page(1), Page(2, 0, std::nullopt), Page(3, 0, std::nullopt)})},
        SkeletonCase{"WithoutPaginationEachSectionStartsAPage", &kTwoSectionsOnePage, std::nullopt, std::nullopt,
                     std::nullopt, Document({Page(1), Page(2, 0, std::nullopt)})},
        SkeletonCase{"PaginationOptionsThatAreOffDoNotPaginate", &kTwoSectionsOnePage, std::nullopt, 0, 0,
                     Document({Page(1), Page(2, 0, std::nullopt)})},
        SkeletonCase{"TargetPaginationKeepsSectionsOnTheirPage", &kTwoSectionsOnePage, std::nullopt, 1,
                     std::nullopt, Document({Page(1)})},
        SkeletonCase{"SourcePaginationKeepsSectionsOnTheirPage", &kTwoSectionsOnePage, std::nullopt, 0, 1,
                     Document({Page(1)})},
        SkeletonCase{"NoLayoutGivesPagesWithoutSize", &kNoLayout, std::nullopt, 1, std::nullopt,
                     Document({Page(1, 0, std::nullopt)})},
        SkeletonCase{"AnUnplacedObjectMakesTheRangesFirstPage", &kUnplacedBeyondRange, L"3-", 1, std::nullopt,
                     Document({Page(3), Page(4)})},
        SkeletonCase{"NoPagesAtAll", &kNoPages, std::nullopt, 1, std::nullopt, Document({})}),
    PrintCase);

class ExportResultTest : public PluginMachine {};

TEST_F(ExportResultTest, ATargetThatCannotBeOpenedGivesSeven) {
  InstallEngine();
  plugin_test::Document document(kFourPages);
  OutputFile output("missing-directory");
  const std::wstring target = output.path() + L"/no/such/directory/out.json";
  int result = -1;
  RunHost([&] { result = RunExport(document, target); });
  EXPECT_EQ(result, 7);
  for (int stack = 0; stack < 4; ++stack) EXPECT_EQ(Engine::Get().handler_depth(stack), 0u);
}

TEST_F(ExportResultTest, WithoutTheEngineTheRunFailsWithTwoAndWritesNothing) {
  plugin_test::Document document(kFourPages);
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(output.exists());
}

TEST_F(ExportResultTest, AnEngineFailureMidwayKeepsTheFlushedPages) {
  InstallEngine();
  plugin_test::Document document(kFourPages);
  document.options().SetBoolOption(L"converter.options.expose.target.document.pagination", 1);
  Engine::Get().fail_call("TarnFramework_Model_CoreModel_GetPageWasAutoRotated", 3, "InvalidParameter");
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  EXPECT_EQ(result, 2);
  EXPECT_EQ(output.read(), kHeader + Page(1) + "," + Page(2));
  for (int stack = 0; stack < 4; ++stack) EXPECT_EQ(Engine::Get().handler_depth(stack), 0u);
  EXPECT_EQ(Engine::Get().live_handles(), 0u) << Engine::Get().describe_live_handles();
}

TEST_F(ExportResultTest, ConsecutiveRunsLeaveTheHandlerStacksBalanced) {
  InstallEngine();
  plugin_test::Document document(kTwoSectionsOnePage);
  OutputFile first("first.json");
  OutputFile second("second.json");
  std::vector<uint32_t> depths;
  RunHost([&] {
    EXPECT_EQ(RunExport(document, first.path()), 0);
    for (int stack = 0; stack < 4; ++stack) depths.push_back(Engine::Get().handler_depth(stack));
    EXPECT_EQ(RunExport(document, second.path()), 0);
    for (int stack = 0; stack < 4; ++stack) depths.push_back(Engine::Get().handler_depth(stack));
  });
  EXPECT_EQ(depths, std::vector<uint32_t>(8, 0u));
  EXPECT_EQ(first.read(), second.read());
  EXPECT_EQ(machine_.trace().count("LoadLibraryW"), 1u);
}

TEST_F(ExportResultTest, ARunIsTracedAsOneScope) {
  InstallEngine();
  constexpr wchar_t kLog[] = L"C:\\Users\\Public\\quillmap.log";
  auto& registry = machine_.component<winsim::Registry>();
  registry.load_user_hive(L"S-1-5-18");  // the host runs as the machine's own account
  registry.set_string(L"HKU\\S-1-5-18\\Software\\TarnDocuments", L"zelt-convert_Log", kLog);
  plugin_test::Document document(kNoPages);
  OutputFile output("json");
  RunHost([&] { EXPECT_EQ(RunExport(document, output.path()), 0); });
  const std::string log = files().read_file(kLog).value_or("");
  EXPECT_NE(log.find("]: < CJsonExport::Run() >\n["), std::string::npos) << log;
  EXPECT_NE(log.find("]: </CJsonExport::Run()  duration="), std::string::npos) << log;
}

}  // namespace
}  // namespace plugin_test
