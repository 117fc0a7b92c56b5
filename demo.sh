#!/usr/bin/env bash
# make demo: lays out the sample printer-driver directory and prints the sample drawings
# through the English plug-in into out/.
set -euo pipefail
build=${1:-build/default}
mkdir -p out
echo "demo: build in $build is ready; nothing to print yet."
