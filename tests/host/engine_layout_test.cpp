// The layout side: pages, layout objects joined to the model by identifiers, lines, words
// and chunk paragraphs.
#include "engine_fixture.h"

namespace host_test {
namespace {

constexpr char kLayout[] = R"({
  "pages": [
    {"size": [600, 800], "transform": [1, 0, 0, -1, 0, 800], "autoRotated": 90, "id": 900},
    null,
    {"size": [0, 800], "objects": [{"objectType": 11, "id": 950, "bounds": [1, 2, 3, 4]}]}
  ],
  "topic": [{"type": "section", "objects": [
    {"type": "paragraph", "id": 30, "runs": ["Hello ", {"text": "world", "style": {"smallCaps": true}}],
     "layout": {"page": 1, "bounds": [10, 20, 110, 12]}},
    {"type": "paragraph", "id": 31, "runs": ["A", "b"],
     "layout": {"page": 3, "bounds": [0, 0, 50, 10], "transform": null, "size": null, "lines": [
       {"bounds": [0, 0, 50, 10], "words": [
         {"text": "1.", "listItem": true, "bounds": [0, 0, 10, 10]},
         {"text": "Ab", "bounds": [12, 0, 20, 10], "transform": [0, 1, -1, 0, 5, 5]}]}]}},
    {"type": "group", "id": 32, "layout": {"page": 1, "bounds": [100, 100, 200, 200],
                                           "transform": [0.5, 0.25, -0.25, 0.5, 3, 4]},
     "objects": [{"type": "image", "id": 33, "layout": {"bounds": [110, 110, 20, 20]}}]},
    {"type": "paragraph", "id": 34, "runs": ["gone"], "layout": {"page": 1, "bounds": [0, 0, 5, 5], "chunks": false}},
    {"type": "graphic", "id": 35}
  ]}]
})";

constexpr char kLayoutNs[] = "TarnFramework_Model_Layout_";

std::string L(const std::string& member) { return kLayoutNs + member; }

class EngineLayout : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    model = open(kLayout);
    layout = engine.get("TarnFramework_Model_CoreModel_GetLayout", model);
    ASSERT_NE(layout, 0u);
  }
  void TearDown() override {
    engine.release("Model_Layout_LayoutDocument", layout);
    engine.release("Model_CoreModel", model);
    EngineTest::TearDown();
  }

  Handle find(uint32_t id) {
    return engine.fn<Handle(Handle, uint32_t)>("TarnFramework_Model_Layout_LayoutDocument_FindLayoutObject")(layout, id);
  }
  int32_t type(Handle object) { return engine.integer(L("LayoutObject_GetObjectType").c_str(), object); }
  // Left, top, width, height of a rectangle handle, which is released.
  std::vector<double> rect(Handle r) {
    EXPECT_NE(r, 0u);
    if (r == 0) return {};
    std::vector<double> out = {engine.real("TarnFramework_Interop_RectangleF_getLeft", r),
                               engine.real("TarnFramework_Interop_RectangleF_getTop", r),
                               engine.real("TarnFramework_Interop_RectangleF_getWidth", r),
                               engine.real("TarnFramework_Interop_RectangleF_getHeight", r)};
    engine.release("Interop_RectangleF", r);
    return out;
  }
  std::vector<Handle> children(const char* cls, Handle object) {
    return engine.items("Model_Layout_LayoutObjectsCollection", engine.get(L(std::string(cls) + "_GetLayoutObjects").c_str(), object));
  }

  Handle model = 0;
  Handle layout = 0;
};

