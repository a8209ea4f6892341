#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Runs apt-get update only when something is missing.
set -euo pipefail
packages="build-essential cmake pkg-config libgsl-dev libgtest-dev libbenchmark-dev
          libhts-dev zlib1g-dev bcftools tabix time"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y $missing
fi
