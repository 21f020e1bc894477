// SIDs, ACLs and descriptors in their binary layouts, and the access check.
#include <winsim/security.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <winsim/process.h>

namespace winsim::security {

namespace {

void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct Alias {
  const wchar_t* name;
  const wchar_t* sid;
};
// The account aliases of SDDL that name fixed SIDs.
constexpr Alias kAliases[] = {
    {L"AN", L"S-1-5-7"},      {L"AO", L"S-1-5-32-548"}, {L"AU", L"S-1-5-11"},      {L"BA", L"S-1-5-32-544"},
    {L"BG", L"S-1-5-32-546"}, {L"BO", L"S-1-5-32-551"}, {L"BU", L"S-1-5-32-545"},  {L"CG", L"S-1-3-1"},
    {L"CO", L"S-1-3-0"},      {L"ED", L"S-1-5-9"},      {L"IU", L"S-1-5-4"},       {L"LS", L"S-1-5-19"},
    {L"NS", L"S-1-5-20"},     {L"NU", L"S-1-5-2"},      {L"OW", L"S-1-3-4"},       {L"PS", L"S-1-5-10"},
    {L"PU", L"S-1-5-32-547"}, {L"RC", L"S-1-5-12"},     {L"RD", L"S-1-5-32-555"},  {L"SO", L"S-1-5-32-549"},
    {L"SU", L"S-1-5-6"},      {L"SY", L"S-1-5-18"},     {L"WD", L"S-1-1-0"},       {L"AC", L"S-1-15-2-1"},
};

std::optional<Bytes> parse_sid_text(std::wstring_view text) {
  if (text.size() < 4 || (text[0] != L'S' && text[0] != L's') || text[1] != L'-') return std::nullopt;
  std::vector<uint64_t> parts;
  size_t i = 2;
  while (true) {
    uint64_t value = 0;
    size_t start = i;
    bool hex = false;
    if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
      hex = true;
      i += 2;
      start = i;
    }
    while (i < text.size() && text[i] != L'-') {
      wchar_t c = text[i];
      unsigned digit;
      if (c >= L'0' && c <= L'9') {
        digit = static_cast<unsigned>(c - L'0');
      } else if (hex && c >= L'a' && c <= L'f') {
        digit = static_cast<unsigned>(c - L'a' + 10);
      } else if (hex && c >= L'A' && c <= L'F') {
        digit = static_cast<unsigned>(c - L'A' + 10);
      } else {
        return std::nullopt;
      }
      value = value * (hex ? 16 : 10) + digit;
      if (value > 0xFFFFFFFFFFFFull) return std::nullopt;
      ++i;
    }
    if (i == start) return std::nullopt;
    parts.push_back(value);
    if (i == text.size()) break;
    ++i;  // the dash
    if (i == text.size()) return std::nullopt;
  }
  // Revision, authority, then 1 to 15 sub-authorities.
  if (parts.size() < 3 || parts.size() > 2 + SID_MAX_SUB_AUTHORITIES || parts[0] != SID_REVISION)
    return std::nullopt;
  Bytes out(8 + 4 * (parts.size() - 2));
  out[0] = SID_REVISION;
  out[1] = static_cast<uint8_t>(parts.size() - 2);
  for (int k = 0; k < 6; ++k) out[2 + k] = static_cast<uint8_t>(parts[1] >> (8 * (5 - k)));
  for (size_t k = 2; k < parts.size(); ++k) {
    if (parts[k] > 0xFFFFFFFFu) return std::nullopt;
    put32(out, 8 + 4 * (k - 2), static_cast<uint32_t>(parts[k]));
  }
  return out;
}

}  // namespace

std::optional<Bytes> sid_from_string(std::wstring_view text) {
  if (text.size() == 2) {
    for (const Alias& a : kAliases)
      if (text == a.name) return parse_sid_text(a.sid);
    return std::nullopt;
  }
  return parse_sid_text(text);
}

Bytes sid(std::wstring_view text) {
  auto s = sid_from_string(text);
  if (!s) {
    std::fprintf(stderr, "winsim: bad SID text\n");
    std::abort();
  }
  return *s;
}

