#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include "sandbox.h"

namespace {

class Key {
 public:
  Key() = default;
  ~Key() { reset(); }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  HKEY* out() {
    reset();
    return &key_;
  }
  HKEY get() const { return key_; }
  void reset() {
    if (key_ != nullptr) RegCloseKey(key_);
    key_ = nullptr;
  }

 private:
  HKEY key_ = nullptr;
};

// A key of its own for each test, below `root`, removed with everything in it afterwards.
class ScratchKey {
 public:
  ScratchKey(HKEY root, const std::wstring& parent, REGSAM view = 0) : root_(root), parent_(parent), view_(view) {
    name_ = L"winsim-behaviour-" + std::to_wstring(GetCurrentProcessId());
    path_ = parent + L"\\" + name_;
    LSTATUS status = RegCreateKeyExW(root_, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view_, nullptr,
                                     key_.out(), nullptr);
    EXPECT_EQ(status, ERROR_SUCCESS);
  }
  ~ScratchKey() {
    key_.reset();
    Key parent;
    // The parent is opened in the view the key was made in; the delete follows the handle.
    if (RegOpenKeyExW(root_, parent_.c_str(), 0, KEY_ALL_ACCESS | view_, parent.out()) == ERROR_SUCCESS)
      RegDeleteTreeW(parent.get(), name_.c_str());
  }
  HKEY get() const { return key_.get(); }
  const std::wstring& name() const { return name_; }

