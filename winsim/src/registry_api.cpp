// Registry functions over winsim::Registry. They return their error instead of setting the
// thread's last error.
#include <windows.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <winsim/api_call.h>
#include <winsim/registry.h>

#if defined(__SANITIZE_ADDRESS__)
#define WINSIM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WINSIM_ASAN 1
#endif
#endif
#ifndef WINSIM_ASAN
#define WINSIM_ASAN 0
#endif
#if WINSIM_ASAN
#include <sanitizer/asan_interface.h>
#endif

using winsim::ApiCall;
using winsim::Registry;
using winsim::RegistryKey;

namespace {
constexpr ACCESS_MASK kMaximumAllowed = 0x02000000;
constexpr ACCESS_MASK kGenericRead = 0x80000000;
constexpr ACCESS_MASK kGenericWrite = 0x40000000;
constexpr ACCESS_MASK kGenericExecute = 0x20000000;
constexpr ACCESS_MASK kGenericAll = 0x10000000;
// Links within links: Windows gives up after a small depth.
constexpr int kMaxLinkDepth = 16;

struct OpenedKey {
  std::shared_ptr<RegistryKey> key;
  ACCESS_MASK access = 0;
  LSTATUS error = ERROR_SUCCESS;
};

Registry& registry(ApiCall& call) { return call.machine().component<Registry>(); }

ACCESS_MASK granted_access(REGSAM desired) {
  ACCESS_MASK access = desired & ~static_cast<ACCESS_MASK>(KEY_WOW64_RES);
  if (access & kGenericRead) access |= KEY_READ;
  if (access & kGenericWrite) access |= KEY_WRITE;
  if (access & kGenericExecute) access |= KEY_EXECUTE;
  if (access & (kGenericAll | kMaximumAllowed)) access |= KEY_ALL_ACCESS;
  return access & ~(kGenericRead | kGenericWrite | kGenericExecute | kGenericAll | kMaximumAllowed);
}

// The key a handle stands for: a predefined key or an open key of the calling process.
OpenedKey resolve_handle(ApiCall& call, HKEY handle) {
  Registry& reg = registry(call);
  RegistryKey* predefined = nullptr;
  if (handle == HKEY_LOCAL_MACHINE)
    predefined = &reg.machine_root();
  else if (handle == HKEY_USERS)
    predefined = &reg.users_root();
  else if (handle == HKEY_CURRENT_USER)
    predefined = &reg.current_user_root(call.process().user_sid);
  else if (handle == HKEY_CLASSES_ROOT)
    predefined = &reg.classes_root();
  if (predefined != nullptr) return OpenedKey{predefined->shared_from_this(), KEY_ALL_ACCESS, ERROR_SUCCESS};

  const winsim::HandleTable::Entry* entry = call.process().handles.find(handle);
  auto object = entry ? std::dynamic_pointer_cast<winsim::RegistryKeyObject>(entry->object) : nullptr;
  if (!object) return OpenedKey{nullptr, 0, ERROR_INVALID_HANDLE};
  if (object->key->deleted()) return OpenedKey{nullptr, 0, ERROR_KEY_DELETED};
  return OpenedKey{object->key, entry->access, ERROR_SUCCESS};
}

std::vector<std::wstring> split(std::wstring_view path) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// A 64-bit process asking for the 32-bit view of HKLM\SOFTWARE gets SOFTWARE\WOW6432Node.
void redirect_to_32bit_view(std::vector<std::wstring>& path) {
  if (path.size() < 2 || !winsim::iequals(path[0], L"MACHINE") || !winsim::iequals(path[1], L"SOFTWARE")) return;
  if (path.size() > 2 && winsim::iequals(path[2], Registry::kWow64Node)) return;
  path.insert(path.begin() + 2, std::wstring(Registry::kWow64Node));
}

struct WalkRequest {
  bool open_link = false;  // REG_OPTION_OPEN_LINK: the last component is not followed
  bool create = false;
  bool create_volatile = false;
  bool create_link = false;
};

struct WalkResult {
  RegistryKey* key = nullptr;
  bool created = false;
  LSTATUS error = ERROR_SUCCESS;
};

bool is_hive_container(Registry& reg, const RegistryKey* key) {
  return key == &reg.root() || key == &reg.machine_root() || key == &reg.users_root();
}

// Walks `sub_key` below `start` in the view `desired` asks for, following registry links.
WalkResult walk(Registry& reg, RegistryKey& start, std::wstring_view sub_key, REGSAM desired, const WalkRequest& how) {
  std::vector<std::wstring> path = start.path();
  for (auto& part : split(sub_key)) path.push_back(std::move(part));
  if (desired & KEY_WOW64_32KEY) redirect_to_32bit_view(path);

  WalkResult result;
  int links = 0;
  RegistryKey* key = &reg.root();
  for (size_t i = 0; i < path.size(); ++i) {
    RegistryKey* next = key->subkey(path[i]);
    const bool last = i + 1 == path.size();
    if (next == nullptr) {
      if (!how.create) return WalkResult{nullptr, false, ERROR_FILE_NOT_FOUND};
      if (is_hive_container(reg, key)) return WalkResult{nullptr, false, ERROR_ACCESS_DENIED};
      const bool make_volatile = last ? how.create_volatile : key->is_volatile;
      if (key->is_volatile && !make_volatile) return WalkResult{nullptr, false, ERROR_CHILD_MUST_BE_VOLATILE};
      next = &key->add_subkey(path[i]);
      next->is_volatile = make_volatile;
      if (last) next->is_link = how.create_link;
      reg.touch(*key);
      reg.touch(*next);
      result.created = last;
    } else if (next->is_link && !(last && (how.open_link || how.create_link))) {
      auto target = next->link_target();
      if (!target || ++links > kMaxLinkDepth) return WalkResult{nullptr, false, ERROR_FILE_NOT_FOUND};
      std::vector<std::wstring> rest(path.begin() + static_cast<std::ptrdiff_t>(i) + 1, path.end());
      path = split(*target);
      if (path.empty() || !winsim::iequals(path[0], L"REGISTRY")) return WalkResult{nullptr, false, ERROR_FILE_NOT_FOUND};
      path.erase(path.begin());
      path.insert(path.end(), rest.begin(), rest.end());
      key = &reg.root();
      i = static_cast<size_t>(-1);
      continue;
    }
    key = next;
  }
  result.key = key;
  return result;
}

HKEY insert_handle(ApiCall& call, RegistryKey& key, REGSAM desired) {
  auto object = std::make_shared<winsim::RegistryKeyObject>(key.shared_from_this());
  return reinterpret_cast<HKEY>(call.process().handles.insert(std::move(object), granted_access(desired)));
}

bool wants_both_views(REGSAM desired) { return (desired & KEY_WOW64_RES) == KEY_WOW64_RES; }

// A subkey that starts with a backslash is an absolute name, which a relative open refuses;
// a lone backslash means the key itself.
bool bad_sub_key(std::wstring_view sub_key) { return sub_key.size() > 1 && sub_key[0] == L'\\'; }

std::wstring_view name_or_default(LPCWSTR name) { return name ? std::wstring_view(name) : std::wstring_view(); }

// Text values are stored as Windows stores them, UTF-16LE, while callers hand over and get
// back wchar_t buffers with sizes in bytes of wchar_t, which is wider than two bytes here.
constexpr size_t kCallerUnit = sizeof(wchar_t);

bool is_text(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ || type == REG_LINK; }

// Whether memory past a caller's data may be read. Windows just reads it; under
// AddressSanitizer a read past the end of an allocation would stop the test instead.
bool readable(const BYTE* p, size_t n) {
#if WINSIM_ASAN
  return __asan_region_is_poisoned(const_cast<BYTE*>(p), n) == nullptr;
#else
  (void)p;
  (void)n;
  return true;
#endif
}

unsigned caller_unit(const BYTE* data, size_t i) {
  wchar_t c;
  std::memcpy(&c, data + i * kCallerUnit, sizeof c);
  return static_cast<unsigned>(c) & 0xFFFF;
}

std::vector<uint8_t> stored_bytes(DWORD type, const BYTE* data, DWORD size) {
  if (size == 0) return {};
  if (!is_text(type)) return std::vector<uint8_t>(data, data + size);
  std::vector<uint8_t> out;
  const size_t units = size / kCallerUnit;
  for (size_t i = 0; i < units; ++i) {
    unsigned u = caller_unit(data, i);
    out.push_back(static_cast<uint8_t>(u));
    out.push_back(static_cast<uint8_t>(u >> 8));
  }
  // A size that ends inside a unit keeps the bytes it covers, up to the unit's two bytes.
  const size_t rest = size % kCallerUnit;
  for (size_t b = 0; b < rest && b < 2; ++b) out.push_back(data[units * kCallerUnit + b]);
  return out;
}

DWORD caller_size(const winsim::RegistryValue& v) {
  if (!is_text(v.type)) return static_cast<DWORD>(v.data.size());
  return static_cast<DWORD>(v.data.size() / 2 * kCallerUnit + v.data.size() % 2);
}

// Copies a value into a caller's buffer of `room` bytes (at least its size).
void copy_to_caller(const winsim::RegistryValue& v, BYTE* out, DWORD room) {
  if (!is_text(v.type)) {
    if (!v.data.empty()) std::memcpy(out, v.data.data(), v.data.size());
    return;
  }
  const size_t units = v.data.size() / 2;
  for (size_t i = 0; i < units; ++i) {
    wchar_t c = static_cast<wchar_t>(v.data[2 * i] | (v.data[2 * i + 1] << 8));
    std::memcpy(out + i * kCallerUnit, &c, sizeof c);
  }
  if (v.data.size() % 2) out[units * kCallerUnit] = v.data.back();
  // Text stored without its terminator gets one in the buffer when there is room for it,
  // not counted in the size, as Windows does.
  const DWORD size = caller_size(v);
  const bool terminated = units == 0 || (v.data[2 * units - 2] == 0 && v.data[2 * units - 1] == 0);
  if (v.type != REG_LINK && units > 0 && !terminated && size + kCallerUnit <= room) {
    const wchar_t nul = 0;
    std::memcpy(out + size, &nul, sizeof nul);
  }
}
}  // namespace

