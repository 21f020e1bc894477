// Tables of contents: one "toc" element per page on which entries lie, each entry a "tocItem"
// holding what the entry's object writes.
#pragma once

#include <functional>

#include "export/device_context.h"
#include "export/export_state.h"
#include "framework/model.h"
#include "json/array.h"

inline constexpr wchar_t kTocType[] = L"toc";
inline constexpr wchar_t kTocItemType[] = L"tocItem";
inline constexpr wchar_t kTocItemsKey[] = L"items";

// What the table of contents needs of the document walk's pages.
struct TocPages {
  std::function<int()> count;
  std::function<int(TarnFramework::Model::Plumbing::TarnObject&)> page_of;
  // Flushes the current page and starts the next one.
  std::function<void()> new_page;
  std::function<json::Array&()> current_elements;
  // The device context of a layout page (from 1).
  std::function<CDeviceContext(int)> page_context;
};

// Writes `toc` onto the current page and the pages its entries lie on. `context` is the
// device context of the page the table of contents starts on.
void WriteToc(CDeviceContext context, ExportState& state, TarnFramework::Model::Plumbing::TOC& toc,
              ListContext& list_context, const TocPages& pages);
