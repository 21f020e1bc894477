// Paragraphs and headings: one element each, with its laid-out text as styled spans.
#pragma once

#include <memory>

#include "export/device_context.h"
#include "export/export_state.h"
#include "export/text_style_json.h"
#include "framework/model.h"
#include "json/array.h"
#include "json/dictionary.h"

inline constexpr wchar_t kParagraphType[] = L"paragraph";
inline constexpr wchar_t kHeadingType[] = L"heading";
inline constexpr wchar_t kHeadingLevelKey[] = L"level";
inline constexpr wchar_t kTextStyleKey[] = L"textStyle";

// Writes `paragraph` into `target` (a list paragraph into its list) and returns the element,
// or null when the paragraph is left out. `rects` (may be null) collects the element's rect.
std::shared_ptr<json::Dictionary> CreateParagraph(CDeviceContext context, ExportState& state, json::Array& target,
                                                  TarnFramework::Model::Plumbing::Paragraph& paragraph,
                                                  ListContext& list_context, RectList* rects);

// 1 to 6 for a paragraph whose style is based on "Heading 1" to "Heading 6", else 0.
int HeadingLevel(TarnFramework::Model::Plumbing::Paragraph& paragraph);

// Sets the element's "contents" to the spans of the paragraph's laid-out text (a list
// paragraph's label left out). `context` is the context after the paragraph's own update.
// False when no text was found.
bool AddRuns(const CDeviceContext& context, ExportState& state, json::Dictionary& element,
             TarnFramework::Model::Plumbing::Paragraph& paragraph);
