#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number
# of seconds (default 15), several at a time. Findings are left in
# build-fuzz/findings/<target>/ and make the command fail.
#   scripts/fuzz.sh          a short bounded run, as the test command does
#   scripts/fuzz.sh 3600     a long run
set -euo pipefail
seconds=${1:-15}
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
CXX=clang++ cmake -S . -B build-fuzz -DSYMULACJE_FUZZ=ON -DSYMULACJE_WERROR=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-fuzz -j"$(nproc)"

run_one() {
  local target=$1 seconds=$2 top=$3
  local name=${target%_fuzzer}
  name=${name%_dialogue}
  local corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
  mkdir -p "$corpus" "$findings"
  [ -d "$top/fuzz/corpus/$name" ] && cp -n "$top/fuzz/corpus/$name"/* "$corpus"/ 2>/dev/null || true
  if build-fuzz/bin/"$target" -max_total_time="$seconds" -max_len=4096 -timeout=30 -rss_limit_mb=4096 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" >"build-fuzz/findings/$target.log" 2>&1; then
    echo "$target: $(grep -E '^stat::number_of_executed_units' "build-fuzz/findings/$target.log" | awk '{print $2}') runs, no finding"
  else
    echo "$target: FINDING, see build-fuzz/findings/$target.log"
    tail -n 30 "build-fuzz/findings/$target.log"
    return 1
  fi
}
export -f run_one
targets=$(cd build-fuzz/bin && ls ./*_fuzzer | sed 's|^\./||')
printf '%s\n' $targets | xargs -P "$(nproc)" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$top"