TEST_F(EngineLayout, PagesAreTheTopLevelObjects) {
  EXPECT_EQ(engine.integer(L("LayoutDocument_Count_get").c_str(), layout), 3);
  std::vector<Handle> pages =
      engine.items("Model_Layout_LayoutObjectsCollection", engine.get(L("LayoutDocument_GetLayoutObjects").c_str(), layout));
  ASSERT_EQ(pages.size(), 3u);
  Owned first(engine, "Model_Layout_LayoutPage", pages[0]);
  EXPECT_EQ(pages[1], 0u);  // a page the engine could not hand out
  Owned third(engine, "Model_Layout_LayoutPage", pages[2]);

  EXPECT_EQ(type(first), 0);
  EXPECT_EQ(engine.integer(L("LayoutPage_GetID").c_str(), first), 900);
  EXPECT_EQ(engine.integer(L("LayoutPage_GetPageNumber").c_str(), third), 3);
  Owned size(engine, "Interop_SizeF", engine.get(L("LayoutPage_GetSize").c_str(), first));
  EXPECT_EQ(engine.single("TarnFramework_Interop_SizeF_getX", size), 600.0f);
  EXPECT_EQ(engine.single("TarnFramework_Interop_SizeF_getY", size), 800.0f);
  Owned zero_width(engine, "Interop_SizeF", engine.get(L("LayoutPage_GetSize").c_str(), third));
  EXPECT_EQ(engine.single("TarnFramework_Interop_SizeF_getX", zero_width), 0.0f);
  Owned matrix(engine, "Interop_Matrix", engine.get(L("LayoutPage_GetTransform").c_str(), first));
  const char* names[] = {"A", "B", "C", "D", "Tx", "Ty"};
  const float expected[] = {1, 0, 0, -1, 0, 800};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(engine.single(("TarnFramework_Interop_Matrix_" + std::string(names[i])).c_str(), matrix), expected[i]);
  }
  EXPECT_EQ(rect(engine.get(L("LayoutObject_GetBounds").c_str(), first)), (std::vector<double>{0, 0, 600, 800}));

  auto rotated = engine.fn<int32_t(Handle, uint32_t)>("TarnFramework_Model_CoreModel_GetPageWasAutoRotated");
  EXPECT_EQ(rotated(model, 1), 90);
  EXPECT_EQ(rotated(model, 2), 0);
  EXPECT_EQ(rotated(model, 99), 0);

  // Objects placed on a page, in document order, then the page's own layout objects.
  std::vector<Handle> on_first = children("LayoutPage", first);
  ASSERT_EQ(on_first.size(), 3u);
  std::vector<int32_t> refs;
  for (Handle h : on_first) {
    refs.push_back(engine.integer(L("LayoutObject_GetRef").c_str(), h));
    engine.release("Model_Layout_LayoutObject", h);
  }
  EXPECT_EQ(refs, (std::vector<int32_t>{30, 32, 34}));
  std::vector<Handle> on_third = children("LayoutPage", third);
  ASSERT_EQ(on_third.size(), 2u);
  Owned paragraph(engine, "Model_Layout_LayoutParagraph", on_third[0]);
  Owned plain(engine, "Model_Layout_LayoutObject", on_third[1]);
  EXPECT_EQ(type(plain), 11);
  EXPECT_EQ(engine.integer(L("LayoutObject_GetID").c_str(), plain), 950);
  EXPECT_EQ(rect(engine.get(L("LayoutObject_GetBounds").c_str(), plain)), (std::vector<double>{1, 2, 3, 4}));
}

