// The model side of a description read back through the engine's functions.
#include <cwchar>

#include "engine_fixture.h"

namespace host_test {
namespace {

constexpr char kModel[] = R"({
  "pages": [{"size": [600, 800]}],
  "fonts": ["Arial"],
  "styleTemplates": [{"name": "Heading 2", "kind": "paragraph"}, {"name": "Emphasis", "kind": "text"}],
  "bookmarks": ["intro"],
  "hyperlinks": [{"id": 500, "annotId": 7, "destination": "https://example.org/a"}],
  "textStyles": {"strong": {"font": "Arial", "size": 11.5, "weight": 700, "italic": true, "smallCaps": true,
                            "strikethrough": true, "underline": 1, "basedOn": "Emphasis"}},
  "topic": [
    {"type": "section", "id": 10, "differentEvenPages": true, "objects": [
      {"type": "paragraph", "id": 11, "style": {"basedOn": "Heading 2"}, "runs": [
        "Plain \u00e9\ud83d\ude00",
        {"text": "bold", "style": "strong", "hyperlink": 500, "bookmarkStart": "intro"},
        {"text": "3", "pageNumberField": true, "bookmarkEnd": "intro",
         "hyperlink": {"kind": "internal", "annotId": 9, "bookmark": "intro"}},
        null]},
      {"type": "graphic", "id": 12, "altText": "logo", "annotId": 4, "offset": [5, 6], "width": 30, "height": 40},
      {"type": "object", "objectType": 99},
      null]},
    {"type": "headerFooterBlock", "pageNumberFormat": 2, "pageNumberStart": 4, "objects": [
      {"type": "header", "objects": []}, {"type": "footer"}]}
  ]
})";

constexpr char kObject[] = "Model_Plumbing_TarnObject";

class EngineModel : public EngineTest {
 protected:
  // The objects of a model container.
  std::vector<Handle> objects(Handle container) {
    return engine.items("Model_Plumbing_TarnObjectsCollection",
                        engine.get("TarnFramework_Model_Plumbing_TarnCollection_GetTarnObjects", container));
  }
  int32_t code(Handle object) { return engine.integer("TarnFramework_Model_Plumbing_TarnObject_GetObjectType", object); }
  int32_t id(Handle object) { return engine.integer("TarnFramework_Model_Plumbing_TarnObject_GetID", object); }
};

TEST_F(EngineModel, TopicSectionsAndTheirObjects) {
  Owned model(engine, "Model_CoreModel", open(kModel));
  Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
  EXPECT_EQ(code(topic), 10);

  std::vector<Handle> top = objects(topic);
  ASSERT_EQ(top.size(), 2u);
  Owned section(engine, "Model_Plumbing_Section", top[0]);
  Owned block(engine, "Model_Plumbing_HeaderFooterBlockCollection", top[1]);
  EXPECT_EQ(code(section), 9);
  EXPECT_EQ(id(section), 10);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_Section_HasDifferentHeaderFooterForEvenPages_get", section), 1);

  Owned defaults(engine, "Model_Plumbing_Section", engine.get("TarnFramework_Model_CoreModel_GetDefaultSection", model));
  EXPECT_EQ(id(defaults), 10);

  std::vector<Handle> content = objects(section);
  ASSERT_EQ(content.size(), 4u);
  Owned paragraph(engine, "Model_Plumbing_Paragraph", content[0]);
  Owned graphic(engine, "Model_Plumbing_Graphic", content[1]);
  Owned plain(engine, kObject, content[2]);
  EXPECT_EQ(content[3], 0u);
  EXPECT_EQ(code(paragraph), 8);
  EXPECT_EQ(code(graphic), 15);
  EXPECT_EQ(code(plain), 99);
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_TarnObject_ToString", paragraph), u"Paragraph 11");

  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_Shape_GetAltText", graphic), u"logo");
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_Shape_GetAnnotID", graphic), 4);
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_Shape_Width_get", graphic), 30);
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_Shape_Height_get", graphic), 40);
  Owned offset(engine, "Model_Plumbing_MatrixSO", engine.get("TarnFramework_Model_Plumbing_Shape_GetTransform", graphic));
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_MatrixSO_XOffset_get", offset), 5);
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_MatrixSO_YOffset_get", offset), 6);

  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_HeaderFooterBlockCollection_PageNumberFormat_get", block), 2);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_HeaderFooterBlockCollection_PageNumberStartValue_get", block), 4);
  std::vector<Handle> parts = objects(block);
  ASSERT_EQ(parts.size(), 2u);
  Owned header(engine, "Model_Plumbing_HeaderFooter", parts[0]);
  Owned footer(engine, "Model_Plumbing_HeaderFooter", parts[1]);
  EXPECT_EQ(code(header), 19);
  EXPECT_EQ(code(footer), 20);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_HeaderFooter_IsHeader_get", header), 1);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_HeaderFooter_IsHeader_get", footer), 0);
}

