/*
 * Exports a description through the plug-in inside the host, expects a zero result and no live
 * engine handles, and parses the output as plain JSON. PageElements splits the output into each
 * page's elements, and Rect builds the four-number form the export writes.
 */
#include "export_json.h"

namespace plugin_test {

nlohmann::json ExportTest::Export(const std::string& description) {
  Document document(description);
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Engine::Get().live_handles(), 0u) << Engine::Get().describe_live_handles();
  return nlohmann::json::parse(output.read());
}

std::vector<nlohmann::json> ExportTest::PageElements(const std::string& description) {
  std::vector<nlohmann::json> pages;
  const nlohmann::json document = Export(description);
  for (const auto& page : document.at("pages")) pages.push_back(page.at("elements"));
  return pages;
}

nlohmann::json Rect(double left, double top, double right, double bottom) {
  return nlohmann::json::array({left, top, right, bottom});
}

}  // namespace plugin_test
