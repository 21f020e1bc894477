// The simulated disks of a machine: drives, directories, files, hard links, junctions and
// symbolic links, security descriptors, and directories backed by the host.
//
//   auto& fs = winsim::file_system(machine);
//   fs.create_file(L"C:\\ProgramData\\ZELT\\state.bin", "bytes");
//   fs.create_junction(L"C:\\Link", L"C:\\Windows");
//   fs.hold_open(other_process, L"C:\\x.log", GENERIC_READ, 0, 2000);  // locked for 2 s
//
// Paths of the model API are absolute drive paths (`/` accepted); the model throws
// std::invalid_argument when a test asks for something that does not exist or cannot be.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <winsim/fs_node.h>
#include <winsim/machine.h>
#include <winsim/win32/fileapi.h>

namespace winsim {

struct Drive {
  UINT type = DRIVE_FIXED;
  uint64_t serial = 0;  // the 64-bit serial; Win32 shows its low 32 bits
  std::shared_ptr<FsNode> root;
};

// Where a path leads.
struct FsLookup {
  DWORD error = 0;                  // not 0: the path leads nowhere (2, 3, 53, 67, 123, 1921)
  Drive* drive = nullptr;
  std::shared_ptr<FsNode> parent;   // the directory holding the last component
  std::wstring name;                // the last component, on-disk spelling when it exists
  std::shared_ptr<FsNode> node;     // null when the last component does not exist
  std::wstring path;                // the path reached, on-disk spelling: "C:\Dir\Name"
  bool trailing_separator = false;  // the path ended in `\`: it must be a directory
};

class FileSystem {
 public:
  explicit FileSystem(Machine& machine);

  // Drives. C: is a fixed drive holding C:\Windows\System32, C:\Windows\Temp,
  // C:\ProgramData, C:\Program Files, C:\Program Files (x86) and C:\Users.
  void set_drive(wchar_t letter, UINT type, uint64_t serial = 0);  // adds an empty drive if missing
  void remove_drive(wchar_t letter);
  Drive* drive(wchar_t letter);

  // Building the tree; missing parent directories are created.
  void create_directory(std::wstring_view path);
  // Creates or replaces a file.
  void create_file(std::wstring_view path, std::string_view content = {}, DWORD attributes = FILE_ATTRIBUTE_ARCHIVE);
  void create_hard_link(std::wstring_view link, std::wstring_view existing);
  void create_junction(std::wstring_view link, std::wstring_view target);
  void create_symlink(std::wstring_view link, std::wstring_view target, bool directory);
  // Removes a file, a link or a directory with everything below it.
  void remove(std::wstring_view path);

  // Reading it. None of these follows a link in the last component, except read_file.
  bool exists(std::wstring_view path);
  std::optional<std::string> read_file(std::wstring_view path);
  std::optional<DWORD> attributes(std::wstring_view path);
  void set_attributes(std::wstring_view path, DWORD attributes);
  std::vector<std::wstring> list(std::wstring_view path);  // names as spelled on disk
  uint32_t link_count(std::wstring_view path);
  uint64_t file_id(std::wstring_view path);
  std::optional<std::wstring> link_target(std::wstring_view path);

  // Owner and DACL: the self-relative security descriptor of each object. New objects get
  // the default unless CreateFileW or CreateDirectoryW is given one.
  std::vector<uint8_t> security(std::wstring_view path);
  void set_security(std::wstring_view path, std::vector<uint8_t> descriptor);
  const std::vector<uint8_t>& default_security() const { return default_security_; }
  void set_default_security(std::vector<uint8_t> descriptor) { default_security_ = std::move(descriptor); }

  // Makes the simulated directory `path` show the files below the host directory
  // `host_directory` (read when mounted; their bytes are read when first used).
  void mount_host_directory(std::wstring_view path, const std::string& host_directory);
  // The host file behind a simulated file, while the simulation has not changed it.
  std::optional<std::string> host_path(std::wstring_view path);

  // Opens a file as another process (a lock holder): CreateFileW with that process as the
  // caller. Returns the handle in that process's table, or null with the error in *error.
  HANDLE open_as(Process& process, std::wstring_view path, ACCESS_MASK access, DWORD share,
                 DWORD disposition = OPEN_EXISTING, DWORD flags = 0, DWORD* error = nullptr);
  // Opens as open_as does and closes the handle again when `ms` of virtual time have passed.
  void hold_open(Process& process, std::wstring_view path, ACCESS_MASK access, DWORD share, uint64_t ms);

  // The whole tree, for the scenario runner and for failing tests.
  nlohmann::json to_json();

  // For the Win32 functions.
  // Follows the path from its drive's root; links in inner components are always followed,
  // the last one only when `follow_last`.
  FsLookup lookup(std::wstring_view full_path, bool follow_last);
  // Resolves a path as `caller` names it: relative forms, `\\?\`, UNC and device paths.
  FsLookup lookup_for(const Process& caller, std::wstring_view path, bool follow_last);
  // Where `node` is now, on-disk spelling: `hint` (the path it was opened by) while that still
  // names it, else the first name found for it; empty once it has no name.
  std::wstring path_of(const FsNode& node, const std::wstring& hint);
  std::shared_ptr<FsNode> new_node(bool directory, DWORD attributes);
  void link(FsNode& parent, const std::wstring& name, std::shared_ptr<FsNode> node);
  // The bytes of a file, read from the host first if it is host-backed.
  std::string& content(FsNode& node);
  void touch(FsNode& node);  // sets the last-write time to now
  Machine& machine() { return machine_; }

 private:
  FsLookup must_lookup(std::wstring_view path, bool follow_last);
  std::shared_ptr<FsNode> make_directories(std::wstring_view path);
  nlohmann::json node_json(FsNode& node);

  Machine& machine_;
  std::map<wchar_t, Drive> drives_;  // upper-case letters
  uint64_t next_id_ = 0x0001000000000100ull;
  std::vector<uint8_t> default_security_;
};

// The file system of `machine`, and of the current machine.
FileSystem& file_system(Machine& machine);
FileSystem& file_system();

// Descriptor handling shared by the Win32 functions.
namespace fs {
// A machine's default: owner Administrators, group SYSTEM, DACL allowing full control to
// SYSTEM and Administrators and read and execute to Users, inheritable.
std::vector<uint8_t> default_security_descriptor();
// The bytes of a self-relative descriptor (or of an absolute one, made self-relative);
// empty when it is neither.
std::vector<uint8_t> capture_security_descriptor(const void* descriptor);
// The bytes of a host file; empty when it cannot be read.
std::string read_host_file(const std::string& host_path);
}  // namespace fs

}  // namespace winsim
