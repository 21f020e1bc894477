// The dictionary that describes a text style in the output.
#pragma once

#include <memory>
#include <string>

#include "framework/model.h"
#include "json/dictionary.h"

inline constexpr wchar_t kStyleBoldKey[] = L"bold";
inline constexpr wchar_t kStyleWeightKey[] = L"weight";
inline constexpr wchar_t kStyleItalicKey[] = L"italic";
inline constexpr wchar_t kStyleStrikethroughKey[] = L"strikethrough";
inline constexpr wchar_t kStyleUnderlineKey[] = L"underline";
inline constexpr wchar_t kStylePointSizeKey[] = L"pointSize";
inline constexpr wchar_t kStyleFontFaceKey[] = L"fontFace";
inline constexpr wchar_t kStyleParentStyleKey[] = L"parentStyle";

// A null style gives an empty dictionary.
std::shared_ptr<json::Dictionary> TextStyleJson(TarnFramework::Model::Plumbing::TextStyle* style);

// The compact text of a JSON value, widened code unit by code unit (it is 7-bit ASCII).
std::wstring CompactJsonText(const json::Primitive& value);