LSTATUS WINAPI RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM desired, PHKEY result) {
  ApiCall call("RegOpenKeyExW", sub_key);
  if (result) *result = nullptr;
  if (call.blocked()) return call.blocked_status();
  if (result == nullptr || wants_both_views(desired)) return call.status(ERROR_INVALID_PARAMETER);
  std::wstring_view sub = name_or_default(sub_key);
  if (bad_sub_key(sub)) return call.status(ERROR_BAD_PATHNAME);
  OpenedKey parent = resolve_handle(call, key);
  if (parent.error != ERROR_SUCCESS) return call.status(parent.error);
  WalkRequest how;
  how.open_link = (options & REG_OPTION_OPEN_LINK) != 0;
  WalkResult found = walk(registry(call), *parent.key, sub, desired, how);
  if (found.error != ERROR_SUCCESS) return call.status(found.error);
  *result = insert_handle(call, *found.key, desired);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR key_class, DWORD options,
                               REGSAM desired, const SECURITY_ATTRIBUTES* security, PHKEY result,
                               LPDWORD disposition) {
  ApiCall call("RegCreateKeyExW", sub_key);
  if (result) *result = nullptr;
  if (call.blocked()) return call.blocked_status();
  if (result == nullptr || sub_key == nullptr || wants_both_views(desired)) return call.status(ERROR_INVALID_PARAMETER);
  if (bad_sub_key(sub_key)) return call.status(ERROR_BAD_PATHNAME);
  OpenedKey parent = resolve_handle(call, key);
  if (parent.error != ERROR_SUCCESS) return call.status(parent.error);
  WalkRequest how;
  how.create = true;
  how.create_volatile = (options & REG_OPTION_VOLATILE) != 0;
  how.create_link = (options & REG_OPTION_CREATE_LINK) != 0;
  WalkResult made = walk(registry(call), *parent.key, sub_key, desired, how);
  if (made.error != ERROR_SUCCESS) return call.status(made.error);
  if (made.created && key_class != nullptr) made.key->class_name = key_class;
  if (disposition) *disposition = made.created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = insert_handle(call, *made.key, desired);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegOpenCurrentUser(REGSAM desired, PHKEY result) {
  ApiCall call("RegOpenCurrentUser");
  if (result) *result = nullptr;
  if (call.blocked()) return call.blocked_status();
  if (result == nullptr) return call.status(ERROR_INVALID_PARAMETER);
  RegistryKey& hive = registry(call).current_user_root(call.process().user_sid);
  *result = insert_handle(call, hive, desired);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegCloseKey(HKEY key) {
  // Like CloseHandle, not traced: closing cannot be made to fail usefully.
  if (reinterpret_cast<ULONG_PTR>(key) >= reinterpret_cast<ULONG_PTR>(HKEY_CLASSES_ROOT)) return ERROR_SUCCESS;
  auto& handles = winsim::Machine::current().current_process().handles;
  if (!handles.get<winsim::RegistryKeyObject>(key)) return ERROR_INVALID_HANDLE;
  handles.close(key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryValueExW(HKEY key, LPCWSTR value_name, LPDWORD reserved, LPDWORD type, LPBYTE data,
                                LPDWORD data_size) {
  ApiCall call("RegQueryValueExW", value_name);
  if (call.blocked()) return call.blocked_status();
  if (reserved != nullptr || (data != nullptr && data_size == nullptr)) return call.status(ERROR_INVALID_PARAMETER);
  OpenedKey opened = resolve_handle(call, key);
  if (opened.error != ERROR_SUCCESS) return call.status(opened.error);
  if (!(opened.access & KEY_QUERY_VALUE)) return call.status(ERROR_ACCESS_DENIED);
  const winsim::RegistryValue* value = opened.key->value(name_or_default(value_name));
  if (value == nullptr) return call.status(ERROR_FILE_NOT_FOUND);
  if (type) *type = value->type;
  const DWORD size = caller_size(*value);
  if (data == nullptr) {
    if (data_size) *data_size = size;
    return ERROR_SUCCESS;
  }
  const DWORD room = *data_size;
  *data_size = size;
  if (room < size) return call.status(ERROR_MORE_DATA);
  copy_to_caller(*value, data, room);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueExW(HKEY key, LPCWSTR value_name, DWORD reserved, DWORD type, const BYTE* data,
                              DWORD data_size) {
  ApiCall call("RegSetValueExW", value_name);
  if (call.blocked()) return call.blocked_status();
  if (data == nullptr && data_size != 0) return call.status(ERROR_NOACCESS);
  OpenedKey opened = resolve_handle(call, key);
  if (opened.error != ERROR_SUCCESS) return call.status(opened.error);
  if (!(opened.access & KEY_SET_VALUE)) return call.status(ERROR_ACCESS_DENIED);
  if (data_size >= kCallerUnit && (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ)) {
    // Windows adds the terminator a caller forgot to count when one follows in its buffer:
    // it reads the unit just past the data.
    const size_t units = data_size / kCallerUnit;
    if (caller_unit(data, units - 1) != 0 && readable(data + units * kCallerUnit, kCallerUnit) &&
        caller_unit(data, units) == 0)
      data_size = static_cast<DWORD>((units + 1) * kCallerUnit);
  }
  opened.key->set_value(name_or_default(value_name), type, stored_bytes(type, data, data_size));
  registry(call).touch(*opened.key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY key, LPWSTR key_class, LPDWORD class_size, LPDWORD reserved, LPDWORD sub_keys,
                                LPDWORD max_sub_key_length, LPDWORD max_class_length, LPDWORD values,
                                LPDWORD max_value_name_length, LPDWORD max_value_size,
                                LPDWORD security_descriptor_size, PFILETIME last_write_time) {
  ApiCall call("RegQueryInfoKeyW");
  if (call.blocked()) return call.blocked_status();
  if (reserved != nullptr || (key_class != nullptr && class_size == nullptr)) return call.status(ERROR_INVALID_PARAMETER);
  OpenedKey opened = resolve_handle(call, key);
  if (opened.error != ERROR_SUCCESS) return call.status(opened.error);
  if (!(opened.access & KEY_QUERY_VALUE)) return call.status(ERROR_ACCESS_DENIED);
  const RegistryKey& k = *opened.key;

  DWORD longest_sub = 0, longest_class = 0;
  for (const auto& [name, sub] : k.subkeys()) {
    longest_sub = std::max(longest_sub, static_cast<DWORD>(sub->name().size()));
    longest_class = std::max(longest_class, static_cast<DWORD>(sub->class_name.size()));
  }
  DWORD longest_name = 0, largest_data = 0;
  for (const auto& v : k.values()) {
    longest_name = std::max(longest_name, static_cast<DWORD>(v.name.size()));
    largest_data = std::max(largest_data, caller_size(v));
  }
  if (sub_keys) *sub_keys = static_cast<DWORD>(k.subkeys().size());
  if (max_sub_key_length) *max_sub_key_length = longest_sub;
  if (max_class_length) *max_class_length = longest_class;
  if (values) *values = static_cast<DWORD>(k.values().size());
  if (max_value_name_length) *max_value_name_length = longest_name;
  if (max_value_size) *max_value_size = largest_data;
  if (security_descriptor_size) *security_descriptor_size = static_cast<DWORD>(k.security_descriptor.size());
  if (last_write_time) {
    last_write_time->dwLowDateTime = static_cast<DWORD>(k.last_write_time);
    last_write_time->dwHighDateTime = static_cast<DWORD>(k.last_write_time >> 32);
  }
  if (class_size) {
    const DWORD room = *class_size;
    *class_size = static_cast<DWORD>(k.class_name.size());
    if (key_class != nullptr) {
      if (room <= k.class_name.size()) return call.status(ERROR_MORE_DATA);
      std::memcpy(key_class, k.class_name.c_str(), (k.class_name.size() + 1) * sizeof(wchar_t));
    }
  }
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumValueW(HKEY key, DWORD index, LPWSTR value_name, LPDWORD value_name_size, LPDWORD reserved,
                             LPDWORD type, LPBYTE data, LPDWORD data_size) {
  ApiCall call("RegEnumValueW");
  if (call.blocked()) return call.blocked_status();
  if (reserved != nullptr || value_name == nullptr || value_name_size == nullptr ||
      (data != nullptr && data_size == nullptr))
    return call.status(ERROR_INVALID_PARAMETER);
  OpenedKey opened = resolve_handle(call, key);
  if (opened.error != ERROR_SUCCESS) return call.status(opened.error);
  if (!(opened.access & KEY_QUERY_VALUE)) return call.status(ERROR_ACCESS_DENIED);
  const auto& all = opened.key->values();
  if (index >= all.size()) return call.status(ERROR_NO_MORE_ITEMS);
  const winsim::RegistryValue& value = all[index];
  if (*value_name_size <= value.name.size()) return call.status(ERROR_MORE_DATA);
  std::memcpy(value_name, value.name.c_str(), (value.name.size() + 1) * sizeof(wchar_t));
  *value_name_size = static_cast<DWORD>(value.name.size());
  if (type) *type = value.type;
  const DWORD size = caller_size(value);
  if (data_size) {
    const DWORD room = *data_size;
    *data_size = size;
    if (data != nullptr) {
      if (room < size) return call.status(ERROR_MORE_DATA);
      copy_to_caller(value, data, room);
    }
  }
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteValueW(HKEY key, LPCWSTR value_name) {
  ApiCall call("RegDeleteValueW", value_name);
  if (call.blocked()) return call.blocked_status();
  OpenedKey opened = resolve_handle(call, key);
  if (opened.error != ERROR_SUCCESS) return call.status(opened.error);
  if (!(opened.access & KEY_SET_VALUE)) return call.status(ERROR_ACCESS_DENIED);
  if (!opened.key->remove_value(name_or_default(value_name))) return call.status(ERROR_FILE_NOT_FOUND);
  registry(call).touch(*opened.key);
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegDeleteTreeW(HKEY key, LPCWSTR sub_key) {
  ApiCall call("RegDeleteTreeW", sub_key);
  if (call.blocked()) return call.blocked_status();
  OpenedKey opened = resolve_handle(call, key);
  if (opened.error != ERROR_SUCCESS) return call.status(opened.error);
  Registry& reg = registry(call);
  std::wstring_view sub = name_or_default(sub_key);
  if (sub.empty()) {
    // The key stays; everything in it goes.
    const ACCESS_MASK needed = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_SET_VALUE;
    if ((opened.access & needed) != needed) return call.status(ERROR_ACCESS_DENIED);
    RegistryKey& k = *opened.key;
    if (is_hive_container(reg, &k)) return call.status(ERROR_ACCESS_DENIED);
    std::vector<std::wstring> names;
    for (const auto& [name, child] : k.subkeys()) names.push_back(child->name());
    for (const auto& name : names) k.remove_subkey(name);
    k.clear_values();
    reg.touch(k);
    return ERROR_SUCCESS;
  }
  if (bad_sub_key(sub)) return call.status(ERROR_BAD_PATHNAME);
  WalkResult found = walk(reg, *opened.key, sub, 0, WalkRequest{});
  if (found.error != ERROR_SUCCESS) return call.status(found.error);
  RegistryKey* parent = found.key->parent();
  // Hives and the roots that hold them cannot be deleted.
  if (parent == nullptr || is_hive_container(reg, parent)) return call.status(ERROR_ACCESS_DENIED);
  parent->remove_subkey(found.key->name());
  reg.touch(*parent);
  return ERROR_SUCCESS;
}
