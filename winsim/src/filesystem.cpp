#include <winsim/filesystem.h>

#include <stdexcept>

#include <windows.h>

#include <winsim/fs_path.h>
#include <winsim/text.h>

namespace winsim {

namespace {
// Windows gives up after this many reparse points in one path.
constexpr int kMaxReparseHops = 63;
constexpr uint64_t kSystemDriveSerial = 0x5E1F0A2C7B3D9E41ull;
constexpr DWORD kRootAttributes = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

const wchar_t* const kStandardDirectories[] = {
    L"C:\\Windows\\System32", L"C:\\Windows\\Temp",        L"C:\\ProgramData",
    L"C:\\Program Files",     L"C:\\Program Files (x86)", L"C:\\Users",
};

bool valid_name(std::wstring_view name) {
  if (name.empty() || name == L"." || name == L"..") return false;
  for (wchar_t c : name) {
    if (c < 32) return false;
    switch (c) {
      case L'<': case L'>': case L':': case L'"': case L'/': case L'\\': case L'|': case L'?': case L'*':
        return false;
      default:
        break;
    }
  }
  return true;
}

[[noreturn]] void refuse(const char* what, std::wstring_view path) {
  throw std::invalid_argument(std::string("winsim file system: ") + what + ": " + to_utf8(path));
}

std::wstring model_path(std::wstring_view path) {
  std::wstring full = fs::full_path(path, L"C:\\");
  if (full.size() >= 4 && full.compare(0, 4, L"\\\\?\\") == 0) full.erase(0, 4);
  if (fs::path_type(full) != fs::PathType::DriveAbsolute) refuse("not a drive path", path);
  return full;
}

std::wstring parent_of(const std::wstring& full) {
  size_t slash = full.rfind(L'\\');
  if (slash == std::wstring::npos || slash < 3) return full.substr(0, 3);
  return full.substr(0, slash);
}

std::wstring leaf_of(const std::wstring& full) { return full.substr(full.rfind(L'\\') + 1); }

void detach(FsNode& node) {
  if (node.links > 0) --node.links;
  if (node.directory && !node.is_link() && node.links == 0) {
    for (auto& [name, child] : node.children) detach(*child);
    node.children.clear();
  }
}
}  // namespace

void unlink_name(FsNode& parent, const std::wstring& name, FsNode& node) {
  auto it = parent.children.find(name);
  if (it == parent.children.end() || it->second.get() != &node) return;
  detach(node);
  parent.children.erase(it);
}

FileSystem& file_system(Machine& machine) { return machine.component<FileSystem>(); }
FileSystem& file_system() { return file_system(Machine::current()); }

FileSystem::FileSystem(Machine& machine) : machine_(machine), default_security_(fs::default_security_descriptor()) {
  set_drive(L'C', DRIVE_FIXED, kSystemDriveSerial);
  for (const wchar_t* dir : kStandardDirectories) create_directory(dir);
}

void FileSystem::set_drive(wchar_t letter, UINT type, uint64_t serial) {
  wchar_t key = upcase(letter);
  auto it = drives_.find(key);
  if (it == drives_.end()) {
    Drive d;
    d.root = new_node(true, kRootAttributes);
    d.root->links = 1;
    // A serial of its own for every drive unless the test picks one.
    d.serial = serial ? serial : kSystemDriveSerial + 0x1111 * static_cast<uint64_t>(key - L'A');
    it = drives_.emplace(key, std::move(d)).first;
  } else if (serial) {
    it->second.serial = serial;
  }
  it->second.type = type;
}

void FileSystem::remove_drive(wchar_t letter) { drives_.erase(upcase(letter)); }

Drive* FileSystem::drive(wchar_t letter) {
  auto it = drives_.find(upcase(letter));
  return it == drives_.end() ? nullptr : &it->second;
}

std::shared_ptr<FsNode> FileSystem::new_node(bool directory, DWORD attributes) {
  auto node = std::make_shared<FsNode>();
  node->directory = directory;
  node->attributes = attributes;
  node->id = next_id_++;
  uint64_t now = machine_.clock().file_time_utc();
  node->creation_time = node->last_access_time = node->last_write_time = now;
  node->security = default_security_;
  return node;
}

void FileSystem::link(FsNode& parent, const std::wstring& name, std::shared_ptr<FsNode> node) {
  ++node->links;
  parent.children.emplace(name, std::move(node));
  touch(parent);
}

std::string& FileSystem::content(FsNode& node) {
  if (!node.host_content_loaded) {
    node.host_content_loaded = true;
    node.content = fs::read_host_file(node.host_path);
  }
  return node.content;
}

void FileSystem::touch(FsNode& node) {
  node.last_write_time = node.last_access_time = machine_.clock().file_time_utc();
  // Once the simulation changes a host-backed file, the host's copy no longer stands for it.
  if (!node.directory) node.host_path.clear();
}

FsLookup FileSystem::lookup(std::wstring_view full_path, bool follow_last) {
  std::wstring current(full_path);
  bool trailing = !current.empty() && current.back() == L'\\' && current.size() > 3;
  for (int hops = 0;; ++hops) {
    FsLookup r;
    r.trailing_separator = trailing;
    if (hops > kMaxReparseHops) {
      r.error = ERROR_CANT_RESOLVE_FILENAME;
      return r;
    }
    if (fs::path_type(current) != fs::PathType::DriveAbsolute) {
      r.error = ERROR_INVALID_NAME;
      return r;
    }
    r.drive = drive(current[0]);
    if (r.drive == nullptr) {
      r.error = ERROR_PATH_NOT_FOUND;
      return r;
    }
    std::wstring path{upcase(current[0]), L':', L'\\'};
    std::wstring_view rest = std::wstring_view(current).substr(3);
    if (!rest.empty() && rest.back() == L'\\') rest.remove_suffix(1);
    if (rest.empty()) {
      r.node = r.drive->root;
      r.path = path;
      return r;
    }
    std::vector<std::wstring> parts = fs::split(rest);
    for (const auto& part : parts) {
      if (!valid_name(part)) {
        r.error = ERROR_INVALID_NAME;
        return r;
      }
    }
    std::shared_ptr<FsNode> dir = r.drive->root;
    bool restarted = false;
    for (size_t i = 0; i < parts.size() && !restarted; ++i) {
      bool last = i + 1 == parts.size();
      auto it = dir->children.find(parts[i]);
      if (it == dir->children.end()) {
        if (!last) {
          r.error = ERROR_PATH_NOT_FOUND;
          return r;
        }
        r.parent = dir;
        r.name = parts[i];
        r.path = path + parts[i];
        return r;
      }
      std::shared_ptr<FsNode> node = it->second;
      if (node->is_link() && (!last || follow_last)) {
        std::wstring here = path.size() > 3 ? path.substr(0, path.size() - 1) : path;
        std::wstring target = node->reparse_target;
        if (target.size() >= 4 && target.compare(0, 4, L"\\\\?\\") == 0) target.erase(0, 4);
        std::wstring next = fs::full_path(target, here);
        for (size_t j = i + 1; j < parts.size(); ++j) {
          if (next.back() != L'\\') next += L'\\';  // a target may be a drive's root
          next += parts[j];
        }
        current = next;
        restarted = true;
        break;
      }
      if (last) {
        r.parent = dir;
        r.name = it->first;
        r.node = node;
        r.path = path + it->first;
        return r;
      }
      if (!node->directory) {
        r.error = ERROR_PATH_NOT_FOUND;
        return r;
      }
      path += it->first + L"\\";
      dir = node;
    }
  }
}

namespace {
bool find_path(const FsNode& dir, const FsNode& wanted, std::wstring& path) {
  for (const auto& [name, child] : dir.children) {
    size_t mark = path.size();
    path += (path.back() == L'\\' ? L"" : L"\\") + name;
    if (child.get() == &wanted) return true;
    if (child->directory && !child->is_link() && find_path(*child, wanted, path)) return true;
    path.resize(mark);
  }
  return false;
}
}  // namespace

std::wstring FileSystem::path_of(const FsNode& node, const std::wstring& hint) {
  FsLookup r = lookup(hint, false);
  if (r.error == 0 && r.node.get() == &node) return r.path;
  for (auto& [letter, d] : drives_) {
    std::wstring path{letter, L':', L'\\'};
    if (d.root.get() == &node || find_path(*d.root, node, path)) return path;
  }
  return {};
}

FsLookup FileSystem::lookup_for(const Process& caller, std::wstring_view path, bool follow_last) {
  FsLookup r;
  if (path.empty()) {
    r.error = ERROR_PATH_NOT_FOUND;
    return r;
  }
  auto network = [&](std::wstring_view unc) {
    // No server of the simulated network has shares; only this machine exists at all.
    std::wstring_view server = unc.substr(0, unc.find(L'\\'));
    bool local = iequals(server, machine_.computer_name()) || iequals(server, L"localhost") ||
                 server == L"127.0.0.1" || server == L".";
    r.error = local ? ERROR_BAD_NET_NAME : ERROR_BAD_NETPATH;
    return r;
  };
  std::wstring full;
  if (path.size() >= 4 && path.substr(0, 4) == L"\\\\?\\") {
    std::wstring_view rest = path.substr(4);
    if (rest.size() >= 4 && iequals(rest.substr(0, 4), L"UNC\\")) return network(rest.substr(4));
    full = std::wstring(rest);
    if (fs::path_type(full) != fs::PathType::DriveAbsolute) {
      r.error = ERROR_FILE_NOT_FOUND;  // some other object of the NT namespace
      return r;
    }
    return lookup(full, follow_last);
  }
  const auto& env = caller.environment;
  full = fs::full_path(path, caller.current_directory, [&env](wchar_t drive) {
    auto it = env.find(std::wstring{L'=', drive, L':'});
    return it == env.end() ? std::wstring() : it->second;
  });
  switch (fs::path_type(full)) {
    case fs::PathType::UncAbsolute:
      return network(std::wstring_view(full).substr(2));
    case fs::PathType::LocalDevice:
    case fs::PathType::RootLocalDevice: {
      // \\.\C:\dir names a file of drive C:; any other device does not exist here.
      std::wstring rest = full.size() > 4 ? full.substr(4) : std::wstring();
      if (fs::path_type(rest) == fs::PathType::DriveAbsolute) return lookup(rest, follow_last);
      r.error = ERROR_FILE_NOT_FOUND;
      return r;
    }
    case fs::PathType::DriveAbsolute:
      return lookup(full, follow_last);
    default:
      r.error = ERROR_INVALID_NAME;
      return r;
  }
}

FsLookup FileSystem::must_lookup(std::wstring_view path, bool follow_last) {
  FsLookup r = lookup(model_path(path), follow_last);
  if (r.error != 0 || r.node == nullptr) refuse("no such file or directory", path);
  return r;
}

std::shared_ptr<FsNode> FileSystem::make_directories(std::wstring_view path) {
  std::wstring full = model_path(path);
  if (full.size() > 3 && full.back() == L'\\') full.pop_back();
  FsLookup r = lookup(full, true);
  if (r.error == ERROR_PATH_NOT_FOUND && r.drive != nullptr) {
    make_directories(parent_of(full));
    r = lookup(full, true);
  }
  if (r.error != 0) refuse("cannot make the directory", path);
  if (r.node) {
    if (!r.node->directory) refuse("a file is in the way", path);
    return r.node;
  }
  auto dir = new_node(true, FILE_ATTRIBUTE_DIRECTORY);
  link(*r.parent, r.name, dir);
  return dir;
}

void FileSystem::create_directory(std::wstring_view path) { make_directories(path); }

void FileSystem::create_file(std::wstring_view path, std::string_view content, DWORD attributes) {
  std::wstring full = model_path(path);
  auto parent = make_directories(parent_of(full));
  std::wstring name = leaf_of(full);
  auto it = parent->children.find(name);
  if (it != parent->children.end()) {
    if (it->second->directory) refuse("a directory is in the way", path);
    FsNode& node = *it->second;
    node.host_content_loaded = true;
    node.content = std::string(content);
    node.attributes = attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
    touch(node);
    return;
  }
  auto node = new_node(false, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
  node->content = std::string(content);
  link(*parent, name, node);
}

void FileSystem::create_hard_link(std::wstring_view link_path, std::wstring_view existing) {
  FsLookup target = must_lookup(existing, false);
  if (target.node->directory) refuse("hard links are for files", existing);
  std::wstring full = model_path(link_path);
  FsLookup place = lookup(full, false);
  if (place.error == ERROR_PATH_NOT_FOUND) {
    make_directories(parent_of(full));
    place = lookup(full, false);
  }
  if (place.error != 0 || place.node) refuse("the name is taken", link_path);
  if (place.drive != target.drive) refuse("hard links stay on their drive", link_path);
  link(*place.parent, place.name, target.node);
}

void FileSystem::create_junction(std::wstring_view link_path, std::wstring_view target) {
  std::wstring full = model_path(link_path);
  auto parent = make_directories(parent_of(full));
  if (parent->children.count(leaf_of(full))) refuse("the name is taken", link_path);
  auto node = new_node(true, FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT);
  node->reparse_tag = IO_REPARSE_TAG_MOUNT_POINT;
  node->reparse_target = model_path(target);
  link(*parent, leaf_of(full), node);
}

void FileSystem::create_symlink(std::wstring_view link_path, std::wstring_view target, bool directory) {
  std::wstring full = model_path(link_path);
  auto parent = make_directories(parent_of(full));
  if (parent->children.count(leaf_of(full))) refuse("the name is taken", link_path);
  DWORD attributes = FILE_ATTRIBUTE_REPARSE_POINT | (directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE);
  auto node = new_node(directory, attributes);
  node->reparse_tag = IO_REPARSE_TAG_SYMLINK;
  std::wstring stored(target);
  for (auto& c : stored)
    if (c == L'/') c = L'\\';
  fs::PathType type = fs::path_type(stored);
  node->reparse_target = type == fs::PathType::Relative ? stored : model_path(stored);
  link(*parent, leaf_of(full), node);
}

void FileSystem::remove(std::wstring_view path) {
  FsLookup r = must_lookup(path, false);
  if (!r.parent) refuse("a drive's root stays", path);
  unlink_name(*r.parent, r.name, *r.node);
  touch(*r.parent);
}

bool FileSystem::exists(std::wstring_view path) {
  FsLookup r = lookup(model_path(path), false);
  return r.error == 0 && r.node != nullptr;
}

std::optional<std::string> FileSystem::read_file(std::wstring_view path) {
  FsLookup r = lookup(model_path(path), true);
  if (r.error != 0 || !r.node || r.node->directory) return std::nullopt;
  return content(*r.node);
}

std::optional<DWORD> FileSystem::attributes(std::wstring_view path) {
  FsLookup r = lookup(model_path(path), false);
  if (r.error != 0 || !r.node) return std::nullopt;
  return r.node->attributes;
}

void FileSystem::set_attributes(std::wstring_view path, DWORD attributes) {
  FsLookup r = must_lookup(path, false);
  constexpr DWORD kKept = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
  r.node->attributes = (r.node->attributes & kKept) | (attributes & ~kKept);
}

std::vector<std::wstring> FileSystem::list(std::wstring_view path) {
  FsLookup r = must_lookup(path, true);
  std::vector<std::wstring> names;
  for (const auto& [name, child] : r.node->children) names.push_back(name);
  return names;
}

uint32_t FileSystem::link_count(std::wstring_view path) { return must_lookup(path, false).node->links; }
uint64_t FileSystem::file_id(std::wstring_view path) { return must_lookup(path, false).node->id; }

std::optional<std::wstring> FileSystem::link_target(std::wstring_view path) {
  FsLookup r = must_lookup(path, false);
  if (!r.node->is_link()) return std::nullopt;
  return r.node->reparse_target;
}

std::vector<uint8_t> FileSystem::security(std::wstring_view path) { return must_lookup(path, false).node->security; }

void FileSystem::set_security(std::wstring_view path, std::vector<uint8_t> descriptor) {
  must_lookup(path, false).node->security = std::move(descriptor);
}

HANDLE FileSystem::open_as(Process& process, std::wstring_view path, ACCESS_MASK access, DWORD share,
                           DWORD disposition, DWORD flags, DWORD* error) {
  Machine::AsProcess as(machine_, process);
  std::wstring name(path);
  HANDLE h = CreateFileW(name.c_str(), access, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (error) *error = GetLastError();
    return nullptr;
  }
  if (error) *error = 0;
  return h;
}

void FileSystem::hold_open(Process& process, std::wstring_view path, ACCESS_MASK access, DWORD share, uint64_t ms) {
  DWORD error = 0;
  HANDLE h = open_as(process, path, access, share, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, &error);
  if (h == nullptr) refuse("cannot hold the file open", path);
  Process* holder = &process;
  machine_.clock().schedule_in(ms, [holder, h] { holder->handles.close(h); });
}

}  // namespace winsim
