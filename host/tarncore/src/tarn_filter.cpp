#include "tarncore.h"

CTarnFilter::CTarnFilter(const wchar_t* targetPath, CTarnDocBase* document)
    : m_strTargetPath(targetPath != nullptr ? targetPath : L""), m_pDocument(document) {}
CTarnFilter::~CTarnFilter() = default;

const std::wstring& CTarnFilter::GetTargetPath() const { return m_strTargetPath; }
CTarnDocBase* CTarnFilter::GetDocument() const { return m_pDocument; }

CTarnExport::CTarnExport(const wchar_t* targetPath, CTarnDocBase* document) : CTarnFilter(targetPath, document) {}
CTarnExport::~CTarnExport() = default;

CTarnImport::CTarnImport(const wchar_t* targetPath, CTarnDocBase* document) : CTarnFilter(targetPath, document) {}
CTarnImport::~CTarnImport() = default;
