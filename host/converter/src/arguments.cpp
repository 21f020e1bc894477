#include "arguments.h"

#include <cwchar>

namespace {

constexpr wchar_t kPageRange[] = L"--page-range=";
constexpr wchar_t kTargetPagination[] = L"--target-pagination=";
constexpr wchar_t kSourcePagination[] = L"--source-pagination=";
constexpr wchar_t kEngineReport[] = L"--engine-report";

bool StartsWith(const std::wstring& text, const wchar_t* prefix) {
  return text.compare(0, std::wcslen(prefix), prefix) == 0;
}

// A decimal integer, optionally negative, that fits an int.
std::optional<int> Integer(const std::wstring& text) {
  if (text.empty() || text.size() > 10) return std::nullopt;
  size_t i = text[0] == L'-' ? 1 : 0;
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
    value = value * 10 + (text[i] - L'0');
  }
  if (text[0] == L'-') value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

std::optional<ConversionRequest> ParseArguments(const std::vector<std::wstring>& arguments, std::wstring* error) {
  ConversionRequest request;
  std::vector<std::wstring> positional;
  for (const std::wstring& argument : arguments) {
    if (StartsWith(argument, kPageRange)) {
      request.page_range = argument.substr(std::wcslen(kPageRange));
    } else if (StartsWith(argument, kTargetPagination) || StartsWith(argument, kSourcePagination)) {
      bool target = StartsWith(argument, kTargetPagination);
      std::optional<int> value = Integer(argument.substr(std::wcslen(target ? kTargetPagination : kSourcePagination)));
      if (!value) {
        *error = L"not an integer: " + argument;
        return std::nullopt;
      }
      (target ? request.target_pagination : request.source_pagination) = value;
    } else if (argument == kEngineReport) {
      request.engine_report = true;
    } else if (StartsWith(argument, L"--")) {
      *error = L"unknown option: " + argument;
      return std::nullopt;
    } else {
      positional.push_back(argument);
    }
  }
  if (positional.size() != 2 || positional[0].empty() || positional[1].empty()) {
    *error = L"expected a document description and an output path";
    return std::nullopt;
  }
  request.description_path = positional[0];
  request.output_path = positional[1];
  return request;
}
