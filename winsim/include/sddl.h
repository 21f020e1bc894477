// SDDL text conversions of SIDs and security descriptors.
#pragma once

#include <windows.h>

#define SDDL_REVISION_1 1
#define SDDL_REVISION SDDL_REVISION_1

WINSIM_API BOOL WINAPI ConvertStringSidToSidW(LPCWSTR string_sid, PSID* sid);
WINSIM_API BOOL WINAPI ConvertSidToStringSidW(PSID sid, LPWSTR* string_sid);
WINSIM_API BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR string_descriptor,
                                                                            DWORD revision,
                                                                            PSECURITY_DESCRIPTOR* descriptor,
                                                                            PULONG descriptor_size);
WINSIM_API BOOL WINAPI ConvertSecurityDescriptorToStringSecurityDescriptorW(PSECURITY_DESCRIPTOR descriptor,
                                                                            DWORD revision,
                                                                            SECURITY_INFORMATION information,
                                                                            LPWSTR* string_descriptor,
                                                                            PULONG string_length);
