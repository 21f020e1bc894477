// One output page of the export.
#pragma once

#include <memory>

#include "json/array.h"

struct Page {
  int number = 0;  // from 1
  int rotation = 0;
  double width = 0;
  double height = 0;
  // The page's own elements in creation order; released once the page has been written.
  std::shared_ptr<json::Array> elements;
};
