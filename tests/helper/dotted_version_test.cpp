#include <gtest/gtest.h>

#include <string>

#include "dotted_version.h"

namespace {

struct VersionCase {
  std::wstring text;
  bool dotted;
};

class DottedVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(DottedVersion, AcceptsExactlyThreePlainDecimalComponents) {
  EXPECT_EQ(virtual_printer::IsDottedVersion(GetParam().text), GetParam().dotted);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DottedVersion,
    ::testing::Values(VersionCase{L"1.0.0", true}, VersionCase{L"0.0.0", true}, VersionCase{L"65535.2.10", true},
                      VersionCase{L"10.200.65535", true}, VersionCase{L"", false}, VersionCase{L"1", false},
                      VersionCase{L"1.0", false}, VersionCase{L"1.0.0.0", false}, VersionCase{L"1.0.0.", false},
                      VersionCase{L".1.0", false}, VersionCase{L"1..2", false}, VersionCase{L"..", false},
                      VersionCase{L"01.2.3", false}, VersionCase{L"1.02.3", false}, VersionCase{L"1.2.00", false},
                      VersionCase{L"1.2.3 ", false}, VersionCase{L" 1.2.3", false}, VersionCase{L"65536.0.0", false},
                      VersionCase{L"1.2.65536", false}, VersionCase{L"1.2.99999999999999999999", false},
                      VersionCase{L"+1.2.3", false}, VersionCase{L"-1.2.3", false}, VersionCase{L"1.2.3a", false},
                      VersionCase{L"a.b.c", false},
                      // Digits of other scripts are not ASCII digits.
                      VersionCase{L"\xFF11.2.3", false}, VersionCase{L"1.2.\x0663", false},
                      VersionCase{std::wstring(L"1.2\0.3", 6), false}));

}  // namespace
