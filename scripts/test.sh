#!/usr/bin/env bash
# Installs what is missing (as root), then checks everything: the format and
# clang-tidy, the build with every warning an error, every test in the
# ordinary build, the Debian packages, the program suites against our own
# real and against aarch64 programs, every test again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and a short run of each
# fuzz target. What cannot run for a missing package is skipped and named
# at the end; with CI=true a skip fails the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"
scripts/install-dependencies.sh
mapfile -t missing < <(scripts/install-dependencies.sh --missing)
jobs=$(nproc)

skipped=()
# lacking PACKAGE...: those of them that are not installed.
lacking() {
  local p m out=()
  for p in "$@"; do
    for m in "${missing[@]}"; do [ "$p" = "$m" ] && out+=("$p"); done
  done
  echo "${out[*]}"
}
skip() {
  skipped+=("$1 (not installed: $2)")
  echo "test.sh: skipping $1: not installed: $2" >&2
}
# Runs a ctest suite, keeping its output for the list of skipped tests.
suite() {
  local build=$1
  shift
  "$@" ctest --test-dir "$build" --output-on-failure -j"$jobs" 2>&1 | tee "$build/ctest.log"
  local name
  while read -r name; do skipped+=("test $name in $build (it says why in $build/Testing/Temporary/LastTest.log)"); done \
    < <(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$build/ctest.log")
}

need=$(lacking build-essential cmake libpng-dev zlib1g-dev)
if [ -n "$need" ]; then
  echo "test.sh: nothing can be built without: $need (run scripts/install-dependencies.sh as root)" >&2
  exit 1
fi
tests=ON
if [ -n "$(lacking libgtest-dev libgmock-dev libmpfr-dev)" ]; then
  tests=OFF
  skip "every test suite" "$(lacking libgtest-dev libgmock-dev libmpfr-dev)"
fi
window=$(lacking libsdl2-dev console-setup-linux)
if [ -n "$window" ]; then skip "the window device and its tests" "$window"; fi
sixel=$(lacking libsixel-dev pkg-config)
if [ -n "$sixel" ]; then skip "sixel pictures and their tests" "$sixel"; fi

if [ -z "$(lacking clang-format-14)" ]; then
  scripts/check-format.sh
else
  skip "the format check" clang-format-14
fi

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMULACJE_WERROR=ON -DSYMULACJE_TESTS=$tests
cmake --build build -j"$jobs"
if [ -z "$(lacking clang-tidy-14)" ]; then
  scripts/check-tidy.sh build
else
  skip "clang-tidy" clang-tidy-14
fi
if [ $tests = ON ]; then suite build; fi
# The Debian packages made from that build: checked, installed, played, removed.
packaging=$(lacking lintian desktop-file-utils file dpkg-dev)
if [ -z "$packaging" ]; then
  scripts/test-package.sh build
else
  skip "the package test" "$packaging"
fi

# The same programs computing in our own extended real instead of the
# hardware's, and built for aarch64 (our own real there too) and run under
# qemu-user: the dialogue and fidelity suites of the first build run against
# both, and the hostile-input matrix (megabyte digit strings at every real
# prompt) against the first. The 16-bit sweeps and the terminal and window
# runs stay with the first build, as does the matrix for aarch64 (nine times
# slower under qemu). Tests that need the program on this machine skip
# under the launcher by design, so these runs' skips are not listed.
if [ $tests = ON ]; then
  cmake -S . -B build-soft-real -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSYMULACJE_SOFT_REAL=ON -DSYMULACJE_WERROR=ON
  cmake --build build-soft-real -j"$jobs" --target test_programs
  SYMULACJE_TEST_PROGRAMS="$top/build-soft-real/bin" \
    ctest --test-dir build --output-on-failure -j"$jobs" -L 'dialogue|fidelity|hostile'
  aarch64=$(lacking g++-aarch64-linux-gnu qemu-user)
  if [ -z "$aarch64" ]; then
    scripts/arm64-libraries.sh build-aarch64-libraries
    cmake -S . -B build-aarch64 -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake \
      -DSYMULACJE_ARM64_LIBRARIES="$top/build-aarch64-libraries" -DSYMULACJE_WERROR=ON
    cmake --build build-aarch64 -j"$jobs" --target test_programs
    SYMULACJE_TEST_PROGRAMS="$top/build-aarch64/bin" SYMULACJE_TEST_LAUNCHER="qemu-aarch64 -L /usr/aarch64-linux-gnu" \
      ctest --test-dir build --output-on-failure -j"$jobs" -L 'dialogue|fidelity'
  else
    skip "the aarch64 run" "$aarch64"
  fi
fi

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSYMULACJE_SANITIZE=ON -DSYMULACJE_WERROR=ON -DSYMULACJE_TESTS=$tests
cmake --build build-sanitize -j"$jobs"
if [ $tests = ON ]; then
  suite build-sanitize env ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi

# The programs in WebAssembly: the page in Chromium, and under node.
web=$(lacking emscripten chromium nodejs npm)
if [ -n "$web" ]; then
  skip "the WebAssembly build and its tests" "$web"
elif [ $tests = ON ]; then
  scripts/test-web.sh build
fi

# A short bounded run of every fuzz target.
if [ -z "$(lacking clang libclang-rt-dev)" ]; then
  scripts/fuzz.sh 15
else
  skip "the fuzz runs" "$(lacking clang libclang-rt-dev)"
fi

if [ ${#skipped[@]} -gt 0 ]; then
  echo "test.sh: skipped:" >&2
  printf '  %s\n' "${skipped[@]}" >&2
  if [ "${CI:-}" = true ]; then
    echo "test.sh: CI=true, and nothing may be skipped there" >&2
    exit 1
  fi
fi
echo "test.sh: all passed${skipped[*]:+ (with the skips above)}"
