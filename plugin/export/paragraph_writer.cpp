#include "export/paragraph_writer.h"

#include <optional>
#include <string>
#include <vector>

#include "export/geometry.h"
#include "export/layout_geometry.h"
#include "export/list_writer.h"
#include "export/run_alignment.h"
#include "export/span_writer.h"

namespace Layout = TarnFramework::Model::Layout;
namespace Plumbing = TarnFramework::Model::Plumbing;

namespace {

// Templates "Heading 1" to "Heading 6" make headings of those levels.
constexpr wchar_t kHeadingTemplatePrefix[] = L"Heading ";
constexpr int kDeepestHeading = 6;

}  // namespace

int HeadingLevel(Plumbing::Paragraph& paragraph) {
  auto style = paragraph.GetParagraphStyle();
  if (!style) return 0;
  auto based_on = style->GetBasedOn();
  if (!based_on) return 0;
  const std::wstring name = based_on->GetName();
  for (int level = 1; level <= kDeepestHeading; ++level)
    if (name == kHeadingTemplatePrefix + std::to_wstring(level)) return level;
  return 0;
}

bool AddRuns(const CDeviceContext& context, ExportState& state, json::Dictionary& element,
             Plumbing::Paragraph& paragraph) {
  auto chunk_paragraph = Layout::LayoutChunkParagraph::GetChunkParagraph(paragraph);
  if (!chunk_paragraph) return false;
  std::shared_ptr<Layout::LayoutObject> layout_paragraph;
  if (!context.axisAligned) layout_paragraph = FindLayoutObjectFor(state.Layout(), paragraph);
  const std::vector<WordLayout> words =
      CollectWords(context, *chunk_paragraph, dynamic_cast<Layout::LayoutParagraph*>(layout_paragraph.get()));
  std::vector<RunInfo> runs;
  std::vector<std::wstring> run_texts;
  // A list paragraph's laid-out label is its list item's "label": joined to a run of its own
  // first, so that it is not written again as the paragraph's text.
  const auto list = paragraph.GetAttachedList();
  if (list) {
    runs.emplace_back();
    run_texts.push_back(list->GenerateLevelText(paragraph));
  }
  CollectRuns(paragraph, runs, run_texts);
  std::vector<RunWord> run_words = AlignRunsAndWords(words, runs, run_texts);
  if (list) std::erase_if(run_words, [](const RunWord& piece) { return piece.run == 0; });
  const Spans spans = WriteSpans(words, runs, run_words);
  element.Set(kElementContentsKey, spans.contents);
  return spans.foundText;
}

std::shared_ptr<json::Dictionary> CreateParagraph(CDeviceContext context, ExportState& state, json::Array& target,
                                                  Plumbing::Paragraph& paragraph, ListContext& list_context,
                                                  RectList* rects) {
  auto layout_object = FindLayoutObjectFor(state.Layout(), paragraph);
  if (!layout_object) return nullptr;
  // The list writer places list items from the context the paragraph was given.
  const CDeviceContext given_context = context;
  const Placement placement = UpdateDeviceContext(context, layout_object);
  const int level = HeadingLevel(paragraph);
  const wchar_t* type = level > 0 ? kHeadingType : kParagraphType;

  Rect rect;
  std::shared_ptr<json::Dictionary> element;
  if (placement.useLayoutBounds) {
    const std::optional<Rect> bounds = GetBoundsFor(state.Layout(), paragraph);
    if (!bounds) return nullptr;
    rect = *bounds;
    element = MakeElement(type, rect, 0);
  } else {
    rect = placement.rect;
    element = MakeElementWithMatrix(type, placement.matrix, rect, 0);
  }
  if (rects != nullptr) rects->push_back(rect);
  if (level > 0) element->Set(kHeadingLevelKey, level);
  auto style = paragraph.GetParagraphStyle();
  element->Set(kTextStyleKey, TextStyleJson(style.get()));

  if (auto list = paragraph.GetAttachedList()) {
    ProcessList(given_context, state, target, paragraph, list_context, *list, rect, element);
    AddRuns(context, state, *element, paragraph);
    // The item's body rect takes the place of the paragraph's rect, keeping its key position.
    if (json::Value* written = element->Find(kElementRectKey)) *written = json::Value(RectToArray(rect));
    return element;
  }
  if (!AddRuns(context, state, *element, paragraph) && level == 0) return nullptr;
  list_context.reset();
  target.Add(element);
  return element;
}
