#!/usr/bin/env bash
# The programs in WebAssembly, tested: builds the site and the node programs
# (scripts/web.sh), runs the browser tests in headless Chromium against the
# native build, and the native end-to-end tests against the node programs.
#   scripts/test-web.sh [NATIVE-BUILD]     (default build/, already built)
# Against the node programs run the dialogue and fidelity suites, as
# against the aarch64 programs; the hostile-input matrix (four minutes more
# under node on two cores; `-L hostile` on demand) and the 16-bit sweeps run
# against the native and the soft-real builds, and the terminal, window,
# menu and hostile-environment runs need the native programs (node reopens
# closed standard descriptors and ignores SIGPIPE before a program starts).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "${1:-$top/build}" && pwd)
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
command -v npm >/dev/null || { echo "npm is missing (Debian packages it apart from node: apt-get install npm)" >&2; exit 1; }

"$top/scripts/web.sh" "$top/build-web"

(cd "$top/tests/browser" && npm ci --no-audit --no-fund --loglevel=error)
SYMULACJE_NATIVE_BIN="$native/bin" SYMULACJE_SITE="$top/build-web/site" \
  node --test "$top/tests/browser/"

SYMULACJE_TEST_PROGRAMS="$top/build-web/bin" SYMULACJE_TEST_LAUNCHER=node \
  ctest --test-dir "$native" --output-on-failure -j"$jobs" -L 'dialogue|fidelity'
