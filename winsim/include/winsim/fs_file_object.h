// An open instance of a file or directory: what CreateFileW's handle refers to.
#pragma once

#include <memory>
#include <string>

#include <winsim/fs_node.h>
#include <winsim/handles.h>

namespace winsim {

class FileObject : public KernelObject {
 public:
  // Registers the open with the node; the destructor gives the reservation back.
  FileObject(std::shared_ptr<FsNode> node, ACCESS_MASK access, DWORD share, DWORD flags);
  ~FileObject() override;
  FileObject(const FileObject&) = delete;
  FileObject& operator=(const FileObject&) = delete;

  const char* type_name() const override { return "File"; }
  std::vector<uint8_t>* security_descriptor() override { return &node->security; }

  // Opens that carry no data or delete access take no part in sharing, as in Windows.
  bool counts_for_sharing() const;

  std::shared_ptr<FsNode> node;
  ACCESS_MASK access;
  DWORD share;
  DWORD flags;
  uint64_t position = 0;
  std::wstring path;  // where it was opened, on-disk spelling: "C:\Dir\File", "C:\"
  uint64_t volume_serial = 0;

  // FILE_FLAG_DELETE_ON_CLOSE: the name removed when the object goes.
  std::shared_ptr<FsNode> parent;
  std::wstring name;
  bool delete_on_close = false;
};

// Windows' share rule for a new open of `node`: ERROR_SHARING_VIOLATION when the new access
// is not shared by an existing open, or an existing access is not shared by the new one;
// 0 when the open may go ahead.
DWORD share_conflict(const FsNode& node, ACCESS_MASK access, DWORD share);

}  // namespace winsim
