#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "sandbox.h"

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h = nullptr) : h_(h) {}
  ~Handle() {
    if (h_ != nullptr) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }
  void reset() {
    if (h_ != nullptr) CloseHandle(h_);
    h_ = nullptr;
  }

 private:
  HANDLE h_;
};

class View {
 public:
  explicit View(void* p) : p_(static_cast<unsigned char*>(p)) {}
  ~View() {
    if (p_ != nullptr) UnmapViewOfFile(p_);
  }
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  unsigned char* get() const { return p_; }

 private:
  unsigned char* p_;
};

constexpr DWORD kBlockSize = 3672;

std::wstring unique_name(const wchar_t* stem) {
  return std::wstring(L"Local\\winsim-") + stem + L"-" + std::to_wstring(GetCurrentProcessId());
}

TEST(FileMapping, NamedSectionIsSharedZeroFilledAndReportsThatItExisted) {
  Sandbox sandbox;
  const std::wstring name = unique_name(L"shared");
  SetLastError(12345);
  Handle first(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, kBlockSize, name.c_str()));
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));

  // The same name gives the existing section, whatever size is asked for.
  Handle second(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 16, name.c_str()));
  ASSERT_NE(second.get(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
  EXPECT_NE(second.get(), first.get());

  View a(MapViewOfFile(first.get(), FILE_MAP_ALL_ACCESS, 0, 0, kBlockSize));
  View b(MapViewOfFile(second.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(a.get(), nullptr);
  ASSERT_NE(b.get(), nullptr);
  EXPECT_NE(a.get(), b.get());
  for (DWORD i = 0; i < kBlockSize; ++i) ASSERT_EQ(a.get()[i], 0) << "byte " << i;
  std::memcpy(a.get() + 12, "shared", 6);
  b.get()[kBlockSize - 1] = 0x5A;
  EXPECT_EQ(std::memcmp(b.get() + 12, "shared", 6), 0);
  EXPECT_EQ(a.get()[kBlockSize - 1], 0x5A);

  Handle opened(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
  ASSERT_NE(opened.get(), nullptr);
  View read_only(MapViewOfFile(opened.get(), FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(read_only.get(), nullptr);
  EXPECT_EQ(std::memcmp(read_only.get() + 12, "shared", 6), 0);
  // A handle opened for reading cannot map a writable view.
  EXPECT_EQ(MapViewOfFile(opened.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST(FileMapping, NameGoesWithTheLastHandleWhileViewsKeepTheMemory) {
  Sandbox sandbox;
  const std::wstring name = unique_name(L"lifetime");
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

  Handle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()));
  ASSERT_NE(mapping.get(), nullptr);
  Handle second(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()));
  ASSERT_NE(second.get(), nullptr);
  View view(MapViewOfFile(mapping.get(), FILE_MAP_ALL_ACCESS, 0, 0, 0));
  ASSERT_NE(view.get(), nullptr);
  view.get()[0] = 'x';
  mapping.reset();
  // Another handle still holds the name.
  Handle third(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()));
  EXPECT_NE(third.get(), nullptr);
  second.reset();
  third.reset();
  // No handle is left: the name is gone, while the view still works.
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  view.get()[1] = 'y';
  EXPECT_EQ(view.get()[0], 'x');

  // A fresh section of the same name starts zero-filled again.
  Handle fresh(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()));
  ASSERT_NE(fresh.get(), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
  View fresh_view(MapViewOfFile(fresh.get(), FILE_MAP_READ, 0, 0, 0));
  ASSERT_NE(fresh_view.get(), nullptr);
  EXPECT_EQ(fresh_view.get()[0], 0);
}

TEST(FileMapping, RefusedRequests) {
  Sandbox sandbox;
  // A paging-file section needs a size.
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

  Handle mapping(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 0x20000, nullptr));
  ASSERT_NE(mapping.get(), nullptr);
  // Offsets must fall on the allocation granularity (64 KiB).
  EXPECT_EQ(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 4096, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MAPPED_ALIGNMENT));
  View second_half(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0x10000, 0));
  EXPECT_NE(second_half.get(), nullptr);
  // Not beyond the section's end.
  EXPECT_EQ(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0x20001), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  // A read-only section gives no writable view.
  Handle read_only(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READONLY, 0, 4096, nullptr));
  ASSERT_NE(read_only.get(), nullptr);
  EXPECT_EQ(MapViewOfFile(read_only.get(), FILE_MAP_WRITE, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

  int not_a_view = 0;
  EXPECT_FALSE(UnmapViewOfFile(&not_a_view));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ADDRESS));
}

TEST(FileMapping, NameOfAMutexIsNotASection) {
  Sandbox sandbox;
  const std::wstring name = unique_name(L"mutex");
  Handle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
  ASSERT_NE(mutex.get(), nullptr);
  EXPECT_EQ(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
