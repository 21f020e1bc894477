// Loading descriptions: faults are reported with their place; the sample documents load.
#include <filesystem>

#include "engine_fixture.h"

namespace host_test {
namespace {

TEST(EngineDescription, FaultsNameTheirPlace) {
  Engine engine;
  struct Case {
    const char* json;
    const char* message;
  };
  const Case cases[] = {
      {"{", "not JSON"},
      {"[]", "description: expected an object"},
      {R"({"topics": []})", "description: unknown key \"topics\""},
      {R"({"topic": [{"type": "chapter"}]})", "topic[0].type: unknown object type \"chapter\""},
      {R"({"topic": [{"type": "paragraph", "colour": 1}]})", "topic[0]: unknown key \"colour\""},
      {R"({"topic": [{"type": "paragraph", "layout": {"page": 1}}]})", "topic[0].layout.page: page 1 is not a page"},
      {R"({"pages": [null], "topic": [{"type": "paragraph", "layout": {"page": 1}}]})", "page 1 is not a page"},
      {R"({"pages": [{"size": [1]}]})", "pages[0].size: expected an array of 2 numbers"},
      {R"({"topic": [{"type": "paragraph", "list": 4}]})", "topic[0].list: no list with id 4"},
      {R"({"lists": [{"id": 1, "levels": [{}]}], "topic": [{"type": "paragraph", "list": 1, "listLevel": 1}]})",
       "topic[0].listLevel: the list has no such level"},
      {R"({"topic": [{"type": "paragraph", "runs": [{"text": "a", "style": "missing"}]}]})",
       "topic[0].runs[0].style: no text style named \"missing\""},
      {R"({"topic": [{"type": "table", "rows": [{"cells": [{"continues": 9}]}]}]})",
       "topic[0].rows[0].cells[0]: no cell with id 9 in an earlier row"},
      {R"({"failures": [{"function": "X", "code": "Y", "handler": "tarn", "position": 5}]})",
       "failures[0].position: no such handler in the set"},
      {R"({"failures": [{"code": "Y"}]})", "failures[0]: a failure needs a \"function\""},
      {R"({"pages": [{"transform": [1, 0, 0, 1, 0]}]})", "pages[0].transform: expected an array of 6 numbers"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine.load(c.json), nullptr) << c.json;
    EXPECT_NE(engine.load_error().find(c.message), std::string::npos) << c.json << "\n" << engine.load_error();
  }
}

TEST(EngineDescription, FilesLoadByPath) {
  Engine engine;
  auto load = engine.fn<void*(const char*)>("TarnStandIn_LoadDocument");
  EXPECT_EQ(load("/nonexistent/document.json"), nullptr);
  EXPECT_NE(engine.load_error().find("cannot read"), std::string::npos);
  size_t loaded = 0;
  for (const auto& entry : std::filesystem::directory_iterator(TARN_DOCUMENTS_DIR)) {
    if (entry.path().extension() != ".json") continue;
    void* document = load(entry.path().string().c_str());
    EXPECT_NE(document, nullptr) << entry.path() << ": " << engine.load_error();
    if (document != nullptr) engine.free_document(document);
    ++loaded;
  }
  EXPECT_GE(loaded, 2u);
}

}  // namespace
}  // namespace host_test
