#include "virtual_printer/owner_marker.h"

#include <windows.h>

#include <optional>
#include <vector>

#include "dotted_version.h"
#include "owner_mutation_lock.h"
#include "virtual_printer/contract.h"
#include "virtual_printer/inspect_registry_text.h"
#include "virtual_printer/inspect_scopes.h"
#include "virtual_printer/registry_text.h"

namespace virtual_printer {
namespace {

constexpr DWORD kMalformed = ERROR_INVALID_DATA;
constexpr DWORD kInstalledYes = 1;
constexpr REGSAM kOwnerParentAccess =
    DELETE | READ_CONTROL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY;

bool NotFound(LSTATUS status) { return status == ERROR_FILE_NOT_FOUND || status == ERROR_PATH_NOT_FOUND; }

// The install path's text and type, or nothing after a reported failure.
std::optional<std::wstring> ReadInstallPath(HKEY key, DWORD& type, const FailureReporter& report) {
  DWORD size = 0;
  LSTATUS status = RegQueryValueExW(key, kOwnerInstallPathValue, nullptr, &type, nullptr, &size);
  if (status == ERROR_FILE_NOT_FOUND) {
    report(kOwnerPathMissingStep, kMalformed);
    return std::nullopt;
  }
  if (status != ERROR_SUCCESS) {
    report(kOwnerPathSizeStep, static_cast<DWORD>(status));
    return std::nullopt;
  }
  if ((type != REG_SZ && type != REG_EXPAND_SZ) || size == 0 || size > kMaxRegistryTextBytes ||
      size % sizeof(wchar_t) != 0) {
    report(kOwnerPathSizeStep, kMalformed);
    return std::nullopt;
  }
  std::vector<BYTE> data(size, 0);
  DWORD data_type = 0;
  DWORD data_size = size;
  status = RegQueryValueExW(key, kOwnerInstallPathValue, nullptr, &data_type, data.data(), &data_size);
  if (status != ERROR_SUCCESS) {
    report(kOwnerPathStep, static_cast<DWORD>(status));
    return std::nullopt;
  }
  // A value that shrank between the two calls is malformed, as one of another type.
  std::optional<std::wstring> text =
      data_size == size ? DecodeRegistryText(type, data_type, data) : std::nullopt;
  if (!text) report(kOwnerPathMalformedStep, kMalformed);
  return text;
}

// An owner outside Windows Installer must say that the printer is installed, and which version.
bool OwnerContractHolds(HKEY key) {
  DWORD type = 0;
  DWORD installed = 0;
  DWORD size = sizeof(installed);
  if (RegQueryValueExW(key, kInstalledValue, nullptr, &type, reinterpret_cast<BYTE*>(&installed), &size) !=
      ERROR_SUCCESS)
    return false;
  if (type != REG_DWORD || size != sizeof(DWORD) || installed != kInstalledYes) return false;
  const std::optional<std::wstring> version = ReadRegistryTextValue(key, kVersionValue);
  return version && IsDottedVersion(*version);
}

std::optional<std::wstring> Expand(const std::wstring& text, const FailureReporter& report) {
  const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
  if (needed == 0) {
    report(kExpandOwnerPathSizeStep, GetLastError());
    return std::nullopt;
  }
  std::vector<wchar_t> buffer(needed, L'\0');
  const DWORD written = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed);
  if (written == 0 || written > needed) {
    // A larger answer means the environment changed between the two calls.
    report(kExpandOwnerPathStep, written == 0 ? GetLastError() : static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    return std::nullopt;
  }
  return std::wstring(buffer.data(), written - 1);
}

}  // namespace

OwnerState ReadOwnerMarker(std::wstring& path, const FailureReporter& report) {
  path.clear();
  ScopedRegistryKey key;
  const LSTATUS opened =
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.receive());
  if (NotFound(opened)) return OwnerState::kNoOwnerMarker;
  if (opened != ERROR_SUCCESS) {
    report(kOpenOwnerStep, static_cast<DWORD>(opened));
    return OwnerState::kUnreadable;
  }

  DWORD type = 0;
  std::optional<std::wstring> install_path = ReadInstallPath(key.get(), type, report);
  if (!install_path) return OwnerState::kUnreadable;

  OwnerState state = OwnerState::kOwnedByWindowsInstaller;
  const LSTATUS product_code = RegQueryValueExW(key.get(), kOwnerProductCodeValue, nullptr, nullptr, nullptr, nullptr);
  if (product_code == ERROR_FILE_NOT_FOUND) {
    if (!OwnerContractHolds(key.get())) {
      report(kValidateOwnerMarkerStep, kMalformed);
      return OwnerState::kUnreadable;
    }
    state = OwnerState::kOwnedOutsideWindowsInstaller;
  } else if (product_code != ERROR_SUCCESS) {
    report(kOwnerProductCodeStep, static_cast<DWORD>(product_code));
    return OwnerState::kUnreadable;
  }

  if (type == REG_EXPAND_SZ && !install_path->empty()) {
    install_path = Expand(*install_path, report);
    if (!install_path) return OwnerState::kUnreadable;
  }
  path = std::move(*install_path);
  return state;
}

bool DeleteOwnerMarker(const FailureReporter& report) {
  return WithOwnerMutationLock(
      [&report] {
        LSTATUS deleted = ERROR_FILE_NOT_FOUND;
        {
          ScopedRegistryKey parent;
          const LSTATUS opened = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kOwnerMarkerParentKeyPath, 0,
                                               kOwnerParentAccess | KEY_WOW64_64KEY, parent.receive());
          if (opened != ERROR_SUCCESS && !NotFound(opened)) {
            report(kOpenOwnerParentStep, static_cast<DWORD>(opened));
            return false;
          }
          if (opened == ERROR_SUCCESS) deleted = RegDeleteTreeW(parent.get(), kOwnerMarkerSubkeyName);
        }

        ScopedRegistryKey remaining;
        const LSTATUS verified =
            RegOpenKeyExW(HKEY_LOCAL_MACHINE, kOwnerMarkerKeyPath, 0, KEY_READ | KEY_WOW64_64KEY, remaining.receive());
        remaining.reset();

        bool gone = true;
        if (deleted != ERROR_SUCCESS && !NotFound(deleted)) {
          report(kDeleteOwnerStep, static_cast<DWORD>(deleted));
          gone = false;
        }
        if (!NotFound(verified)) {
          report(kVerifyOwnerDeletedStep,
                 verified == ERROR_SUCCESS ? static_cast<DWORD>(ERROR_ALREADY_EXISTS) : static_cast<DWORD>(verified));
          gone = false;
        }
        return gone;
      },
      report);
}

}  // namespace virtual_printer
