// The lexical half of the package path rules: no file system involved.
#include <gtest/gtest.h>

#include <string>

#include "package_path.h"

namespace {

using virtual_printer::NormalizePackagePathLexically;

struct LexicalCase {
  const char* what;
  std::wstring text;
  const wchar_t* normalized;  // nullptr: rejected
};

class PackagePathLexicalRules : public ::testing::TestWithParam<LexicalCase> {};

TEST_P(PackagePathLexicalRules, NormalizeOrReject) {
  std::wstring path = L"stale";
  const bool accepted = NormalizePackagePathLexically(GetParam().text, path);
  if (GetParam().normalized == nullptr) {
    EXPECT_FALSE(accepted) << GetParam().what;
    EXPECT_TRUE(path.empty()) << GetParam().what;
  } else {
    ASSERT_TRUE(accepted) << GetParam().what;
    EXPECT_EQ(path, GetParam().normalized) << GetParam().what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Accepted, PackagePathLexicalRules,
    ::testing::Values(LexicalCase{"plain", L"C:\\Program Files\\ZELT", L"C:\\Program Files\\ZELT"},
                      LexicalCase{"slashes", L"c:/program files/zelt", L"c:\\program files\\zelt"},
                      LexicalCase{"long-path prefix", L"\\\\?\\C:\\ZELT", L"C:\\ZELT"},
                      LexicalCase{"one trailing separator", L"C:\\ZELT\\", L"C:\\ZELT\\"},
                      LexicalCase{"drive root", L"C:\\", L"C:\\"},
                      LexicalCase{"dots inside names", L"D:\\a.b\\.hidden\\x..y", L"D:\\a.b\\.hidden\\x..y"},
                      LexicalCase{"non-ASCII name", L"C:\\Programme\\Z\xE4hler", L"C:\\Programme\\Z\xE4hler"}));

INSTANTIATE_TEST_SUITE_P(
    Rejected, PackagePathLexicalRules,
    ::testing::Values(LexicalCase{"empty", L"", nullptr},
                      LexicalCase{"network share", L"\\\\server\\share\\ZELT", nullptr},
                      LexicalCase{"network share with slashes", L"//server/share/ZELT", nullptr},
                      LexicalCase{"long UNC", L"\\\\?\\UNC\\server\\share\\ZELT", nullptr},
                      LexicalCase{"long UNC with slashes", L"//?/UNC/server/share/ZELT", nullptr},
                      LexicalCase{"device path", L"\\\\.\\C:\\ZELT", nullptr},
                      LexicalCase{"device", L"\\\\.\\PhysicalDrive0", nullptr},
                      LexicalCase{"relative", L"ZELT", nullptr},
                      LexicalCase{"relative with directories", L"Program Files\\ZELT", nullptr},
                      LexicalCase{"drive-relative", L"C:ZELT", nullptr},
                      LexicalCase{"bare drive", L"C:", nullptr},
                      LexicalCase{"rooted without drive", L"\\ZELT", nullptr},
                      LexicalCase{"digit as drive", L"1:\\ZELT", nullptr},
                      LexicalCase{"dot-dot", L"C:\\Program Files\\..\\ZELT", nullptr},
                      LexicalCase{"dot-dot at the end", L"C:\\ZELT\\..", nullptr},
                      LexicalCase{"dot", L"C:\\.\\ZELT", nullptr},
                      LexicalCase{"trailing dot", L"C:\\ZELT.", nullptr},
                      LexicalCase{"trailing dot inside", L"C:\\ZELT.\\bin", nullptr},
                      LexicalCase{"trailing blank", L"C:\\ZELT ", nullptr},
                      LexicalCase{"empty component", L"C:\\Program Files\\\\ZELT", nullptr},
                      LexicalCase{"two trailing separators", L"C:\\ZELT\\\\", nullptr},
                      LexicalCase{"stream", L"C:\\ZELT\\file:stream", nullptr},
                      LexicalCase{"second drive", L"C:\\D:\\ZELT", nullptr},
                      LexicalCase{"long-path dot-dot", L"\\\\?\\C:\\a\\..\\b", nullptr},
                      LexicalCase{"embedded NUL", std::wstring(L"C:\\ZE\0LT", 8), nullptr}));

TEST(PackagePathLexicalRules, AcceptsUpTo32767Characters) {
  std::wstring longest = L"C:";
  while (longest.size() + 2 <= 32767) longest += L"\\a";
  longest.resize(32767, L'b');
  std::wstring path;
  EXPECT_TRUE(NormalizePackagePathLexically(longest, path));
  EXPECT_FALSE(NormalizePackagePathLexically(longest + L"b", path));
}

}  // namespace
