#include "text_export.h"

namespace plugin_test {

OrderedJson TextExportTest::Elements(const std::string& description) {
  Document document(description);
  OutputFile output("json");
  int result = -1;
  RunHost([&] { result = RunExport(document, output.path()); });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Engine::Get().live_handles(), 0u) << Engine::Get().describe_live_handles();
  const OrderedJson written = OrderedJson::parse(output.read());
  if (written.at("pages").empty()) return OrderedJson();
  return written.at("pages").at(0).at("elements");
}

std::string OnePageWith(const std::string& objects, const std::string& extra) {
  std::string description = R"({"pages": [{}], "topic": [{"type": "section", "objects": [)" + objects + "]}]";
  if (!extra.empty()) description += ", " + extra;
  return description + "}";
}

}  // namespace plugin_test
