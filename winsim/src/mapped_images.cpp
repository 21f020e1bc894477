#include <winsim/fs_node.h>
#include <winsim/mapped_images.h>

namespace winsim {

void MappedImages::map(const std::shared_ptr<FsNode>& node) {
  if (!node) return;
  Image& image = images_[node.get()];
  image.node = node;
  ++image.count;
}

void MappedImages::unmap(const FsNode& node) {
  auto it = images_.find(&node);
  if (it == images_.end()) return;
  if (--it->second.count <= 0) images_.erase(it);
}

bool MappedImages::mapped(const FsNode& node) const { return images_.count(&node) != 0; }

}  // namespace winsim
