// Joins a paragraph's model runs to its laid-out words through a character diff of their texts.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "export/device_context.h"
#include "export/geometry.h"
#include "export/text_diff.h"
#include "framework/model.h"

// One laid-out word. A line-end word (a single line feed) closes each line and carries the
// bounds of its line.
struct WordLayout {
  std::wstring text;
  Rect bounds;
  double height = 0.0;
  double width = 0.0;
  bool lineEnd = false;
};

// One model run with what the writers read of it more than once.
struct RunInfo {
  std::shared_ptr<TarnFramework::Model::Plumbing::Run> run;
  std::shared_ptr<TarnFramework::Model::Plumbing::TextStyle> style;
  bool pageNumberField = false;
};

// The piece of a word's text that belongs to a run; indices into the word and run lists.
struct RunWord {
  std::size_t run = 0;
  std::size_t word = 0;
  std::wstring text;
};

inline constexpr wchar_t kLineEndText[] = L"\n";

// The laid-out words of a paragraph, each line closed by a line-end word. `context` is the
// context after the paragraph's own update; when it is not axis-aligned the words come from
// `layout_paragraph` (may be null: no words).
std::vector<WordLayout> CollectWords(const CDeviceContext& context,
                                     TarnFramework::Model::Layout::LayoutChunkParagraph& chunk_paragraph,
                                     TarnFramework::Model::Layout::LayoutObject* layout_paragraph);

// One RunInfo per run and, beside it, the run's text as the layout shows it (small capitals
// upper-cased).
void CollectRuns(TarnFramework::Model::Plumbing::Paragraph& paragraph, std::vector<RunInfo>& runs,
                 std::vector<std::wstring>& run_texts);

// Gives every laid-out character to exactly one run. Pieces of page-number fields are emptied.
std::vector<RunWord> AlignRunsAndWords(const std::vector<WordLayout>& words, const std::vector<RunInfo>& runs,
                                       const std::vector<std::wstring>& run_texts);
