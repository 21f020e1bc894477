#include "export/list_writer.h"

#include <optional>
#include <string_view>
#include <vector>

#include "export/layout_geometry.h"
#include "export/run_alignment.h"
#include "export/text_style_json.h"

namespace {

constexpr std::wstring_view kTocStylePrefix = L"TOC";

constexpr wchar_t kDecimalFormat[] = L"decimal";
constexpr wchar_t kLowerRomanFormat[] = L"lowerRoman";
constexpr wchar_t kUpperRomanFormat[] = L"upperRoman";
constexpr wchar_t kLowerAlphaFormat[] = L"lowerAlpha";
constexpr wchar_t kUpperAlphaFormat[] = L"upperAlpha";
constexpr wchar_t kNoFormat[] = L"none";

const wchar_t* NumberFormatName(int format) {
  switch (format) {
    case 1:
    case 6:
      return kDecimalFormat;
    case 2:
      return kLowerRomanFormat;
    case 3:
      return kUpperRomanFormat;
    case 4:
      return kLowerAlphaFormat;
    case 5:
      return kUpperAlphaFormat;
    default:
      return kNoFormat;
  }
}

std::shared_ptr<Plumbing::ListStyle> LevelStyle(Plumbing::List& list, int level) {
  auto levels = list.GetListLevels();
  if (!levels) return {};
  return levels->GetListStyle(level);
}

bool HasTocStyle(Plumbing::Paragraph& paragraph) {
  auto style = paragraph.GetParagraphStyle();
  if (!style) return false;
  auto based_on = style->GetBasedOn();
  if (!based_on) return false;
  return based_on->GetName().starts_with(kTocStylePrefix);
}

void AppendElement(json::Array& target, const ListContainer& container) {
  target.Add(json::Value(container.element));
}

// The rects of the label and of the body: the words that the label's text and the runs' text
// were laid out as.
struct ItemRects {
  Rect label;
  Rect body;
};

ItemRects LabelAndBodyRects(const CDeviceContext& context, Plumbing::Paragraph& paragraph,
                            const std::shared_ptr<Layout::LayoutObject>& layout_paragraph,
                            const std::wstring& label_text, const Rect& paragraph_rect) {
  std::vector<WordLayout> words;
  if (auto chunks = Layout::LayoutChunkParagraph::GetChunkParagraph(paragraph)) {
    words = CollectWords(context, *chunks, dynamic_cast<Layout::LayoutParagraph*>(layout_paragraph.get()));
  }
  // The label is a run of its own, first, with no model run behind it.
  std::vector<RunInfo> runs(1);
  std::vector<std::wstring> run_texts{label_text};
  CollectRuns(paragraph, runs, run_texts);

  std::vector<Rect> label_rects;
  std::vector<Rect> body_rects;
  bool label_pieces = false;
  bool body_pieces = false;
  for (const RunWord& piece : AlignRunsAndWords(words, runs, run_texts)) {
    const Rect& bounds = words[piece.word].bounds;
    if (piece.run == 0) {
      label_pieces = true;
      label_rects.push_back(bounds);
    } else {
      body_pieces = true;
      body_rects.push_back(bounds);
    }
  }
  return ItemRects{label_pieces ? UnionRects(label_rects) : paragraph_rect,
                   body_pieces ? UnionRects(body_rects) : paragraph_rect};
}

}  // namespace

std::shared_ptr<ListContainer> CreateListContainer(Plumbing::List& list, int list_id, int level, const Rect& rect,
                                                   std::shared_ptr<ListContainer> parent) {
  auto container = std::make_shared<ListContainer>();
  container->listId = list_id;
  container->level = level;
  container->items = std::make_shared<json::Array>();
  container->rect = rect;
  container->parent = std::move(parent);

  container->element = MakeElement(kListType, rect, 0);
  auto style = LevelStyle(list, level);
  // A level without a style has no label template, numbering or start value to tell.
  if (style) container->element->Set(kLabelFormatKey, json::Value(style->GetTemplate()));
  container->element->Set(kListLevelKey, json::Value(level));
  container->element->Set(kListIdKey, json::Value(list_id));
  container->element->Set(kNumberFormatKey, json::Value(NumberFormatName(style ? style->Format_get() : 0)));
  if (style) container->element->Set(kStartValueKey, json::Value(style->StartValue_get()));
  container->element->Set(kListItemsKey, json::Value(container->items));
  return container;
}

