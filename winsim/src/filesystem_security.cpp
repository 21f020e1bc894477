// Security descriptors as the file system stores them: self-relative bytes.
#include <winsim/filesystem.h>

#include <algorithm>
#include <cstring>

namespace winsim::fs {

namespace {
constexpr uint16_t kSelfRelative = 0x8000;
constexpr uint16_t kDaclPresent = 0x0004;
constexpr uint16_t kSaclPresent = 0x0010;
constexpr size_t kHeaderSize = 20;

void put16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

// S-1-5-<sub...>
std::vector<uint8_t> nt_sid(std::initializer_list<uint32_t> subs) {
  std::vector<uint8_t> sid = {1, static_cast<uint8_t>(subs.size()), 0, 0, 0, 0, 0, 5};
  for (uint32_t s : subs) put32(sid, s);
  return sid;
}

size_t sid_size(const uint8_t* sid) { return 8 + 4 * static_cast<size_t>(sid[1]); }
}  // namespace

std::vector<uint8_t> default_security_descriptor() {
  const auto system = nt_sid({18});
  const auto administrators = nt_sid({32, 544});
  const auto users = nt_sid({32, 545});
  constexpr uint8_t kAllowed = 0;
  constexpr uint8_t kObjectAndContainerInherit = 0x03;
  struct Ace {
    const std::vector<uint8_t>* sid;
    uint32_t mask;
  };
  const Ace aces[] = {{&system, 0x1F01FF}, {&administrators, 0x1F01FF}, {&users, 0x1200A9}};

  std::vector<uint8_t> acl;
  size_t acl_size = 8;
  for (const auto& a : aces) acl_size += 8 + a.sid->size();
  acl.push_back(2);  // ACL_REVISION
  acl.push_back(0);
  put16(acl, static_cast<uint16_t>(acl_size));
  put16(acl, static_cast<uint16_t>(std::size(aces)));
  put16(acl, 0);
  for (const auto& a : aces) {
    acl.push_back(kAllowed);
    acl.push_back(kObjectAndContainerInherit);
    put16(acl, static_cast<uint16_t>(8 + a.sid->size()));
    put32(acl, a.mask);
    acl.insert(acl.end(), a.sid->begin(), a.sid->end());
  }

  std::vector<uint8_t> sd = {1, 0};
  put16(sd, kSelfRelative | kDaclPresent);
  put32(sd, 0);  // owner
  put32(sd, 0);  // group
  put32(sd, 0);  // no SACL
  put32(sd, 0);  // DACL
  set32(sd, 4, static_cast<uint32_t>(sd.size()));
  sd.insert(sd.end(), administrators.begin(), administrators.end());
  set32(sd, 8, static_cast<uint32_t>(sd.size()));
  sd.insert(sd.end(), system.begin(), system.end());
  set32(sd, 16, static_cast<uint32_t>(sd.size()));
  sd.insert(sd.end(), acl.begin(), acl.end());
  return sd;
}

std::vector<uint8_t> capture_security_descriptor(const void* descriptor) {
  if (descriptor == nullptr) return {};
  const auto* p = static_cast<const uint8_t*>(descriptor);
  if (p[0] != 1) return {};
  uint16_t control = get16(p + 2);
  if (control & kSelfRelative) {
    size_t end = kHeaderSize;
    uint32_t owner = get32(p + 4), group = get32(p + 8), sacl = get32(p + 12), dacl = get32(p + 16);
    if (owner) end = std::max(end, owner + sid_size(p + owner));
    if (group) end = std::max(end, group + sid_size(p + group));
    if ((control & kSaclPresent) && sacl) end = std::max<size_t>(end, sacl + get16(p + sacl + 2));
    if ((control & kDaclPresent) && dacl) end = std::max<size_t>(end, dacl + get16(p + dacl + 2));
    return std::vector<uint8_t>(p, p + end);
  }
  // The absolute form holds pointers after the first four bytes, aligned as a pointer.
  const uint8_t* pointers[4];
  std::memcpy(pointers, p + sizeof(void*), sizeof(pointers));
  std::vector<uint8_t> sd = {1, 0};
  put16(sd, static_cast<uint16_t>(control | kSelfRelative));
  for (int i = 0; i < 4; ++i) put32(sd, 0);
  for (int i = 0; i < 4; ++i) {
    const uint8_t* part = pointers[i];
    if (part == nullptr) continue;
    bool is_acl = i >= 2;
    if (is_acl && !(control & (i == 2 ? kSaclPresent : kDaclPresent))) continue;
    size_t size = is_acl ? get16(part + 2) : sid_size(part);
    set32(sd, 4 + 4 * i, static_cast<uint32_t>(sd.size()));
    sd.insert(sd.end(), part, part + size);
  }
  return sd;
}

}  // namespace winsim::fs
