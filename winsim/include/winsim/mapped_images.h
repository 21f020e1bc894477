// Files mapped as executable images: a DLL a process has loaded, a running program. Windows
// keeps such a file from being deleted (ERROR_ACCESS_DENIED) while a mapping lasts, although
// no handle to it need be open; renaming it stays possible. The mapping follows the file, not
// its name.
#pragma once

#include <map>
#include <memory>

namespace winsim {

class Machine;
struct FsNode;

class MappedImages {
 public:
  explicit MappedImages(Machine&) {}
  MappedImages(const MappedImages&) = delete;
  MappedImages& operator=(const MappedImages&) = delete;

  // Mappings are counted: the file is free again when every map has its unmap.
  void map(const std::shared_ptr<FsNode>& node);
  void unmap(const FsNode& node);
  bool mapped(const FsNode& node) const;

 private:
  struct Image {
    std::shared_ptr<FsNode> node;  // a mapped file lives on while its name goes
    int count = 0;
  };
  std::map<const FsNode*, Image> images_;
};

}  // namespace winsim
