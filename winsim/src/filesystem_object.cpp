#include <winsim/fs_file_object.h>

#include <algorithm>

#include <windows.h>

namespace winsim {

namespace {
constexpr ACCESS_MASK kReadAccess = FILE_READ_DATA | FILE_EXECUTE;
constexpr ACCESS_MASK kWriteAccess = FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr ACCESS_MASK kDeleteAccess = DELETE;
}  // namespace

FileObject::FileObject(std::shared_ptr<FsNode> n, ACCESS_MASK a, DWORD s, DWORD f)
    : node(std::move(n)), access(a), share(s), flags(f) {
  node->opens.push_back(this);
}

FileObject::~FileObject() {
  auto& opens = node->opens;
  opens.erase(std::remove(opens.begin(), opens.end(), this), opens.end());
  if (delete_on_close && parent) unlink_name(*parent, name, *node);
}

bool FileObject::counts_for_sharing() const { return (access & (kReadAccess | kWriteAccess | kDeleteAccess)) != 0; }

DWORD share_conflict(const FsNode& node, ACCESS_MASK access, DWORD share) {
  bool reads = access & kReadAccess, writes = access & kWriteAccess, deletes = access & kDeleteAccess;
  if (!reads && !writes && !deletes) return 0;
  for (const FileObject* open : node.opens) {
    if (!open->counts_for_sharing()) continue;
    if ((reads && !(open->share & FILE_SHARE_READ)) || (writes && !(open->share & FILE_SHARE_WRITE)) ||
        (deletes && !(open->share & FILE_SHARE_DELETE)))
      return ERROR_SHARING_VIOLATION;
    if (((open->access & kReadAccess) && !(share & FILE_SHARE_READ)) ||
        ((open->access & kWriteAccess) && !(share & FILE_SHARE_WRITE)) ||
        ((open->access & kDeleteAccess) && !(share & FILE_SHARE_DELETE)))
      return ERROR_SHARING_VIOLATION;
  }
  return 0;
}

}  // namespace winsim
