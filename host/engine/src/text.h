// UTF-8 and UTF-16 conversions of the engine's text.
#pragma once

#include <string>

namespace tarn_engine {

// Invalid UTF-8 sequences become U+FFFD.
std::u16string Utf16FromUtf8(const std::string& text);
// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(const std::u16string& text);
// A wide string holding UTF-16 units, up to its NUL.
std::u16string Utf16FromWide(const wchar_t* text);
// Copies `text` into `buffer` (`capacity` bytes, NUL-terminated, truncated); returns its length.
size_t CopyOut(const std::string& text, char* buffer, size_t capacity);

}  // namespace tarn_engine
