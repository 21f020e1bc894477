#!/usr/bin/env bash
# Builds everything and runs every test: the Linux suite, the same suite under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the Windows build with its Wine tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --workflow --preset linux
cmake --workflow --preset linux-sanitize
cmake --workflow --preset windows
