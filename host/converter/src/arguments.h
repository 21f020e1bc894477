// The conversion host's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

inline constexpr wchar_t kUsage[] =
    L"usage: zelt-convert DOCUMENT.json OUTPUT [--page-range=TEXT] [--target-pagination=N] "
    L"[--source-pagination=N] [--engine-report]";

struct ConversionRequest {
  std::wstring description_path;
  std::wstring output_path;
  std::optional<std::wstring> page_range;
  std::optional<int> target_pagination;
  std::optional<int> source_pagination;
  // Print the engine's count of live handles, strings and misuses after the run.
  bool engine_report = false;
};

// The request, or nothing with the reason in `error`.
std::optional<ConversionRequest> ParseArguments(const std::vector<std::wstring>& arguments, std::wstring* error);