std::wstring sid_to_string(const uint8_t* s) {
  uint64_t authority = 0;
  for (int k = 0; k < 6; ++k) authority = (authority << 8) | s[2 + k];
  std::wstring out = L"S-" + std::to_wstring(s[0]) + L"-";
  if (authority >= (1ull << 32)) {
    wchar_t buffer[20];
    std::swprintf(buffer, 20, L"0x%012llX", static_cast<unsigned long long>(authority));
    out += buffer;
  } else {
    out += std::to_wstring(authority);
  }
  for (int k = 0; k < s[1]; ++k) out += L"-" + std::to_wstring(get32(s + 8 + 4 * k));
  return out;
}

size_t valid_sid_length(const uint8_t* s, size_t available) {
  if (s == nullptr || available < 8) return 0;
  if (s[0] != SID_REVISION || s[1] > SID_MAX_SUB_AUTHORITIES) return 0;
  size_t length = 8 + 4 * static_cast<size_t>(s[1]);
  return length <= available ? length : 0;
}

Bytes build_acl(const std::vector<Ace>& aces) {
  size_t size = 8;
  for (const Ace& a : aces) size += 8 + a.sid.size();
  Bytes out(size);
  out[0] = ACL_REVISION;
  put16(out, 2, static_cast<uint16_t>(size));
  put16(out, 4, static_cast<uint16_t>(aces.size()));
  size_t at = 8;
  for (const Ace& a : aces) {
    out[at] = a.type;
    out[at + 1] = a.flags;
    put16(out, at + 2, static_cast<uint16_t>(8 + a.sid.size()));
    put32(out, at + 4, a.mask);
    std::memcpy(out.data() + at + 8, a.sid.data(), a.sid.size());
    at += 8 + a.sid.size();
  }
  return out;
}

size_t valid_acl_length(const uint8_t* acl, size_t available) {
  if (acl == nullptr || available < 8) return 0;
  if (acl[0] < ACL_REVISION || acl[0] > ACL_REVISION_DS) return 0;
  size_t size = get16(acl + 2);
  if (size < 8 || size > available || size % 4 != 0) return 0;
  size_t count = get16(acl + 4);
  size_t at = 8;
  for (size_t k = 0; k < count; ++k) {
    if (at + 4 > size) return 0;
    size_t ace_size = get16(acl + at + 2);
    if (ace_size < 4 || ace_size % 4 != 0 || at + ace_size > size) return 0;
    at += ace_size;
  }
  return size;
}

std::optional<std::vector<Ace>> parse_acl(const uint8_t* acl, size_t available) {
  size_t size = valid_acl_length(acl, available);
  if (size == 0) return std::nullopt;
  std::vector<Ace> out;
  size_t at = 8;
  for (size_t k = 0, count = get16(acl + 4); k < count; ++k) {
    size_t ace_size = get16(acl + at + 2);
    Ace a;
    a.type = acl[at];
    a.flags = acl[at + 1];
    if (ace_size >= 8) a.mask = get32(acl + at + 4);
    size_t sid_length = ace_size > 8 ? valid_sid_length(acl + at + 8, ace_size - 8) : 0;
    if (sid_length) a.sid.assign(acl + at + 8, acl + at + 8 + sid_length);
    out.push_back(std::move(a));
    at += ace_size;
  }
  return out;
}

Bytes to_self_relative(const Descriptor& d) {
  Bytes out(20);
  out[0] = SECURITY_DESCRIPTOR_REVISION;
  SECURITY_DESCRIPTOR_CONTROL control = d.control | SE_SELF_RELATIVE;
  control = d.dacl_present ? (control | SE_DACL_PRESENT) : (control & ~SE_DACL_PRESENT);
  control = d.sacl_present ? (control | SE_SACL_PRESENT) : (control & ~SE_SACL_PRESENT);
  put16(out, 2, control);
  auto append = [&](const Bytes& part, size_t offset_at) {
    if (part.empty()) return;
    put32(out, offset_at, static_cast<uint32_t>(out.size()));
    out.insert(out.end(), part.begin(), part.end());
  };
  if (d.sacl_present) append(d.sacl, 12);
  if (d.dacl_present) append(d.dacl, 16);
  append(d.owner, 4);
  append(d.group, 8);
  return out;
}

