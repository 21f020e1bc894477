// TarnCore: the document's options and the filter bases' members.
#include <gtest/gtest.h>

#include "tarncore.h"

namespace {

TEST(TarnOptions, AnOptionExistsWithOneKind) {
  CTarnOptions options;
  int flag = -1;
  std::wstring text = L"unchanged";
  EXPECT_FALSE(options.GetBoolOption(L"a", &flag));
  EXPECT_EQ(flag, -1);
  options.SetBoolOption(L"a", 0);
  EXPECT_TRUE(options.GetBoolOption(L"a", &flag));
  EXPECT_EQ(flag, 0);  // present, and zero
  EXPECT_FALSE(options.GetStringOption(L"a", &text));
  options.SetStringOption(L"a", L"2-3");
  EXPECT_FALSE(options.GetBoolOption(L"a", &flag));
  EXPECT_TRUE(options.GetStringOption(L"a", &text));
  EXPECT_EQ(text, L"2-3");
  EXPECT_EQ(options.GetOptionCount(), 1);
  EXPECT_FALSE(options.GetBoolOption(nullptr, &flag));
}

class RecordingExport : public CTarnExport {
 public:
  using CTarnExport::CTarnExport;
  int Run() override { return kTarnResultSuccess; }
};

class RecordingFilter : public CTarnDocFilter {
 public:
  CTarnImport* CreateImport(const CTarnFilterRequest&) override { return nullptr; }
  CTarnExport* CreateExport(const CTarnFilterRequest& request) override {
    return new RecordingExport(request.m_strTargetPath.c_str(), request.m_pDocument);
  }
  const wchar_t* GetDescription() const override { return L"recording"; }
};

TEST(TarnFilter, TheExportKeepsPathAndDocument) {
  int model = 0;
  CTarnDocBase document(&model);
  document.GetOptions()->SetBoolOption(L"x", 1);
  RecordingFilter filter;
  CTarnFilterRequest request;
  request.m_pDocument = &document;
  request.m_strTargetPath = L"C:\\out\\a.json";
  CTarnFilter* run = filter.CreateExport(request);
  EXPECT_EQ(run->GetTargetPath(), L"C:\\out\\a.json");
  EXPECT_EQ(run->GetDocument(), &document);
  EXPECT_EQ(run->GetDocument()->GetNativeModel(), &model);
  EXPECT_EQ(run->Run(), 0);
  delete run;
  EXPECT_STRNE(filter.GetStatusMessage(kTarnResultSuccess), filter.GetStatusMessage(kTarnResultFailure));
  EXPECT_STRNE(filter.GetStatusMessage(kTarnResultOutputNotOpened), filter.GetStatusMessage(kTarnResultFailure));
}

}  // namespace
