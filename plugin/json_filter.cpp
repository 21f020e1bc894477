#include "json_filter.h"

#include <new>

#include "export/json_export.h"

namespace {
// Destroyed when the plug-in is unloaded; the filter's destructor reaches back into it.
CFilterLoaderJson g_filter_loader;
}  // namespace

CFilterLoaderJson& FilterLoader() { return g_filter_loader; }

CFilterLoaderJson::~CFilterLoaderJson() {
  CJsonFilter* owned = filter;
  filter = nullptr;
  delete owned;
}

CJsonFilter::~CJsonFilter() { FilterLoader().filter = nullptr; }

CTarnImport* CJsonFilter::CreateImport(const CTarnFilterRequest& request) {
  return new CJsonImport(request.m_strTargetPath.c_str(), request.m_pDocument);
}

CTarnExport* CJsonFilter::CreateExport(const CTarnFilterRequest& request) {
  return new CJsonExport(request.m_strTargetPath.c_str(), request.m_pDocument);
}

const wchar_t* CJsonFilter::GetDescription() const { return kFilterDescription; }

CJsonImport::CJsonImport(const wchar_t* target_path, CTarnDocBase* document) : CTarnImport(target_path, document) {}

CJsonImport::~CJsonImport() = default;

int CJsonImport::Run() { return kTarnResultFailure; }

extern "C" CTarnDocFilter* GetFilter() {
  CFilterLoaderJson& loader = FilterLoader();
  if (loader.filter == nullptr) loader.filter = new (std::nothrow) CJsonFilter();
  return loader.filter;
}
