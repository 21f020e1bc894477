// A directory the helper relies on, pinned from the drive root down: every directory on
// its path stays open without delete sharing, so none can be renamed or replaced by a link.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reporting.h"
#include "scoped_handle.h"

namespace virtual_printer {

struct PackageDirectory {
  std::wstring path;                  // normalised
  std::vector<ScopedHandle> handles;  // the drive root first, the directory itself last
};

// Normalises `path`, opens every directory on it and checks that the last one's final path
// is the same path. Each failure is reported once and answers false.
bool OpenPackageDirectory(std::wstring_view path, const FailureReporter& report, PackageDirectory& directory);

}  // namespace virtual_printer
