// The tree as JSON, for the scenario runner and for test failures.
#include <winsim/filesystem.h>

#include <cstdio>
#include <filesystem>

#include <winsim/text.h>

namespace winsim {

namespace {
// Contents up to this size are shown as text when they are UTF-8; others by size and hash.
constexpr size_t kMaxTextContent = 4096;

std::string hex(uint64_t v, int digits) {
  char buffer[24];
  std::snprintf(buffer, sizeof(buffer), "%0*llx", digits, static_cast<unsigned long long>(v));
  return buffer;
}

uint64_t fnv1a64(const std::string& bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 0x100000001b3ull;
  }
  return h;
}

bool is_utf8_text(const std::string& bytes) { return to_utf8(from_utf8(bytes)) == bytes; }
}  // namespace

nlohmann::json FileSystem::node_json(FsNode& node) {
  nlohmann::json j;
  j["attributes"] = node.attributes;
  if (node.is_link()) {
    j["type"] = node.reparse_tag == IO_REPARSE_TAG_MOUNT_POINT ? "junction" : "symlink";
    j["target"] = to_utf8(node.reparse_target);
    return j;
  }
  if (node.directory) {
    j["type"] = "directory";
    nlohmann::json entries = nlohmann::json::object();
    for (auto& [name, child] : node.children) entries[to_utf8(name)] = node_json(*child);
    j["entries"] = std::move(entries);
    return j;
  }
  j["type"] = "file";
  j["links"] = node.links;
  if (!node.host_content_loaded) {
    std::error_code ec;
    j["size"] = static_cast<uint64_t>(std::filesystem::file_size(node.host_path, ec));
    j["host"] = node.host_path;
    return j;
  }
  const std::string& bytes = content(node);
  j["size"] = bytes.size();
  if (bytes.size() <= kMaxTextContent && is_utf8_text(bytes)) j["content"] = bytes;
  else j["fnv1a64"] = hex(fnv1a64(bytes), 16);
  if (!node.host_path.empty()) j["host"] = node.host_path;
  return j;
}

nlohmann::json FileSystem::to_json() {
  nlohmann::json drives = nlohmann::json::object();
  for (auto& [letter, d] : drives_) {
    nlohmann::json j;
    j["type"] = d.type;
    j["serial"] = hex(d.serial, 16);
    j["root"] = node_json(*d.root);
    drives[to_utf8(std::wstring{letter, L':'})] = std::move(j);
  }
  return nlohmann::json{{"drives", std::move(drives)}};
}

}  // namespace winsim
