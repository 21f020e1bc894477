#!/usr/bin/env bash
# Checks the built zeltvpcleanup.exe itself: a GUI-subsystem program that imports only
# Windows' own DLLs and carries the elevation manifest and the version block.
set -euo pipefail
objdump="$1"
exe="$2"

fail() {
  echo "FAILED: $1" >&2
  exit 1
}

headers="$("$objdump" -p "$exe")"
grep -Eq '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not a Windows GUI program"

allowed='^(KERNEL32|ADVAPI32|SHELL32|USER32|OLE32|OLEAUT32|USERENV|WINSPOOL\.DRV|WINTRUST|CRYPT32|SETUPAPI|SFC|MSI|NTDLL|msvcrt|api-ms-win-[a-z0-9-]+)(\.dll)?$'
dlls="$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")"
[ -n "$dlls" ] || fail "no imports found"
while read -r dll; do
  grep -Eiq "$allowed" <<<"$dll" || fail "imports $dll"
done <<<"$dlls"

# Resources are stored as they are written: the manifest as UTF-8, the version strings as UTF-16.
grep -aq 'requestedExecutionLevel level="requireAdministrator" uiAccess="false"' "$exe" || fail "no elevation manifest"
for text in CompanyName ProductName FileDescription FileVersion 1.0.0.0; do
  # Each character followed by a zero byte; dots taken literally.
  pattern="$(sed -e 's/\./\\./g' -e 's/\\\.\|[^\\]/&\\x00/g' <<<"$text")"
  LC_ALL=C grep -aqP "$pattern" "$exe" || fail "version block lacks $text"
done
echo "ok: $(tr '\n' ' ' <<<"$dlls")"
