#!/usr/bin/env bash
# The main job: builds the Windows binaries, then runs the demonstration scenarios of the
# helper on the simulated Windows machine and prints what they did, then converts a sample
# document with the plug-in and prints its JSON.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset windows >/dev/null
cmake --build --preset windows
cmake --preset linux >/dev/null
cmake --build --preset linux --target zelt-scenario zelt-convert
for scenario in docs/scenarios/*.json; do
  echo "=== $scenario"
  build/linux/tools/scenario_runner/zelt-scenario "$scenario" || true
done
echo "=== tests/fixtures/documents/letter.json through the plug-in"
build/linux/host/converter/zelt-convert tests/fixtures/documents/letter.json build/linux/letter.json --engine-report
cat build/linux/letter.json; echo
ls -l build/windows/helper/zeltvpcleanup.exe
