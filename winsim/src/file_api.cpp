// CreateFileW and the functions that work on an open file.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_api.h>

using winsim::ApiCall;
using winsim::FileObject;
using winsim::FsNode;

namespace winsim::fs {

std::shared_ptr<FileObject> file_object(ApiCall& call, HANDLE handle) {
  return call.process().handles.get<FileObject>(handle);
}

ACCESS_MASK map_generic(ACCESS_MASK access) {
  ACCESS_MASK out = access & ~static_cast<ACCESS_MASK>(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (access & GENERIC_READ) out |= FILE_GENERIC_READ;
  if (access & GENERIC_WRITE) out |= FILE_GENERIC_WRITE;
  if (access & GENERIC_EXECUTE) out |= FILE_GENERIC_EXECUTE;
  if (access & GENERIC_ALL) out |= FILE_ALL_ACCESS;
  return out;
}

DWORD reported_attributes(const FsNode& node) { return node.attributes ? node.attributes : FILE_ATTRIBUTE_NORMAL; }

FILETIME to_filetime(uint64_t t) {
  FILETIME f;
  f.dwLowDateTime = static_cast<DWORD>(t);
  f.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return f;
}

}  // namespace winsim::fs

namespace {
constexpr ACCESS_MASK kDataWrite = FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The attribute bits of the flags-and-attributes argument; the rest are flags.
constexpr DWORD kAttributeBits = 0x0000FFFF;
// The simulated disk keeps files in memory: a write that would make one larger finds the
// disk full.
constexpr uint64_t kMaxFileSize = 1ull << 30;
}  // namespace

HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                          DWORD flags_and_attributes, HANDLE template_file) {
  ApiCall call("CreateFileW", name);
  if (call.blocked()) return call.fail(INVALID_HANDLE_VALUE);
  if (name == nullptr) return call.fail(INVALID_HANDLE_VALUE, ERROR_PATH_NOT_FOUND);
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING || (share & ~kShareAll) != 0)
    return call.fail(INVALID_HANDLE_VALUE, ERROR_INVALID_PARAMETER);

  DWORD flags = flags_and_attributes & ~kAttributeBits;
  DWORD new_attributes = (flags_and_attributes & winsim::fs::kSettableAttributes) | FILE_ATTRIBUTE_ARCHIVE;
  bool backup = flags & FILE_FLAG_BACKUP_SEMANTICS;
  bool delete_on_close = flags & FILE_FLAG_DELETE_ON_CLOSE;
  // CreateFileW always asks for these two on top of what the caller wants; delete-on-close
  // needs DELETE as well.
  ACCESS_MASK granted = winsim::fs::map_generic(access) | SYNCHRONIZE | FILE_READ_ATTRIBUTES;
  if (granted & MAXIMUM_ALLOWED) granted = (granted & ~static_cast<ACCESS_MASK>(MAXIMUM_ALLOWED)) | FILE_ALL_ACCESS;
  if (delete_on_close) granted |= DELETE;

  auto& fs = winsim::file_system(call.machine());
  winsim::FsLookup r = fs.lookup_for(call.process(), name, (flags & FILE_FLAG_OPEN_REPARSE_POINT) == 0);
  if (r.error != 0) return call.fail(INVALID_HANDLE_VALUE, r.error);
  std::shared_ptr<FsNode> node = r.node;
  bool existed = node != nullptr;
  if (!existed) {
    if (disposition == OPEN_EXISTING || disposition == TRUNCATE_EXISTING)
      return call.fail(INVALID_HANDLE_VALUE, ERROR_FILE_NOT_FOUND);
    if (r.trailing_separator) return call.fail(INVALID_HANDLE_VALUE, ERROR_INVALID_NAME);
    if ((new_attributes & FILE_ATTRIBUTE_READONLY) && delete_on_close)
      return call.fail(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
    node = fs.new_node(false, new_attributes);
    if (security != nullptr) {
      std::vector<uint8_t> bytes = winsim::fs::capture_security_descriptor(security->lpSecurityDescriptor);
      if (!bytes.empty()) node->security = std::move(bytes);
    }
    fs.link(*r.parent, r.name, node);
  } else {
    if (disposition == CREATE_NEW) return call.fail(INVALID_HANDLE_VALUE, ERROR_FILE_EXISTS);
    if (r.trailing_separator && !node->directory) return call.fail(INVALID_HANDLE_VALUE, ERROR_INVALID_NAME);
    bool overwrite = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
    if (node->directory && !backup) return call.fail(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
    // A directory is not replaced by a file: the name counts as taken.
    if (node->directory && overwrite) return call.fail(INVALID_HANDLE_VALUE, ERROR_FILE_EXISTS);
    if (!node->directory && (node->attributes & FILE_ATTRIBUTE_READONLY) &&
        ((granted & kDataWrite) || overwrite || delete_on_close))
      return call.fail(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
    // Replacing a hidden or system file must keep those attributes.
    constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
    if (disposition == CREATE_ALWAYS && (node->attributes & kKept & ~new_attributes))
      return call.fail(INVALID_HANDLE_VALUE, ERROR_ACCESS_DENIED);
    if (DWORD conflict = winsim::share_conflict(*node, granted, share))
      return call.fail(INVALID_HANDLE_VALUE, conflict);
    if (overwrite) {
      fs.content(*node).clear();
      if (disposition == CREATE_ALWAYS)
        node->attributes = new_attributes | (node->attributes & FILE_ATTRIBUTE_REPARSE_POINT);
      fs.touch(*node);
    }
  }

  auto object = std::make_shared<FileObject>(node, granted, share, flags);
  object->path = r.path;
  object->volume_serial = r.drive->serial;
  if (delete_on_close && r.parent) {
    object->delete_on_close = true;
    object->parent = r.parent;
    object->name = r.name;
  }
  HANDLE handle = call.process().handles.insert(std::move(object), granted);
  SetLastError(existed && (disposition == OPEN_ALWAYS || disposition == CREATE_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                     : ERROR_SUCCESS);
  return handle;
}

BOOL WINAPI ReadFile(HANDLE file, LPVOID buffer, DWORD to_read, LPDWORD read, LPOVERLAPPED overlapped) {
  ApiCall call("ReadFile");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (read) *read = 0;
  if (!(object->access & FILE_READ_DATA)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (object->node->directory) return call.fail(FALSE, ERROR_INVALID_FUNCTION);
  if (to_read > 0 && buffer == nullptr) return call.fail(FALSE, ERROR_NOACCESS);
  uint64_t position = object->position;
  if (overlapped) position = overlapped->Offset | (static_cast<uint64_t>(overlapped->OffsetHigh) << 32);
  const std::string& data = winsim::file_system(call.machine()).content(*object->node);
  size_t count = position < data.size() ? std::min<uint64_t>(to_read, data.size() - position) : 0;
  if (count) std::memcpy(buffer, data.data() + position, count);
  object->position = position + count;
  if (read) *read = static_cast<DWORD>(count);
  // With an OVERLAPPED position, reading at the end is an error rather than zero bytes.
  if (overlapped && count == 0 && to_read > 0) return call.fail(FALSE, ERROR_HANDLE_EOF);
  return TRUE;
}

BOOL WINAPI WriteFile(HANDLE file, LPCVOID buffer, DWORD to_write, LPDWORD written, LPOVERLAPPED overlapped) {
  ApiCall call("WriteFile");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (written) *written = 0;
  if (!(object->access & kDataWrite)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (object->node->directory) return call.fail(FALSE, ERROR_INVALID_FUNCTION);
  if (to_write > 0 && buffer == nullptr) return call.fail(FALSE, ERROR_NOACCESS);
  auto& fs = winsim::file_system(call.machine());
  std::string& data = fs.content(*object->node);
  bool append_only = !(object->access & FILE_WRITE_DATA);
  uint64_t position = object->position;
  if (overlapped) {
    position = overlapped->Offset | (static_cast<uint64_t>(overlapped->OffsetHigh) << 32);
    if (overlapped->Offset == 0xFFFFFFFF && overlapped->OffsetHigh == 0xFFFFFFFF) position = data.size();
  }
  if (append_only) position = data.size();
  if (position + to_write > kMaxFileSize) return call.fail(FALSE, ERROR_DISK_FULL);
  if (to_write > 0) {
    if (position + to_write > data.size()) data.resize(position + to_write, '\0');
    std::memcpy(data.data() + position, buffer, to_write);
    fs.touch(*object->node);
  }
  object->position = position + to_write;
  if (written) *written = to_write;
  return TRUE;
}

BOOL WINAPI FlushFileBuffers(HANDLE file) {
  ApiCall call("FlushFileBuffers");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (!(object->access & kDataWrite)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  return TRUE;
}

BOOL WINAPI SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER new_position, DWORD method) {
  ApiCall call("SetFilePointerEx");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  int64_t base;
  switch (method) {
    case FILE_BEGIN: base = 0; break;
    case FILE_CURRENT: base = static_cast<int64_t>(object->position); break;
    case FILE_END: base = static_cast<int64_t>(winsim::file_system(call.machine()).content(*object->node).size()); break;
    default: return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  }
  int64_t target = base + distance.QuadPart;
  if (target < 0) return call.fail(FALSE, ERROR_NEGATIVE_SEEK);
  object->position = static_cast<uint64_t>(target);
  if (new_position) new_position->QuadPart = target;
  return TRUE;
}

BOOL WINAPI GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  ApiCall call("GetFileSizeEx");
  if (call.blocked()) return call.fail(FALSE);
  auto object = winsim::fs::file_object(call, file);
  if (!object) return call.fail(FALSE, ERROR_INVALID_HANDLE);
  if (size == nullptr) return call.fail(FALSE, ERROR_NOACCESS);
  size->QuadPart = object->node->directory
                       ? 0
                       : static_cast<LONGLONG>(winsim::file_system(call.machine()).content(*object->node).size());
  return TRUE;
}

DWORD WINAPI GetFileType(HANDLE file) {
  ApiCall call("GetFileType");
  if (call.blocked()) return call.fail(DWORD{FILE_TYPE_UNKNOWN});
  if (!winsim::fs::file_object(call, file)) return call.fail(DWORD{FILE_TYPE_UNKNOWN}, ERROR_INVALID_HANDLE);
  return FILE_TYPE_DISK;
}
