#!/usr/bin/env bash
# wine-prefix.sh start|stop PREFIX
# start: creates the prefix once (under a lock), then keeps one wineserver running for the
# whole test run so that each test does not pay for a server start.
# stop: ends that server and waits for it.
set -euo pipefail
action="$1"
export WINEPREFIX="$2"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY
case "$action" in
  start)
    mkdir -p "$(dirname "$WINEPREFIX")"
    exec 9>"$WINEPREFIX.lock"
    flock 9
    if [ ! -f "$WINEPREFIX/.zelt-ready" ]; then
      rm -rf "$WINEPREFIX"
      /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 </dev/null 9>&- || true
      /usr/lib/wine/wine64 winecfg -v win10 >/dev/null 2>&1 </dev/null 9>&- || true
      /usr/lib/wine/wineserver -w
      touch "$WINEPREFIX/.zelt-ready"
    fi
    # The server outlives this script: it must not inherit the lock.
    # A server left running by an earlier start of this prefix is reused.
    /usr/lib/wine/wineserver -p >/dev/null 2>&1 </dev/null 9>&- || true
    /usr/lib/wine/wine64 cmd /c exit >/dev/null 2>&1 </dev/null 9>&-
    ;;
  stop)
    /usr/lib/wine/wineserver -k >/dev/null 2>&1 || true
    /usr/lib/wine/wineserver -w >/dev/null 2>&1 || true
    ;;
  *) echo "usage: $0 start|stop PREFIX" >&2; exit 2 ;;
esac
