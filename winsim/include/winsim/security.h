// The security model of the simulation: SIDs, ACLs and self-relative security descriptors as
// byte vectors in Windows' exact layouts, SDDL, the descriptor a new kernel object gets, and
// a simple access check of a process against a DACL.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <winsim/win32/securitybaseapi.h>

namespace winsim {

class Process;

namespace security {

using Bytes = std::vector<uint8_t>;

inline constexpr std::wstring_view kLocalSystem = L"S-1-5-18";
inline constexpr std::wstring_view kAdministrators = L"S-1-5-32-544";
inline constexpr std::wstring_view kUsers = L"S-1-5-32-545";
inline constexpr std::wstring_view kEveryone = L"S-1-1-0";
inline constexpr std::wstring_view kAuthenticatedUsers = L"S-1-5-11";
inline constexpr std::wstring_view kCreatorOwner = L"S-1-3-0";
inline constexpr std::wstring_view kTrustedInstaller =
    L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

// SIDs. A SID's bytes: revision 1, sub-authority count, 6-byte big-endian identifier
// authority, then the sub-authorities as little-endian 32-bit values.
std::optional<Bytes> sid_from_string(std::wstring_view text);  // "S-1-..." or an SDDL alias ("BA")
Bytes sid(std::wstring_view text);                            // the same; aborts on bad text (tests)
std::wstring sid_to_string(const uint8_t* sid);
// The SID's length if `sid` holds a valid SID within `available` bytes, else 0.
size_t valid_sid_length(const uint8_t* sid, size_t available);

// ACEs and ACLs.
struct Ace {
  BYTE type = ACCESS_ALLOWED_ACE_TYPE;
  BYTE flags = 0;
  ACCESS_MASK mask = 0;
  Bytes sid;
};
Bytes build_acl(const std::vector<Ace>& aces);
// The ACL's size from its header if it is a valid ACL within `available` bytes, else 0.
size_t valid_acl_length(const uint8_t* acl, size_t available);
std::optional<std::vector<Ace>> parse_acl(const uint8_t* acl, size_t available);

// A security descriptor taken apart. Absent parts are empty (`dacl_present` tells a
// missing DACL from an empty one; a present DACL with no bytes is a null DACL).
struct Descriptor {
  SECURITY_DESCRIPTOR_CONTROL control = 0;  // without SE_SELF_RELATIVE
  Bytes owner;
  Bytes group;
  bool dacl_present = false;
  Bytes dacl;
  bool sacl_present = false;
  Bytes sacl;
};
// Self-relative bytes: the 20-byte header, then SACL, DACL, owner and group.
Bytes to_self_relative(const Descriptor& d);
// Reads a self-relative or an absolute descriptor; nullopt when it is malformed.
// `available` bounds a self-relative one (SIZE_MAX when unknown).
std::optional<Descriptor> parse_descriptor(const void* descriptor, size_t available = SIZE_MAX);
size_t self_relative_length(const void* descriptor);  // 0 when not a valid self-relative one

// SDDL (the forms Windows accepts for owner, group, DACL and SACL with allow, deny and audit
// entries). Sets `error` to the Windows error of a rejected text.
std::optional<Bytes> from_sddl(std::wstring_view sddl, DWORD* error = nullptr);
Bytes sddl(std::wstring_view text);  // aborts on bad text (tests)
std::wstring to_sddl(const Descriptor& d, SECURITY_INFORMATION parts);

// A kernel object's descriptor made from the creator's defaults, completed by what the
// given descriptor (may be null) states; generic rights are mapped with `mapping`.
Bytes assign_descriptor(const Process& creator, const void* given, const GENERIC_MAPPING& mapping);

// The generic mappings of the object types the simulation knows.
const GENERIC_MAPPING& file_mapping();
const GENERIC_MAPPING& mutex_mapping();
ACCESS_MASK map_generic(ACCESS_MASK mask, const GENERIC_MAPPING& mapping);

// The SIDs a process acts with: its user, Everyone, Authenticated Users, and Users or
// Administrators. Until tokens exist, a process is an administrator when it runs as the
// local system account or was marked elevated.
void set_elevated(Process& process, bool elevated);
bool is_elevated(const Process& process);
std::vector<Bytes> process_sids(const Process& process);
// Whether the DACL of `descriptor` grants `process` all of `desired` (generic bits mapped).
// A missing or null DACL grants everything; the owner always gets READ_CONTROL and WRITE_DAC.
bool access_granted(const Process& process, const Bytes& descriptor, ACCESS_MASK desired,
                    const GENERIC_MAPPING& mapping);

}  // namespace security
}  // namespace winsim
