// Functions on names: directories, deletion, hard links and attributes.
#include <windows.h>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_api.h>
#include <winsim/mapped_images.h>

using winsim::ApiCall;

namespace {
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// NTFS's limit of names per file.
constexpr uint32_t kMaxLinks = 1024;

// Where `path` leads without following a link in its last component, or the error to fail
// with (the name must exist).
winsim::FsLookup existing(ApiCall& call, LPCWSTR path, DWORD* error) {
  winsim::FsLookup r = winsim::file_system(call.machine()).lookup_for(call.process(), path, false);
  *error = r.error;
  if (*error == 0 && !r.node) *error = ERROR_FILE_NOT_FOUND;
  if (*error == 0 && r.trailing_separator && !r.node->directory) *error = ERROR_INVALID_NAME;
  return r;
}
}  // namespace

BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  ApiCall call("CreateDirectoryW", path);
  if (call.blocked()) return call.fail(FALSE);
  if (path == nullptr) return call.fail(FALSE, ERROR_PATH_NOT_FOUND);
  auto& fs = winsim::file_system(call.machine());
  winsim::FsLookup r = fs.lookup_for(call.process(), path, false);
  if (r.error != 0) return call.fail(FALSE, r.error);
  if (!r.parent) return call.fail(FALSE, ERROR_ACCESS_DENIED);  // a drive's root
  if (r.node) return call.fail(FALSE, ERROR_ALREADY_EXISTS);
  auto dir = fs.new_node(true, FILE_ATTRIBUTE_DIRECTORY);
  if (security != nullptr) {
    std::vector<uint8_t> bytes = winsim::fs::capture_security_descriptor(security->lpSecurityDescriptor);
    if (!bytes.empty()) dir->security = std::move(bytes);
  }
  fs.link(*r.parent, r.name, dir);
  return TRUE;
}

BOOL WINAPI RemoveDirectoryW(LPCWSTR path) {
  ApiCall call("RemoveDirectoryW", path);
  if (call.blocked()) return call.fail(FALSE);
  if (path == nullptr) return call.fail(FALSE, ERROR_PATH_NOT_FOUND);
  DWORD error = 0;
  winsim::FsLookup r = existing(call, path, &error);
  if (error != 0) return call.fail(FALSE, error);
  winsim::FsNode& node = *r.node;
  if (!node.directory) return call.fail(FALSE, ERROR_DIRECTORY);
  if (!r.parent) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  // Windows opens the directory for delete first, then marks it.
  if (DWORD conflict = winsim::share_conflict(node, DELETE, kShareAll)) return call.fail(FALSE, conflict);
  if (node.attributes & FILE_ATTRIBUTE_READONLY) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (!node.is_link() && !node.children.empty()) return call.fail(FALSE, ERROR_DIR_NOT_EMPTY);
  winsim::unlink_name(*r.parent, r.name, node);
  winsim::file_system(call.machine()).touch(*r.parent);
  return TRUE;
}

BOOL WINAPI DeleteFileW(LPCWSTR path) {
  ApiCall call("DeleteFileW", path);
  if (call.blocked()) return call.fail(FALSE);
  if (path == nullptr) return call.fail(FALSE, ERROR_PATH_NOT_FOUND);
  DWORD error = 0;
  winsim::FsLookup r = existing(call, path, &error);
  if (error != 0) return call.fail(FALSE, error);
  winsim::FsNode& node = *r.node;
  if (node.directory) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  if (DWORD conflict = winsim::share_conflict(node, DELETE, kShareAll)) return call.fail(FALSE, conflict);
  if (node.attributes & FILE_ATTRIBUTE_READONLY) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  // A loaded image cannot be deleted, open handle or not.
  if (call.machine().component<winsim::MappedImages>().mapped(node)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  winsim::unlink_name(*r.parent, r.name, node);
  winsim::file_system(call.machine()).touch(*r.parent);
  return TRUE;
}

BOOL WINAPI CreateHardLinkW(LPCWSTR link, LPCWSTR existing_name, LPSECURITY_ATTRIBUTES security) {
  ApiCall call("CreateHardLinkW", link);
  if (call.blocked()) return call.fail(FALSE);
  if (link == nullptr || existing_name == nullptr) return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  auto& fs = winsim::file_system(call.machine());
  winsim::FsLookup source = fs.lookup_for(call.process(), existing_name, true);
  if (source.error != 0) return call.fail(FALSE, source.error);
  if (!source.node) return call.fail(FALSE, ERROR_FILE_NOT_FOUND);
  if (source.node->directory) return call.fail(FALSE, ERROR_ACCESS_DENIED);
  winsim::FsLookup target = fs.lookup_for(call.process(), link, false);
  if (target.error != 0) return call.fail(FALSE, target.error);
  if (target.node) return call.fail(FALSE, ERROR_ALREADY_EXISTS);
  if (target.drive != source.drive) return call.fail(FALSE, ERROR_NOT_SAME_DEVICE);
  if (source.node->links >= kMaxLinks) return call.fail(FALSE, ERROR_TOO_MANY_LINKS);
  fs.link(*target.parent, target.name, source.node);
  return TRUE;
}

DWORD WINAPI GetFileAttributesW(LPCWSTR path) {
  ApiCall call("GetFileAttributesW", path);
  if (call.blocked()) return call.fail(INVALID_FILE_ATTRIBUTES);
  if (path == nullptr) return call.fail(INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND);
  DWORD error = 0;
  winsim::FsLookup r = existing(call, path, &error);
  if (error != 0) return call.fail(INVALID_FILE_ATTRIBUTES, error);
  return winsim::fs::reported_attributes(*r.node);
}

BOOL WINAPI SetFileAttributesW(LPCWSTR path, DWORD attributes) {
  ApiCall call("SetFileAttributesW", path);
  if (call.blocked()) return call.fail(FALSE);
  if (path == nullptr) return call.fail(FALSE, ERROR_PATH_NOT_FOUND);
  DWORD error = 0;
  winsim::FsLookup r = existing(call, path, &error);
  if (error != 0) return call.fail(FALSE, error);
  winsim::FsNode& node = *r.node;
  node.attributes = (node.attributes & ~winsim::fs::kSettableAttributes) | (attributes & winsim::fs::kSettableAttributes);
  return TRUE;
}
