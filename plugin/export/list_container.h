// One open "list" element of the export, with the enclosing list it is nested in.
#pragma once

#include <memory>

#include "export/geometry.h"
#include "json/array.h"
#include "json/dictionary.h"

inline constexpr wchar_t kListType[] = L"list";
inline constexpr wchar_t kListItemType[] = L"listItem";
inline constexpr wchar_t kLabelFormatKey[] = L"labelFormat";
inline constexpr wchar_t kListLevelKey[] = L"level";
inline constexpr wchar_t kListIdKey[] = L"listId";
inline constexpr wchar_t kNumberFormatKey[] = L"numberFormat";
inline constexpr wchar_t kStartValueKey[] = L"startValue";
inline constexpr wchar_t kListItemsKey[] = L"items";
inline constexpr wchar_t kListLabelKey[] = L"label";
inline constexpr wchar_t kListBodyKey[] = L"body";
inline constexpr wchar_t kLabelTextKey[] = L"text";
inline constexpr wchar_t kLabelTextStyleKey[] = L"textStyle";

struct ListContainer {
  int listId = 0;
  int level = 0;
  std::shared_ptr<json::Array> items;
  std::shared_ptr<json::Dictionary> element;
  // The union of the items' label and body rects, from the rect the list was opened with;
  // written as the element's "rect".
  Rect rect;
  std::shared_ptr<ListContainer> parent;
};

// rect ∪ other: the bounding rect of both, zero-sized rects included.
Rect ExtendRect(const Rect& rect, const Rect& other);
