// CompareStringOrdinal: how the helper compares path texts without regard to case.
#include <gtest/gtest.h>

#include "sandbox.h"

namespace {

TEST(CompareStringOrdinal, OrdersUnitsAndIgnoresCaseOnlyWhenAsked) {
  Sandbox sandbox;
  EXPECT_EQ(CompareStringOrdinal(L"C:\\Program Files", -1, L"c:\\PROGRAM FILES", -1, TRUE), CSTR_EQUAL);
  EXPECT_EQ(CompareStringOrdinal(L"C:\\Program Files", -1, L"c:\\PROGRAM FILES", -1, FALSE), CSTR_LESS_THAN);
  EXPECT_EQ(CompareStringOrdinal(L"Z\xE4hler", -1, L"Z\xC4HLER", -1, TRUE), CSTR_EQUAL);
  EXPECT_EQ(CompareStringOrdinal(L"abc", 3, L"abcd", 4, TRUE), CSTR_LESS_THAN);
  EXPECT_EQ(CompareStringOrdinal(L"abcd", 3, L"abc", -1, FALSE), CSTR_EQUAL);
  EXPECT_EQ(CompareStringOrdinal(L"b", -1, L"A", -1, TRUE), CSTR_GREATER_THAN);
  // Ordinal: '_' (0x5F) sorts after 'A' but before 'a'.
  EXPECT_EQ(CompareStringOrdinal(L"_", -1, L"a", -1, FALSE), CSTR_LESS_THAN);
  EXPECT_EQ(CompareStringOrdinal(L"_", -1, L"a", -1, TRUE), CSTR_GREATER_THAN);
}

}  // namespace
