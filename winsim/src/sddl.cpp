// SDDL: security descriptors as text, read and written as Windows does for the forms used here.
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <iterator>

#include <winsim/security.h>
#include <winsim/win32/winerror.h>

namespace winsim::security {

namespace {

struct Code {
  const wchar_t* text;
  DWORD value;
};

// Combined rights first: they are what Windows writes when a mask is exactly one of them.
constexpr Code kRights[] = {
    {L"FA", 0x1F01FF},    {L"FR", 0x120089},    {L"FW", 0x120116},    {L"FX", 0x1200A0},
    {L"KA", 0xF003F},     {L"KR", 0x20019},     {L"KW", 0x20006},     {L"KX", 0x20019},
    {L"GA", 0x10000000},  {L"GR", 0x80000000},  {L"GW", 0x40000000},  {L"GX", 0x20000000},
    {L"CC", 0x1},         {L"DC", 0x2},         {L"LC", 0x4},         {L"SW", 0x8},
    {L"RP", 0x10},        {L"WP", 0x20},        {L"DT", 0x40},        {L"LO", 0x80},
    {L"CR", 0x100},       {L"SD", 0x10000},     {L"RC", 0x20000},     {L"WD", 0x40000},
    {L"WO", 0x80000},
};
constexpr size_t kFirstSingleRight = 8;  // from GA on, one bit each

constexpr Code kAceFlags[] = {
    {L"OI", OBJECT_INHERIT_ACE}, {L"CI", CONTAINER_INHERIT_ACE}, {L"NP", NO_PROPAGATE_INHERIT_ACE},
    {L"IO", INHERIT_ONLY_ACE},   {L"ID", INHERITED_ACE},         {L"SA", SUCCESSFUL_ACCESS_ACE_FLAG},
    {L"FA", FAILED_ACCESS_ACE_FLAG},
};

constexpr Code kAceTypes[] = {
    {L"A", ACCESS_ALLOWED_ACE_TYPE}, {L"D", ACCESS_DENIED_ACE_TYPE},
    {L"AU", SYSTEM_AUDIT_ACE_TYPE},  {L"AL", SYSTEM_ALARM_ACE_TYPE},
};

bool is_part_start(std::wstring_view s, size_t i) {
  return i + 1 < s.size() && s[i + 1] == L':' &&
         (s[i] == L'O' || s[i] == L'G' || s[i] == L'D' || s[i] == L'S');
}

struct Parser {
  std::wstring_view s;
  DWORD error = ERROR_INVALID_PARAMETER;

  std::optional<Bytes> account(std::wstring_view text) {
    auto id = sid_from_string(text);
    if (!id) error = text.size() == 2 ? ERROR_NONE_MAPPED : ERROR_INVALID_SID;
    return id;
  }

  std::optional<DWORD> rights(std::wstring_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] >= L'0' && text[0] <= L'9') {
      std::wstring copy(text);
      wchar_t* end = nullptr;
      unsigned long long value = std::wcstoull(copy.c_str(), &end, 0);
      if (end != copy.c_str() + copy.size() || value > 0xFFFFFFFFull) return std::nullopt;
      return static_cast<DWORD>(value);
    }
    if (text.size() % 2 != 0) return std::nullopt;
    DWORD mask = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
      std::wstring_view code = text.substr(i, 2);
      bool found = false;
      for (const Code& c : kRights)
        if (code == c.text) {
          mask |= c.value;
          found = true;
          break;
        }
      if (!found) return std::nullopt;
    }
    return mask;
  }

  std::optional<BYTE> ace_flags(std::wstring_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    BYTE flags = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
      std::wstring_view code = text.substr(i, 2);
      bool found = false;
      for (const Code& c : kAceFlags)
        if (code == c.text) {
          flags |= static_cast<BYTE>(c.value);
          found = true;
          break;
        }
      if (!found) return std::nullopt;
    }
    return flags;
  }

  std::optional<Ace> ace(std::wstring_view text) {
    std::vector<std::wstring_view> fields;
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
      if (i == text.size() || text[i] == L';') {
        fields.push_back(text.substr(start, i - start));
        start = i + 1;
      }
    if (fields.size() != 6) return std::nullopt;
    Ace a;
    bool typed = false;
    for (const Code& c : kAceTypes)
      if (fields[0] == c.text) {
        a.type = static_cast<BYTE>(c.value);
        typed = true;
      }
    if (!typed || !fields[3].empty() || !fields[4].empty()) return std::nullopt;
    auto flags = ace_flags(fields[1]);
    auto mask = rights(fields[2]);
    if (!flags || !mask) return std::nullopt;
    auto who = account(fields[5]);
    if (!who) return std::nullopt;
    a.flags = *flags;
    a.mask = *mask;
    a.sid = *who;
    return a;
  }

  // "flags(ace)(ace)..." of a DACL or SACL.
  bool acl(std::wstring_view text, bool is_dacl, Descriptor& d) {
    size_t i = 0;
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    bool null_acl = false;
    while (i < text.size() && text[i] != L'(') {
      std::wstring_view rest = text.substr(i);
      if (rest.starts_with(L"NO_ACCESS_CONTROL")) {
        null_acl = true;
        i += 17;
      } else if (rest.starts_with(L"P")) {
        control |= is_dacl ? SE_DACL_PROTECTED : SE_SACL_PROTECTED;
        i += 1;
      } else if (rest.starts_with(L"AI")) {
        control |= is_dacl ? SE_DACL_AUTO_INHERITED : SE_SACL_AUTO_INHERITED;
        i += 2;
      } else if (rest.starts_with(L"AR")) {
        control |= is_dacl ? SE_DACL_AUTO_INHERIT_REQ : SE_SACL_AUTO_INHERIT_REQ;
        i += 2;
      } else {
        return false;
      }
    }
    std::vector<Ace> aces;
    while (i < text.size()) {
      if (text[i] != L'(') return false;
      size_t close = text.find(L')', i);
      if (close == std::wstring_view::npos) return false;
      auto entry = ace(text.substr(i + 1, close - i - 1));
      if (!entry) return false;
      bool audit = entry->type == SYSTEM_AUDIT_ACE_TYPE || entry->type == SYSTEM_ALARM_ACE_TYPE;
      if (audit == is_dacl) return false;
      aces.push_back(*entry);
      i = close + 1;
    }
    if (null_acl && !aces.empty()) return false;
    d.control |= control;
    Bytes bytes = null_acl ? Bytes{} : build_acl(aces);
    if (is_dacl) {
      d.dacl_present = true;
      d.dacl = bytes;
    } else {
      d.sacl_present = true;
      d.sacl = bytes;
    }
    return true;
  }

  std::optional<Bytes> run() {
    Descriptor d;
    bool seen[4] = {};
    size_t i = 0;
    while (i < s.size()) {
      if (!is_part_start(s, i)) return std::nullopt;
      wchar_t part = s[i];
      size_t begin = i + 2;
      size_t end = begin;
      // A part ends where the next one starts; parentheses hide the letters of entries.
      int depth = 0;
      while (end < s.size() && (depth > 0 || !is_part_start(s, end))) {
        if (s[end] == L'(') ++depth;
        if (s[end] == L')') --depth;
        ++end;
      }
      std::wstring_view value = s.substr(begin, end - begin);
      int slot = part == L'O' ? 0 : part == L'G' ? 1 : part == L'D' ? 2 : 3;
      if (seen[slot]) return std::nullopt;
      seen[slot] = true;
      if (part == L'O' || part == L'G') {
        auto who = account(value);
        if (!who) return std::nullopt;
        (part == L'O' ? d.owner : d.group) = *who;
      } else if (!acl(value, part == L'D', d)) {
        return std::nullopt;
      }
      i = end;
    }
    return to_self_relative(d);
  }
};

