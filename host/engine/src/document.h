// The in-memory document the engine serves: the model (content) and the layout (placement),
// joined by identifiers. Built once from a description and never changed afterwards.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classes.h"

namespace tarn_engine {

struct Rect {
  double left = 0, top = 0, width = 0, height = 0;
};
struct Size {
  float x = 0, y = 0;
};
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
struct Offset {
  double x = 0, y = 0;
};

// Everything a handle can show. `cls` is the object's own class.
struct Node {
  explicit Node(Cls c) : cls(c) {}
  virtual ~Node() = default;
  Cls cls;
};

// A collection as the engine hands it out; entries may be null.
struct Collection : Node {
  explicit Collection(Cls c) : Node(c) {}
  std::vector<const Node*> items;
};

struct ModelObject;
struct ChunkParagraph;

struct LayoutObject : Node {
  explicit LayoutObject(Cls c) : Node(c), children(Cls::LayoutObjectsCollection) {}
  int code = 0;
  int id = -1;
  int ref = -1;
  int page_number = 0;
  std::optional<Rect> bounds;
  std::optional<Size> size;
  std::optional<Matrix> transform;
  std::u16string text;  // words
  Collection children;
  const ChunkParagraph* chunk_paragraph = nullptr;  // layout paragraphs
};

struct Chunk : Node {
  Chunk() : Node(Cls::LayoutChunk) {}
  std::optional<Rect> bounds;
  std::u16string text;
};

struct ChunkLine : Node {
  ChunkLine() : Node(Cls::LayoutChunkLine), chunks(Cls::LayoutChunksCollection) {}
  std::optional<Rect> bounds;
  Collection chunks;
};

struct ChunkParagraph : Node {
  ChunkParagraph() : Node(Cls::LayoutChunkParagraph), lines(Cls::LayoutChunkLinesCollection) {}
  std::optional<Rect> bounds;
  int page_number = 0;
  Collection lines;
};

// TextStyle, ParagraphStyle and ListStyle: which one a handle is depends on the getter.
struct TextStyle : Node {
  TextStyle() : Node(Cls::TextStyle) {}
  const ModelObject* font = nullptr;
  double size = 0;
  int weight = 0;
  bool italic = false;
  bool small_caps = false;
  bool strikethrough = false;
  int underline = -1;
  const ModelObject* based_on = nullptr;
  // list level styles
  int format = 0;
  int start_value = 1;
  std::u16string label_template;
};

struct Run : Node {
  Run() : Node(Cls::Run) {}
  std::u16string text;
  const TextStyle* style = nullptr;
  const ModelObject* hyperlink = nullptr;
  const ModelObject* bookmark_start = nullptr;
  const ModelObject* bookmark_end = nullptr;
  bool page_number_field = false;
};

struct Row : Node {
  Row() : Node(Cls::Row), cells(Cls::CellsCollection) {}
  double height = 0;
  Collection cells;
};

// Every model object of the TarnObject family; the fields used depend on its class.
struct ModelObject : Node {
  explicit ModelObject(Cls c) : Node(c), objects(Cls::TarnObjectsCollection), runs(Cls::RunsCollection),
                                rows(Cls::RowsCollection) {}
  int code = 0;
  int id = -1;
  std::u16string to_string;
  std::u16string name;  // fonts, bookmarks, style templates, list levels
  Collection objects;   // collections, groups, text boxes
  const LayoutObject* layout = nullptr;

  // Section
  bool different_even_pages = false;
  // HeaderFooter, HeaderFooterBlockCollection
  bool is_header = false;
  int page_number_format = 0;
  int page_number_start = 1;
  // Cell
  double width = 0;
  int column_span = 1;
  // Paragraph
  Collection runs;
  const TextStyle* paragraph_style = nullptr;
  const ModelObject* list = nullptr;
  int list_level = 0;
  std::u16string list_label;
  const ChunkParagraph* chunk_paragraph = nullptr;
  // Shape
  std::u16string alt_text;
  int annot_id = 0;
  std::optional<Offset> offset;
  double shape_width = 0;
  double shape_height = 0;
  // Table
  Collection rows;
  std::vector<std::vector<const ModelObject*>> grid;
  int header_rows = 0;
  // Hyperlinks
  const ModelObject* bookmark = nullptr;
  std::u16string destination;
  // List
  const ModelObject* list_levels = nullptr;
  // ListLevels
  std::vector<const TextStyle*> level_styles;
};

struct Page {
  int auto_rotated = 0;
};

struct Document {
  Document();
  ~Document();
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  template <class T, class... Args>
  T* make(Args&&... args) {
    auto node = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = node.get();
    nodes.push_back(std::move(node));
    return raw;
  }

  // Every collection of the document, so that a collection handle can be checked.
  std::vector<const Collection*> collections() const;

  std::vector<std::unique_ptr<Node>> nodes;
  ModelObject* topic = nullptr;
  const ModelObject* default_section = nullptr;
  bool has_layout = true;
  Collection layout_pages{Cls::LayoutObjectsCollection};  // top-level layout objects
  int layout_count = 0;
  std::vector<Page> pages;
  std::map<int, const LayoutObject*> layout_by_id;
};

}  // namespace tarn_engine
