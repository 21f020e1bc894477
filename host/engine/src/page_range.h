// Page range text: items separated by commas, each "N", "N-M" (N <= M) or "N-" (N to the end).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine.h"

namespace tarn_engine {

// The items of `text`; nothing when it does not parse or has no items.
std::optional<std::vector<PageRangeItem>> ParsePageRange(const std::u16string& text);
bool PageRangeContains(const std::vector<PageRangeItem>& items, int32_t page);
int32_t PageRangeFirst(const std::vector<PageRangeItem>& items);
std::u16string PageRangeText(const std::vector<PageRangeItem>& items);

}  // namespace tarn_engine