size_t self_relative_length(const void* descriptor) {
  if (descriptor == nullptr) return 0;
  const auto* p = static_cast<const uint8_t*>(descriptor);
  if (p[0] != SECURITY_DESCRIPTOR_REVISION || !(get16(p + 2) & SE_SELF_RELATIVE)) return 0;
  // Each part's end; the descriptor's length is the furthest one.
  size_t end = 20;
  for (size_t field : {4, 8}) {
    uint32_t offset = get32(p + field);
    if (offset == 0) continue;
    size_t length = valid_sid_length(p + offset, 4096);
    if (offset < 20 || length == 0) return 0;
    end = std::max(end, offset + length);
  }
  for (size_t field : {12, 16}) {
    uint32_t offset = get32(p + field);
    if (offset == 0) continue;
    size_t length = offset >= 20 ? valid_acl_length(p + offset, 65536) : 0;
    if (length == 0) return 0;
    end = std::max(end, offset + length);
  }
  return end;
}

std::optional<Descriptor> parse_descriptor(const void* descriptor, size_t available) {
  if (descriptor == nullptr || available < 20) return std::nullopt;
  const auto* p = static_cast<const uint8_t*>(descriptor);
  if (p[0] != SECURITY_DESCRIPTOR_REVISION) return std::nullopt;
  Descriptor d;
  SECURITY_DESCRIPTOR_CONTROL control = get16(p + 2);
  d.control = control & ~SE_SELF_RELATIVE;
  d.dacl_present = (control & SE_DACL_PRESENT) != 0;
  d.sacl_present = (control & SE_SACL_PRESENT) != 0;
  auto take_sid = [](const uint8_t* s, size_t room, Bytes& into) {
    if (s == nullptr) return true;
    size_t length = valid_sid_length(s, room);
    if (length == 0) return false;
    into.assign(s, s + length);
    return true;
  };
  auto take_acl = [](const uint8_t* a, size_t room, Bytes& into) {
    if (a == nullptr) return true;  // a null ACL
    size_t length = valid_acl_length(a, room);
    if (length == 0) return false;
    into.assign(a, a + length);
    return true;
  };
  if (control & SE_SELF_RELATIVE) {
    auto part = [&](size_t field) -> std::pair<const uint8_t*, size_t> {
      uint32_t offset = get32(p + field);
      if (offset == 0) return {nullptr, 0};
      if (offset < 20 || offset >= available) return {p, 0};  // out of bounds: invalid
      return {p + offset, available - offset};
    };
    auto [owner, owner_room] = part(4);
    auto [group, group_room] = part(8);
    auto [sacl, sacl_room] = part(12);
    auto [dacl, dacl_room] = part(16);
    if (!take_sid(owner, owner_room, d.owner) || !take_sid(group, group_room, d.group)) return std::nullopt;
    if (d.sacl_present && !take_acl(sacl, sacl_room, d.sacl)) return std::nullopt;
    if (d.dacl_present && !take_acl(dacl, dacl_room, d.dacl)) return std::nullopt;
    return d;
  }
  const auto* absolute = static_cast<const SECURITY_DESCRIPTOR*>(descriptor);
  if (!take_sid(static_cast<const uint8_t*>(absolute->Owner), 4096, d.owner) ||
      !take_sid(static_cast<const uint8_t*>(absolute->Group), 4096, d.group))
    return std::nullopt;
  if (d.sacl_present && !take_acl(reinterpret_cast<const uint8_t*>(absolute->Sacl), 65536, d.sacl))
    return std::nullopt;
  if (d.dacl_present && !take_acl(reinterpret_cast<const uint8_t*>(absolute->Dacl), 65536, d.dacl))
    return std::nullopt;
  return d;
}

const GENERIC_MAPPING& file_mapping() {
  static const GENERIC_MAPPING m{0x120089, 0x120116, 0x1200A0, 0x1F01FF};
  return m;
}

const GENERIC_MAPPING& mutex_mapping() {
  static const GENERIC_MAPPING m{0x20001, 0x20000, 0x100000, 0x1F0001};
  return m;
}

ACCESS_MASK map_generic(ACCESS_MASK mask, const GENERIC_MAPPING& m) {
  ACCESS_MASK out = mask & ~static_cast<ACCESS_MASK>(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL);
  if (mask & GENERIC_READ) out |= m.GenericRead;
  if (mask & GENERIC_WRITE) out |= m.GenericWrite;
  if (mask & GENERIC_EXECUTE) out |= m.GenericExecute;
  if (mask & GENERIC_ALL) out |= m.GenericAll;
  return out;
}

