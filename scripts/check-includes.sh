#!/usr/bin/env bash
# Fails when an include of ours points the wrong way. Every include names its
# folder, and the layers only point down: programs -> dos.hpp -> runtime ->
# devices -> core. Tests, benchmarks and fuzz targets may use every part.
set -euo pipefail
cd "$(dirname "$0")/.."

status=0
# check FILE ALLOWED-PREFIX...: every quoted include of FILE starts with one of
# the prefixes (a prefix ending in .hpp must match whole).
check() {
  local file=$1
  shift
  local line number name ok prefix
  while IFS= read -r line; do
    number=${line%%:*}
    name=${line#*\"}
    name=${name%%\"*}
    ok=0
    if [[ $name != *..* ]]; then
      for prefix in "$@"; do
        if [[ $prefix == *.hpp ]]; then [[ $name == "$prefix" ]] && ok=1
        else [[ $name == "$prefix"* ]] && ok=1
        fi
      done
    fi
    if [ $ok -eq 0 ]; then
      echo "$file:$number: #include \"$name\" may not be used here (allowed: $*)" >&2
      status=1
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"' "$file" || true)
}

# The tracked sources, or every source outside a git work tree.
sources() {
  if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then git ls-files -- "$@"
  else find "$@" -type f 2>/dev/null; fi | grep -E '\.(cpp|hpp)$' || true
}

for f in $(sources console/core console/tools); do check "$f" core/; done
for f in $(sources console/devices); do check "$f" core/ devices/; done
for f in $(sources console/runtime); do check "$f" core/ devices/ runtime/ dos.hpp; done
check console/include/dos.hpp core/
# The folders of the programs, from the build's list.
mapfile -t program_folders < <(cmake -P cmake/programs.cmake | cut -d' ' -f2 | sort -u)
if [ ${#program_folders[@]} -eq 0 ]; then
  echo "check-includes: cmake -P cmake/programs.cmake listed no programs" >&2
  exit 1
fi
for f in $(sources "${program_folders[@]}" tests/programs); do check "$f" dos.hpp; done
# The symulacje command and its menu: over dos.hpp, with code page 852,
# the escapes of what a message quotes, where the running program is, and
# the programs' names.
for f in $(sources launcher); do
  check "$f" dos.hpp core/cp852.hpp core/key.hpp core/printable.hpp devices/platform/program_location.hpp \
    generated/program_names.hpp launcher/
done
for f in $(sources tests bench fuzz | grep -v '^tests/programs/'); do
  check "$f" core/ devices/ runtime/ dos.hpp support/ unit/ e2e/ models/ bench/ fuzz/ generated/
done
exit $status
