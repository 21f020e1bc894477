#include "tarncore.h"

namespace {

constexpr wchar_t kSucceeded[] = L"The conversion succeeded.";
constexpr wchar_t kFailed[] = L"The conversion failed.";
constexpr wchar_t kOutputNotOpened[] = L"The output file could not be opened.";
constexpr wchar_t kUnknownResult[] = L"The conversion ended with an unknown result.";

}  // namespace

CTarnDocFilter::CTarnDocFilter() = default;
CTarnDocFilter::~CTarnDocFilter() = default;

const wchar_t* CTarnDocFilter::GetStatusMessage(int result) const {
  switch (result) {
    case kTarnResultSuccess:
      return kSucceeded;
    case kTarnResultFailure:
      return kFailed;
    case kTarnResultOutputNotOpened:
      return kOutputNotOpened;
    default:
      return kUnknownResult;
  }
}
