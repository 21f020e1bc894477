// Character diff of two texts: the edits that turn the first into the second.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

enum class DiffKind {
  Delete = 0,  // a character present only in the first text
  Insert = 1,  // a character present only in the second text
};

// `position` is in the first text: the deleted character, or the character an insertion goes
// before (the text's length for the end).
struct DiffOperation {
  DiffKind kind = DiffKind::Delete;
  std::size_t position = 0;
};

// A shortest edit script from a to b, in ascending position order; inserts at one position
// keep the order of their characters in b. Memory stays linear in the texts.
std::vector<DiffOperation> DiffTexts(std::wstring_view a, std::wstring_view b);
