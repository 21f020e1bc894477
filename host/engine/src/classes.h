// The engine's classes: what a handle is, and which export functions accept it.
#pragma once

#include <string>

namespace tarn_engine {

enum class Cls {
  FrameworkObject,
  PageRange,
  Matrix,
  RectangleF,
  SizeF,
  CoreModel,
  // Layout
  LayoutDocument,
  LayoutObject,
  LayoutPage,
  LayoutImage,
  LayoutTable,
  LayoutGroup,
  LayoutGraphic,
  LayoutTextBox,
  LayoutParagraph,
  LayoutParagraphLine,
  LayoutParagraphWord,
  LayoutParagraphListItem,
  LayoutChunk,
  LayoutChunkLine,
  LayoutChunkParagraph,
  LayoutObjectsCollection,
  LayoutChunkLinesCollection,
  LayoutChunksCollection,
  // Model
  TarnObject,
  TarnCollection,
  Topic,
  BookmarksCollection,
  FontsCollection,
  HyperlinksCollection,
  ListsCollection,
  StyleTemplatesCollection,
  Section,
  HeaderFooter,
  HeaderFooterBlockCollection,
  Cell,
  TOC,
  Paragraph,
  Run,
  Shape,
  Graphic,
  ImageShape,
  Table,
  Group,
  TextBox,
  Row,
  MatrixSO,
  Hyperlink,
  InternalHyperlink,
  ExternalHyperlink,
  Bookmark,
  Font,
  StyleTemplate,
  TextStyleTemplate,
  ParagraphStyleTemplate,
  ListLevels,
  List,
  Style,
  TextStyle,
  ParagraphStyle,
  ListStyle,
  TarnObjectsCollection,
  RunsCollection,
  RowsCollection,
  CellsCollection,
  Count
};

// The class's full name as the exports spell it, e.g. "TarnFramework_Model_Plumbing_Paragraph".
const char* FullName(Cls cls);
// Whether `cls` is `base` or derives from it.
bool DerivesFrom(Cls cls, Cls base);
// Whether handles of the class are collections (owned by the document, never released).
bool IsCollection(Cls cls);

// The class the wrappers' factories choose for a type code.
Cls LayoutClassForCode(int code);
Cls ModelClassForCode(int code);
// The type code objects of a class report unless told otherwise.
int LayoutCodeOf(Cls cls);
int ModelCodeOf(Cls cls);

}  // namespace tarn_engine
