#!/usr/bin/env bash
# The program's own figures on the optimised build, read from its frame log
# under a virtual display (tests/e2e/run --bench):
# - a generated 1 GiB file and a 1 MiB one opened from the command line:
#   time from launch to the first frame that shows the file, peak memory
#   (VmHWM) over the file size, and the frame times (build + layout + paint)
#   of 100 characters typed after Ctrl+End;
# - start-up to the first frame with a 20-document session beside an empty
#   start;
# - from outside, beside Geany and gedit when they are installed: start to a
#   settled empty window, twenty 1 MiB files and the 1 GiB file, each to a
#   settled window, with peak memory (bench_settle.sh).
# With E2E_ACCESS=1 (tests/e2e/run --bench --access) the program runs with
# a session bus whose accessibility switch is on, so its screen-reader bridge
# works through every measurement. Reported, never asserted.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
program="${1:-}"
out="${2:-$root/build/release/e2e-bench}"

if [[ -z "$program" ]]; then
  bash "$root/scripts/deps"
  cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTOLVA_TESTS=OFF -DTOLVA_BENCH=ON > /dev/null
  cmake --build "$root/build/release" --target tolva || exit 1
  program="$root/build/release/src/app/tolva"
fi
mkdir -p "$out"
export E2E_NAME=bench E2E_OUT="$(realpath "$out")" E2E_PROGRAM="$(realpath "$program")"
export E2E_UPDATE=0 E2E_REFERENCE="$here/reference" E2E_SUPPRESSIONS="$root/scripts/lsan.supp"
export E2E_KEEP_MODULES="" E2E_COMMAND_LIST=""
# The library's tools, which the optimised build leaves out with the tests.
export E2E_FRAME_LOOK="$out/tolva_frame_look" E2E_SCREEN_SETTLE="$out/tolva_screen_settle"
c++ -std=c++20 -O2 -o "$E2E_FRAME_LOOK" "$here/frame_look.cpp" || exit 1
c++ -std=c++20 -O2 -o "$E2E_SCREEN_SETTLE" "$here/screen_settle.cpp" -lX11 || exit 1
E2E_PATIENCE=120
# shellcheck source=lib.sh
source "$here/lib.sh"
report="$E2E_OUT/bench.txt"
: > "$report"
say() { printf '%s\n' "$*" | tee -a "$report"; }
if [[ "${E2E_ACCESS:-0}" == 1 ]]; then
  start_access_bus
  say "accessibility bus: on (the screen-reader bridge works)"
fi

now_ms() { date +%s%3N; }

# The "at" of the first whole frame of any window holding a node labelled
# $1, after the first $2 frames of the log (0 by default), or nothing yet.
# Each launch reads on in the same log: the scenario's one reader of it
# (lib.sh's look) keeps the file open, so it is never deleted.
first_frame_with() {
  awk -F'\t' -v l="$1" -v skip="${2:-0}" '
    $1 == "frame" { n++; at = $6; next }
    n > skip && $1 == "node" && $9 == l { print at; exit }' "$FRAMES" 2> /dev/null
}

# Frame lines after the first $1 frames: their build + layout + paint in µs.
frame_costs_after() {
  awk -F'\t' -v skip="$1" '$1 == "frame" && ++n > skip { print $11 + $13 + $15 }' "$FRAMES"
}

frames_so_far() { grep -c '^frame' "$FRAMES" 2> /dev/null || echo 0; }

# Median, 90th percentile and largest of numbers on standard input, in ms.
summary() {
  sort -n | awk '{ v[n++] = $1 } END {
    if (n == 0) { print "no frames"; exit }
    printf "median %.2f ms, p90 %.2f ms, max %.2f ms over %d frames\n",
      v[int(n / 2)] / 1000, v[int(n * 0.9)] / 1000, v[n - 1] / 1000, n }'
}

# Opens the file from the command line, then Ctrl+End and 100 characters.
open_and_type() {
  local file="$1" name size
  name="$(basename "$file")"
  size="$(stat -c %s "$file")"
  local t0 earlier
  earlier="$(frames_so_far)"
  t0="$(now_ms)"
  start_tolva "$file"
  local deadline=$((SECONDS + E2E_PATIENCE)) at="" window=""
  until [[ -n "$at" ]]; do
    ((SECONDS < deadline)) || fail "no frame showed $name"
    sleep 0.05
    [[ -n "$window" ]] || window="$(first_frame_with File "$earlier")"
    at="$(first_frame_with "$name" "$earlier")"
  done
  wait_window "$name"
  settle
  local before
  before="$(frames_so_far)"
  keys ctrl+End
  xdotool type --delay 30 -- "$(printf 'typed%.0s' {1..20})"
  settle
  local hwm
  hwm="$(awk '/VmHWM/ { print $2 }' "/proc/$TOLVA_PID/status")"
  say "$name ($((size / 1024)) KiB): the window's first frame $((${window:-$at} - t0)) ms and" \
    "the first frame showing the file $((at - t0)) ms after launch;" \
    "peak memory $(awk -v h="$hwm" -v s="$size" 'BEGIN { printf "%.2f", h * 1024 / s }')× the file" \
    "($((hwm / 1024)) MiB; $(awk -v h="$hwm" -v e="$empty_hwm" -v s="$size" \
      'BEGIN { printf "%.2f", (h - e) * 1024 / s }')× beyond an empty window's);" \
    "typing: $(frame_costs_after "$before" | summary)"
  # The session would keep the unsaved text: end it as a crash would.
  kill_tolva
}

# A first launch, not reported, builds the fresh home's font cache; its
# peak memory is what the program holds with no file at all.
start_tolva
until [[ -n "$(first_frame_with File)" ]]; do sleep 0.05; done
settle
empty_hwm="$(awk '/VmHWM/ { print $2 }' "/proc/$TOLVA_PID/status")"
stop_tolva
say "an empty window's peak memory: $((empty_hwm / 1024)) MiB"

big="$E2E_ROOT/big.go" small="$E2E_ROOT/small.go"
line='	fmt.Println("the quick brown fox jumps over the lazy dog", 1234567890) // ok'
yes "$line" | head -c 1073741824 > "$big"
yes "$line" | head -c 1048576 > "$small"
open_and_type "$small"
open_and_type "$big"
# shellcheck source=bench_settle.sh
source "$here/bench_settle.sh"
bench_settle "$big" "$line"
rm -f "$big"

# Start-up: a session of 20 documents, then nothing at all.
for i in $(seq -w 1 20); do yes "$line" | head -c 20000 > "$WORK/doc$i.go"; done
start_tolva $(cd "$WORK" && echo doc*.go)
wait_window 'doc20.go'
stop_tolva
start_up() {
  local t0 at="" earlier
  earlier="$(frames_so_far)"
  t0="$(now_ms)"
  start_tolva
  local deadline=$((SECONDS + E2E_PATIENCE))
  until [[ -n "$at" ]]; do
    ((SECONDS < deadline)) || fail "no frame showed $1"
    sleep 0.05
    at="$(first_frame_with "$1" "$earlier")"
  done
  say "start-up, $2: first frame with '$1' $((at - t0)) ms after launch"
  stop_tolva
}
start_up doc20.go "a 20-document session"
rm -rf "$CONFIG"
start_up File "an empty start"
note "figures in $report"
