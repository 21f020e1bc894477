#include "export/span_writer.h"

#include <optional>
#include <string>

#include "export/geometry.h"
#include "export/text_style_json.h"
#include "json/dictionary.h"
#include "json/value.h"

namespace Plumbing = TarnFramework::Model::Plumbing;

namespace {

// The engine marks field boundaries with this character; it is never shown.
constexpr wchar_t kFieldMark = L'\x000E';

// What every piece of one run shares.
struct RunSpanInfo {
  std::wstring key;
  json::Value style;
  std::wstring url;
  int annotId = 0;
};

struct OpenSpan {
  std::wstring text;
  std::vector<Rect> rects;
  std::wstring key;
  json::Value style;
  std::wstring url;
  int annotId = 0;
  bool lastFlagged = false;
};

RunSpanInfo SpanInfoOf(const RunInfo& run) {
  RunSpanInfo info;
  auto style = TextStyleJson(run.style.get());
  // A piece carries only its own run's link: text next to a link is never written as linked.
  if (run.run) {
    auto link = std::dynamic_pointer_cast<Plumbing::ExternalHyperlink>(run.run->GetHyperlink());
    if (link && link->GetID() != 0) {
      info.key = std::to_wstring(link->GetID());
      info.url = link->GetDestination();
      info.annotId = link->GetAnnotID();
    }
  }
  info.key += CompactJsonText(*style);
  info.style = json::Value(std::move(style));
  return info;
}

// A tab, or one to three spaces.
bool IsBlankPiece(const std::wstring& piece) {
  return piece == L"\t" || piece == L" " || piece == L"  " || piece == L"   ";
}

std::wstring WithoutFieldMarks(const std::wstring& piece) {
  std::wstring text;
  text.reserve(piece.size());
  for (wchar_t c : piece)
    if (c != kFieldMark) text.push_back(c);
  return text;
}

class SpanWalk {
 public:
  SpanWalk(const std::vector<WordLayout>& words, const std::vector<RunInfo>& runs)
      : words_(words), runs_(runs), infos_(runs.size()) {}

  Spans Walk(const std::vector<RunWord>& run_words) {
    Spans spans;
    spans.contents = std::make_shared<json::Array>();
    for (const RunWord& piece : run_words) {
      if (piece.run >= runs_.size() || piece.word >= words_.size()) continue;
      if (Add(piece, *spans.contents)) spans.foundText = true;
    }
    Close(*spans.contents);
    return spans;
  }

 private:
  // Adds one piece; whether it had text or came from a page-number field.
  bool Add(const RunWord& piece, json::Array& contents) {
    const WordLayout& word = words_[piece.word];
    const RunInfo& run = runs_[piece.run];
    const RunSpanInfo& info = InfoOf(piece.run);

    // A blank piece cut from a longer word is padding the layout does not show as such.
    const bool flagged = IsBlankPiece(piece.text) && word.text != L" " && word.text != piece.text;
    std::wstring text = WithoutFieldMarks(piece.text);
    // The line feed closing each line is not text the layout set.
    const bool had_text = (!text.empty() && !word.lineEnd) || run.pageNumberField;
    if (run.pageNumberField && !span_.text.ends_with(kPageNumberFieldText)) text += kPageNumberFieldText;
    const bool shows = !(text.empty() || text == L" " || flagged);

    const bool joins = !word.lineEnd && (span_.text.empty() || span_.text == L"\t" ||
                                         (info.key == span_.key && !run.pageNumberField));
    if (joins) {
      span_.text += text;
      if (shows) span_.rects.push_back(word.bounds);
    } else {
      Close(contents);
      span_ = OpenSpan();
      if (!word.lineEnd && shows) {
        span_.rects.push_back(word.bounds);
        span_.text = std::move(text);
      }
    }
    span_.key = info.key;
    span_.style = info.style;
    span_.url = info.url;
    span_.annotId = info.annotId;
    span_.lastFlagged = flagged;
    return had_text;
  }

  void Close(json::Array& contents) {
    if (span_.lastFlagged) {
      const std::size_t end = span_.text.find_last_not_of(L" \t");
      span_.text.erase(end == std::wstring::npos ? 0 : end + 1);
    }
    if (span_.rects.empty()) return;
    auto element = std::make_shared<json::Dictionary>();
    element->Set(kElementTypeKey, kSpanType);
    element->Set(kElementRectKey, RectToArray(UnionRects(span_.rects)));
    if (span_.annotId > 0) element->Set(kSpanAnnotIdKey, span_.annotId);
    if (!span_.url.empty()) element->Set(kSpanUrlKey, span_.url);
    element->Set(kSpanTextKey, span_.text);
    element->Set(kSpanStyleKey, span_.style);
    contents.Add(std::move(element));
  }

  const RunSpanInfo& InfoOf(std::size_t run) {
    if (!infos_[run]) infos_[run] = SpanInfoOf(runs_[run]);
    return *infos_[run];
  }

  const std::vector<WordLayout>& words_;
  const std::vector<RunInfo>& runs_;
  std::vector<std::optional<RunSpanInfo>> infos_;
  OpenSpan span_;
};

}  // namespace

Spans WriteSpans(const std::vector<WordLayout>& words, const std::vector<RunInfo>& runs,
                 const std::vector<RunWord>& run_words) {
  return SpanWalk(words, runs).Walk(run_words);
}
