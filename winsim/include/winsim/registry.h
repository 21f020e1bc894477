// The simulated registry: HKEY_LOCAL_MACHINE (with its 32-bit view under
// SOFTWARE\WOW6432Node), HKEY_USERS with one hive per user SID, registry links, and values
// stored as Windows stores them (raw bytes with their type).
//
// Model paths name keys physically, without view redirection, starting with a root:
// "HKLM\SOFTWARE\ZELT" or "HKEY_LOCAL_MACHINE\SOFTWARE\ZELT", "HKU\S-1-5-18\Software",
// "HKCR\..." (which is HKLM\SOFTWARE\Classes).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include <winsim/handles.h>
#include <winsim/text.h>
#include <winsim/win32/types.h>

namespace winsim {

class Machine;

struct RegistryValue {
  std::wstring name;  // empty: the key's default value
  DWORD type = 0;
  std::vector<uint8_t> data;
};

class RegistryKey : public std::enable_shared_from_this<RegistryKey> {
 public:
  RegistryKey(std::wstring name, RegistryKey* parent) : name_(std::move(name)), parent_(parent) {}

  const std::wstring& name() const { return name_; }
  // Null for the root and for a deleted key.
  RegistryKey* parent() const { return parent_; }
  // Names from the root, e.g. {"MACHINE", "SOFTWARE", "ZELT"}.
  std::vector<std::wstring> path() const;
  // The kernel form, "\REGISTRY\MACHINE\SOFTWARE\ZELT", as registry links store it.
  std::wstring kernel_path() const;

  // Subkeys in the order Windows enumerates them (by upper-cased name).
  const std::map<std::wstring, std::shared_ptr<RegistryKey>, CaseInsensitiveLess>& subkeys() const { return subkeys_; }
  RegistryKey* subkey(std::wstring_view name) const;
  RegistryKey& add_subkey(std::wstring_view name);
  // Removes the subkey and everything below it; handles still open on them see it deleted.
  bool remove_subkey(std::wstring_view name);

  // Values in the order they were first set.
  const std::vector<RegistryValue>& values() const { return values_; }
  const RegistryValue* value(std::wstring_view name) const;
  void set_value(std::wstring_view name, DWORD type, std::vector<uint8_t> data);
  bool remove_value(std::wstring_view name);
  void clear_values();

  bool deleted() const { return deleted_; }
  bool is_volatile = false;
  // A key made with REG_OPTION_CREATE_LINK: its "SymbolicLinkValue" (REG_LINK) names the
  // target in kernel form.
  bool is_link = false;
  std::optional<std::wstring> link_target() const;

  std::wstring class_name;
  std::vector<uint8_t> security_descriptor;
  uint64_t last_write_time = 0;  // FILETIME ticks

 private:
  void mark_deleted();

  std::wstring name_;
  RegistryKey* parent_;
  std::map<std::wstring, std::shared_ptr<RegistryKey>, CaseInsensitiveLess> subkeys_;
  std::vector<RegistryValue> values_;
  bool deleted_ = false;
};

class Registry {
 public:
  explicit Registry(Machine& machine);

  static constexpr std::wstring_view kWow64Node = L"WOW6432Node";
  static constexpr std::wstring_view kDefaultUserHive = L".DEFAULT";
  static constexpr std::wstring_view kLinkValueName = L"SymbolicLinkValue";

  RegistryKey& root() { return *root_; }  // \REGISTRY
  RegistryKey& machine_root() { return *machine_; }
  RegistryKey& users_root() { return *users_; }
  // HKEY_CURRENT_USER of a process running as `sid`: its loaded hive, else .DEFAULT, as
  // Windows maps a user whose profile is not loaded.
  RegistryKey& current_user_root(std::wstring_view sid);
  RegistryKey& classes_root();

  // A user's hive (HKEY_USERS\<sid> with a Software key); loading an existing one is a no-op.
  RegistryKey& load_user_hive(std::wstring_view sid);
  bool has_user_hive(std::wstring_view sid) const;

  // Model API for tests and scenarios (model paths, see above).
  RegistryKey& create_key(std::wstring_view path);
  RegistryKey* find_key(std::wstring_view path);
  bool key_exists(std::wstring_view path) { return find_key(path) != nullptr; }
  bool delete_key(std::wstring_view path);
  // A link key at `path` whose target is the model path `target`.
  RegistryKey& create_link(std::wstring_view path, std::wstring_view target);
  // The key named by a kernel path ("\REGISTRY\MACHINE\...").
  RegistryKey* find_kernel_path(std::wstring_view kernel_path);

  void set_value(std::wstring_view path, std::wstring_view name, DWORD type, std::vector<uint8_t> data);
  // Text with its terminator, as RegSetValueExW callers usually write it.
  void set_string(std::wstring_view path, std::wstring_view name, std::wstring_view text, DWORD type = 1);
  void set_multi_string(std::wstring_view path, std::wstring_view name, const std::vector<std::wstring>& items);
  void set_dword(std::wstring_view path, std::wstring_view name, DWORD value);
  void set_qword(std::wstring_view path, std::wstring_view name, uint64_t value);
  const RegistryValue* value(std::wstring_view path, std::wstring_view name);
  // The text of a REG_SZ/REG_EXPAND_SZ value up to its first terminator.
  std::optional<std::wstring> string_value(std::wstring_view path, std::wstring_view name);
  std::optional<DWORD> dword_value(std::wstring_view path, std::wstring_view name);
  bool delete_value(std::wstring_view path, std::wstring_view name);

  // Marks a change of `key` at the machine's current time.
  void touch(RegistryKey& key);

  // The whole registry for the scenario runner: per root, nested keys with their values.
  nlohmann::json to_json() const;

 private:
  RegistryKey* resolve_model_root(std::wstring_view& rest);

  Machine& owner_;
  std::shared_ptr<RegistryKey> root_;  // \REGISTRY
  RegistryKey* machine_ = nullptr;
  RegistryKey* users_ = nullptr;
};

// An open registry key, as a handle of the process refers to it.
class RegistryKeyObject : public KernelObject {
 public:
  explicit RegistryKeyObject(std::shared_ptr<RegistryKey> key) : key(std::move(key)) {}
  const char* type_name() const override { return "Key"; }
  std::vector<uint8_t>* security_descriptor() override { return &key->security_descriptor; }
  std::shared_ptr<RegistryKey> key;
};

// Encodings of value data as Windows stores them.
std::vector<uint8_t> registry_string_bytes(std::wstring_view text, bool with_terminator = true);
std::vector<uint8_t> registry_multi_string_bytes(const std::vector<std::wstring>& items);
std::vector<uint8_t> registry_dword_bytes(DWORD value);
std::vector<uint8_t> registry_qword_bytes(uint64_t value);
// UTF-16LE bytes to code units (an odd last byte is dropped).
std::wstring registry_bytes_to_units(const std::vector<uint8_t>& data);

}  // namespace winsim
