// Properties of every export, whatever the document: the output is compact JSON of printable
// 7-bit ASCII, each page appears once and in order, and a page range writes exactly its own
// pages, each the same as in the export of the whole document. Checked on every sample
// document and on generated documents of several sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document_generator.h"
#include "plugin_machine.h"

namespace plugin_test {
namespace {

// Member order is kept, so that equal pages are equal to the byte.
using json = nlohmann::ordered_json;

constexpr wchar_t kPageRangeOption[] = L"converter.options.page.range";
const std::string kHeader =
    R"({"properties":{"producer":"VaduduvuraDudevu","coordinateSystem":"originTop","schemaVersion":"1.0"},"pages":[)";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::filesystem::path> SampleDocuments() {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(ZELT_SAMPLE_DOCUMENTS)) {
    if (entry.path().extension() == ".json") paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

// The pages of 1..page_count that a range of the simple forms "N", "N-M" and "N-" (joined by
// commas) selects.
std::vector<int> PagesIn(const std::string& range, int page_count) {
  std::vector<bool> selected(static_cast<size_t>(page_count) + 1, false);
  std::istringstream items(range);
  std::string item;
  while (std::getline(items, item, ',')) {
    const size_t dash = item.find('-');
    const int first = std::stoi(item.substr(0, dash));
    int last = first;
    if (dash != std::string::npos) last = dash + 1 < item.size() ? std::stoi(item.substr(dash + 1)) : INT_MAX;
    for (int page = std::max(first, 1); page <= std::min(last, page_count); ++page) selected[static_cast<size_t>(page)] = true;
  }
  std::vector<int> pages;
  for (int page = 1; page <= page_count; ++page) {
    if (selected[static_cast<size_t>(page)]) pages.push_back(page);
  }
  return pages;
}

std::vector<int> PageNumbers(const json& document) {
  std::vector<int> numbers;
  for (const json& page : document.at("pages")) numbers.push_back(page.at("properties").at("pageNumber").get<int>());
  return numbers;
}

std::vector<int> OneTo(int count) {
  std::vector<int> numbers;
  for (int page = 1; page <= count; ++page) numbers.push_back(page);
  return numbers;
}

// The first few operations that turn `from` into `to`, briefly.
std::string FirstDifferences(const json& from, const json& to) {
  const json patch = json::diff(from, to);
  std::string text;
  for (size_t i = 0; i < patch.size() && i < 3; ++i) text += "\n  " + patch[i].dump().substr(0, 160);
  if (patch.size() > 3) text += "\n  ... " + std::to_string(patch.size() - 3) + " more";
  return text;
}

class ExportProperties : public PluginMachine {
 protected:
  ExportProperties() { InstallEngine(); }

  // Exports `description`, checks what holds for any output and for the engine afterwards,
  // and gives the parsed document.
  json Export(const std::string& description, const std::optional<std::string>& range = std::nullopt,
              std::string* text_out = nullptr) {
    plugin_test::Document document(description);
    if (range) {
      const std::wstring wide(range->begin(), range->end());
      document.options().SetStringOption(kPageRangeOption, wide.c_str());
    }
    OutputFile output("json");
    const Engine& engine = Engine::Get();
    engine.reset_counters();
    int result = -1;
    RunHost([&] { result = RunExport(document, output.path()); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(engine.live_handles(), 0u) << engine.describe_live_handles();
    EXPECT_EQ(engine.fn<uint32_t()>("TarnStandIn_LiveStringCount")(), 0u);
    EXPECT_EQ(engine.misuse_count(), 0u) << engine.last_misuse();

    const std::string text = output.read();
    if (text_out != nullptr) *text_out = text;
    EXPECT_EQ(text.rfind(kHeader, 0), 0u) << text.substr(0, 200);
    const auto outside = std::find_if(text.begin(), text.end(), [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte > 0x7F;
    });
    EXPECT_TRUE(outside == text.end()) << "byte " << (outside == text.end() ? 0 : static_cast<int>(static_cast<unsigned char>(*outside)))
                                       << " at offset " << (outside - text.begin());
    json parsed = json::parse(text, nullptr, false);
    EXPECT_FALSE(parsed.is_discarded()) << "not JSON: " << text.substr(0, 300);
    return parsed.is_discarded() ? json::object({{"pages", json::array()}}) : parsed;
  }

  // The whole document: every page from 1 on, once and in order, at least the layout's pages.
  json ExportWhole(const std::string& description, int layout_pages) {
    json whole = Export(description);
    const std::vector<int> numbers = PageNumbers(whole);
    EXPECT_GE(static_cast<int>(numbers.size()), layout_pages);
    EXPECT_EQ(numbers, OneTo(static_cast<int>(numbers.size())));
    return whole;
  }

  // Each range writes exactly its pages among the whole document's, in order, each page as
  // the whole document has it: content never moves to another page because of the range.
  void CheckRanges(const std::string& description, const json& whole, const std::vector<std::string>& ranges) {
    const int page_count = static_cast<int>(whole.at("pages").size());
    for (const std::string& range : ranges) {
      SCOPED_TRACE("page range " + range);
      const json part = Export(description, range);
      const std::vector<int> expected = PagesIn(range, page_count);
      ASSERT_EQ(PageNumbers(part), expected);
      for (size_t i = 0; i < expected.size(); ++i) {
        const json& in_part = part.at("pages")[i];
        const json& in_whole = whole.at("pages")[static_cast<size_t>(expected[i] - 1)];
        EXPECT_TRUE(in_part == in_whole) << "page " << expected[i] << " differs from the whole document's: "
                                         << FirstDifferences(in_whole, in_part);
      }
    }
  }
};

class SampleDocumentProperties : public ExportProperties,
                                 public testing::WithParamInterface<std::filesystem::path> {};

int LayoutPages(const std::string& description) {
  const json source = json::parse(description);
  return source.value("layoutCount", static_cast<int>(source.at("pages").size()));
}

TEST_P(SampleDocumentProperties, WholeDocument) {
  const std::string description = ReadFile(GetParam());
  ExportWhole(description, LayoutPages(description));
}

TEST_P(SampleDocumentProperties, PageRanges) {
  const std::string description = ReadFile(GetParam());
  const json whole = ExportWhole(description, LayoutPages(description));
  CheckRanges(description, whole, {"1", "2", "2-3", "2-", "1,3", "3-", "1-1,3-4", "2-2,4-9"});
}

TEST_P(SampleDocumentProperties, RangeThatDoesNotParseWritesEveryPage) {
  const std::string description = ReadFile(GetParam());
  std::string whole;
  std::string unparsed;
  Export(description, std::nullopt, &whole);
  Export(description, "3-1", &unparsed);
  EXPECT_EQ(unparsed, whole);
}

std::string DocumentName(const testing::TestParamInfo<std::filesystem::path>& info) {
  std::string name = info.param.stem().string();
  std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
  return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleDocumentProperties, testing::ValuesIn(SampleDocuments()), DocumentName);

// Generated documents: one page, a few, and enough for a second section.
class GeneratedDocumentProperties : public ExportProperties, public testing::WithParamInterface<int> {};

std::string Generated(int pages) { return document_generator::Generate(pages, static_cast<uint32_t>(pages)); }

TEST_P(GeneratedDocumentProperties, WholeDocument) {
  const json whole = ExportWhole(Generated(GetParam()), GetParam());
  EXPECT_EQ(whole.at("pages").size(), static_cast<size_t>(GetParam()));
}

TEST_P(GeneratedDocumentProperties, PageRanges) {
  const int pages = GetParam();
  const std::string description = Generated(pages);
  const std::string last = std::to_string(pages);
  CheckRanges(description, ExportWhole(description, pages),
              {"1", last + "-", "1," + last, "2-" + std::to_string(std::max(2, pages - 1))});
}

INSTANTIATE_TEST_SUITE_P(Sizes, GeneratedDocumentProperties, testing::Values(1, 3, 8, 27));

}  // namespace
}  // namespace plugin_test