namespace {
struct Elevation {
  bool elevated = false;
};
}  // namespace

void set_elevated(Process& process, bool elevated) { process.state<Elevation>().elevated = elevated; }

bool is_elevated(const Process& process) {
  if (process.user_sid == kLocalSystem) return true;
  return const_cast<Process&>(process).state<Elevation>().elevated;
}

std::vector<Bytes> process_sids(const Process& process) {
  std::vector<Bytes> out;
  if (auto user = sid_from_string(process.user_sid)) out.push_back(*user);
  out.push_back(sid(kEveryone));
  out.push_back(sid(kAuthenticatedUsers));
  out.push_back(sid(kUsers));
  if (is_elevated(process)) out.push_back(sid(kAdministrators));
  return out;
}

namespace {
Bytes default_owner(const Process& process) {
  // Administrators own what an administrator creates, as Windows' default token owner says.
  if (is_elevated(process)) return sid(kAdministrators);
  auto user = sid_from_string(process.user_sid);
  return user ? *user : sid(kEveryone);
}
}  // namespace

Bytes assign_descriptor(const Process& creator, const void* given, const GENERIC_MAPPING& mapping) {
  Descriptor d;
  if (given) {
    if (auto parsed = parse_descriptor(given)) d = *parsed;
  }
  if (d.owner.empty()) d.owner = default_owner(creator);
  if (d.group.empty()) d.group = sid(kLocalSystem);
  if (!d.dacl_present) {
    // The token's default DACL, as Windows gives it to the system account, to an elevated
    // administrator and to a plain user.
    std::vector<Ace> aces;
    if (creator.user_sid == kLocalSystem) {
      aces = {{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, sid(kLocalSystem)},
              {ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_READ | GENERIC_EXECUTE, sid(kAdministrators)}};
    } else if (is_elevated(creator)) {
      aces = {{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, sid(kAdministrators)},
              {ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, sid(kLocalSystem)}};
    } else {
      aces = {{ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, sid_from_string(creator.user_sid).value_or(sid(kEveryone))},
              {ACCESS_ALLOWED_ACE_TYPE, 0, GENERIC_ALL, sid(kLocalSystem)}};
    }
    d.dacl_present = true;
    d.dacl = build_acl(aces);
  }
  if (!d.dacl.empty()) {
    // The object stores specific rights; inherit-only entries keep theirs for the children.
    auto aces = parse_acl(d.dacl.data(), d.dacl.size());
    if (aces) {
      for (Ace& a : *aces)
        if (!(a.flags & INHERIT_ONLY_ACE)) a.mask = map_generic(a.mask, mapping);
      d.dacl = build_acl(*aces);
    }
  }
  d.control &= SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED | SE_SACL_PROTECTED | SE_SACL_AUTO_INHERITED |
               SE_DACL_PRESENT | SE_SACL_PRESENT;
  return to_self_relative(d);
}

bool access_granted(const Process& process, const Bytes& descriptor, ACCESS_MASK desired,
                    const GENERIC_MAPPING& mapping) {
  auto d = parse_descriptor(descriptor.data(), descriptor.size());
  if (!d) return false;
  ACCESS_MASK wanted = map_generic(desired, mapping) & ~static_cast<ACCESS_MASK>(MAXIMUM_ALLOWED);
  if (!d->dacl_present || d->dacl.empty()) return true;
  std::vector<Bytes> sids = process_sids(process);
  auto holds = [&](const Bytes& s) {
    for (const Bytes& mine : sids)
      if (mine == s) return true;
    return false;
  };
  ACCESS_MASK granted = 0;
  if (holds(d->owner)) granted |= READ_CONTROL | WRITE_DAC;
  auto aces = parse_acl(d->dacl.data(), d->dacl.size());
  if (!aces) return false;
  // Entries are taken in order: a right denied before it is granted stays denied.
  ACCESS_MASK denied = 0;
  for (const Ace& a : *aces) {
    if ((a.flags & INHERIT_ONLY_ACE) || !holds(a.sid)) continue;
    ACCESS_MASK mask = map_generic(a.mask, mapping);
    if (a.type == ACCESS_ALLOWED_ACE_TYPE) granted |= mask & ~denied;
    if (a.type == ACCESS_DENIED_ACE_TYPE) denied |= mask & ~granted;
  }
  return (granted & wanted) == wanted;
}

}  // namespace winsim::security
