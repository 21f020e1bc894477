// What a handle tells about its file: information classes and the final path.
#include <windows.h>

#include <cstring>
#include <string>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_api.h>

using winsim::ApiCall;
using winsim::FsNode;

namespace {
// NTFS allocates whole clusters.
constexpr uint64_t kClusterSize = 4096;

DWORD reparse_tag(const FsNode& node) {
  return (node.attributes & FILE_ATTRIBUTE_REPARSE_POINT) ? node.reparse_tag : 0;
}

uint64_t file_size(ApiCall& call, FsNode& node) {
  return node.directory ? 0 : winsim::file_system(call.machine()).content(node).size();
}

LARGE_INTEGER large(uint64_t v) {
  LARGE_INTEGER l;
  l.QuadPart = static_cast<LONGLONG>(v);
  return l;
}
}  // namespace

BOOL WINAPI GetFileInformationByHandle(HANDLE file, LPBY_HANDLE_FILE_INFORMATION info) {
  ApiCall call("GetFileInformationByHandle");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (info == nullptr) return call.fail(FALSE, ERROR_NOACCESS);
  FsNode& node = *object->node;
  uint64_t size = file_size(call, node);
  info->dwFileAttributes = winsim::fs::reported_attributes(node);
  info->ftCreationTime = winsim::fs::to_filetime(node.creation_time);
  info->ftLastAccessTime = winsim::fs::to_filetime(node.last_access_time);
  info->ftLastWriteTime = winsim::fs::to_filetime(node.last_write_time);
  info->dwVolumeSerialNumber = static_cast<DWORD>(object->volume_serial);
  info->nFileSizeHigh = static_cast<DWORD>(size >> 32);
  info->nFileSizeLow = static_cast<DWORD>(size);
  info->nNumberOfLinks = node.links;
  info->nFileIndexHigh = static_cast<DWORD>(node.id >> 32);
  info->nFileIndexLow = static_cast<DWORD>(node.id);
  return TRUE;
}

BOOL WINAPI GetFileInformationByHandleEx(HANDLE file, FILE_INFO_BY_HANDLE_CLASS info_class, LPVOID info, DWORD size) {
  ApiCall call("GetFileInformationByHandleEx");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  FsNode& node = *object->node;
  auto fits = [&](size_t needed) { return size >= needed; };
  switch (info_class) {
    case FileBasicInfo: {
      if (!fits(sizeof(FILE_BASIC_INFO))) return call.fail(FALSE, ERROR_BAD_LENGTH);
      FILE_BASIC_INFO out{};
      out.CreationTime = large(node.creation_time);
      out.LastAccessTime = large(node.last_access_time);
      out.LastWriteTime = large(node.last_write_time);
      out.ChangeTime = large(node.last_write_time);
      out.FileAttributes = winsim::fs::reported_attributes(node);
      std::memcpy(info, &out, sizeof(out));
      return TRUE;
    }
    case FileStandardInfo: {
      if (!fits(sizeof(FILE_STANDARD_INFO))) return call.fail(FALSE, ERROR_BAD_LENGTH);
      FILE_STANDARD_INFO out{};
      uint64_t bytes = file_size(call, node);
      out.EndOfFile = large(bytes);
      out.AllocationSize = large((bytes + kClusterSize - 1) / kClusterSize * kClusterSize);
      out.NumberOfLinks = node.links;
      out.DeletePending = FALSE;
      out.Directory = node.directory ? TRUE : FALSE;
      std::memcpy(info, &out, sizeof(out));
      return TRUE;
    }
    case FileAttributeTagInfo: {
      if (!fits(sizeof(FILE_ATTRIBUTE_TAG_INFO))) return call.fail(FALSE, ERROR_BAD_LENGTH);
      FILE_ATTRIBUTE_TAG_INFO out{};
      out.FileAttributes = winsim::fs::reported_attributes(node);
      out.ReparseTag = reparse_tag(node);
      std::memcpy(info, &out, sizeof(out));
      return TRUE;
    }
    case FileIdInfo: {
      if (!fits(sizeof(FILE_ID_INFO))) return call.fail(FALSE, ERROR_BAD_LENGTH);
      FILE_ID_INFO out{};
      out.VolumeSerialNumber = object->volume_serial;
      for (int i = 0; i < 8; ++i) out.FileId.Identifier[i] = static_cast<BYTE>(node.id >> (8 * i));
      std::memcpy(info, &out, sizeof(out));
      return TRUE;
    }
    default:
      return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  }
}

DWORD WINAPI GetFinalPathNameByHandleW(HANDLE file, LPWSTR path, DWORD size, DWORD flags) {
  ApiCall call("GetFinalPathNameByHandleW");
  if (call.blocked()) return call.fail(DWORD{0});
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(DWORD{0}, ERROR_INVALID_HANDLE);
  DWORD volume = flags & 0x7;
  if ((flags & ~static_cast<DWORD>(0xF)) != 0 ||
      (volume != VOLUME_NAME_DOS && volume != VOLUME_NAME_GUID && volume != VOLUME_NAME_NT && volume != VOLUME_NAME_NONE))
    return call.fail(DWORD{0}, ERROR_INVALID_PARAMETER);
  // Where the file is now, so that renames after the open show; a file with no name left
  // keeps the path it was opened by.
  std::wstring full = winsim::file_system(call.machine()).path_of(*object->node, object->path);
  if (full.empty()) full = object->path;
  std::wstring below_volume = full.substr(2);
  wchar_t letter = full[0];
  std::wstring result;
  switch (volume) {
    case VOLUME_NAME_DOS:
      result = L"\\\\?\\" + full;
      break;
    case VOLUME_NAME_NONE:
      result = below_volume;
      break;
    case VOLUME_NAME_NT:
      result = L"\\Device\\HarddiskVolume" + std::to_wstring(letter - L'A' + 1) + below_volume;
      break;
    default: {
      // A volume GUID of the simulation's own making, stable for a drive.
      wchar_t guid[64];
      std::swprintf(guid, 64, L"\\\\?\\Volume{%08lx-0000-0000-0000-%012llx}", static_cast<unsigned long>(letter),
                    static_cast<unsigned long long>(object->volume_serial & 0xFFFFFFFFFFFFull));
      result = guid + below_volume;
      break;
    }
  }
  if (size <= result.size()) return static_cast<DWORD>(result.size() + 1);
  std::memcpy(path, result.c_str(), (result.size() + 1) * sizeof(wchar_t));
  return static_cast<DWORD>(result.size());
}
