// The filter plug-in's entry: the filter object and its import and export objects.
#pragma once

#include <tarncore.h>

inline constexpr wchar_t kFilterDescription[] = L"JSON filter";

class CJsonFilter : public CTarnDocFilter {
 public:
  CJsonFilter() = default;
  ~CJsonFilter() override;
  CTarnImport* CreateImport(const CTarnFilterRequest& request) override;
  CTarnExport* CreateExport(const CTarnFilterRequest& request) override;
  const wchar_t* GetDescription() const override;
};

// Import is not supported: its run fails at once.
class CJsonImport : public CTarnImport {
 public:
  CJsonImport(const wchar_t* target_path, CTarnDocBase* document);
  ~CJsonImport() override;
  int Run() override;
};

// Owns the plug-in's single filter until the plug-in is unloaded.
class CFilterLoaderJson {
 public:
  CFilterLoaderJson() = default;
  CFilterLoaderJson(const CFilterLoaderJson&) = delete;
  CFilterLoaderJson& operator=(const CFilterLoaderJson&) = delete;
  virtual ~CFilterLoaderJson();

  CJsonFilter* filter = nullptr;
};

CFilterLoaderJson& FilterLoader();

// The plug-in's only export: the filter, created on the first call; null when it cannot be
// allocated.
extern "C" CTarnDocFilter* GetFilter();
