// MoveFileExW: renaming and replacing names on the simulated disk.
#include <windows.h>

#include <winsim/api_call.h>
#include <winsim/filesystem.h>
#include <winsim/fs_file_object.h>

using winsim::ApiCall;

namespace {
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kSupportedFlags = MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH;

// Whether `node` is `ancestor` or lies below it.
bool is_within(const winsim::FsNode& node, const winsim::FsNode& ancestor) {
  if (&node == &ancestor) return true;
  if (!ancestor.directory || ancestor.is_link()) return false;
  for (const auto& [name, child] : ancestor.children)
    if (is_within(node, *child)) return true;
  return false;
}
}  // namespace

BOOL WINAPI MoveFileExW(LPCWSTR existing, LPCWSTR replacement, DWORD flags) {
  ApiCall call("MoveFileExW", existing);
  if (call.blocked()) return call.fail(FALSE);
  if (existing == nullptr || replacement == nullptr || (flags & ~kSupportedFlags) != 0)
    return call.fail(FALSE, ERROR_INVALID_PARAMETER);
  auto& fs = winsim::file_system(call.machine());

  // The name itself moves: a link in the last component is not followed.
  winsim::FsLookup source = fs.lookup_for(call.process(), existing, false);
  if (source.error != 0) return call.fail(FALSE, source.error);
  if (!source.node) return call.fail(FALSE, ERROR_FILE_NOT_FOUND);
  if (!source.parent) return call.fail(FALSE, ERROR_ACCESS_DENIED);  // a drive's root
  winsim::FsLookup target = fs.lookup_for(call.process(), replacement, false);
  if (target.error != 0) return call.fail(FALSE, target.error);
  if (!target.parent) return call.fail(FALSE, ERROR_ACCESS_DENIED);

  std::shared_ptr<winsim::FsNode> node = source.node;
  if (target.drive != source.drive) {
    // Another volume: only a copy could do it, and this model does not copy.
    return call.fail(FALSE, ERROR_NOT_SAME_DEVICE);
  }
  // Renaming opens the source for delete.
  if (DWORD conflict = winsim::share_conflict(*node, DELETE, kShareAll)) return call.fail(FALSE, conflict);
  if (node->directory && !node->is_link() && is_within(*target.parent, *node))
    return call.fail(FALSE, ERROR_SHARING_VIOLATION);

  const bool same_name = target.node == node && target.parent == source.parent;
  if (target.node && !same_name) {
    if (!(flags & MOVEFILE_REPLACE_EXISTING)) return call.fail(FALSE, ERROR_ALREADY_EXISTS);
    winsim::FsNode& old = *target.node;
    // Only a file is replaced; a directory, a read-only file or one still open is not.
    if (old.directory || (old.attributes & FILE_ATTRIBUTE_READONLY)) return call.fail(FALSE, ERROR_ACCESS_DENIED);
    if (!old.opens.empty()) return call.fail(FALSE, ERROR_ACCESS_DENIED);
    winsim::unlink_name(*target.parent, target.name, old);
  }
  // Move the entry without detaching the node: a directory keeps its children.
  source.parent->children.erase(source.name);
  --node->links;
  fs.link(*target.parent, target.name, node);
  fs.touch(*source.parent);
  return TRUE;
}
