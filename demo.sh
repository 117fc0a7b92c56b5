#!/usr/bin/env bash
# make demo: lays out the sample printer-driver directory and prints the sample drawings
# through the English plug-in with the LPR300 database into out/: the job files as the printer
# would receive them (out/*.prn) and jobinspect's previews of the printed planes (out/*.png).
set -euo pipefail
build=${1:-build/default}
mkdir -p out
# The three models' parameter databases, as the driver finds them in its printer-driver directory.
"$build/tools/qxfgen/qxfgen" --driver-dir sample-drivers
# A fixed clock makes the job files the same in every run.
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-1714608000}
module="$build/modules/orlw10e10_10.hdi"
print() {  # name size colour-setting resolution custom-settings...
  local name=$1 size=$2 colour=$3 resolution=$4
  shift 4
  local settings=()
  for s in "$@"; do settings+=(--set "$s"); done
  "$build/host/plothost" print "$module" --driver-dir sample-drivers --drawing "examples/$name.drw" \
    --size "$size" --colour "$colour" --resolution "$resolution" "${settings[@]}" --out "out/$name.prn"
  "$build/tools/jobcheck/jobinspect" --png "out/$name" "out/$name.prn" > "out/$name.txt"
  echo "demo: out/$name.prn ($(stat -c %s "out/$name.prn") bytes), out/$name.png; jobinspect's report in out/$name.txt"
}
# Device_ID 1 (the LPR300) is the property file's default; colour setting 0 is 32-bit colour,
# resolution 0 is 300 dpi. The floor plan goes on plain paper (media 0x0100) as a line
# drawing in the Color (CAD) mode; the poster on coated paper (0x0400) as an image.
print floor_plan "ISO_A3_(420.00_x_297.00_MM)" 0 0 QuixID=0x0100 QuixOptMode=2 SelectedColor=1
print poster "ISO_A3_(297.00_x_420.00_MM)" 0 0 QuixID=0x0400 QuixOptMode=4 SelectedColor=0