void EnsureListContainer(Plumbing::List& list, int list_id, int level, const Rect& rect, ListContext& list_context,
                         json::Array& target, bool build_outer_levels) {
  std::shared_ptr<ListContainer> open = list_context;
  if (build_outer_levels && !open && level > 0) {
    // The outer levels nest as deeper levels do: level 0 goes into the target, each further
    // level into the items of the one before, so that every element is written exactly once
    // and the nesting of the output follows the parent chain.
    for (int outer = 0; outer < level; ++outer) {
      auto container = CreateListContainer(list, list_id, outer, rect, open);
      if (open) {
        open->items->Add(json::Value(container->element));
      } else {
        AppendElement(target, *container);
      }
      open = std::move(container);
    }
  }
  if (!open || open->listId != list_id) {
    open = CreateListContainer(list, list_id, level, rect, nullptr);
    AppendElement(target, *open);
  }
  while (open->level < level) {
    auto child = CreateListContainer(list, list_id, open->level + 1, rect, open);
    open->items->Add(json::Value(child->element));
    open = std::move(child);
  }
  while (open->level > level && open->parent) open = open->parent;
  if (open->level > level) {
    // A list opened at a deeper level without its outer levels cannot take a shallower item:
    // that item starts a list of its own level.
    open = CreateListContainer(list, list_id, level, rect, nullptr);
    AppendElement(target, *open);
  }
  list_context = std::move(open);
}

void AddListItem(ListContainer& container, const Rect& label_rect, const std::wstring& label_text,
                 json::Value label_style, const Rect& body_rect, const std::shared_ptr<json::Dictionary>& element) {
  auto body_contents = std::make_shared<json::Array>();
  body_contents->Add(json::Value(element));
  auto body = std::make_shared<json::Dictionary>();
  body->Set(kElementRectKey, json::Value(RectToArray(body_rect)));
  body->Set(kElementContentsKey, json::Value(body_contents));

  auto label = std::make_shared<json::Dictionary>();
  label->Set(kElementRectKey, json::Value(RectToArray(label_rect)));
  label->Set(kLabelTextKey, json::Value(label_text));
  label->Set(kLabelTextStyleKey, std::move(label_style));

  auto item = MakeElement(kListItemType, ExtendRect(body_rect, label_rect), 0);
  item->Set(kListLabelKey, json::Value(label));
  item->Set(kListBodyKey, json::Value(body));

  for (ListContainer* open = &container; open != nullptr; open = open->parent.get()) {
    open->rect = ExtendRect(ExtendRect(open->rect, label_rect), body_rect);
    if (json::Value* rect = open->element->Find(kElementRectKey)) *rect = json::Value(RectToArray(open->rect));
  }
  container.items->Add(json::Value(item));
}

void ProcessList(CDeviceContext context, ExportState& state, json::Array& target, Plumbing::Paragraph& paragraph,
                 ListContext& list_context, Plumbing::List& list, Rect& paragraph_rect,
                 const std::shared_ptr<json::Dictionary>& element) {
  auto layout_paragraph = FindLayoutObjectFor(state.Layout(), paragraph);
  if (!layout_paragraph) return;
  const int list_id = state.ListIdFor(list.GetID());
  const int level = paragraph.AttachedListLevel_get();
  auto style = LevelStyle(list, level);
  UpdateDeviceContext(context, layout_paragraph);

  const std::wstring label_text = list.GenerateLevelText(paragraph);
  const ItemRects rects = LabelAndBodyRects(context, paragraph, layout_paragraph, label_text, paragraph_rect);

  if (!list_context || list_context->listId != list_id || list_context->level != level) {
    const bool build_outer_levels = list_context || level <= 0 || !HasTocStyle(paragraph);
    EnsureListContainer(list, list_id, level, paragraph_rect, list_context, target, build_outer_levels);
  }
  AddListItem(*list_context, rects.label, label_text, json::Value(TextStyleJson(style.get())), rects.body, element);
  paragraph_rect = rects.body;
}