 private:
  HKEY root_;
  std::wstring parent_;
  REGSAM view_;
  std::wstring name_;
  std::wstring path_;
  Key key_;
};

// Text as a caller's wchar_t buffer holds it: the W functions count it in bytes of wchar_t.
std::vector<BYTE> text_bytes(std::wstring text, bool terminator) {
  if (terminator) text.push_back(L'\0');
  const auto* bytes = reinterpret_cast<const BYTE*>(text.data());
  return std::vector<BYTE>(bytes, bytes + text.size() * sizeof(wchar_t));
}

struct ValueCase {
  const wchar_t* name;
  DWORD type;
  std::vector<BYTE> buffer;  // what the caller's buffer holds
  DWORD count;               // the size it passes
  std::vector<BYTE> stored;
};

TEST(Registry, ValuesKeepTheirTypeAndBytesThroughTheSizeProtocol) {
  Sandbox sandbox;
  ScratchKey scratch(HKEY_CURRENT_USER, L"Software");
  auto as_written = [](const wchar_t* name, DWORD type, std::vector<BYTE> bytes) {
    const DWORD count = static_cast<DWORD>(bytes.size());
    return ValueCase{name, type, bytes, count, bytes};
  };
  const std::vector<BYTE> multi = text_bytes(std::wstring(L"one\0two\0", 8), true);
  const std::vector<ValueCase> cases = {
      as_written(L"Text", REG_SZ, text_bytes(L"C:\\Program Files\\ZELT", true)),
      // A terminator left out of the count is added when it follows in the buffer...
      {L"Uncounted", REG_SZ, text_bytes(L"abc", true), 3 * sizeof(wchar_t), text_bytes(L"abc", true)},
      // ...otherwise the text is stored exactly as written.
      {L"Unterminated", REG_SZ, text_bytes(L"abcX", false), 3 * sizeof(wchar_t), text_bytes(L"abc", false)},
      as_written(L"Expandable", REG_EXPAND_SZ, text_bytes(L"%SystemRoot%\\x", true)),
      as_written(L"List", REG_MULTI_SZ, multi),
      as_written(L"Number", REG_DWORD, {0x78, 0x56, 0x34, 0x12}),
      as_written(L"Wide", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}),
      as_written(L"Blob", REG_BINARY, {0xDE, 0xAD, 0x00, 0xBE, 0xEF}),
      as_written(L"Empty", REG_BINARY, {}),
      as_written(L"", REG_SZ, text_bytes(L"default value", true)),
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)));
    ASSERT_EQ(RegSetValueExW(scratch.get(), c.name, 0, c.type, c.buffer.data(), c.count), ERROR_SUCCESS);
    DWORD type = 0xFFFF, size = 0;
    ASSERT_EQ(RegQueryValueExW(scratch.get(), c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(size, c.stored.size());

    std::vector<BYTE> data(c.stored.size() + 4, 0xCC);
    size = static_cast<DWORD>(data.size());
    ASSERT_EQ(RegQueryValueExW(scratch.get(), c.name, nullptr, &type, data.data(), &size), ERROR_SUCCESS);
    EXPECT_EQ(size, c.stored.size());
    if (c.name == std::wstring(L"Unterminated")) {
      // Text without its terminator gets one in the buffer, uncounted, when there is room.
      wchar_t after = L'#';
      std::memcpy(&after, data.data() + size, sizeof after);
      EXPECT_EQ(after, L'\0');
    }
    data.resize(size);
    EXPECT_EQ(data, c.stored);

    if (!c.stored.empty()) {
      size = static_cast<DWORD>(c.stored.size() - 1);
      EXPECT_EQ(RegQueryValueExW(scratch.get(), c.name, nullptr, &type, data.data(), &size), ERROR_MORE_DATA);
      EXPECT_EQ(size, c.stored.size());
    }
  }
  // Value names compare without regard to case.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(scratch.get(), L"NUMBER", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(RegQueryValueExW(scratch.get(), L"Missing", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
  BYTE byte;
  EXPECT_EQ(RegQueryValueExW(scratch.get(), L"Number", nullptr, nullptr, &byte, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(Registry, CreateReportsItsDispositionAndOpenNeedsTheKey) {
  Sandbox sandbox;
  ScratchKey scratch(HKEY_CURRENT_USER, L"Software");
  Key key;
  DWORD disposition = 0;
  ASSERT_EQ(RegCreateKeyExW(scratch.get(), L"Outer\\Inner", 0, nullptr, 0, KEY_READ, nullptr, key.out(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_CREATED_NEW_KEY));
  ASSERT_EQ(RegCreateKeyExW(scratch.get(), L"OUTER\\inner", 0, nullptr, 0, KEY_READ, nullptr, key.out(), &disposition),
            ERROR_SUCCESS);
  EXPECT_EQ(disposition, static_cast<DWORD>(REG_OPENED_EXISTING_KEY));

  EXPECT_EQ(RegOpenKeyExW(scratch.get(), L"outer\\INNER", 0, KEY_READ, key.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(scratch.get(), L"Outer\\Missing", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(key.get(), nullptr);
  EXPECT_EQ(RegOpenKeyExW(scratch.get(), L"Missing\\Inner", 0, KEY_READ, key.out()), ERROR_FILE_NOT_FOUND);
  // Repeated and trailing separators are harmless.
  EXPECT_EQ(RegOpenKeyExW(scratch.get(), L"Outer\\\\Inner\\", 0, KEY_READ, key.out()), ERROR_SUCCESS);

  // The access asked for is the access granted.
  ASSERT_EQ(RegOpenKeyExW(scratch.get(), L"Outer", 0, KEY_QUERY_VALUE, key.out()), ERROR_SUCCESS);
  const BYTE one[] = {1, 0, 0, 0};
  EXPECT_EQ(RegSetValueExW(key.get(), L"x", 0, REG_DWORD, one, 4), ERROR_ACCESS_DENIED);
  ASSERT_EQ(RegOpenKeyExW(scratch.get(), L"Outer", 0, KEY_SET_VALUE, key.out()), ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExW(key.get(), L"x", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(key.get(), L"x", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
}

TEST(Registry, The32BitViewOfSoftwareIsWow6432Node) {
  Sandbox sandbox;
  ScratchKey wow(HKEY_LOCAL_MACHINE, L"SOFTWARE", KEY_WOW64_32KEY);
  const BYTE seven[] = {7, 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(wow.get(), L"Seen", 0, REG_DWORD, seven, 4), ERROR_SUCCESS);

  const std::wstring name = wow.name();
  Key key;
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\" + name).c_str(), 0, KEY_READ | KEY_WOW64_64KEY, key.out()),
            ERROR_FILE_NOT_FOUND);
  ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\WOW6432Node\\" + name).c_str(), 0,
                          KEY_READ | KEY_WOW64_64KEY, key.out()),
            ERROR_SUCCESS);
  DWORD value = 0, size = sizeof value;
  EXPECT_EQ(RegQueryValueExW(key.get(), L"Seen", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(value, 7u);
  // Through the 32-bit view the same key answers under its plain name.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, (L"SOFTWARE\\" + name).c_str(), 0, KEY_READ | KEY_WOW64_32KEY, key.out()),
            ERROR_SUCCESS);
#ifndef _WIN32
  // Both views at once is refused on Windows 7 and later; Wine accepts it.
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE", 0, KEY_READ | KEY_WOW64_32KEY | KEY_WOW64_64KEY, key.out()),
            ERROR_INVALID_PARAMETER);
#endif
}

TEST(Registry, InfoAndEnumerationFollowTheValuesAsWritten) {
  Sandbox sandbox;
  ScratchKey scratch(HKEY_CURRENT_USER, L"Software");
  Key sub;
  ASSERT_EQ(RegCreateKeyExW(scratch.get(), L"Child", 0, nullptr, 0, KEY_READ, nullptr, sub.out(), nullptr),
            ERROR_SUCCESS);
  const auto driver = text_bytes(L"ZELTPort.dll", true);
  const BYTE one[] = {1, 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(scratch.get(), L"Driver", 0, REG_SZ, driver.data(), static_cast<DWORD>(driver.size())),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(scratch.get(), L"A", 0, REG_DWORD, one, 4), ERROR_SUCCESS);

  DWORD sub_keys = 0, max_sub = 0, values = 0, max_name = 0, max_data = 0;
  ASSERT_EQ(RegQueryInfoKeyW(scratch.get(), nullptr, nullptr, nullptr, &sub_keys, &max_sub, nullptr, &values,
                             &max_name, &max_data, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(sub_keys, 1u);
  EXPECT_EQ(max_sub, 5u);
  EXPECT_EQ(values, 2u);
  EXPECT_EQ(max_name, 6u);
  EXPECT_EQ(max_data, driver.size());

  std::vector<std::wstring> names;
  for (DWORD i = 0;; ++i) {
    wchar_t name[64];
    DWORD name_size = 64, type = 0;
    BYTE data[128];
    DWORD data_size = sizeof data;
    LSTATUS status = RegEnumValueW(scratch.get(), i, name, &name_size, nullptr, &type, data, &data_size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    EXPECT_EQ(name_size, std::wcslen(name));
    names.emplace_back(name);
    if (names.back() == L"Driver") {
      EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
      EXPECT_EQ(std::vector<BYTE>(data, data + data_size), driver);
    }
  }
#ifdef _WIN32
  // Wine keeps values sorted by name; Windows lists them in the order they were created.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::wstring>{L"A", L"Driver"}));
#else
  EXPECT_EQ(names, (std::vector<std::wstring>{L"Driver", L"A"}));
#endif
  const DWORD driver_index = names[0] == L"Driver" ? 0 : 1;

  wchar_t small[6];
  DWORD small_size = 6;  // "Driver" needs 7 with its terminator
  EXPECT_EQ(RegEnumValueW(scratch.get(), driver_index, small, &small_size, nullptr, nullptr, nullptr, nullptr),
            ERROR_MORE_DATA);
  wchar_t name[64];
  DWORD name_size = 64;
  BYTE tiny[4];
  DWORD tiny_size = sizeof tiny;
  EXPECT_EQ(RegEnumValueW(scratch.get(), driver_index, name, &name_size, nullptr, nullptr, tiny, &tiny_size),
            ERROR_MORE_DATA);
  EXPECT_EQ(tiny_size, driver.size());
}

TEST(Registry, DeletingValuesAndTrees) {
  Sandbox sandbox;
  ScratchKey scratch(HKEY_CURRENT_USER, L"Software");
  Key child, grandchild;
  ASSERT_EQ(RegCreateKeyExW(scratch.get(), L"Monitor\\Ports", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, grandchild.out(),
                            nullptr),
            ERROR_SUCCESS);
  const BYTE one[] = {1, 0, 0, 0};
  ASSERT_EQ(RegSetValueExW(grandchild.get(), L"v", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(scratch.get(), L"kept", 0, REG_DWORD, one, 4), ERROR_SUCCESS);

  EXPECT_EQ(RegDeleteValueW(scratch.get(), L"KEPT"), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteValueW(scratch.get(), L"kept"), ERROR_FILE_NOT_FOUND);

  EXPECT_EQ(RegDeleteTreeW(scratch.get(), L"Missing"), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegDeleteTreeW(scratch.get(), L"Monitor"), ERROR_SUCCESS);
  EXPECT_EQ(RegOpenKeyExW(scratch.get(), L"Monitor", 0, KEY_READ, child.out()), ERROR_FILE_NOT_FOUND);
  // A handle that was open on a deleted key stays valid but finds the key gone.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExW(grandchild.get(), L"v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);

  // Without a subkey the key itself stays, emptied.
  ASSERT_EQ(RegCreateKeyExW(scratch.get(), L"Again", 0, nullptr, 0, KEY_READ, nullptr, child.out(), nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(scratch.get(), L"gone", 0, REG_DWORD, one, 4), ERROR_SUCCESS);
  EXPECT_EQ(RegDeleteTreeW(scratch.get(), nullptr), ERROR_SUCCESS);
  DWORD sub_keys = 1, values = 1;
  ASSERT_EQ(RegQueryInfoKeyW(scratch.get(), nullptr, nullptr, nullptr, &sub_keys, nullptr, nullptr, &values, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(sub_keys, 0u);
  EXPECT_EQ(values, 0u);
}

TEST(ExpandEnvironmentStringsW, ExpandsKnownVariablesAndLeavesTheRest) {
  Sandbox sandbox;
  wchar_t root[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"SystemRoot", root, MAX_PATH);
  ASSERT_GT(length, 0u);
  const std::wstring system_root(root, length);
  struct Case {
    const wchar_t* source;
    std::wstring expected;
  };
  const Case cases[] = {
      {L"%SystemRoot%\\System32", system_root + L"\\System32"},
      {L"%systemroot%", system_root},
      {L"[%WINSIM_NOT_SET_42%]", L"[%WINSIM_NOT_SET_42%]"},
      {L"100%", L"100%"},
      {L"%WINSIM_NOT_SET_42%%SystemRoot%", L"%WINSIM_NOT_SET_42%" + system_root},
      {L"", L""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(c.source)));
    const DWORD needed = ExpandEnvironmentStringsW(c.source, nullptr, 0);
    EXPECT_EQ(needed, c.expected.size() + 1);
    std::vector<wchar_t> out(needed + 8, L'#');
    EXPECT_EQ(ExpandEnvironmentStringsW(c.source, out.data(), needed), needed);
    EXPECT_EQ(std::wstring(out.data()), c.expected);
  }
  // Too small: the size needed, terminator included.
  wchar_t small[4];
  EXPECT_EQ(ExpandEnvironmentStringsW(L"%SystemRoot%", small, 4), system_root.size() + 1);
}

}  // namespace