std::wstring account_text(const Bytes& id) {
  std::wstring text = sid_to_string(id.data());
  static const wchar_t* const aliases[] = {L"AN", L"AO", L"AU", L"BA", L"BG", L"BO", L"BU", L"CG", L"CO", L"ED",
                                           L"IU", L"LS", L"NS", L"NU", L"OW", L"PS", L"PU", L"RC", L"RD", L"SO",
                                           L"SU", L"SY", L"WD", L"AC"};
  for (const wchar_t* alias : aliases)
    if (sid_from_string(alias) == id) return alias;
  return text;
}

std::wstring rights_text(DWORD mask) {
  for (size_t k = 0; k < kFirstSingleRight; ++k)
    if (mask == kRights[k].value) return kRights[k].text;
  std::wstring letters;
  DWORD covered = 0;
  for (size_t k = kFirstSingleRight; k < std::size(kRights); ++k)
    if (mask & kRights[k].value) {
      letters += kRights[k].text;
      covered |= kRights[k].value;
    }
  if (covered == mask && mask != 0) return letters;
  wchar_t buffer[16];
  std::swprintf(buffer, 16, L"0x%lx", static_cast<unsigned long>(mask));
  return buffer;
}

std::wstring acl_text(const Bytes& acl) {
  std::wstring out;
  auto aces = parse_acl(acl.data(), acl.size());
  if (!aces) return out;
  for (const Ace& a : *aces) {
    out += L"(";
    for (const Code& c : kAceTypes)
      if (c.value == a.type) out += c.text;
    out += L";";
    for (const Code& c : kAceFlags)
      if (a.flags & c.value) out += c.text;
    out += L";" + rights_text(a.mask) + L";;;" + account_text(a.sid) + L")";
  }
  return out;
}

}  // namespace

std::optional<Bytes> from_sddl(std::wstring_view text, DWORD* error) {
  Parser p{text};
  auto out = p.run();
  if (!out && error) *error = p.error;
  return out;
}

Bytes sddl(std::wstring_view text) {
  auto out = from_sddl(text);
  if (!out) {
    std::fprintf(stderr, "winsim: bad SDDL text\n");
    std::abort();
  }
  return *out;
}

std::wstring to_sddl(const Descriptor& d, SECURITY_INFORMATION parts) {
  std::wstring out;
  if ((parts & OWNER_SECURITY_INFORMATION) && !d.owner.empty()) out += L"O:" + account_text(d.owner);
  if ((parts & GROUP_SECURITY_INFORMATION) && !d.group.empty()) out += L"G:" + account_text(d.group);
  auto acl_part = [&](const wchar_t* tag, bool present, const Bytes& acl, WORD protected_bit, WORD req_bit,
                      WORD inherited_bit) {
    if (!present) return;
    out += tag;
    if (d.control & protected_bit) out += L"P";
    if (d.control & req_bit) out += L"AR";
    if (d.control & inherited_bit) out += L"AI";
    if (acl.empty()) {
      out += L"NO_ACCESS_CONTROL";
      return;
    }
    out += acl_text(acl);
  };
  if (parts & DACL_SECURITY_INFORMATION)
    acl_part(L"D:", d.dacl_present, d.dacl, SE_DACL_PROTECTED, SE_DACL_AUTO_INHERIT_REQ, SE_DACL_AUTO_INHERITED);
  if (parts & SACL_SECURITY_INFORMATION)
    acl_part(L"S:", d.sacl_present, d.sacl, SE_SACL_PROTECTED, SE_SACL_AUTO_INHERIT_REQ, SE_SACL_AUTO_INHERITED);
  return out;
}

}  // namespace winsim::security
