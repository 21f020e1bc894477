#include <winsim/registry.h>

#include <algorithm>

#include <winsim/machine.h>

namespace winsim {

namespace {
constexpr DWORD kRegSz = 1;
constexpr DWORD kRegLink = 6;
constexpr DWORD kRegMultiSz = 7;
constexpr DWORD kRegDword = 4;
constexpr DWORD kRegQword = 11;

std::vector<std::wstring_view> split_path(std::wstring_view path) {
  std::vector<std::wstring_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Accounts whose hives Windows always has loaded.
constexpr std::wstring_view kBuiltInHives[] = {L".DEFAULT", L"S-1-5-18", L"S-1-5-19", L"S-1-5-20"};
}  // namespace

std::vector<std::wstring> RegistryKey::path() const {
  std::vector<std::wstring> names;
  for (const RegistryKey* k = this; k != nullptr && k->parent_ != nullptr; k = k->parent_) names.push_back(k->name_);
  std::reverse(names.begin(), names.end());
  return names;
}

std::wstring RegistryKey::kernel_path() const {
  std::wstring out = L"\\REGISTRY";
  for (const auto& n : path()) out += L"\\" + n;
  return out;
}

RegistryKey* RegistryKey::subkey(std::wstring_view name) const {
  auto it = subkeys_.find(name);
  return it == subkeys_.end() ? nullptr : it->second.get();
}

RegistryKey& RegistryKey::add_subkey(std::wstring_view name) {
  if (RegistryKey* existing = subkey(name)) return *existing;
  auto key = std::make_shared<RegistryKey>(std::wstring(name), this);
  RegistryKey& ref = *key;
  subkeys_.emplace(std::wstring(name), std::move(key));
  return ref;
}

bool RegistryKey::remove_subkey(std::wstring_view name) {
  auto it = subkeys_.find(name);
  if (it == subkeys_.end()) return false;
  it->second->mark_deleted();
  subkeys_.erase(it);
  return true;
}

void RegistryKey::mark_deleted() {
  // The parent may go away before a handle to this key is closed.
  deleted_ = true;
  parent_ = nullptr;
  for (auto& [n, k] : subkeys_) k->mark_deleted();
}

const RegistryValue* RegistryKey::value(std::wstring_view name) const {
  for (const auto& v : values_)
    if (iequals(v.name, name)) return &v;
  return nullptr;
}

void RegistryKey::set_value(std::wstring_view name, DWORD type, std::vector<uint8_t> data) {
  for (auto& v : values_) {
    if (iequals(v.name, name)) {
      v.type = type;
      v.data = std::move(data);
      return;
    }
  }
  values_.push_back(RegistryValue{std::wstring(name), type, std::move(data)});
}

bool RegistryKey::remove_value(std::wstring_view name) {
  auto it = std::find_if(values_.begin(), values_.end(), [&](const RegistryValue& v) { return iequals(v.name, name); });
  if (it == values_.end()) return false;
  values_.erase(it);
  return true;
}

void RegistryKey::clear_values() { values_.clear(); }

std::optional<std::wstring> RegistryKey::link_target() const {
  if (!is_link) return std::nullopt;
  const RegistryValue* v = value(Registry::kLinkValueName);
  if (v == nullptr || v->type != kRegLink) return std::nullopt;
  return registry_bytes_to_units(v->data);
}

Registry::Registry(Machine& machine) : owner_(machine) {
  root_ = std::make_shared<RegistryKey>(L"REGISTRY", nullptr);
  machine_ = &root_->add_subkey(L"MACHINE");
  users_ = &root_->add_subkey(L"USER");
  for (const wchar_t* name : {L"HARDWARE", L"SAM", L"SECURITY", L"SOFTWARE", L"SYSTEM"}) machine_->add_subkey(name);
  RegistryKey& software = *machine_->subkey(L"SOFTWARE");
  software.add_subkey(L"Classes");
  software.add_subkey(L"Microsoft");
  software.add_subkey(kWow64Node).add_subkey(L"Microsoft");
  machine_->subkey(L"SYSTEM")->add_subkey(L"CurrentControlSet");
  for (auto sid : kBuiltInHives) load_user_hive(sid);
}

RegistryKey& Registry::load_user_hive(std::wstring_view sid) {
  RegistryKey& hive = users_->add_subkey(sid);
  hive.add_subkey(L"Software");
  hive.add_subkey(L"Environment");
  return hive;
}

bool Registry::has_user_hive(std::wstring_view sid) const { return users_->subkey(sid) != nullptr; }

RegistryKey& Registry::current_user_root(std::wstring_view sid) {
  if (RegistryKey* hive = users_->subkey(sid)) return *hive;
  return *users_->subkey(kDefaultUserHive);
}

RegistryKey& Registry::classes_root() { return machine_->subkey(L"SOFTWARE")->add_subkey(L"Classes"); }

RegistryKey* Registry::resolve_model_root(std::wstring_view& rest) {
  size_t sep = rest.find(L'\\');
  std::wstring_view root = rest.substr(0, sep);
  rest = sep == std::wstring_view::npos ? std::wstring_view() : rest.substr(sep + 1);
  if (iequals(root, L"HKLM") || iequals(root, L"HKEY_LOCAL_MACHINE")) return machine_;
  if (iequals(root, L"HKU") || iequals(root, L"HKEY_USERS")) return users_;
  if (iequals(root, L"HKCR") || iequals(root, L"HKEY_CLASSES_ROOT")) return &classes_root();
  return nullptr;
}

RegistryKey& Registry::create_key(std::wstring_view path) {
  RegistryKey* key = resolve_model_root(path);
  if (key == nullptr) key = machine_;  // an unrooted path is taken as HKLM
  for (auto part : split_path(path)) key = &key->add_subkey(part);
  return *key;
}

RegistryKey* Registry::find_key(std::wstring_view path) {
  RegistryKey* key = resolve_model_root(path);
  for (auto part : split_path(path)) {
    if (key == nullptr) return nullptr;
    key = key->subkey(part);
  }
  return key;
}

RegistryKey* Registry::find_kernel_path(std::wstring_view kernel_path) {
  auto parts = split_path(kernel_path);
  if (parts.empty() || !iequals(parts[0], L"REGISTRY")) return nullptr;
  RegistryKey* key = root_.get();
  for (size_t i = 1; i < parts.size() && key != nullptr; ++i) key = key->subkey(parts[i]);
  return key;
}

bool Registry::delete_key(std::wstring_view path) {
  RegistryKey* key = find_key(path);
  if (key == nullptr || key->parent() == nullptr) return false;
  RegistryKey* parent = key->parent();
  return parent->remove_subkey(key->name());
}

RegistryKey& Registry::create_link(std::wstring_view path, std::wstring_view target) {
  RegistryKey& link = create_key(path);
  link.is_link = true;
  // The target need not exist: a dangling link fails to open, as on Windows.
  RegistryKey* root = resolve_model_root(target);
  std::wstring kernel = (root ? root : machine_)->kernel_path();
  for (auto part : split_path(target)) kernel += L"\\" + std::wstring(part);
  link.set_value(kLinkValueName, kRegLink, registry_string_bytes(kernel, false));
  return link;
}

void Registry::set_value(std::wstring_view path, std::wstring_view name, DWORD type, std::vector<uint8_t> data) {
  RegistryKey& key = create_key(path);
  key.set_value(name, type, std::move(data));
  touch(key);
}

void Registry::set_string(std::wstring_view path, std::wstring_view name, std::wstring_view text, DWORD type) {
  set_value(path, name, type, registry_string_bytes(text));
}

void Registry::set_multi_string(std::wstring_view path, std::wstring_view name, const std::vector<std::wstring>& items) {
  set_value(path, name, kRegMultiSz, registry_multi_string_bytes(items));
}

void Registry::set_dword(std::wstring_view path, std::wstring_view name, DWORD value) {
  set_value(path, name, kRegDword, registry_dword_bytes(value));
}

void Registry::set_qword(std::wstring_view path, std::wstring_view name, uint64_t value) {
  set_value(path, name, kRegQword, registry_qword_bytes(value));
}

const RegistryValue* Registry::value(std::wstring_view path, std::wstring_view name) {
  RegistryKey* key = find_key(path);
  return key ? key->value(name) : nullptr;
}

std::optional<std::wstring> Registry::string_value(std::wstring_view path, std::wstring_view name) {
  const RegistryValue* v = value(path, name);
  if (v == nullptr || (v->type != kRegSz && v->type != 2)) return std::nullopt;
  std::wstring text = registry_bytes_to_units(v->data);
  size_t nul = text.find(L'\0');
  if (nul != std::wstring::npos) text.resize(nul);
  return text;
}

std::optional<DWORD> Registry::dword_value(std::wstring_view path, std::wstring_view name) {
  const RegistryValue* v = value(path, name);
  if (v == nullptr || v->type != kRegDword || v->data.size() != 4) return std::nullopt;
  return static_cast<DWORD>(v->data[0] | (v->data[1] << 8) | (v->data[2] << 16) | (static_cast<DWORD>(v->data[3]) << 24));
}

bool Registry::delete_value(std::wstring_view path, std::wstring_view name) {
  RegistryKey* key = find_key(path);
  return key != nullptr && key->remove_value(name);
}

void Registry::touch(RegistryKey& key) { key.last_write_time = owner_.clock().file_time_utc(); }

std::vector<uint8_t> registry_string_bytes(std::wstring_view text, bool with_terminator) {
  std::vector<uint8_t> out;
  out.reserve((text.size() + 1) * 2);
  auto put = [&](wchar_t c) {
    unsigned u = static_cast<unsigned>(c) & 0xFFFF;
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
  };
  for (wchar_t c : text) put(c);
  if (with_terminator) put(L'\0');
  return out;
}

std::vector<uint8_t> registry_multi_string_bytes(const std::vector<std::wstring>& items) {
  std::vector<uint8_t> out;
  for (const auto& item : items) {
    auto bytes = registry_string_bytes(item);
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

std::vector<uint8_t> registry_dword_bytes(DWORD value) {
  return {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value >> 16),
          static_cast<uint8_t>(value >> 24)};
}

std::vector<uint8_t> registry_qword_bytes(uint64_t value) {
  std::vector<uint8_t> out(8);
  for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
  return out;
}

std::wstring registry_bytes_to_units(const std::vector<uint8_t>& data) {
  std::wstring out;
  out.reserve(data.size() / 2);
  for (size_t i = 0; i + 1 < data.size(); i += 2) out += static_cast<wchar_t>(data[i] | (data[i + 1] << 8));
  return out;
}

}  // namespace winsim
