#include "virtual_printer/inspect_payload_file.h"

#include <windows.h>

#include <string>

namespace virtual_printer {

Inspection InspectPayloadFile(std::wstring_view path, const FailureReporter& report) {
  const std::wstring name(path);
  const DWORD attributes = GetFileAttributesW(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return Inspection::kAbsent;
    report(kPayloadContractStep, error);
    return Inspection::kFailed;
  }
  if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) return Inspection::kMismatch;
  return Inspection::kConforming;
}

}  // namespace virtual_printer
