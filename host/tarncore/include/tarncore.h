// TarnCore: the conversion host's filter base classes and its document.
#pragma once

#include <map>
#include <string>

#if defined(_WIN32) && defined(TARNCORE_SHARED)
#if defined(TARNCORE_BUILDING)
#define TARNCORE_API __declspec(dllexport)
#else
#define TARNCORE_API __declspec(dllimport)
#endif
#else
#define TARNCORE_API
#endif

// Result codes of a filter's Run.
inline constexpr int kTarnResultSuccess = 0;
inline constexpr int kTarnResultFailure = 2;
inline constexpr int kTarnResultOutputNotOpened = 7;

// The conversion options of one document. The destructor is deliberately not virtual: the
// two getters then sit in the fifth and sixth slots of the table on every C++ ABI.
class TARNCORE_API CTarnOptions {
 public:
  CTarnOptions();
  CTarnOptions(const CTarnOptions&) = delete;
  CTarnOptions& operator=(const CTarnOptions&) = delete;
  ~CTarnOptions();

  virtual int GetOptionCount() const;
  virtual bool HasOption(const wchar_t* name) const;
  virtual void SetBoolOption(const wchar_t* name, int value);
  virtual void SetStringOption(const wchar_t* name, const wchar_t* value);
  // Whether the option exists; when it does, its value is stored in `value`.
  virtual bool GetBoolOption(const wchar_t* name, int* value) const;
  virtual bool GetStringOption(const wchar_t* name, std::wstring* value) const;

 private:
  std::map<std::wstring, int> m_boolOptions;
  std::map<std::wstring, std::wstring> m_stringOptions;
};

// The host's open document. The document pointer itself is what the host hands the engine as
// the native model (TarnFramework_Model_CoreModel_WrapNativeModel).
class TARNCORE_API CTarnDocBase {
 public:
  explicit CTarnDocBase(void* nativeModel);
  CTarnDocBase(const CTarnDocBase&) = delete;
  CTarnDocBase& operator=(const CTarnDocBase&) = delete;
  virtual ~CTarnDocBase();

  // The engine's model of the document, as the host loaded it.
  void* GetNativeModel() const;
  CTarnOptions* GetOptions();
  const CTarnOptions* GetOptions() const;

 private:
  void* m_pNativeModel;
  CTarnOptions m_options;
};

// One conversion of a document to or from a file.
class TARNCORE_API CTarnFilter {
 public:
  CTarnFilter(const wchar_t* targetPath, CTarnDocBase* document);
  CTarnFilter(const CTarnFilter&) = delete;
  CTarnFilter& operator=(const CTarnFilter&) = delete;
  virtual ~CTarnFilter();
  // One of the kTarnResult codes.
  virtual int Run() = 0;

  const std::wstring& GetTargetPath() const;
  CTarnDocBase* GetDocument() const;

 private:
  std::wstring m_strTargetPath;
  CTarnDocBase* m_pDocument;
};

class TARNCORE_API CTarnExport : public CTarnFilter {
 public:
  CTarnExport(const wchar_t* targetPath, CTarnDocBase* document);
  ~CTarnExport() override;
};

class TARNCORE_API CTarnImport : public CTarnFilter {
 public:
  CTarnImport(const wchar_t* targetPath, CTarnDocBase* document);
  ~CTarnImport() override;
};

// What the host asks a filter to convert: the document and the file on the other side.
class TARNCORE_API CTarnFilterRequest {
 public:
  CTarnDocBase* m_pDocument = nullptr;
  std::wstring m_strTargetPath;
};

// A filter plug-in's filter object. Import and export objects are created with new and
// deleted by the host through their virtual destructors.
class TARNCORE_API CTarnDocFilter {
 public:
  CTarnDocFilter();
  CTarnDocFilter(const CTarnDocFilter&) = delete;
  CTarnDocFilter& operator=(const CTarnDocFilter&) = delete;
  virtual ~CTarnDocFilter();
  virtual CTarnImport* CreateImport(const CTarnFilterRequest& request) = 0;
  virtual CTarnExport* CreateExport(const CTarnFilterRequest& request) = 0;
  virtual const wchar_t* GetDescription() const = 0;
  // A sentence for a Run result code.
  virtual const wchar_t* GetStatusMessage(int result) const;
};
