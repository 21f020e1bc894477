// The plug-in's entry: one filter per plug-in, its description, and the import it refuses.
#include <gtest/gtest.h>

#include <memory>

#include "json_filter.h"

namespace {

TEST(FilterEntry, GetFilterReturnsOneFilterUntilItIsDeleted) {
  CTarnDocFilter* first = GetFilter();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetFilter(), first);
  EXPECT_STREQ(first->GetDescription(), L"JSON filter");
  EXPECT_EQ(FilterLoader().filter, first);

  // The host may delete the filter itself; the loader must then forget it.
  delete first;
  EXPECT_EQ(FilterLoader().filter, nullptr);
  CTarnDocFilter* second = GetFilter();
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(FilterLoader().filter, second);
  EXPECT_EQ(GetFilter(), second);
}

TEST(FilterEntry, ImportFailsWithoutTouchingItsDocumentOrPath) {
  CTarnFilterRequest request;
  request.m_pDocument = nullptr;
  request.m_strTargetPath = L"\\\\?\\nowhere\\in.json";
  std::unique_ptr<CTarnImport> import(GetFilter()->CreateImport(request));
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(import->GetTargetPath(), request.m_strTargetPath);
  EXPECT_EQ(import->GetDocument(), nullptr);
  EXPECT_EQ(import->Run(), 2);
}

TEST(FilterEntry, ExportCarriesTheRequestsPathAndDocument) {
  CTarnDocBase document(nullptr);
  CTarnFilterRequest request;
  request.m_pDocument = &document;
  request.m_strTargetPath = L"C:\\out\\doc.json";
  std::unique_ptr<CTarnExport> created(GetFilter()->CreateExport(request));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetTargetPath(), L"C:\\out\\doc.json");
  EXPECT_EQ(created->GetDocument(), &document);
}

}  // namespace