TEST_F(EngineModel, RunsStylesLinksAndBookmarks) {
  Owned model(engine, "Model_CoreModel", open(kModel));
  Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
  std::vector<Handle> top = objects(topic);
  Owned section(engine, "Model_Plumbing_Section", top[0]);
  Owned block(engine, "Model_Plumbing_HeaderFooterBlockCollection", top[1]);
  std::vector<Handle> content = objects(section);
  Owned paragraph(engine, "Model_Plumbing_Paragraph", content[0]);
  Owned graphic(engine, "Model_Plumbing_Graphic", content[1]);
  Owned plain(engine, kObject, content[2]);

  std::vector<Handle> runs =
      engine.items("Model_Plumbing_RunsCollection", engine.get("TarnFramework_Model_Plumbing_Paragraph_GetRuns", paragraph));
  ASSERT_EQ(runs.size(), 4u);
  Owned plain_run(engine, "Model_Plumbing_Run", runs[0]);
  Owned bold(engine, "Model_Plumbing_Run", runs[1]);
  Owned field(engine, "Model_Plumbing_Run", runs[2]);
  EXPECT_EQ(runs[3], 0u);

  // UTF-16 code units, a surrogate pair for the character outside the basic plane.
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_Run_GetText", plain_run), u"Plain \u00e9\xd83d\xde00");
  Owned plain_style(engine, "Model_Plumbing_TextStyle", engine.get("TarnFramework_Model_Plumbing_Run_GetTextStyle", plain_run));
  EXPECT_EQ(engine.get("TarnFramework_Model_Plumbing_TextStyle_GetFont", plain_style), 0u);
  EXPECT_EQ(engine.get("TarnFramework_Model_Plumbing_TextStyle_GetBasedOn", plain_style), 0u);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_UnderlineType_get", plain_style), -1);
  EXPECT_EQ(engine.get("TarnFramework_Model_Plumbing_Run_GetHyperlink", plain_run), 0u);

  Owned style(engine, "Model_Plumbing_TextStyle", engine.get("TarnFramework_Model_Plumbing_Run_GetTextStyle", bold));
  Owned font(engine, "Model_Plumbing_Font", engine.get("TarnFramework_Model_Plumbing_TextStyle_GetFont", style));
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_Font_GetName", font), u"Arial");
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_TextStyle_FontSize_get", style), 11.5);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_FontWeight_get", style), 700);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_Italic_get", style), 1);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_SmallCaps_get", style), 1);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_GetStrikeThrough", style), 1);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_UnderlineType_get", style), 1);
  Owned based_on(engine, "Model_Plumbing_TextStyleTemplate",
                 engine.get("TarnFramework_Model_Plumbing_TextStyle_GetBasedOn", style));
  EXPECT_EQ(code(based_on), 3);
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_StyleTemplate_GetName", based_on), u"Emphasis");

  Owned link(engine, "Model_Plumbing_ExternalHyperlink", engine.get("TarnFramework_Model_Plumbing_Run_GetHyperlink", bold));
  EXPECT_EQ(code(link), 42);
  EXPECT_EQ(id(link), 500);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_ExternalHyperlink_GetAnnotID", link), 7);
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_ExternalHyperlink_GetDestination", link), u"https://example.org/a");
  Owned start(engine, "Model_Plumbing_Bookmark", engine.get("TarnFramework_Model_Plumbing_Run_GetBookmarkStart", bold));
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_Bookmark_GetName", start), u"intro");
  EXPECT_EQ(engine.get("TarnFramework_Model_Plumbing_Run_GetBookmarkEnd", bold), 0u);

  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_Run_IsPageNumberField_get", field), 1);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_Run_IsPageNumberField_get", bold), 0);
  Owned internal(engine, "Model_Plumbing_InternalHyperlink", engine.get("TarnFramework_Model_Plumbing_Run_GetHyperlink", field));
  EXPECT_EQ(code(internal), 41);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_InternalHyperlink_GetAnnotID", internal), 9);
  Owned target(engine, "Model_Plumbing_Bookmark", engine.get("TarnFramework_Model_Plumbing_InternalHyperlink_GetBookmark", internal));
  EXPECT_EQ(id(target), id(start));
  Owned end(engine, "Model_Plumbing_Bookmark", engine.get("TarnFramework_Model_Plumbing_Run_GetBookmarkEnd", field));
  EXPECT_EQ(id(end), id(start));

  Owned paragraph_style(engine, "Model_Plumbing_ParagraphStyle",
                        engine.get("TarnFramework_Model_Plumbing_Paragraph_GetParagraphStyle", paragraph));
  Owned heading(engine, "Model_Plumbing_ParagraphStyleTemplate",
                engine.get("TarnFramework_Model_Plumbing_TextStyle_GetBasedOn", paragraph_style));
  EXPECT_EQ(code(heading), 4);
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_StyleTemplate_GetName", heading), u"Heading 2");
  EXPECT_EQ(engine.get("TarnFramework_Model_Plumbing_Paragraph_GetAttachedList", paragraph), 0u);
}

