#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, quietly and without a display.
set -euo pipefail
export WINEPREFIX="${WINEPREFIX:-${ZELT_WINEPREFIX:-$HOME/.cache/zelt-wine}}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree=;mshtml=;winemenubuilder.exe="
unset DISPLAY
exec /usr/lib/wine/wine64 "$@"
