// One conversion as a host runs it: load the document into the engine, hand it to the
// plug-in's filter, run the export, report the result.
#pragma once

#include <tarncore.h>

#include "arguments.h"

using GetFilterFunction = CTarnDocFilter* (*)();

// Exit codes of zelt-convert. When the export ran, the program exits with kExitRan and prints
// the export's own result.
inline constexpr int kExitRan = 0;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitNoDocument = 3;
inline constexpr int kExitNoPlugin = 4;
inline constexpr int kExitNoEngine = 5;

inline constexpr wchar_t kPageRangeOption[] = L"converter.options.page.range";
inline constexpr wchar_t kTargetPaginationOption[] = L"converter.options.expose.target.document.pagination";
inline constexpr wchar_t kSourcePaginationOption[] = L"converter.options.expose.source.document.pagination";
inline constexpr wchar_t kEngineFileName[] = L"TarnFrameworkNative.dll";

int Convert(const ConversionRequest& request, GetFilterFunction get_filter);

// UTF-16 text as UTF-8.
std::string Narrow(const std::wstring& text);
