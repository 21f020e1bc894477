// Spans: pieces of laid-out text that share one text style and one hyperlink, with the
// bounding rect of their words.
#pragma once

#include <memory>
#include <vector>

#include "export/run_alignment.h"
#include "json/array.h"

inline constexpr wchar_t kSpanType[] = L"span";
inline constexpr wchar_t kSpanAnnotIdKey[] = L"annotID";
inline constexpr wchar_t kSpanUrlKey[] = L"url";
inline constexpr wchar_t kSpanTextKey[] = L"text";
inline constexpr wchar_t kSpanStyleKey[] = L"style";
// What a page-number field shows in place of the page number the layout set.
inline constexpr wchar_t kPageNumberFieldText[] = L"#";

struct Spans {
  std::shared_ptr<json::Array> contents;
  // Whether any piece had text (line ends aside) or came from a page-number field.
  bool foundText = false;
};

// Walks the joined pieces in order and writes the finished spans.
Spans WriteSpans(const std::vector<WordLayout>& words, const std::vector<RunInfo>& runs,
                 const std::vector<RunWord>& run_words);
