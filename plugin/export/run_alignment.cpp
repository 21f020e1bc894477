#include "export/run_alignment.h"

#include <cwctype>

#include "export/layout_geometry.h"

namespace Layout = TarnFramework::Model::Layout;
namespace Plumbing = TarnFramework::Model::Plumbing;

namespace {

// A rect of local size (width, height) placed by `matrix`, as its page-aligned bounds.
Rect PlacedRect(const Matrix& matrix, double width, double height) {
  const CTarnRect corners = TransformRect(matrix, CTarnRect(0.0, 0.0, width, height));
  return Rect{corners.x1, corners.y1, corners.x2 - corners.x1, corners.y2 - corners.y1};
}

// Where a layout object of the rotated case lies: its transform (none: the identity) times
// the context, applied to its size (none: 0 × 0).
WordLayout PlacedWord(Layout::LayoutObject& object, const CDeviceContext& context, std::wstring text) {
  Matrix transform;
  if (auto own = object.GetTransform()) transform = ToMatrix(*own);
  WordLayout word;
  word.text = std::move(text);
  if (auto size = object.GetSize()) {
    word.width = size->getX();
    word.height = size->getY();
  }
  word.bounds = PlacedRect(transform * context.matrix, word.width, word.height);
  return word;
}

WordLayout BoundedWord(std::wstring text, const Rect& bounds) {
  WordLayout word;
  word.text = std::move(text);
  word.bounds = bounds;
  word.width = bounds.width;
  word.height = bounds.height;
  return word;
}

WordLayout LineEnd(WordLayout line) {
  line.text = kLineEndText;
  line.lineEnd = true;
  return line;
}

void CollectAlignedWords(Layout::LayoutChunkParagraph& chunk_paragraph, std::vector<WordLayout>& words) {
  for (const auto& line : chunk_paragraph.GetLines()) {
    if (!line) continue;
    for (const auto& chunk : line->GetChunks()) {
      if (!chunk) continue;
      std::wstring text = chunk->GetText();
      if (text.empty()) continue;
      auto bounds = chunk->GetBounds();
      if (!bounds) continue;
      words.push_back(BoundedWord(std::move(text), ToRect(*bounds)));
    }
    Rect line_bounds;
    if (auto bounds = line->GetBounds()) line_bounds = ToRect(*bounds);
    words.push_back(LineEnd(BoundedWord(std::wstring(), line_bounds)));
  }
}

void CollectPlacedWords(const CDeviceContext& context, Layout::LayoutObject& layout_paragraph,
                        std::vector<WordLayout>& words) {
  auto* container = dynamic_cast<Layout::ILayoutObjectContainer*>(&layout_paragraph);
  if (container == nullptr) return;
  for (const auto& child : container->GetLayoutObjects()) {
    auto* line = dynamic_cast<Layout::LayoutParagraphLine*>(child.get());
    if (line == nullptr) continue;
    for (const auto& item : line->GetLayoutObjects()) {
      auto* word = dynamic_cast<Layout::LayoutParagraphWord*>(item.get());
      if (word == nullptr) continue;
      words.push_back(PlacedWord(*word, context, word->GetText()));
    }
    words.push_back(LineEnd(PlacedWord(*line, context, std::wstring())));
  }
}

// What the diff compares on the layout's side: tabs are set as spaces.
std::wstring LaidOutText(const std::vector<WordLayout>& words) {
  std::wstring text;
  for (const WordLayout& word : words) text += word.text;
  for (wchar_t& c : text)
    if (c == L'\t') c = L' ';
  return text;
}

enum class Mark {
  Matched,   // in both texts
  WordOnly,  // laid out but not in the runs
  RunOnly,   // in the runs but not laid out
};

std::vector<Mark> MarksOf(std::size_t laid_out_length, const std::vector<DiffOperation>& edits) {
  std::vector<bool> word_only(laid_out_length, false);
  // Run-only marks go before the laid-out character at their position (the last slot: at the end).
  std::vector<std::size_t> run_only_before(laid_out_length + 1, 0);
  for (const DiffOperation& edit : edits) {
    if (edit.kind == DiffKind::Delete)
      word_only[edit.position] = true;
    else
      ++run_only_before[edit.position];
  }
  std::vector<Mark> marks;
  marks.reserve(laid_out_length + edits.size());
  for (std::size_t i = 0; i <= laid_out_length; ++i) {
    marks.insert(marks.end(), run_only_before[i], Mark::RunOnly);
    if (i < laid_out_length) marks.push_back(word_only[i] ? Mark::WordOnly : Mark::Matched);
  }
  return marks;
}

// Walks the marks over the two lists, cutting a RunWord whenever a run or a word is used up.
class Aligner {
 public:
  Aligner(const std::vector<WordLayout>& words, const std::vector<std::wstring>& run_texts)
      : words_(words), run_texts_(run_texts) {}

