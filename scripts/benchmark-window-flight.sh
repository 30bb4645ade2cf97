#!/usr/bin/env bash
# How fast orbita's flight runs while a window shows it live, against the
# headless run: a straight fall into the planet with a tiny time step, some
# millions of passes. Needs Xvfb and xdotool.
#
#   scripts/benchmark-window-flight.sh [BIN_DIR] [TIME_STEP] [RUNS]
set -euo pipefail
bin=$(cd "${1:-build/bin}" && pwd)
step=${2:-0.0001}
runs=${3:-3}
answers="320 240 100 320 40 0 1 0 $step"
work=$(mktemp -d)
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

now() { date +%s.%N; }
# Waits for the snapshot the first key wait after the flight takes.
wait_for_flight_end() {
  local dir=$1 limit=$((SECONDS + 600))
  while [ ! -e "$dir/002.png" ]; do
    [ $SECONDS -lt $limit ] || { echo "the flight did not end" >&2; exit 1; }
    sleep 0.005
  done
}

headless_run() {
  local dir=$work/h$1
  mkfifo "$work/in$1"
  SYMULACJE_DEVICE=headless SYMULACJE_SNAPSHOTS=$dir "$bin/orbita" <"$work/in$1" >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  exec 7>"$work/in$1"
  local start
  start=$(now)
  printf '%s\n' $answers >&7
  wait_for_flight_end "$dir"
  echo "$(now) - $start" | bc
  exec 7>&-
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp 8>"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

window_run() {
  local dir=$work/w$1
  SYMULACJE_DEVICE=window SYMULACJE_SNAPSHOTS=$dir "$bin/orbita" </dev/null >/dev/null 2>&1 &
  local pid=$!
  pids+=("$pid")
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --name '^orbita$' 2>/dev/null | head -1) && [ -n "$id" ] && break
    sleep 0.05
  done
  xdotool windowfocus --sync "$id"
  for answer in $answers; do
    xdotool type --delay 5 "$answer"
    xdotool key Return
  done
  local start
  start=$(now)
  wait_for_flight_end "$dir"
  echo "$(now) - $start" | bc
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

median() { sort -n "$1" | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
# Taken in turns, so that a change in the machine's load weighs on both alike.
for i in $(seq "$runs"); do
  headless_run "$i" >>"$work/headless"
  window_run "$i" >>"$work/window"
done
headless=$(median "$work/headless")
window=$(median "$work/window")
echo "flight with time step $step, median of $runs runs:"
echo "  headless: $headless s"
echo "  window:   $window s"
echo "  speed in the window: $(echo "scale=3; $headless / $window" | bc) of headless"
