// The export object: writes the host's open document to the target file as JSON.
#pragma once

#include <tarncore.h>

inline constexpr wchar_t kPageRangeOption[] = L"converter.options.page.range";
inline constexpr wchar_t kTargetPaginationOption[] = L"converter.options.expose.target.document.pagination";
inline constexpr wchar_t kSourcePaginationOption[] = L"converter.options.expose.source.document.pagination";
inline constexpr wchar_t kRunScopeName[] = L"CJsonExport::Run()";

class CJsonExport : public CTarnExport {
 public:
  CJsonExport(const wchar_t* target_path, CTarnDocBase* document);
  ~CJsonExport() override;
  // 0 written, 7 the target file could not be opened, 2 the run failed.
  int Run() override;
};