TEST_F(EngineLayout, ModelObjectsAreFoundByTheirIdentifiers) {
  Owned paragraph(engine, "Model_Layout_LayoutParagraph", find(30));
  EXPECT_EQ(type(paragraph), 6);
  EXPECT_EQ(engine.integer(L("LayoutParagraph_GetID").c_str(), paragraph), 30);
  EXPECT_EQ(engine.integer(L("LayoutParagraph_GetRef").c_str(), paragraph), 30);
  EXPECT_EQ(engine.integer(L("LayoutObject_GetPageNumber").c_str(), paragraph), 1);
  EXPECT_EQ(rect(engine.get(L("LayoutObject_GetBounds").c_str(), paragraph)), (std::vector<double>{10, 20, 110, 12}));
  Owned size(engine, "Interop_SizeF", engine.get(L("LayoutParagraph_GetSize").c_str(), paragraph));
  EXPECT_EQ(engine.single("TarnFramework_Interop_SizeF_getX", size), 110.0f);

  Owned image(engine, "Model_Layout_LayoutImage", find(33));
  EXPECT_EQ(type(image), 1);
  EXPECT_EQ(engine.integer(L("LayoutObject_GetPageNumber").c_str(), image), 1);  // the group's page
  Owned group(engine, "Model_Layout_LayoutGroup", find(32));
  std::vector<Handle> in_group = children("LayoutGroup", group);
  ASSERT_EQ(in_group.size(), 1u);
  Owned child(engine, "Model_Layout_LayoutImage", in_group[0]);
  EXPECT_EQ(engine.integer(L("LayoutImage_GetRef").c_str(), child), 33);
  Owned turn(engine, "Interop_Matrix", engine.get(L("LayoutGroup_GetTransform").c_str(), group));
  EXPECT_EQ(engine.single("TarnFramework_Interop_Matrix_B", turn), 0.25f);

  EXPECT_EQ(find(35), 0u);  // a graphic without layout
  EXPECT_EQ(find(12345), 0u);

  Owned plain(engine, "Model_Layout_LayoutObject", find(950));
  EXPECT_EQ(type(plain), 11);

  Owned unplaced(engine, "Model_Layout_LayoutParagraph", find(31));
  EXPECT_EQ(engine.get(L("LayoutParagraph_GetTransform").c_str(), unplaced), 0u);
  EXPECT_EQ(engine.get(L("LayoutParagraph_GetSize").c_str(), unplaced), 0u);
}

TEST_F(EngineLayout, LinesAndWordsOfAParagraph) {
  Owned paragraph(engine, "Model_Layout_LayoutParagraph", find(30));
  std::vector<Handle> lines = children("LayoutParagraph", paragraph);
  ASSERT_EQ(lines.size(), 1u);
  Owned line(engine, "Model_Layout_LayoutParagraphLine", lines[0]);
  EXPECT_EQ(type(line), 7);
  EXPECT_EQ(rect(engine.get(L("LayoutObject_GetBounds").c_str(), line)), (std::vector<double>{10, 20, 110, 12}));
  std::vector<Handle> words = children("LayoutParagraphLine", line);
  ASSERT_EQ(words.size(), 2u);
  Owned hello(engine, "Model_Layout_LayoutParagraphWord", words[0]);
  Owned world(engine, "Model_Layout_LayoutParagraphWord", words[1]);
  // The line's text is the runs' text, small capitals as laid out; each word as wide as its share.
  EXPECT_EQ(engine.text(L("LayoutParagraphWord_GetText").c_str(), hello), u"Hello ");
  EXPECT_EQ(engine.text(L("LayoutParagraphWord_GetText").c_str(), world), u"WORLD");
  EXPECT_EQ(rect(engine.get(L("LayoutParagraphWord_GetBounds").c_str(), hello)), (std::vector<double>{10, 20, 60, 12}));
  EXPECT_EQ(rect(engine.get(L("LayoutParagraphWord_GetBounds").c_str(), world)), (std::vector<double>{70, 20, 50, 12}));
  EXPECT_EQ(engine.integer(L("LayoutParagraphWord_GetRef").c_str(), world), 30);

  Owned listed(engine, "Model_Layout_LayoutParagraph", find(31));
  std::vector<Handle> listed_lines = children("LayoutParagraph", listed);
  ASSERT_EQ(listed_lines.size(), 1u);
  Owned listed_line(engine, "Model_Layout_LayoutParagraphLine", listed_lines[0]);
  std::vector<Handle> listed_words = children("LayoutParagraphLine", listed_line);
  ASSERT_EQ(listed_words.size(), 2u);
  Owned label(engine, "Model_Layout_LayoutParagraphListItem", listed_words[0]);
  Owned word(engine, "Model_Layout_LayoutParagraphWord", listed_words[1]);
  EXPECT_EQ(type(label), 9);
  EXPECT_EQ(engine.text(L("LayoutParagraphListItem_GetText").c_str(), label), u"1.");
  // A list item answers the word's identifier functions.
  EXPECT_EQ(engine.integer(L("LayoutParagraphWord_GetRef").c_str(), label), 31);
  EXPECT_EQ(rect(engine.get(L("LayoutParagraphListItem_GetBounds").c_str(), label)), (std::vector<double>{0, 0, 10, 10}));
  Owned turned(engine, "Interop_Matrix", engine.get(L("LayoutParagraphWord_GetTransform").c_str(), word));
  EXPECT_EQ(engine.single("TarnFramework_Interop_Matrix_C", turned), -1.0f);
}

