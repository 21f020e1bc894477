// Who owns what across the boundary: every handle the engine hands out is released once
// through delete_; collections stay the document's; strings go back through SWIG_DeleteWBuffer.
#include <cwchar>

#include "engine_fixture.h"

namespace host_test {
namespace {

constexpr char kDocument[] = R"({
  "pages": [{}],
  "topic": [{"type": "section", "id": 5, "objects": [{"type": "paragraph", "id": 6, "runs": ["a", "b"]}]}]
})";

class EngineOwnership : public EngineTest {
 protected:
  Handle section(Handle model) {
    Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
    std::vector<Handle> objects = engine.items("Model_Plumbing_TarnObjectsCollection",
                                               engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", topic));
    return objects.at(0);
  }
};

TEST_F(EngineOwnership, EveryHandleCountsUntilItsDeleteRuns) {
  const uint32_t before = engine.live_handles();
  Handle model = open(kDocument);
  EXPECT_EQ(engine.live_handles(), before + 1);
  Handle first = section(model);
  Handle second = section(model);  // the same object, a new handle
  EXPECT_NE(first, second);
  EXPECT_EQ(engine.live_handles(), before + 3);
  char live[256];
  engine.fn<size_t(char*, size_t)>("TarnStandIn_DescribeLiveHandles")(live, sizeof live);
  EXPECT_NE(std::string(live).find("TarnFramework_Model_Plumbing_Section x2"), std::string::npos) << live;
  engine.release("Model_Plumbing_Section", first);
  EXPECT_EQ(engine.live_handles(), before + 2);
  // The delete_ of a base class releases a handle of a derived class.
  engine.release("Model_Plumbing_TarnObject", second);
  engine.release("Model_CoreModel", model);
  EXPECT_EQ(engine.live_handles(), before);
  EXPECT_EQ(engine.misuse_count(), 0u);
}

TEST_F(EngineOwnership, WrongReleasesAreRecordedAndIgnored) {
  Owned model(engine, "Model_CoreModel", open(kDocument));
  Handle handle = section(model);
  const uint32_t live = engine.live_handles();

  struct Case {
    const char* what;
    const char* delete_class;
    Handle handle;
    const char* message;
  };
  const Handle collection = engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", handle);
  for (const Case& c : {Case{"unrelated class", "Model_Plumbing_Paragraph", handle, "is not a"},
                        Case{"collection", "Model_Plumbing_TarnObjectsCollection", collection, "belong to the document"},
                        Case{"never given out", "Model_Plumbing_Section", 0x1234, "not live"}}) {
    const uint32_t misuses = engine.misuse_count();
    engine.release(c.delete_class, c.handle);
    EXPECT_EQ(engine.misuse_count(), misuses + 1) << c.what;
    EXPECT_NE(engine.last_misuse().find(c.message), std::string::npos) << c.what << ": " << engine.last_misuse();
    EXPECT_EQ(engine.live_handles(), live) << c.what;
  }
  engine.release("Model_Plumbing_Section", handle);
  const uint32_t misuses = engine.misuse_count();
  engine.release("Model_Plumbing_Section", handle);  // a second time
  EXPECT_EQ(engine.misuse_count(), misuses + 1);
  EXPECT_NE(engine.last_misuse().find("not live"), std::string::npos);
  engine.release("Model_Plumbing_Section", 0);  // nothing to release
  EXPECT_EQ(engine.misuse_count(), misuses + 1);
}

TEST_F(EngineOwnership, CollectionsStayValidWhileTheDocumentIsLoaded) {
  Owned model(engine, "Model_CoreModel", open(kDocument));
  Handle paragraph_collection;
  {
    Owned s(engine, "Model_Plumbing_Section", section(model));
    paragraph_collection = engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", s);
  }
  // The section's handle is gone; its collection is the document's.
  std::vector<Handle> objects = engine.items("Model_Plumbing_TarnObjectsCollection", paragraph_collection);
  ASSERT_EQ(objects.size(), 1u);
  Owned paragraph(engine, "Model_Plumbing_Paragraph", objects[0]);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TarnObject_GetID", paragraph), 6);
  // An index past the end is refused.
  auto getitem = engine.fn<Handle(Handle, uint32_t)>("TarnFramework_Model_Plumbing_TarnObjectsCollection_getitem");
  EXPECT_THROW(getitem(paragraph_collection, 1), EngineFailure);
}

TEST_F(EngineOwnership, HandlesKeepTheirDocumentAfterItIsFreed) {
  Handle model = open(kDocument);
  Handle s = section(model);
  engine.free_document(model_);
  model_ = nullptr;
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TarnObject_GetID", s), 5);
  Handle collection = engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", s);
  engine.release("Model_Plumbing_Section", s);
  engine.release("Model_CoreModel", model);
  // With the last handle the document is gone, and its collections with it.
  EXPECT_THROW(engine.items("Model_Plumbing_TarnObjectsCollection", collection), EngineFailure);
}

TEST_F(EngineOwnership, StringsAreEngineBuffersReleasedOnce) {
  Owned model(engine, "Model_CoreModel", open(kDocument));
  Owned s(engine, "Model_Plumbing_Section", section(model));
  const uint32_t live = engine.live_strings();
  auto to_string = engine.fn<wchar_t*(Handle)>("TarnFramework_Model_Plumbing_TarnObject_ToString");
  auto release = engine.fn<void(wchar_t*)>("SWIG_DeleteWBuffer");
  wchar_t* text = to_string(s);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wcscmp(text, L"Section 5"), 0);
  EXPECT_EQ(engine.live_strings(), live + 1);
  release(text);
  EXPECT_EQ(engine.live_strings(), live);
  const uint32_t misuses = engine.misuse_count();
  wchar_t foreign[] = L"x";
  release(foreign);
  EXPECT_EQ(engine.misuse_count(), misuses + 1);
  release(nullptr);
  EXPECT_EQ(engine.misuse_count(), misuses + 1);
}

TEST_F(EngineOwnership, RectanglesMadeByTheCaller) {
  auto make = engine.fn<Handle(double, double, double, double)>("new_TarnFramework_Interop_RectangleF__SWIG_1");
  Owned rect(engine, "Interop_RectangleF", make(1.5, 2.5, 3.5, 4.5));
  EXPECT_EQ(engine.real("TarnFramework_Interop_RectangleF_getLeft", rect), 1.5);
  EXPECT_EQ(engine.real("TarnFramework_Interop_RectangleF_getTop", rect), 2.5);
  EXPECT_EQ(engine.real("TarnFramework_Interop_RectangleF_getWidth", rect), 3.5);
  EXPECT_EQ(engine.real("TarnFramework_Interop_RectangleF_getHeight", rect), 4.5);
}

}  // namespace
}  // namespace host_test
