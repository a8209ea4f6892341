#!/usr/bin/env bash
# Installs the Debian packages the build, the tests, the benchmarks and the
# study workflow need. Runs apt-get update only when something is missing.
# With --fuzz, also clang and its libFuzzer runtime, for the fuzz targets in
# tests/fuzz.
set -euo pipefail
packages="build-essential cmake pkg-config libgsl-dev libgtest-dev libbenchmark-dev
          libhts-dev zlib1g-dev bcftools tabix time clang-format"
if [ "${1:-}" = "--fuzz" ]; then
  packages="$packages clang libclang-rt-dev"
fi
# The study workflow (workflow/): snakemake and, for its report, Debian's
# python3 with matplotlib; chromium opens the report in the workflow's browser
# test. Their recommended packages (cloud storage clients, image tools, ...)
# are not needed.
workflow_packages="snakemake python3-matplotlib chromium"

missing_of() {
  local missing=""
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}
missing=$(missing_of $packages)
missing_workflow=$(missing_of $workflow_packages)
if [ -n "$missing$missing_workflow" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  [ -z "$missing" ] || DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
  [ -z "$missing_workflow" ] ||
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends $missing_workflow
fi
