// Code page conversions: UTF-8 exactly as Windows does it, and the ANSI code page as Latin-1.
#include <windows.h>

#include <cstring>
#include <string>

#include <winsim/api_call.h>
#include <winsim/text.h>

using winsim::ApiCall;

namespace {
bool has_lone_surrogate(std::wstring_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    unsigned u = static_cast<unsigned>(s[i]) & 0xFFFF;
    if (u >= 0xD800 && u <= 0xDBFF) {
      unsigned low = i + 1 < s.size() ? static_cast<unsigned>(s[i + 1]) & 0xFFFF : 0;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        ++i;
        continue;
      }
      return true;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) return true;
  }
  return false;
}

bool is_valid_utf8(std::string_view s) { return winsim::to_utf8(winsim::from_utf8(s)) == s; }
}  // namespace

int WINAPI WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR wide, int wide_count, LPSTR multi,
                               int multi_size, LPCSTR default_char, LPBOOL used_default_char) {
  ApiCall call("WideCharToMultiByte");
  if (call.blocked()) return call.fail(0);
  if (wide == nullptr || wide_count == 0 || wide_count < -1 || multi_size < 0 || (multi_size > 0 && multi == nullptr) ||
      (multi != nullptr && static_cast<const void*>(multi) == static_cast<const void*>(wide)))
    return call.fail(0, ERROR_INVALID_PARAMETER);
  size_t count = wide_count == -1 ? std::wcslen(wide) + 1 : static_cast<size_t>(wide_count);
  std::wstring_view text(wide, count);
  std::string bytes;
  if (code_page == CP_UTF8) {
    if (default_char != nullptr || used_default_char != nullptr) return call.fail(0, ERROR_INVALID_PARAMETER);
    if ((flags & ~static_cast<DWORD>(WC_ERR_INVALID_CHARS)) != 0) return call.fail(0, ERROR_INVALID_FLAGS);
    if ((flags & WC_ERR_INVALID_CHARS) && has_lone_surrogate(text)) return call.fail(0, ERROR_NO_UNICODE_TRANSLATION);
    bytes = winsim::to_utf8(text);
  } else if (code_page == CP_ACP) {
    bool used = false;
    for (wchar_t c : text) {
      unsigned u = static_cast<unsigned>(c) & 0xFFFF;
      if (u < 0x100) {
        bytes += static_cast<char>(u);
      } else {
        bytes += default_char ? *default_char : '?';
        used = true;
      }
    }
    if (used_default_char) *used_default_char = used ? TRUE : FALSE;
  } else {
    return call.fail(0, ERROR_INVALID_PARAMETER);
  }
  if (multi_size == 0) return static_cast<int>(bytes.size());
  if (bytes.size() > static_cast<size_t>(multi_size)) return call.fail(0, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(multi, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

int WINAPI MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR multi, int multi_count, LPWSTR wide,
                               int wide_size) {
  ApiCall call("MultiByteToWideChar");
  if (call.blocked()) return call.fail(0);
  if (multi == nullptr || multi_count == 0 || multi_count < -1 || wide_size < 0 || (wide_size > 0 && wide == nullptr))
    return call.fail(0, ERROR_INVALID_PARAMETER);
  size_t count = multi_count == -1 ? std::strlen(multi) + 1 : static_cast<size_t>(multi_count);
  std::string_view bytes(multi, count);
  std::wstring text;
  if (code_page == CP_UTF8) {
    if ((flags & ~static_cast<DWORD>(MB_ERR_INVALID_CHARS)) != 0) return call.fail(0, ERROR_INVALID_FLAGS);
    if ((flags & MB_ERR_INVALID_CHARS) && !is_valid_utf8(bytes)) return call.fail(0, ERROR_NO_UNICODE_TRANSLATION);
    text = winsim::from_utf8(bytes);
  } else if (code_page == CP_ACP) {
    for (char c : bytes) text += static_cast<wchar_t>(static_cast<unsigned char>(c));
  } else {
    return call.fail(0, ERROR_INVALID_PARAMETER);
  }
  if (wide_size == 0) return static_cast<int>(text.size());
  if (text.size() > static_cast<size_t>(wide_size)) return call.fail(0, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(wide, text.data(), text.size() * sizeof(wchar_t));
  return static_cast<int>(text.size());
}
