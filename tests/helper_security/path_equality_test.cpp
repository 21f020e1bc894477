#include <gtest/gtest.h>

#include <string>

#include "virtual_printer/path_equality.h"

namespace {

using virtual_printer::PathComparisonForm;
using virtual_printer::PathsEqual;

std::string narrow(const std::wstring& s) { return std::string(s.begin(), s.end()); }

struct EqualityCase {
  const wchar_t* first;
  const wchar_t* second;
  bool equal;
};

TEST(PathsEqual, Table) {
  const EqualityCase cases[] = {
      {L"C:\\Program Files\\ZELT\\", L"c:/program files/zelt", true},
      {L"C:\\Program Files\\ZELT", L"\\\\?\\C:\\Program Files\\ZELT", true},
      {L"\\\\?\\c:\\program files\\zelt\\", L"C:/Program Files/ZELT", true},
      {L"\\\\?\\UNC\\server\\share\\dir", L"\\\\server\\share\\dir", true},
      {L"//server/share/dir/", L"\\\\SERVER\\Share\\dir", true},
      {L"C:\\", L"c:/", true},
      {L"C:\\", L"C:", false},  // a bare drive root keeps its separator
      {L"C:\\\\\\", L"C:\\", true},
      {L"C:\\a\\.\\b\\..\\c", L"C:\\a\\c", true},
      {L"C:\\a\\b\\..\\..\\..\\c", L"C:\\c", true},  // ".." stops at the root
      {L"C:\\a\\\\b", L"C:\\a\\b", true},
      {L"C:\\a\\b\\.", L"C:\\a\\b", true},
      {L"C:\\a\\b\\..", L"C:\\a", true},
      {L"C:\\\u00C4pfel", L"C:\\\u00E4pfel", false},  // only ASCII letters are folded
      {L"C:\\\u00C4pfel", L"c:\\\u00C4PFEL", true},
      {L"C:\\ZELT", L"D:\\ZELT", false},
      {L"C:\\ZELT", L"C:\\ZELT2", false},
      {L"C:\\ZELT ", L"C:\\ZELT", false},  // lexical only: no trimming of blanks or dots
      {L"", L"", false},
      {L"", L"C:\\", false},
      {L"C:\\", L"", false},
      {L"relative\\..\\x", L"x", true},
      {L"..\\x", L"x", false},
  };
  for (const EqualityCase& c : cases) {
    SCOPED_TRACE(narrow(c.first) + " | " + narrow(c.second));
    EXPECT_EQ(PathsEqual(c.first, c.second), c.equal);
    EXPECT_EQ(PathsEqual(c.second, c.first), c.equal);
  }
}

TEST(PathsEqual, ComparisonForms) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:/Program Files/ZELT/", L"c:\\program files\\zelt"},
      {L"\\\\?\\C:\\X\\", L"c:\\x"},
      {L"\\\\?\\UNC\\Srv\\Share", L"\\\\srv\\share"},
      {L"C:", L"c:"},
      {L"C:/", L"c:\\"},
      {L"a/b/../..", L"."},
      {L"a\\..\\..\\", L".."},
      {L"C:a\\..\\b", L"c:b"},
      {L"\\\\.\\pipe\\x", L"\\\\.\\pipe\\x"},
  };
  for (const auto& [path, form] : cases) EXPECT_EQ(PathComparisonForm(path), form) << narrow(path);
}

}  // namespace
