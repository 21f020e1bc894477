#include "cleanup_log.h"

#include <cwchar>
#include <string>
#include <vector>

#include "object_check.h"

namespace virtual_printer {

namespace {

constexpr wchar_t kFailurePrefix[] = L"[ZELTVirtualPrinterCleanup] ";
constexpr wchar_t kFailureMiddle[] = L" failed, error=";
constexpr wchar_t kLineEnd[] = L"\r\n";
constexpr DWORD kInitialPathBuffer = MAX_PATH;
constexpr DWORD kMaxPathBuffer = 32768;
constexpr size_t kFallbackNameBuffer = 96;  // at most 95 characters and the terminator

// Restores the caller's last error when logging is done: logging must not disturb the
// error a caller is about to report or inspect.
class LastErrorKeeper {
 public:
  LastErrorKeeper() : error_(GetLastError()) {}
  ~LastErrorKeeper() { SetLastError(error_); }
  LastErrorKeeper(const LastErrorKeeper&) = delete;
  LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;

 private:
  DWORD error_;
};

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsHighSurrogate(wchar_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Text up to its first NUL, as a C string would end, cut to at most `limit` units without
// splitting a surrogate pair.
std::wstring_view CutText(std::wstring_view text, size_t limit) {
  text = text.substr(0, text.find(L'\0'));
  if (text.size() <= limit) return text;
  text = text.substr(0, limit);
  if (!text.empty() && IsHighSurrogate(text.back())) text.remove_suffix(1);
  return text;
}

// The temporary directory without trailing separators; a drive root keeps its own.
bool LogDirectory(std::wstring& directory) {
  std::vector<wchar_t> buffer(kInitialPathBuffer);
  DWORD length = 0;
  while (true) {
    length = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return false;
    if (length < buffer.size()) break;
    // Too small: the answer is the size needed, terminator included.
    if (length > kMaxPathBuffer || buffer.size() >= kMaxPathBuffer) return false;
    buffer.assign(length + 1, L'\0');
  }
  directory.assign(buffer.data(), length);
  while (!directory.empty() && IsSeparator(directory.back())) {
    if (directory.size() == 3 && directory[1] == L':') break;
    directory.pop_back();
  }
  return !directory.empty();
}

std::wstring JoinPath(const std::wstring& directory, std::wstring_view name) {
  std::wstring path = directory;
  if (!IsSeparator(path.back())) path += L'\\';
  path += name;
  return path;
}

bool OpenLogFile(const std::wstring& path, ScopedHandle& handle) {
  ScopedHandle file(CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_ALWAYS, FILE_FLAG_OPEN_REPARSE_POINT | FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) return false;
  if (!CheckLogObject(file.get(), ExpectedObject::File)) return false;
  handle = std::move(file);
  return true;
}

}  // namespace

bool OpenCleanupLog(std::wstring& path, ScopedHandle& handle) {
  path.clear();
  handle.reset();
  std::wstring directory;
  if (!LogDirectory(directory)) return false;

  // Held until the file is open and checked, so the directory cannot be swapped for a link
  // in between.
  ScopedHandle directory_handle(CreateFileW(directory.c_str(), FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                            FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!directory_handle.valid()) return false;
  if (!CheckLogObject(directory_handle.get(), ExpectedObject::Directory)) return false;

  std::wstring candidate = JoinPath(directory, kCleanupLogFileName);
  if (!OpenLogFile(candidate, handle)) {
    wchar_t name[kFallbackNameBuffer] = {};
    if (swprintf(name, kFallbackNameBuffer, kCleanupLogFallbackPattern, static_cast<unsigned long>(GetCurrentProcessId())) <= 0)
      return false;
    candidate = JoinPath(directory, name);
    if (!OpenLogFile(candidate, handle)) return false;
  }
  path = std::move(candidate);
  return true;
}

std::wstring FormatLogLine(const SYSTEMTIME& time, DWORD process_id, std::wstring_view message) {
  wchar_t prefix[64] = {};
  int prefix_length = swprintf(prefix, sizeof(prefix) / sizeof(prefix[0]), L"%04u-%02u-%02u %02u:%02u:%02u.%03u PID=%lu ",
                               static_cast<unsigned>(time.wYear), static_cast<unsigned>(time.wMonth),
                               static_cast<unsigned>(time.wDay), static_cast<unsigned>(time.wHour),
                               static_cast<unsigned>(time.wMinute), static_cast<unsigned>(time.wSecond),
                               static_cast<unsigned>(time.wMilliseconds), static_cast<unsigned long>(process_id));
  if (prefix_length < 0) prefix_length = 0;
  const size_t room = kMaxLogLineLength - static_cast<size_t>(prefix_length) - (sizeof(kLineEnd) / sizeof(wchar_t) - 1);
  std::wstring line(prefix, static_cast<size_t>(prefix_length));
  line += CutText(message, room);
  line += kLineEnd;
  return line;
}

std::wstring FormatFailureText(std::wstring_view step, DWORD error) {
  const std::wstring code = std::to_wstring(static_cast<unsigned long>(error));
  const size_t fixed = (sizeof(kFailurePrefix) + sizeof(kFailureMiddle)) / sizeof(wchar_t) - 2 + code.size();
  std::wstring text = kFailurePrefix;
  text += CutText(step, kMaxFailureTextLength - fixed);
  text += kFailureMiddle;
  text += code;
  return text;
}

void AppendLogLine(std::wstring_view message) {
  LastErrorKeeper keep_error;
  std::wstring path;
  ScopedHandle file;
  if (!OpenCleanupLog(path, file)) return;

  SYSTEMTIME now{};
  GetLocalTime(&now);
  const std::wstring line = FormatLogLine(now, GetCurrentProcessId(), message);
  const int wide_length = static_cast<int>(line.size());
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), wide_length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (WideCharToMultiByte(CP_UTF8, 0, line.data(), wide_length, bytes.data(), size, nullptr, nullptr) != size) return;

  DWORD written = 0;
  if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(size), &written, nullptr) ||
      written != static_cast<DWORD>(size))
    OutputDebugStringW(kLogWriteFailedMessage);
}

void ReportFailure(std::wstring_view step, DWORD error) {
  LastErrorKeeper keep_error;
  const std::wstring text = FormatFailureText(step, error);
  OutputDebugStringW(text.c_str());
  AppendLogLine(text);
}

std::wstring CleanupLogPath() {
  LastErrorKeeper keep_error;
  std::wstring path;
  ScopedHandle file;
  if (!OpenCleanupLog(path, file)) return std::wstring();
  return path;
}

}  // namespace virtual_printer
