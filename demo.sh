#!/usr/bin/env bash
# make demo: lays out the sample printer-driver directory and prints the sample drawings
# through the English plug-in into out/.
set -euo pipefail
build=${1:-build/default}
mkdir -p out
# The three models' parameter databases, as the driver finds them in its printer-driver directory.
"$build/tools/qxfgen/qxfgen" --driver-dir sample-drivers
echo "demo: build in $build is ready; nothing to print yet."
