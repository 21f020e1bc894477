// CommandLineToArgvW with the shell's splitting rules.
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <string>
#include <vector>

#include <winsim/api_call.h>

using winsim::ApiCall;

namespace {
bool is_blank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::vector<std::wstring> split_command_line(const wchar_t* s) {
  std::vector<std::wstring> args;
  // The program name: up to the closing quote if it starts with one, else up to the first
  // blank; backslashes mean nothing in it.
  std::wstring program;
  if (*s == L'"') {
    ++s;
    while (*s && *s != L'"') program += *s++;
    if (*s == L'"') ++s;
  } else {
    while (*s && !is_blank(*s)) program += *s++;
  }
  args.push_back(program);
  while (is_blank(*s)) ++s;

  std::wstring current;
  bool in_arg = *s != 0;
  int quotes = 0;  // 1 while inside a quoted part
  size_t backslashes = 0;
  while (*s) {
    if (is_blank(*s) && quotes == 0) {
      current.append(backslashes, L'\\');
      backslashes = 0;
      args.push_back(current);
      current.clear();
      while (is_blank(*s)) ++s;
      in_arg = *s != 0;
      continue;
    }
    if (*s == L'\\') {
      ++backslashes;
      ++s;
      continue;
    }
    if (*s == L'"') {
      current.append(backslashes / 2, L'\\');
      if (backslashes % 2 == 1) {
        current += L'"';
        backslashes = 0;
        ++s;
        continue;
      }
      backslashes = 0;
      ++quotes;
      ++s;
      // A run of quotes: every third one is a literal quote; two in a row leave quoted mode.
      while (*s == L'"') {
        if (++quotes == 3) {
          current += L'"';
          quotes = 0;
        }
        ++s;
      }
      if (quotes == 2) quotes = 0;
      continue;
    }
    current.append(backslashes, L'\\');
    backslashes = 0;
    current += *s++;
  }
  if (in_arg) {
    current.append(backslashes, L'\\');
    args.push_back(current);
  }
  return args;
}
}  // namespace

LPWSTR* WINAPI CommandLineToArgvW(LPCWSTR command_line, int* count) {
  ApiCall call("CommandLineToArgvW");
  if (call.blocked()) return call.fail(static_cast<LPWSTR*>(nullptr));
  if (count == nullptr) return call.fail(static_cast<LPWSTR*>(nullptr), ERROR_INVALID_PARAMETER);
  std::vector<std::wstring> args;
  if (command_line == nullptr || *command_line == 0)
    args.push_back(call.process().image_path);
  else
    args = split_command_line(command_line);

  // One block: the pointer array, then the strings.
  size_t bytes = (args.size() + 1) * sizeof(LPWSTR);
  for (const auto& a : args) bytes += (a.size() + 1) * sizeof(wchar_t);
  auto* block = static_cast<LPWSTR*>(LocalAlloc(LMEM_FIXED, bytes));
  if (block == nullptr) return call.fail(static_cast<LPWSTR*>(nullptr), ERROR_NOT_ENOUGH_MEMORY);
  auto* text = reinterpret_cast<wchar_t*>(block + args.size() + 1);
  for (size_t i = 0; i < args.size(); ++i) {
    block[i] = text;
    std::memcpy(text, args[i].c_str(), (args[i].size() + 1) * sizeof(wchar_t));
    text += args[i].size() + 1;
  }
  block[args.size()] = nullptr;
  *count = static_cast<int>(args.size());
  return block;
}
