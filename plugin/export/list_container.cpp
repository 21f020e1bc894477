#include "export/list_container.h"

#include <algorithm>

Rect ExtendRect(const Rect& rect, const Rect& other) {
  const double left = std::min(rect.x, other.x);
  const double top = std::min(rect.y, other.y);
  const double right = std::max(rect.x + rect.width, other.x + other.width);
  const double bottom = std::max(rect.y + rect.height, other.y + other.height);
  return Rect{left, top, right - left, bottom - top};
}
