#!/usr/bin/env bash
# The binaries carry Debian's hardening: relocations read-only and bound at
# start (relro, bind-now), a stack protector in each, and, in each
# executable, the checked forms of the C library's string and output calls.
#   hardening_test.sh EXECUTABLE... -- MODULE...
set -uo pipefail
status=0
fail() {
  echo "hardening: $*" >&2
  status=1
}
kind=executable
for binary in "$@"; do
  if [ "$binary" = -- ]; then
    kind=module
    continue
  fi
  readelf -dW "$binary" | grep -qE '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' || fail "$binary is not bound at start (bind-now)"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$binary has no read-only relocations (relro)"
  symbols=$(readelf --dyn-syms -W "$binary")
  grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$binary has no stack protector"
  if [ $kind = executable ]; then
    grep -qE ' __[a-z]+_chk' <<<"$symbols" || fail "$binary calls no checked function (_FORTIFY_SOURCE)"
  fi
done
exit $status