  std::vector<RunWord> Align(const std::vector<Mark>& marks) {
    if (run_texts_.empty()) return {};
    SkipEmptyRuns();
    PassEmptyWords();
    std::size_t next = 0;
    while (next < marks.size() && run_ < run_texts_.size() && word_ < words_.size()) {
      const Mark mark = marks[next++];
      if (mark != Mark::RunOnly) ++word_offset_;
      if (mark != Mark::WordOnly) ++run_offset_;
      const bool run_done = run_offset_ >= run_texts_[run_].size();
      const bool word_done = word_offset_ >= words_[word_].text.size();
      if (!run_done && !word_done) continue;
      Cut(run_, words_[word_].text.substr(piece_start_, word_offset_ - piece_start_));
      piece_start_ = word_offset_;
      if (run_done) {
        ++run_;
        run_offset_ = 0;
        SkipEmptyRuns();
      }
      if (word_done) {
        ++word_;
        word_offset_ = piece_start_ = 0;
        PassEmptyWords();
      }
    }
    // Each mark left over pairs off one more item: unfinished words first, then unreached runs.
    // Empty words take no mark, as in the walk above, so that no laid-out character is lost.
    if (run_offset_ > 0) {
      ++run_;
      SkipEmptyRuns();
    }
    for (; next < marks.size(); ++next) {
      if (word_ < words_.size()) {
        Cut(run_texts_.size() - 1, words_[word_].text.substr(piece_start_));
        ++word_;
        word_offset_ = piece_start_ = 0;
        PassEmptyWords();
      } else if (run_ < run_texts_.size() && !words_.empty()) {
        out_.push_back(RunWord{run_, words_.size() - 1, std::wstring()});
        ++run_;
        SkipEmptyRuns();
      } else {
        break;
      }
    }
    return std::move(out_);
  }

 private:
  void Cut(std::size_t run, std::wstring piece) { out_.push_back(RunWord{run, word_, std::move(piece)}); }

  void SkipEmptyRuns() {
    while (run_ < run_texts_.size() && run_texts_[run_].empty()) ++run_;
  }

  // The current run, or the last one once they are used up.
  std::size_t CurrentRun() const { return run_ < run_texts_.size() ? run_ : run_texts_.size() - 1; }

  void PassEmptyWords() {
    while (word_ < words_.size() && words_[word_].text.empty()) {
      Cut(CurrentRun(), std::wstring());
      ++word_;
    }
  }

  const std::vector<WordLayout>& words_;
  const std::vector<std::wstring>& run_texts_;
  std::size_t run_ = 0;
  std::size_t run_offset_ = 0;
  std::size_t word_ = 0;
  std::size_t word_offset_ = 0;
  std::size_t piece_start_ = 0;
  std::vector<RunWord> out_;
};

}  // namespace

std::vector<WordLayout> CollectWords(const CDeviceContext& context, Layout::LayoutChunkParagraph& chunk_paragraph,
                                     Layout::LayoutObject* layout_paragraph) {
  std::vector<WordLayout> words;
  if (context.axisAligned)
    CollectAlignedWords(chunk_paragraph, words);
  else if (layout_paragraph != nullptr)
    CollectPlacedWords(context, *layout_paragraph, words);
  return words;
}

void CollectRuns(Plumbing::Paragraph& paragraph, std::vector<RunInfo>& runs, std::vector<std::wstring>& run_texts) {
  for (const auto& run : paragraph.GetRuns()) {
    RunInfo info;
    info.run = run;
    std::wstring text;
    if (run) {
      info.style = run->GetTextStyle();
      info.pageNumberField = run->IsPageNumberField_get();
      text = run->GetText();
      // The layout sets small capitals as capitals.
      if (info.style && info.style->SmallCaps_get())
        for (wchar_t& c : text) c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    }
    runs.push_back(std::move(info));
    run_texts.push_back(std::move(text));
  }
}

std::vector<RunWord> AlignRunsAndWords(const std::vector<WordLayout>& words, const std::vector<RunInfo>& runs,
                                       const std::vector<std::wstring>& run_texts) {
  const std::wstring laid_out = LaidOutText(words);
  std::wstring model;
  for (const std::wstring& text : run_texts) model += text;
  const std::vector<Mark> marks = MarksOf(laid_out.size(), DiffTexts(laid_out, model));
  std::vector<RunWord> run_words = Aligner(words, run_texts).Align(marks);
  // A page-number field shows the page it lands on, not what the layout set there.
  for (RunWord& run_word : run_words)
    if (run_word.run < runs.size() && runs[run_word.run].pageNumberField) run_word.text.clear();
  return run_words;
}
