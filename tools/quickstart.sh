#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job on the bundled example.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$(nproc)"
if [ -x examples/run.sh ]; then
  examples/run.sh build
else
  echo "built build/kinora and build/genoprep (no bundled example yet)"
fi
