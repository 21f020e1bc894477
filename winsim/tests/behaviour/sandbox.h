// Where a behaviour test runs: on Linux a fresh simulated machine, under Windows (Wine) the
// real system. Tests written against it use the Windows API only.
//
// Each sandbox has an empty scratch directory of its own: on Linux one below the simulated
// C:\Windows\Temp (C: is a fixed drive with the usual tree), on Windows a unique directory
// below the real temporary directory, removed with everything in it afterwards. The
// current directory is put back when the sandbox ends.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <memory>

#include <winsim/filesystem.h>
#include <winsim/machine.h>
#endif

// A handle that closes itself.
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(HANDLE h) : h_(h) {}
  ~OwnedHandle() { reset(); }
  OwnedHandle(OwnedHandle&& o) noexcept : h_(o.h_) { o.h_ = INVALID_HANDLE_VALUE; }
  OwnedHandle& operator=(OwnedHandle&& o) noexcept {
    if (this != &o) {
      reset();
      h_ = o.h_;
      o.h_ = INVALID_HANDLE_VALUE;
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  HANDLE get() const { return h_; }
  bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  void reset() {
    if (valid()) CloseHandle(h_);
    h_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE h_ = INVALID_HANDLE_VALUE;
};

class Sandbox {
 public:
  Sandbox();
  ~Sandbox();
  Sandbox(const Sandbox&) = delete;
  Sandbox& operator=(const Sandbox&) = delete;

  // The scratch directory, without a trailing backslash.
  const std::wstring& dir() const { return dir_; }
  // A path below the scratch directory.
  std::wstring path(std::wstring_view relative) const { return dir_ + L"\\" + std::wstring(relative); }

 private:
  std::wstring dir_;
  std::wstring saved_current_directory_;
#ifndef _WIN32
  std::unique_ptr<winsim::Machine> machine_;
#endif
};

inline Sandbox::Sandbox() {
#ifndef _WIN32
  machine_ = std::make_unique<winsim::Machine>();
  winsim::file_system(*machine_);  // C: and its usual tree
#endif
  wchar_t buffer[MAX_PATH + 1];
  DWORD length = GetCurrentDirectoryW(MAX_PATH + 1, buffer);
  if (length > 0 && length <= MAX_PATH) saved_current_directory_.assign(buffer, length);
  length = GetTempPathW(MAX_PATH + 1, buffer);
  std::wstring temp(buffer, length > 0 && length <= MAX_PATH ? length : 0);
  if (!temp.empty() && temp.back() == L'\\') temp.pop_back();
  // Unique across processes (pid) and within one (counter), so that parallel ctest runs
  // under Wine do not meet.
  static unsigned counter = 0;
  for (;;) {
    dir_ = temp + L"\\zelt-sandbox-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++counter);
    if (CreateDirectoryW(dir_.c_str(), nullptr) || GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
}

inline Sandbox::~Sandbox() {
  if (!saved_current_directory_.empty()) SetCurrentDirectoryW(saved_current_directory_.c_str());
#ifdef _WIN32
  std::error_code ec;
  std::filesystem::remove_all(std::filesystem::path(dir_), ec);
#endif
}
