// Simulated directories backed by directories of the host.
#include <winsim/filesystem.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <winsim/text.h>

namespace winsim {

namespace {
void mirror(FileSystem& fs, FsNode& dir, const std::filesystem::path& host) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(host, ec)) {
    std::wstring name = from_utf8(entry.path().filename().string());
    auto existing = dir.children.find(name);
    if (entry.is_directory(ec)) {
      std::shared_ptr<FsNode> child;
      if (existing != dir.children.end() && existing->second->directory && !existing->second->is_link()) {
        child = existing->second;
      } else if (existing == dir.children.end()) {
        child = fs.new_node(true, FILE_ATTRIBUTE_DIRECTORY);
        fs.link(dir, name, child);
      } else {
        continue;
      }
      child->host_path = entry.path().string();
      mirror(fs, *child, entry.path());
    } else if (entry.is_regular_file(ec) && existing == dir.children.end()) {
      auto file = fs.new_node(false, FILE_ATTRIBUTE_ARCHIVE);
      file->host_path = entry.path().string();
      file->host_content_loaded = false;
      fs.link(dir, name, file);
    }
  }
}
}  // namespace

std::string fs::read_host_file(const std::string& host_path) {
  std::ifstream in(host_path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FileSystem::mount_host_directory(std::wstring_view path, const std::string& host_directory) {
  std::error_code ec;
  if (!std::filesystem::is_directory(host_directory, ec))
    throw std::invalid_argument("winsim file system: not a host directory: " + host_directory);
  create_directory(path);
  FsLookup r = lookup_for(machine_.ambient_process(), path, true);
  r.node->host_path = host_directory;
  mirror(*this, *r.node, host_directory);
}

std::optional<std::string> FileSystem::host_path(std::wstring_view path) {
  std::wstring full(path);
  FsLookup r = lookup_for(machine_.ambient_process(), full, true);
  if (r.error != 0 || !r.node || r.node->host_path.empty()) return std::nullopt;
  return r.node->host_path;
}

}  // namespace winsim
