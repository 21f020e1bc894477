// The wrapper classes by name, the two container interfaces, and how engine collections are
// read into vectors.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "framework/native_library.h"

namespace TarnFramework {
class PageRange;
}  // namespace TarnFramework
namespace TarnFramework::Interop {
class Matrix;
class RectangleF;
class SizeF;
}  // namespace TarnFramework::Interop
namespace TarnFramework::Model {
class CoreModel;
class Topic;
class BookmarksCollection;
class FontsCollection;
class HyperlinksCollection;
class ListsCollection;
class StyleTemplatesCollection;
}  // namespace TarnFramework::Model
namespace TarnFramework::Model::Layout {
class LayoutObject;
class LayoutPage;
class LayoutImage;
class LayoutGraphic;
class LayoutGroup;
class LayoutTable;
class LayoutTextBox;
class LayoutParagraph;
class LayoutParagraphLine;
class LayoutParagraphWord;
class LayoutParagraphListItem;
class LayoutDocument;
class LayoutChunk;
class LayoutChunkLine;
class LayoutChunkParagraph;

class ILayoutObjectContainer {
 public:
  virtual std::vector<std::shared_ptr<LayoutObject>> GetLayoutObjects() = 0;

 protected:
  ~ILayoutObjectContainer() = default;
};
}  // namespace TarnFramework::Model::Layout

namespace TarnFramework::Model::Plumbing {
class TarnObject;
class TarnCollection;
class Section;
class HeaderFooter;
class HeaderFooterBlockCollection;
class Cell;
class TOC;
class Paragraph;
class Run;
class Shape;
class Graphic;
class ImageShape;
class Table;
class Group;
class TextBox;
class Row;
class MatrixSO;
class Hyperlink;
class InternalHyperlink;
class ExternalHyperlink;
class Bookmark;
class Font;
class StyleTemplate;
class TextStyleTemplate;
class ParagraphStyleTemplate;
class ListLevels;
class List;
class Style;
class TextStyle;
class ParagraphStyle;
class ListStyle;

class ITarnObjectContainer {
 public:
  virtual std::vector<std::shared_ptr<TarnObject>> GetTarnObjects() = 0;

 protected:
  ~ITarnObjectContainer() = default;
};
}  // namespace TarnFramework::Model::Plumbing

namespace TarnFramework {

// Reads an engine collection: the count once, then each item wrapped by `make` (an empty
// element for an item of 0). A collection of 0 is empty; collection handles stay the engine's.
template <class Element, class Make>
std::vector<std::shared_ptr<Element>> ReadCollection(Handle collection, uint32_t (*size)(Handle),
                                                     Handle (*getitem)(Handle, uint32_t), Make make) {
  std::vector<std::shared_ptr<Element>> elements;
  if (collection == 0) return elements;
  const uint32_t count = size(collection);
  elements.reserve(count);
  for (uint32_t index = 0; index < count; ++index) elements.push_back(make(getitem(collection, index)));
  return elements;
}

}  // namespace TarnFramework
