#include "document_generator.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace document_generator {
namespace {

constexpr double kLeft = 72;
constexpr double kTop = 40;
constexpr double kBlockHeight = 14.4;
constexpr double kLineHeight = 12;
constexpr double kCharWidth = 5.5;
constexpr double kTextWidth = 468;
constexpr int kPagesPerSection = 25;
// Cells carry identifiers of their own (a merged row names its cell); the engine numbers
// everything else above them.
constexpr int kFirstCellId = 1000;

// Plain words, and some that need escapes in the output.
constexpr std::array<const char*, 32> kWords = {
    "survey", "gauge",  "reading", "station", "north",     "pressure", "flow",  "meter",
    "logger", "field",  "team",    "record",  "week",      "river",    "bank",  "level",
    "daily",  "sample", "range",   "value",   "caf\\u00e9", "na\\u00efve", "\\u00b0C", "\\\"quoted\\\"",
    "path\\\\to", "kPa", "site",   "notes",   "report",    "check",    "store", "clock"};

constexpr std::array<const char*, 6> kRunStyles = {"body", "body", "bold", "italic", "mono", "caps"};

constexpr char kPreamble[] = R"({"pages": [)";

constexpr char kStyles[] = R"(],
"fonts": ["Times", "Helvetica", "Courier"],
"styleTemplates": [{"name": "Heading 2"}, {"name": "Body Text"}, {"name": "Hyperlink", "kind": "text"}],
"textStyles": {
  "body": {"font": "Times", "size": 11, "weight": 400},
  "bold": {"font": "Times", "size": 11, "weight": 700},
  "italic": {"font": "Times", "size": 11, "weight": 400, "italic": true},
  "mono": {"font": "Courier", "size": 10, "weight": 400},
  "caps": {"font": "Times", "size": 11, "weight": 400, "smallCaps": true},
  "link": {"font": "Times", "size": 11, "weight": 400, "underline": 1, "basedOn": "Hyperlink"},
  "h2": {"font": "Helvetica", "size": 14, "weight": 700},
  "cell": {"font": "Helvetica", "size": 9, "weight": 400},
  "footer": {"font": "Helvetica", "size": 8, "weight": 400}},
"hyperlinks": [{"id": 900, "annotId": 7, "destination": "https://example.org/survey?page=1&part=2"}],
"lists": [{"id": 800, "levels": [
  {"format": 0, "template": "-", "font": "Times", "size": 11},
  {"format": 0, "template": "+", "font": "Times", "size": 11}]}],
"topic": [
{"type": "headerFooterBlock", "objects": [{"type": "footer", "objects": [
  {"type": "paragraph", "runs": [{"text": "Page ", "style": "footer"},
   {"text": "1", "style": "footer", "pageNumberField": true}],
   "layout": {"page": 1, "bounds": [290, 770, 40, 10]}}]}]})";

// A deterministic generator of its own, so the text is the same with every standard library.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed == 0 ? 1 : seed) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int bound) { return static_cast<int>(Next() % static_cast<uint32_t>(bound)); }

 private:
  uint32_t state_;
};

class Writer {
 public:
  explicit Writer(uint32_t seed) : random_(seed) {}

  std::string Generate(int pages) {
    out_ = kPreamble;
    for (int page = 1; page <= pages; ++page) out_ += page == 1 ? "{}" : ",{}";
    out_ += kStyles;
    for (int page = 1; page <= pages; ++page) {
      if ((page - 1) % kPagesPerSection == 0) {
        if (page > 1) out_ += "]}";
        out_ += ",\n{\"type\": \"section\", \"objects\": [";
        first_in_section_ = true;
      }
      WritePage(page);
    }
    if (pages > 0) out_ += "]}";
    out_ += "]}\n";
    return std::move(out_);
  }

 private:
  void WritePage(int page) {
    int block = 0;
    while (block < kBlocksPerPage) {
      const double y = kTop + kBlockHeight * block;
      const int left = kBlocksPerPage - block;
      if (block % 17 == 9 && left >= 3) {
        WriteTable(page, y);
        block += 3;
      } else if (block % 11 == 4 && left >= 3) {
        for (int item = 0; item < 3; ++item) WriteListItem(page, kTop + kBlockHeight * (block + item), item == 1 ? 1 : 0);
        block += 3;
      } else if (block % 12 == 0) {
        WriteHeading(page, y);
        ++block;
      } else {
        WriteParagraph(page, y);
        ++block;
      }
    }
  }

  void BeginObject() {
    out_ += first_in_section_ ? "\n" : ",\n";
    first_in_section_ = false;
  }

