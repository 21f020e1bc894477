// The nodes of the simulated disk: directories, files and the links between them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <winsim/text.h>
#include <winsim/win32/types.h>

namespace winsim {

class FileObject;

struct FsNode {
  bool directory = false;
  DWORD attributes = 0;  // FILE_ATTRIBUTE_* as stored; files with none report NORMAL
  uint64_t id = 0;       // the file index; the 128-bit id is this, zero-extended
  uint64_t creation_time = 0;
  uint64_t last_access_time = 0;
  uint64_t last_write_time = 0;
  uint32_t links = 0;  // directory entries that name this node

  std::string content;  // a file's bytes
  // A directory's entries; each key keeps the spelling it was created with.
  std::map<std::wstring, std::shared_ptr<FsNode>, CaseInsensitiveLess> children;

  // Junctions and symbolic links: the tag and the target as a path (absolute, or relative
  // to the link's directory for a symbolic link).
  DWORD reparse_tag = 0;
  std::wstring reparse_target;

  std::vector<uint8_t> security;  // self-relative security descriptor

  // A node backed by the host: a file whose bytes are read from there on first use, until
  // the simulation writes it.
  std::string host_path;
  bool host_content_loaded = true;

  // Open instances, for the share checks.
  std::vector<FileObject*> opens;

  bool is_link() const { return reparse_tag != 0; }
};

// Removes `name` from `parent` if it still names `node`.
void unlink_name(FsNode& parent, const std::wstring& name, FsNode& node);

}  // namespace winsim
