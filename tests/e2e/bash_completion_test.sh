#!/usr/bin/env bash
# The bash completion of symulacje: the first word completes to programs'
# names and options, later words to nothing.
#   bash_completion_test.sh COMPLETION_FILE SYMULACJE PROGRAM...
# with the programs of the build's list.
set -uo pipefail
source "$1"
command=$2
shift 2
programs="$*"
status=0
# expect CWORD "WORDS..." "REPLY..."
expect() {
  local cword=$1 words=$2 wanted=$3
  read -ra COMP_WORDS <<<"$words"
  [ "${words: -1}" = " " ] && COMP_WORDS+=("")
  COMP_CWORD=$cword
  _symulacje "$command" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]:-}"
  local got="${COMPREPLY[*]}"
  if [ "$got" != "$wanted" ]; then
    echo "completing '$words': got '$got', wanted '$wanted'" >&2
    status=1
  fi
}
expect 1 "symulacje gi" "gielda"
expect 1 "symulacje s" "stopnie staz"
expect 1 "symulacje --l" "--list"
expect 1 "symulacje " "$programs --list --help --version"
expect 2 "symulacje gielda " ""
exit $status
