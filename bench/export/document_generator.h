// Document descriptions of any number of pages for the engine stand-in, shaped like ordinary
// reports: about fifty blocks a page, mostly paragraphs of several styled runs, with headings,
// hyperlinks, small capitals, nested lists and tables with merged cells mixed in.
#pragma once

#include <cstdint>
#include <string>

namespace document_generator {

inline constexpr int kBlocksPerPage = 50;

// The same text for the same arguments, on every run.
std::string Generate(int pages, uint32_t seed = 1);

}  // namespace document_generator
