#!/usr/bin/env bash
# The main job: builds the Windows binaries, then runs the demonstration scenarios of the
# helper on the simulated Windows machine and prints what they did.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
cmake --preset linux >/dev/null
cmake --build --preset linux --target zelt-scenario
for scenario in docs/scenarios/*.json; do
  echo "=== $scenario"
  build/linux/tools/scenario_runner/zelt-scenario "$scenario" || true
done
ls -l build/windows/helper/zeltvpcleanup.exe
