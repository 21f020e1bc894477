#!/usr/bin/env bash
# Runs the real zeltvpcleanup.exe under Wine: a bad command line must end with exit code 1
# and the invalid-invocation line in the cleanup log of Wine's temporary directory; a valid
# one must write the opening and closing lines.
set -euo pipefail
exe="$1"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY
wine=/usr/lib/wine/wine64

temp_windows="$("$wine" cmd /c echo %TEMP% </dev/null | tr -d '\r\n')"
temp_unix="$("$wine" winepath -u "$temp_windows" </dev/null | tr -d '\r\n')"
log="$temp_unix/ZELTVirtualPrinterCleanup.log"

# Runs the helper and prints what it added to the log.
run() {
  local before=0 status=0
  [ -f "$log" ] && before=$(stat -c %s "$log")
  "$wine" "$exe" "$@" </dev/null >/dev/null 2>&1 || status=$?
  echo "exit=$status"
  [ -f "$log" ] && tail -c +"$((before + 1))" "$log"
  return 0
}

fail() {
  echo "FAILED: $1" >&2
  printf '%s\n' "$2" >&2
  exit 1
}

stamp='[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\.[0-9]{3} PID=[0-9]+'

out="$(run --VIRTUAL-PRINTER-ONLY 'C:\windows')"
[ "$(head -n 1 <<<"$out")" = "exit=1" ] || fail "bad command line: exit code" "$out"
tail -n +2 <<<"$out" | grep -Eq "^$stamp \[ZELTVirtualPrinterCleanup\] InvalidPackageStagedHelperInvocation failed, error=87"$'\r'"\$" ||
  fail "bad command line: log line" "$out"
! grep -q "Mode=" <<<"$out" || fail "bad command line: no mode line expected" "$out"

# Mode 1 on a prefix without the virtual printer: nothing to remove.
out="$(run --virtual-printer-only 'C:\windows')"
[ "$(head -n 1 <<<"$out")" = "exit=0" ] || fail "mode 1: exit code" "$out"
grep -Eq "^$stamp Mode=VirtualPrinterOnly TargetDirectory=\"C:\\\\windows\""$'\r'"\$" <<<"$out" || fail "mode 1: opening line" "$out"
! grep -q "failed, error=" <<<"$out" || fail "mode 1: no failure line expected" "$out"
grep -Fq "ExitCode=0 LogPath=\"$temp_windows\\ZELTVirtualPrinterCleanup.log\""$'\r' <<<"$out" || fail "mode 1: closing line" "$out"

# UTF-8 without a byte-order mark.
[ "$(head -c 3 "$log" | od -An -tx1 | tr -d ' ')" != "efbbbf" ] || fail "log starts with a byte-order mark" ""
echo "ok"