constexpr char kTable[] = R"({
  "pages": [{}],
  "topic": [{"type": "section", "objects": [
    {"type": "table", "id": 20, "headerRows": 1, "rows": [
      {"height": 12, "cells": [{"id": 21, "width": 100, "colSpan": 2}, {"id": 22, "width": 50}]},
      {"height": 14, "cells": [{"continues": 21}, {"id": 23, "width": 50, "objects": [{"type": "paragraph", "runs": ["x"]}]}]}
    ]}]}]
})";

TEST_F(EngineModel, TableRowsCellsAndTheGrid) {
  Owned model(engine, "Model_CoreModel", open(kTable));
  Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
  Owned section(engine, "Model_Plumbing_Section", objects(topic)[0]);
  Owned table(engine, "Model_Plumbing_Table", objects(section)[0]);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_Table_GetHeaderRowCount", table), 1);

  std::vector<Handle> rows =
      engine.items("Model_Plumbing_RowsCollection", engine.get("TarnFramework_Model_Plumbing_Table_GetRows", table));
  ASSERT_EQ(rows.size(), 2u);
  Owned first(engine, "Model_Plumbing_Row", rows[0]);
  Owned second(engine, "Model_Plumbing_Row", rows[1]);
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_Row_Height_get", second), 14);
  std::vector<Handle> cells =
      engine.items("Model_Plumbing_CellsCollection", engine.get("TarnFramework_Model_Plumbing_Row_GetCells", second));
  ASSERT_EQ(cells.size(), 2u);
  Owned continued(engine, "Model_Plumbing_Cell", cells[0]);
  Owned last(engine, "Model_Plumbing_Cell", cells[1]);
  EXPECT_EQ(id(continued), 21);  // the cell of the row above, spanning into this one
  EXPECT_EQ(engine.real("TarnFramework_Model_Plumbing_Cell_Width_get", continued), 100);
  std::vector<Handle> in_cell = objects(last);
  ASSERT_EQ(in_cell.size(), 1u);
  Owned content(engine, "Model_Plumbing_Paragraph", in_cell[0]);

  auto cell_at = engine.fn<Handle(Handle, int32_t, int32_t)>("TarnFramework_Model_Plumbing_Table_GetCell");
  struct Case {
    int row, column, id;
  };
  for (const Case& c : {Case{0, 0, 21}, Case{0, 1, 21}, Case{0, 2, 22}, Case{1, 1, 21}, Case{1, 2, 23}}) {
    Owned cell(engine, "Model_Plumbing_Cell", cell_at(table, c.row, c.column));
    EXPECT_EQ(id(cell), c.id) << c.row << "," << c.column;
  }
  for (const Case& c : {Case{0, 3, 0}, Case{2, 0, 0}, Case{-1, 0, 0}, Case{0, -1, 0}}) {
    EXPECT_EQ(cell_at(table, c.row, c.column), 0u) << c.row << "," << c.column;
  }
}