  std::string Words(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i > 0) text += ' ';
      text += kWords[static_cast<size_t>(random_.Below(static_cast<int>(kWords.size())))];
    }
    return text;
  }

  // Characters as laid out: an escape counts as one.
  static size_t Characters(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\\') i += text[i + 1] == 'u' ? 5 : 1;
      ++count;
    }
    return count;
  }

  std::string Bounds(double left, double top, double width, double height) {
    char text[96];
    std::snprintf(text, sizeof text, "[%.2f, %.2f, %.2f, %.2f]", left, top, width, height);
    return text;
  }

  void WriteParagraph(int page, double y) {
    BeginObject();
    out_ += R"({"type": "paragraph", "style": {"basedOn": "Body Text"}, "runs": [)";
    const int runs = 3 + random_.Below(4);
    const int link = random_.Below(8) == 0 ? random_.Below(runs) : -1;
    size_t characters = 0;
    for (int run = 0; run < runs; ++run) {
      std::string text = Words(1 + random_.Below(4));
      if (run + 1 < runs) text += ' ';
      characters += Characters(text);
      const char* style = run == link ? "link" : kRunStyles[static_cast<size_t>(random_.Below(kRunStyles.size()))];
      out_ += run == 0 ? "" : ", ";
      out_ += R"({"text": ")" + text + R"(", "style": ")" + style + "\"";
      if (run == link) out_ += R"(, "hyperlink": 900)";
      out_ += "}";
    }
    const double width = std::min(kTextWidth, kCharWidth * static_cast<double>(characters));
    out_ += R"(], "layout": {"page": )" + std::to_string(page) + R"(, "bounds": )" +
            Bounds(kLeft, y, width, kLineHeight) + "}}";
  }

  void WriteHeading(int page, double y) {
    BeginObject();
    const std::string text = Words(2 + random_.Below(3));
    out_ += R"({"type": "paragraph", "style": {"basedOn": "Heading 2"}, "runs": [{"text": ")" + text +
            R"(", "style": "h2"}], "layout": {"page": )" + std::to_string(page) + R"(, "bounds": )" +
            Bounds(kLeft, y, std::min(kTextWidth, 8 * static_cast<double>(Characters(text))), kLineHeight) + "}}";
  }

  // Bullet items: the laid-out line starts with the label.
  void WriteListItem(int page, double y, int level) {
    BeginObject();
    const std::string text = Words(3 + random_.Below(5));
    const std::string label = level == 0 ? "-" : "+";
    const double left = kLeft + 18 * level;
    const double width = kCharWidth * static_cast<double>(Characters(text) + 2);
    out_ += R"({"type": "paragraph", "style": {"basedOn": "Body Text"}, "list": 800, "listLevel": )" +
            std::to_string(level) + R"(, "runs": [{"text": ")" + text + R"(", "style": "body"}], "layout": {"page": )" +
            std::to_string(page) + R"(, "bounds": )" + Bounds(left, y, width, kLineHeight) +
            R"(, "lines": [{"bounds": )" + Bounds(left, y, width, kLineHeight) + R"(, "text": ")" + label + " " +
            text + "\"}]}}";
  }

  // Three rows of three columns: the first row's second cell spans two columns, the first
  // column's cell of the second row spans two rows.
  void WriteTable(int page, double y) {
    BeginObject();
    const double column = 150;
    out_ += R"({"type": "table", "headerRows": 1, "layout": {"page": )" + std::to_string(page) +
            R"(, "bounds": )" + Bounds(kLeft, y, 3 * column, 3 * kBlockHeight) + R"(}, "rows": [)";
    // Two cells in the first row, then the merged one.
    const int merged_row_cell = next_cell_id_ + 2;
    for (int row = 0; row < 3; ++row) {
      const double top = y + kBlockHeight * row;
      out_ += row == 0 ? "" : ", ";
      out_ += R"({"height": 14.4, "cells": [)";
      int col = 0;
      bool first = true;
      while (col < 3) {
        out_ += first ? "" : ", ";
        first = false;
        if (row == 2 && col == 0) {
          out_ += R"({"continues": )" + std::to_string(merged_row_cell) + "}";
          ++col;
          continue;
        }
        const int span = row == 0 && col == 1 ? 2 : 1;
        const std::string text = Words(1 + random_.Below(3));
        const double left = kLeft + column * col;
        out_ += R"({"id": )" + std::to_string(next_cell_id_++) + R"(, "width": )" + std::to_string(150 * span) +
                (span > 1 ? R"(, "colSpan": 2)" : "") + R"(, "objects": [{"type": "paragraph", "runs": [{"text": ")" +
                text + R"(", "style": "cell"}], "layout": {"bounds": )" +
                Bounds(left + 4, top + 1, 5 * static_cast<double>(Characters(text)), 10) + "}}]}";
        col += span;
      }
      out_ += "]}";
    }
    out_ += "]}";
  }

  Random random_;
  std::string out_;
  bool first_in_section_ = true;
  int next_cell_id_ = kFirstCellId;
};

}  // namespace

std::string Generate(int pages, uint32_t seed) { return Writer(seed).Generate(pages); }

}  // namespace document_generator
