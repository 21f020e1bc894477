// Whether an object's owner and DACL are exactly those of an SDDL text.
#pragma once

#include <windows.h>
#include <aclapi.h>

#include <string_view>

namespace virtual_printer {

// The object behind `handle` matches when its owner equals the SDDL's owner, its DACL is
// protected, and its DACL is byte for byte the SDDL's DACL. The SDDL must state an owner and
// a present, non-null DACL (else 1338). False leaves the reason as the last error: the
// conversion's or GetSecurityInfo's error, or 5 when the security differs.
bool SecurityMatchesSddl(HANDLE handle, SE_OBJECT_TYPE type, std::wstring_view sddl);

}  // namespace virtual_printer
