// The registry as JSON for the scenario runner: {"HKEY_LOCAL_MACHINE": key, "HKEY_USERS": key}
// where a key is {"values": {name: {"type", "data"}}, "keys": {name: key}} plus "link" for
// registry links and "volatile" for volatile keys.
#include <winsim/registry.h>

#include <cstdio>

namespace winsim {

namespace {
const char* type_name(DWORD type) {
  switch (type) {
    case 0: return "REG_NONE";
    case 1: return "REG_SZ";
    case 2: return "REG_EXPAND_SZ";
    case 3: return "REG_BINARY";
    case 4: return "REG_DWORD";
    case 5: return "REG_DWORD_BIG_ENDIAN";
    case 6: return "REG_LINK";
    case 7: return "REG_MULTI_SZ";
    case 11: return "REG_QWORD";
    default: return nullptr;
  }
}

std::string hex(const std::vector<uint8_t>& data) {
  std::string out;
  char byte[3];
  for (uint8_t b : data) {
    std::snprintf(byte, sizeof byte, "%02x", static_cast<unsigned>(b));
    out += byte;
  }
  return out;
}

// Text values are shown as text only when they are stored the usual way (whole units, one
// terminator at the end); anything else is shown as bytes so that no difference is hidden.
nlohmann::json value_json(const RegistryValue& v) {
  nlohmann::json out;
  const char* name = type_name(v.type);
  out["type"] = name ? nlohmann::json(name) : nlohmann::json(v.type);
  std::wstring units = registry_bytes_to_units(v.data);
  bool whole = v.data.size() % 2 == 0;
  if ((v.type == 1 || v.type == 2) && whole && !units.empty() && units.back() == L'\0' &&
      units.find(L'\0') == units.size() - 1) {
    units.pop_back();
    out["data"] = to_utf8(units);
  } else if (v.type == 7 && whole && units.size() >= 2 && units.back() == L'\0' && units[units.size() - 2] == L'\0') {
    nlohmann::json items = nlohmann::json::array();
    std::wstring item;
    for (size_t i = 0; i + 1 < units.size(); ++i) {
      if (units[i] == L'\0') {
        items.push_back(to_utf8(item));
        item.clear();
      } else {
        item += units[i];
      }
    }
    out["data"] = items;
  } else if (v.type == 6 && whole) {
    out["data"] = to_utf8(units);
  } else if (v.type == 4 && v.data.size() == 4) {
    out["data"] = static_cast<uint32_t>(v.data[0] | (v.data[1] << 8) | (v.data[2] << 16) |
                                        (static_cast<uint32_t>(v.data[3]) << 24));
  } else if (v.type == 11 && v.data.size() == 8) {
    uint64_t q = 0;
    for (int i = 7; i >= 0; --i) q = (q << 8) | v.data[i];
    out["data"] = q;
  } else {
    out["hex"] = hex(v.data);
  }
  return out;
}

nlohmann::json key_json(const RegistryKey& key) {
  nlohmann::json out = nlohmann::json::object();
  if (!key.values().empty()) {
    nlohmann::json values = nlohmann::json::object();
    for (const auto& v : key.values()) values[v.name.empty() ? "(default)" : to_utf8(v.name)] = value_json(v);
    out["values"] = values;
  }
  if (!key.subkeys().empty()) {
    nlohmann::json keys = nlohmann::json::object();
    for (const auto& [name, sub] : key.subkeys()) keys[to_utf8(sub->name())] = key_json(*sub);
    out["keys"] = keys;
  }
  if (key.is_link) out["link"] = true;
  if (key.is_volatile) out["volatile"] = true;
  return out;
}
}  // namespace

nlohmann::json Registry::to_json() const {
  return nlohmann::json{{"HKEY_LOCAL_MACHINE", key_json(*machine_)}, {"HKEY_USERS", key_json(*users_)}};
}

}  // namespace winsim