constexpr char kLists[] = R"json({
  "pages": [{}],
  "lists": [
    {"id": 1, "name": "outline", "levels": [
      {"format": 1, "startValue": 3, "template": "%1.", "weight": 700},
      {"format": 4, "template": "%1.%2)"},
      {"format": 3}]},
    {"id": 2, "levels": [{"format": 0, "template": "\u2022"}]}],
  "topic": [{"type": "section", "objects": [
    {"type": "paragraph", "list": 1, "listLevel": 0},
    {"type": "paragraph", "list": 1, "listLevel": 1},
    {"type": "paragraph", "list": 1, "listLevel": 1},
    {"type": "paragraph", "list": 2},
    {"type": "paragraph", "list": 1, "listLevel": 0},
    {"type": "paragraph", "list": 1, "listLevel": 1},
    {"type": "paragraph", "list": 1, "listLevel": 2},
    {"type": "paragraph", "list": 1, "listLevel": 2, "listLabel": "given"}
  ]}]
})json";

TEST_F(EngineModel, ListLabelsAreNumberedInDocumentOrder) {
  Owned model(engine, "Model_CoreModel", open(kLists));
  Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
  Owned section(engine, "Model_Plumbing_Section", objects(topic)[0]);
  const std::u16string expected[] = {u"3.", u"3.a)", u"3.b)", u"\u2022", u"4.", u"4.a)", u"I.", u"given"};
  std::vector<Handle> paragraphs = objects(section);
  ASSERT_EQ(paragraphs.size(), std::size(expected));
  auto label = engine.fn<wchar_t*(Handle, Handle)>("TarnFramework_Model_Plumbing_List_GenerateLevelText");
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    Owned paragraph(engine, "Model_Plumbing_Paragraph", paragraphs[i]);
    Owned list(engine, "Model_Plumbing_List", engine.get("TarnFramework_Model_Plumbing_Paragraph_GetAttachedList", paragraph));
    wchar_t* text = label(list, paragraph);
    std::u16string copy(text, text + std::wcslen(text));
    engine.fn<void(wchar_t*)>("SWIG_DeleteWBuffer")(text);
    EXPECT_EQ(copy, expected[i]) << i;
  }
}

TEST_F(EngineModel, ListLevelsAndTheirStyles) {
  Owned model(engine, "Model_CoreModel", open(kLists));
  Owned topic(engine, "Model_Topic", engine.get("TarnFramework_Model_CoreModel_GetTopic", model));
  Owned section(engine, "Model_Plumbing_Section", objects(topic)[0]);
  std::vector<Handle> paragraphs = objects(section);
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i != 1) engine.release("Model_Plumbing_Paragraph", paragraphs[i]);
  }
  Owned paragraph(engine, "Model_Plumbing_Paragraph", paragraphs[1]);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_Paragraph_AttachedListLevel_get", paragraph), 1);
  Owned list(engine, "Model_Plumbing_List", engine.get("TarnFramework_Model_Plumbing_Paragraph_GetAttachedList", paragraph));
  EXPECT_EQ(id(list), 1);
  Owned levels(engine, "Model_Plumbing_ListLevels", engine.get("TarnFramework_Model_Plumbing_List_GetListLevels", list));
  EXPECT_EQ(code(levels), 38);
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_StyleTemplate_GetName", levels), u"outline");
  auto level_style = engine.fn<Handle(Handle, int32_t)>("TarnFramework_Model_Plumbing_ListLevels_GetListStyle");
  Owned top(engine, "Model_Plumbing_ListStyle", level_style(levels, 0));
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_ListStyle_Format_get", top), 1);
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_ListStyle_StartValue_get", top), 3);
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_ListStyle_GetTemplate", top), u"%1.");
  EXPECT_EQ(engine.integer("TarnFramework_Model_Plumbing_TextStyle_FontWeight_get", top), 700);
  Owned third(engine, "Model_Plumbing_ListStyle", level_style(levels, 2));
  EXPECT_EQ(engine.text("TarnFramework_Model_Plumbing_ListStyle_GetTemplate", third), u"%3.");
  EXPECT_THROW(level_style(levels, 3), EngineFailure);
}

}  // namespace
}  // namespace host_test
