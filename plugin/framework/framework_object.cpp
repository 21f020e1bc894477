#include "framework/framework_object.h"

#include <stdexcept>

namespace TarnFramework {

void FrameworkObject::SetHandle(Handle handle, int owns) {
  if (handle == 0) throw std::invalid_argument(kNullHandleMessage);
  handle_ = handle;
  owns_ = owns;
}

}  // namespace TarnFramework
