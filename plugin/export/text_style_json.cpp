#include "export/text_style_json.h"

#include <sstream>

namespace Plumbing = TarnFramework::Model::Plumbing;

namespace {

// From this weight on a style counts as bold.
constexpr int kBoldWeight = 700;
// Sizes at or below this are not real point sizes and are left out.
constexpr double kSmallestPointSize = 0.5;
constexpr int kNoUnderline = -1;

}  // namespace

std::shared_ptr<json::Dictionary> TextStyleJson(Plumbing::TextStyle* style) {
  auto dictionary = std::make_shared<json::Dictionary>();
  if (style == nullptr) return dictionary;
  const int weight = style->FontWeight_get();
  if (weight != 0) {
    dictionary->Set(kStyleBoldKey, weight >= kBoldWeight);
    dictionary->Set(kStyleWeightKey, weight);
  }
  dictionary->Set(kStyleItalicKey, style->Italic_get());
  if (style->GetStrikeThrough()) dictionary->Set(kStyleStrikethroughKey, true);
  dictionary->Set(kStyleUnderlineKey, style->UnderlineType_get() != kNoUnderline);
  const double size = style->FontSize_get();
  if (size > kSmallestPointSize) dictionary->Set(kStylePointSizeKey, size);
  if (auto font = style->GetFont()) {
    std::wstring name = font->GetName();
    if (!name.empty()) dictionary->Set(kStyleFontFaceKey, std::move(name));
  }
  if (auto based_on = style->GetBasedOn()) dictionary->Set(kStyleParentStyleKey, based_on->GetName());
  return dictionary;
}

std::wstring CompactJsonText(const json::Primitive& value) {
  std::ostringstream stream;
  value.Write(stream);
  const std::string text = stream.str();
  return std::wstring(text.begin(), text.end());
}
