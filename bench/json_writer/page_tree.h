#pragma once

#include "json/array.h"

#include <memory>

// A document-like tree as the export builds it: pages of positioned elements with rects,
// matrices, styled spans whose texts need escapes (quotes, backslashes, tabs, line feeds,
// accented letters, symbols outside Latin-1, surrogate pairs).
std::shared_ptr<json::Array> MakePageTree(int pages, int elementsPerPage);
