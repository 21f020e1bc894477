#include "classes.h"

#include <array>
#include <cstddef>

namespace tarn_engine {
namespace {

struct ClassInfo {
  Cls cls;
  Cls base;
  const char* full_name;
};

#define TARN_PLUMBING "TarnFramework_Model_Plumbing_"
#define TARN_LAYOUT "TarnFramework_Model_Layout_"

// In the order of the enumeration.
constexpr ClassInfo kClasses[] = {
    {Cls::FrameworkObject, Cls::FrameworkObject, "TarnFramework_FrameworkObject"},
    {Cls::PageRange, Cls::FrameworkObject, "TarnFramework_PageRange"},
    {Cls::Matrix, Cls::FrameworkObject, "TarnFramework_Interop_Matrix"},
    {Cls::RectangleF, Cls::FrameworkObject, "TarnFramework_Interop_RectangleF"},
    {Cls::SizeF, Cls::FrameworkObject, "TarnFramework_Interop_SizeF"},
    {Cls::CoreModel, Cls::FrameworkObject, "TarnFramework_Model_CoreModel"},
    {Cls::LayoutDocument, Cls::FrameworkObject, TARN_LAYOUT "LayoutDocument"},
    {Cls::LayoutObject, Cls::FrameworkObject, TARN_LAYOUT "LayoutObject"},
    {Cls::LayoutPage, Cls::LayoutObject, TARN_LAYOUT "LayoutPage"},
    {Cls::LayoutImage, Cls::LayoutObject, TARN_LAYOUT "LayoutImage"},
    {Cls::LayoutTable, Cls::LayoutObject, TARN_LAYOUT "LayoutTable"},
    {Cls::LayoutGroup, Cls::LayoutObject, TARN_LAYOUT "LayoutGroup"},
    {Cls::LayoutGraphic, Cls::LayoutObject, TARN_LAYOUT "LayoutGraphic"},
    {Cls::LayoutTextBox, Cls::LayoutObject, TARN_LAYOUT "LayoutTextBox"},
    {Cls::LayoutParagraph, Cls::LayoutObject, TARN_LAYOUT "LayoutParagraph"},
    {Cls::LayoutParagraphLine, Cls::LayoutObject, TARN_LAYOUT "LayoutParagraphLine"},
    {Cls::LayoutParagraphWord, Cls::LayoutObject, TARN_LAYOUT "LayoutParagraphWord"},
    {Cls::LayoutParagraphListItem, Cls::LayoutParagraphWord, TARN_LAYOUT "LayoutParagraphListItem"},
    {Cls::LayoutChunk, Cls::FrameworkObject, TARN_LAYOUT "LayoutChunk"},
    {Cls::LayoutChunkLine, Cls::FrameworkObject, TARN_LAYOUT "LayoutChunkLine"},
    {Cls::LayoutChunkParagraph, Cls::FrameworkObject, TARN_LAYOUT "LayoutChunkParagraph"},
    {Cls::LayoutObjectsCollection, Cls::FrameworkObject, TARN_LAYOUT "LayoutObjectsCollection"},
    {Cls::LayoutChunkLinesCollection, Cls::FrameworkObject, TARN_LAYOUT "LayoutChunkLinesCollection"},
    {Cls::LayoutChunksCollection, Cls::FrameworkObject, TARN_LAYOUT "LayoutChunksCollection"},
    {Cls::TarnObject, Cls::FrameworkObject, TARN_PLUMBING "TarnObject"},
    {Cls::TarnCollection, Cls::TarnObject, TARN_PLUMBING "TarnCollection"},
    {Cls::Topic, Cls::TarnCollection, "TarnFramework_Model_Topic"},
    {Cls::BookmarksCollection, Cls::TarnCollection, "TarnFramework_Model_BookmarksCollection"},
    {Cls::FontsCollection, Cls::TarnCollection, "TarnFramework_Model_FontsCollection"},
    {Cls::HyperlinksCollection, Cls::TarnCollection, "TarnFramework_Model_HyperlinksCollection"},
    {Cls::ListsCollection, Cls::TarnCollection, "TarnFramework_Model_ListsCollection"},
    {Cls::StyleTemplatesCollection, Cls::TarnCollection, "TarnFramework_Model_StyleTemplatesCollection"},
    {Cls::Section, Cls::TarnCollection, TARN_PLUMBING "Section"},
    {Cls::HeaderFooter, Cls::TarnCollection, TARN_PLUMBING "HeaderFooter"},
    {Cls::HeaderFooterBlockCollection, Cls::TarnCollection, TARN_PLUMBING "HeaderFooterBlockCollection"},
    {Cls::Cell, Cls::TarnCollection, TARN_PLUMBING "Cell"},
    {Cls::TOC, Cls::TarnCollection, TARN_PLUMBING "TOC"},
    {Cls::Paragraph, Cls::TarnObject, TARN_PLUMBING "Paragraph"},
    {Cls::Run, Cls::FrameworkObject, TARN_PLUMBING "Run"},
    {Cls::Shape, Cls::TarnObject, TARN_PLUMBING "Shape"},
    {Cls::Graphic, Cls::Shape, TARN_PLUMBING "Graphic"},
    {Cls::ImageShape, Cls::Shape, TARN_PLUMBING "ImageShape"},
    {Cls::Table, Cls::Shape, TARN_PLUMBING "Table"},
    {Cls::Group, Cls::Shape, TARN_PLUMBING "Group"},
    {Cls::TextBox, Cls::Shape, TARN_PLUMBING "TextBox"},
    {Cls::Row, Cls::FrameworkObject, TARN_PLUMBING "Row"},
    {Cls::MatrixSO, Cls::FrameworkObject, TARN_PLUMBING "MatrixSO"},
    {Cls::Hyperlink, Cls::TarnObject, TARN_PLUMBING "Hyperlink"},
    {Cls::InternalHyperlink, Cls::Hyperlink, TARN_PLUMBING "InternalHyperlink"},
    {Cls::ExternalHyperlink, Cls::Hyperlink, TARN_PLUMBING "ExternalHyperlink"},
    {Cls::Bookmark, Cls::TarnObject, TARN_PLUMBING "Bookmark"},
    {Cls::Font, Cls::TarnObject, TARN_PLUMBING "Font"},
    {Cls::StyleTemplate, Cls::TarnObject, TARN_PLUMBING "StyleTemplate"},
    {Cls::TextStyleTemplate, Cls::StyleTemplate, TARN_PLUMBING "TextStyleTemplate"},
    {Cls::ParagraphStyleTemplate, Cls::TextStyleTemplate, TARN_PLUMBING "ParagraphStyleTemplate"},
    {Cls::ListLevels, Cls::StyleTemplate, TARN_PLUMBING "ListLevels"},
    {Cls::List, Cls::TarnObject, TARN_PLUMBING "List"},
    {Cls::Style, Cls::FrameworkObject, TARN_PLUMBING "Style"},
    {Cls::TextStyle, Cls::Style, TARN_PLUMBING "TextStyle"},
    {Cls::ParagraphStyle, Cls::TextStyle, TARN_PLUMBING "ParagraphStyle"},
    {Cls::ListStyle, Cls::ParagraphStyle, TARN_PLUMBING "ListStyle"},
    {Cls::TarnObjectsCollection, Cls::FrameworkObject, TARN_PLUMBING "TarnObjectsCollection"},
    {Cls::RunsCollection, Cls::FrameworkObject, TARN_PLUMBING "RunsCollection"},
    {Cls::RowsCollection, Cls::FrameworkObject, TARN_PLUMBING "RowsCollection"},
    {Cls::CellsCollection, Cls::FrameworkObject, TARN_PLUMBING "CellsCollection"},
};

#undef TARN_PLUMBING
#undef TARN_LAYOUT

static_assert(std::size(kClasses) == static_cast<size_t>(Cls::Count));

const ClassInfo& Info(Cls cls) { return kClasses[static_cast<size_t>(cls)]; }

struct CodeRow {
  int code;
  Cls cls;
};

constexpr CodeRow kLayoutCodes[] = {
    {0, Cls::LayoutPage},          {1, Cls::LayoutImage},         {2, Cls::LayoutTable},
    {3, Cls::LayoutGroup},         {4, Cls::LayoutGraphic},       {5, Cls::LayoutTextBox},
    {6, Cls::LayoutParagraph},     {7, Cls::LayoutParagraphLine}, {8, Cls::LayoutParagraphWord},
    {9, Cls::LayoutParagraphListItem},
};

// A code reported by plain layout objects, which no factory row names.
constexpr int kPlainLayoutCode = 11;

constexpr CodeRow kModelCodes[] = {
    {3, Cls::TextStyleTemplate},
    {4, Cls::ParagraphStyleTemplate},
    {7, Cls::Font},
    {8, Cls::Paragraph},
    {9, Cls::Section},
    {10, Cls::Topic},
    {12, Cls::Shape},
    {13, Cls::Group},
    {14, Cls::ImageShape},
    {15, Cls::Graphic},
    {16, Cls::TextBox},
    {17, Cls::Table},
    {18, Cls::Cell},
    {19, Cls::HeaderFooter},
    {20, Cls::HeaderFooter},
    {21, Cls::HeaderFooterBlockCollection},
    {36, Cls::Bookmark},
    {38, Cls::ListLevels},
    {40, Cls::List},
    {41, Cls::InternalHyperlink},
    {42, Cls::ExternalHyperlink},
    {43, Cls::TOC},
    {44, Cls::StyleTemplatesCollection},
    {45, Cls::FontsCollection},
    {46, Cls::BookmarksCollection},
    {47, Cls::HyperlinksCollection},
    {48, Cls::ListsCollection},
    {101, Cls::Hyperlink},
    {103, Cls::StyleTemplate},
    {104, Cls::TarnCollection},
};

// Plain model objects report a code no factory row names.
constexpr int kPlainModelCode = 0;

}  // namespace

const char* FullName(Cls cls) { return Info(cls).full_name; }

bool DerivesFrom(Cls cls, Cls base) {
  for (;;) {
    if (cls == base) return true;
    Cls up = Info(cls).base;
    if (up == cls) return false;
    cls = up;
  }
}

bool IsCollection(Cls cls) {
  switch (cls) {
    case Cls::LayoutObjectsCollection:
    case Cls::LayoutChunkLinesCollection:
    case Cls::LayoutChunksCollection:
    case Cls::TarnObjectsCollection:
    case Cls::RunsCollection:
    case Cls::RowsCollection:
    case Cls::CellsCollection:
      return true;
    default:
      return false;
  }
}

Cls LayoutClassForCode(int code) {
  for (const CodeRow& row : kLayoutCodes) {
    if (row.code == code) return row.cls;
  }
  return Cls::LayoutObject;
}

Cls ModelClassForCode(int code) {
  for (const CodeRow& row : kModelCodes) {
    if (row.code == code) return row.cls;
  }
  return Cls::TarnObject;
}

int LayoutCodeOf(Cls cls) {
  for (const CodeRow& row : kLayoutCodes) {
    if (row.cls == cls) return row.code;
  }
  return kPlainLayoutCode;
}

int ModelCodeOf(Cls cls) {
  for (const CodeRow& row : kModelCodes) {
    if (row.cls == cls) return row.code;
  }
  return kPlainModelCode;
}

}  // namespace tarn_engine
