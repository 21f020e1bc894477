#include "page_range.h"

#include <cstdint>
#include <limits>

namespace tarn_engine {
namespace {

class Scanner {
 public:
  explicit Scanner(const std::u16string& text) : text_(text) {}

  void skip_spaces() {
    while (pos_ < text_.size() && (text_[pos_] == u' ' || text_[pos_] == u'\t')) ++pos_;
  }
  bool at_end() const { return pos_ >= text_.size(); }
  bool take(char16_t c) {
    skip_spaces();
    if (pos_ < text_.size() && text_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  // A page number from 1 to INT32_MAX.
  std::optional<int32_t> number() {
    skip_spaces();
    int64_t value = 0;
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'9') {
      value = value * 10 + (text_[pos_] - u'0');
      if (value > std::numeric_limits<int32_t>::max()) return std::nullopt;
      ++pos_;
    }
    if (pos_ == start || value < 1) return std::nullopt;
    return static_cast<int32_t>(value);
  }

 private:
  const std::u16string& text_;
  size_t pos_ = 0;
};

std::u16string Decimal(int32_t value) {
  std::string digits = std::to_string(value);
  return std::u16string(digits.begin(), digits.end());
}

}  // namespace

std::optional<std::vector<PageRangeItem>> ParsePageRange(const std::u16string& text) {
  Scanner scan(text);
  std::vector<PageRangeItem> items;
  do {
    std::optional<int32_t> first = scan.number();
    if (!first) return std::nullopt;
    PageRangeItem item{*first, *first};
    if (scan.take(u'-')) {
      scan.skip_spaces();
      if (scan.at_end() || scan.take(u',')) {
        // "N-" runs to the end; a comma after it continues the list.
        item.last.reset();
        items.push_back(item);
        if (scan.at_end()) break;
        continue;
      }
      std::optional<int32_t> last = scan.number();
      if (!last || *last < *first) return std::nullopt;
      item.last = *last;
    }
    items.push_back(item);
    scan.skip_spaces();
    if (scan.at_end()) break;
    if (!scan.take(u',')) return std::nullopt;
  } while (true);
  return items;
}

bool PageRangeContains(const std::vector<PageRangeItem>& items, int32_t page) {
  for (const PageRangeItem& item : items) {
    if (page >= item.first && (!item.last || page <= *item.last)) return true;
  }
  return false;
}

int32_t PageRangeFirst(const std::vector<PageRangeItem>& items) {
  int32_t first = std::numeric_limits<int32_t>::max();
  for (const PageRangeItem& item : items) first = item.first < first ? item.first : first;
  return first;
}

std::u16string PageRangeText(const std::vector<PageRangeItem>& items) {
  std::u16string text;
  for (const PageRangeItem& item : items) {
    if (!text.empty()) text += u",";
    text += Decimal(item.first);
    if (!item.last) {
      text += u"-";
    } else if (*item.last != item.first) {
      text += u"-";
      text += Decimal(*item.last);
    }
  }
  return text;
}

}  // namespace tarn_engine
