// One output page of the export.
#pragma once

#include <memory>

#include "json/array.h"

struct HeaderFooterCollection;
struct HeaderFooterTemplate;

struct Page {
  int number = 0;  // from 1
  int rotation = 0;
  double width = 0;
  double height = 0;
  // The page's own elements in creation order; released once the page has been written.
  std::shared_ptr<json::Array> elements;
  // The headers and footers in force when the page was created (may be null); kept after the
  // page is written, since later pages count the earlier pages of their collection.
  std::shared_ptr<HeaderFooterCollection> header_footers;
  // The templates chosen for this page (each may be null); released with the elements.
  std::shared_ptr<HeaderFooterTemplate> header;
  std::shared_ptr<HeaderFooterTemplate> footer;
};
