/*
 * Exports a description through the plug-in inside the host, expects a zero result and no live
 * engine handles, and parses the file with keys in written order. FirstPageElements and OnePage
 * build on Export for single-page checks.
 */
#include "export_json.h"

namespace plugin_test {

OrderedJson ExportJsonTest::Export(const std::string& description, const wchar_t* page_range) {
  Document document(description);
  if (page_range != nullptr) document.options().SetStringOption(L"converter.options.page.range", page_range);
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Engine::Get().live_handles(), 0u) << Engine::Get().describe_live_handles();
  return OrderedJson::parse(output.read());
}

OrderedJson ExportJsonTest::FirstPageElements(const std::string& description) {
  const OrderedJson output = Export(description);
  // An output with no pages gives a null value instead of failing at index 0.
  if (output.at("pages").empty()) return OrderedJson();
  return output.at("pages").at(0).at("elements");
}

std::string OnePage(const std::string& objects) {
  return R"({"pages": [{}], "topic": [{"type": "section", "objects": [)" + objects + "]}]}";
}

}  // namespace plugin_test