TEST_F(EngineLayout, ChunkParagraphsOfModelAndLayoutParagraphs) {
  Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
  std::vector<Handle> sections = engine.items("Model_Plumbing_TarnObjectsCollection",
                                              engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", topic));
  Owned section(engine, "Model_Plumbing_Section", sections[0]);
  std::vector<Handle> objects = engine.items(
      "Model_Plumbing_TarnObjectsCollection", engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", section));
  ASSERT_EQ(objects.size(), 5u);
  std::vector<std::unique_ptr<Owned>> owned;
  for (Handle h : objects) owned.push_back(std::make_unique<Owned>(engine, "Model_Plumbing_TarnObject", h));

  const char* kChunkOf = "TarnFramework_Model_Layout_LayoutChunkParagraph_GetChunkParagraph";
  Owned chunks(engine, "Model_Layout_LayoutChunkParagraph", engine.get(kChunkOf, objects[0]));
  ASSERT_NE(chunks, 0u);
  EXPECT_EQ(engine.integer(L("LayoutChunkParagraph_PageNumber_get").c_str(), chunks), 1);
  EXPECT_EQ(rect(engine.get(L("LayoutChunkParagraph_GetBounds").c_str(), chunks)), (std::vector<double>{10, 20, 110, 12}));
  std::vector<Handle> lines =
      engine.items("Model_Layout_LayoutChunkLinesCollection", engine.get(L("LayoutChunkParagraph_GetLines").c_str(), chunks));
  ASSERT_EQ(lines.size(), 1u);
  Owned line(engine, "Model_Layout_LayoutChunkLine", lines[0]);
  EXPECT_EQ(rect(engine.get(L("LayoutChunkLine_GetBounds").c_str(), line)), (std::vector<double>{10, 20, 110, 12}));
  std::vector<Handle> pieces =
      engine.items("Model_Layout_LayoutChunksCollection", engine.get(L("LayoutChunkLine_GetChunks").c_str(), line));
  ASSERT_EQ(pieces.size(), 2u);
  Owned hello(engine, "Model_Layout_LayoutChunk", pieces[0]);
  Owned world(engine, "Model_Layout_LayoutChunk", pieces[1]);
  EXPECT_EQ(engine.text(L("LayoutChunk_GetText").c_str(), world), u"WORLD");
  EXPECT_EQ(rect(engine.get(L("LayoutChunk_GetBounds").c_str(), hello)), (std::vector<double>{10, 20, 60, 12}));

  // The layout paragraph leads to the same chunks.
  Owned layout_paragraph(engine, "Model_Layout_LayoutParagraph", find(30));
  Owned same(engine, "Model_Layout_LayoutChunkParagraph", engine.get(kChunkOf, layout_paragraph));
  EXPECT_EQ(engine.integer(L("LayoutChunkParagraph_PageNumber_get").c_str(), same), 1);

  EXPECT_EQ(engine.get(kChunkOf, objects[3]), 0u);  // laid out without chunks
  EXPECT_THROW(engine.get(kChunkOf, objects[4]), EngineFailure);  // not a paragraph
}

TEST(EngineLayoutless, ADocumentWithoutLayoutHasNoLayoutDocument) {
  Engine engine;
  engine.push_handlers();
  void* document = engine.load(R"({"layout": false, "topic": []})");
  ASSERT_NE(document, nullptr) << engine.load_error();
  Handle model = engine.fn<Handle(void*)>("TarnFramework_Model_CoreModel_WrapNativeModel")(document);
  EXPECT_EQ(engine.get("TarnFramework_Model_CoreModel_GetLayout", model), 0u);
  engine.release("Model_CoreModel", model);
  engine.free_document(document);
  engine.pop_handlers();
}

}  // namespace
}  // namespace host_test
