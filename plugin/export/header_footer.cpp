#include "export/header_footer.h"

#include "export/page.h"
#include "export/shape_writers.h"

namespace Plumbing = TarnFramework::Model::Plumbing;

std::shared_ptr<HeaderFooterTemplate> CreateHeaderFooterTemplate(const CDeviceContext& context, ExportState& state,
                                                                 Plumbing::HeaderFooter& header_footer) {
  auto result = std::make_shared<HeaderFooterTemplate>();
  result->is_header = header_footer.IsHeader_get();
  result->contents = std::make_shared<json::Array>();
  RectList rects;
  CreateChildren(context, state, header_footer.GetTarnObjects(), *result->contents, &rects, GroupOffset{});
  result->rect = ElementsBounds(*result->contents);
  return result;
}

std::shared_ptr<HeaderFooterCollection> CreateHeaderFooterCollection(
    const CDeviceContext& context, ExportState& state, Plumbing::HeaderFooterBlockCollection& block, bool even_pages,
    const std::shared_ptr<HeaderFooterCollection>& previous) {
  auto result = std::make_shared<HeaderFooterCollection>();
  result->even_pages = even_pages;
  result->alternate_first = even_pages && block.PageNumberStartValue_get() % 2 == 0;
  if (previous) {
    result->default_footer = previous->default_footer;
    result->alternate_footer = previous->alternate_footer;
    result->default_header = previous->default_header;
    result->alternate_header = previous->alternate_header;
  }
  // Successive headers (and footers) of a block alternate between the two slots, starting
  // with the slot of the block's first page.
  bool header_toggle = result->alternate_first;
  bool footer_toggle = result->alternate_first;
  for (const auto& object : block.GetTarnObjects()) {
    auto* header_footer = dynamic_cast<Plumbing::HeaderFooter*>(object.get());
    if (header_footer == nullptr) continue;
    auto made = CreateHeaderFooterTemplate(context, state, *header_footer);
    if (made->is_header) {
      (header_toggle ? result->alternate_header : result->default_header) = made;
      header_toggle = !header_toggle;
    } else {
      (footer_toggle ? result->alternate_footer : result->default_footer) = made;
      footer_toggle = !footer_toggle;
    }
  }
  return result;
}

bool IsAlternatePage(const std::vector<std::shared_ptr<Page>>& pages, const Page& page) {
  const auto& collection = page.header_footers;
  if (!collection || !collection->even_pages) return false;
  bool alternate = collection->alternate_first;
  for (const auto& earlier : pages) {
    if (earlier && earlier->number >= 1 && earlier->number < page.number && earlier->header_footers == collection) {
      alternate = !alternate;
    }
  }
  return alternate;
}

void ChooseHeaderFooter(const std::vector<std::shared_ptr<Page>>& pages, Page& page) {
  if (!page.header_footers) return;
  const bool alternate = IsAlternatePage(pages, page);
  const HeaderFooterCollection& collection = *page.header_footers;
  page.header = alternate ? collection.alternate_header : collection.default_header;
  page.footer = alternate ? collection.alternate_footer : collection.default_footer;
}

void HeaderFooterToJson(const HeaderFooterTemplate& header_footer, json::Array& elements) {
  auto element = MakeElement(header_footer.is_header ? kHeaderType : kFooterType, header_footer.rect, 0);
  element->Set(kElementContentsKey, json::Value(header_footer.contents));
  elements.Add(json::Value(element));
}
