// Headers and footers: each block's content written once into templates, and the choice of a
// header and a footer for every page.
#pragma once

#include <memory>
#include <vector>

#include "export/device_context.h"
#include "export/export_state.h"
#include "export/geometry.h"
#include "framework/model.h"
#include "json/array.h"

struct Page;

inline constexpr wchar_t kHeaderType[] = L"header";
inline constexpr wchar_t kFooterType[] = L"footer";

// The written content of one header or footer.
struct HeaderFooterTemplate {
  Rect rect;  // bounds of the contents
  bool is_header = false;
  std::shared_ptr<json::Array> contents;
};

// The templates in force from one block on; a block that leaves a slot undefined keeps the
// previous block's template there.
struct HeaderFooterCollection {
  // The block's first page takes the alternate templates.
  bool alternate_first = false;
  // The document has different headers and footers for even pages.
  bool even_pages = false;
  std::shared_ptr<HeaderFooterTemplate> default_footer;
  std::shared_ptr<HeaderFooterTemplate> alternate_footer;
  std::shared_ptr<HeaderFooterTemplate> default_header;
  std::shared_ptr<HeaderFooterTemplate> alternate_header;
};

// The collection of `block`, inheriting the slots of `previous` (may be null).
std::shared_ptr<HeaderFooterCollection> CreateHeaderFooterCollection(
    const CDeviceContext& context, ExportState& state,
    TarnFramework::Model::Plumbing::HeaderFooterBlockCollection& block, bool even_pages,
    const std::shared_ptr<HeaderFooterCollection>& previous);

std::shared_ptr<HeaderFooterTemplate> CreateHeaderFooterTemplate(const CDeviceContext& context, ExportState& state,
                                                                 TarnFramework::Model::Plumbing::HeaderFooter& header_footer);

// Whether `page` takes its collection's alternate templates; `pages` holds the pages created
// before it (and may hold it too).
bool IsAlternatePage(const std::vector<std::shared_ptr<Page>>& pages, const Page& page);

// Sets the page's header and footer templates from its collection.
void ChooseHeaderFooter(const std::vector<std::shared_ptr<Page>>& pages, Page& page);

// Appends the "header" or "footer" element of `header_footer` to `elements`.
void HeaderFooterToJson(const HeaderFooterTemplate& header_footer, json::Array& elements);
