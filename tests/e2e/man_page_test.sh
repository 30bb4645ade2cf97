#!/usr/bin/env bash
# The man page: formats without a warning, has the sections a man page has
# in their order, and says what the command's --help and the README say:
# the same options, every setting, every exit status in the README's words,
# every module the build makes, and where to report a problem.
#   man_page_test.sh PAGE SYMULACJE README [MODULE...]
set -uo pipefail
page=$1 command=$2 readme=$3
shift 3
status=0
fail() {
  echo "man page: $*" >&2
  status=1
}

warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || fail "formatting warns: $warnings"
# Each paragraph on one line.
text=$(LC_ALL=C MANWIDTH=2000 man --no-hyphenation --no-justification -l "$page" 2>/dev/null | col -bx)

sections=$(grep -E '^[A-Z][A-Z ]+$' <<<"$text" | tr '\n' '|')
wanted="NAME|SYNOPSIS|DESCRIPTION|PROGRAMS|OPTIONS|ENVIRONMENT|EXIT STATUS|FILES|EXAMPLES|REPORTING BUGS|COPYRIGHT|SEE ALSO|"
[ "$sections" = "$wanted" ] || fail "the sections are $sections, not $wanted"

# section NAME: the rendered section's lines.
section() { awk -v name="$1" '/^[A-Z][A-Z ]+$/ {on = ($0 == name); next} on' <<<"$text"; }
# tags NAME: the words of the section's .TP headings in the page's source.
tags() {
  awk -v name="$1" '/^\.SH / {on = ($0 == ".SH " name); next} on && tag {print; tag = 0} on && /^\.TP/ {tag = 1}' "$page" |
    sed 's/\\-/-/g; s/"[^"]*"/ /g; s/^\.[A-Z]* //' | tr ' ' '\n' | grep -v '^$' | sort -u
}

# The options of --help, and no other.
help=$("$command" --help)
help_options=$(sed -n '/^Options:/,/^$/p' <<<"$help" | grep -oE '^ +(-[a-z], )?--?[a-z]*' | tr ', ' '\n\n' |
  grep -v '^$' | sort -u)
[ "$(tags OPTIONS)" = "$help_options" ] || fail "OPTIONS has $(tags OPTIONS | tr '\n' ' '), --help $(tr '\n' ' ' <<<"$help_options")"

# Every setting of --help and the README's table, and what else is read.
environment=$(tags ENVIRONMENT)
settings=$( (grep -oE 'SYMULACJE_[A-Z_]+' <<<"$help"
  sed -n '/^## Settings/,/^## /p' "$readme" | grep -oE '^\| `[A-Z_]+`' | tr -d '|` ') | sort -u)
for variable in $settings LANG LC_ALL LC_CTYPE TERM COLORTERM DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER; do
  grep -qx "$variable" <<<"$environment" || fail "ENVIRONMENT has no $variable"
done

# The README's exit statuses in its words, in its order.
normal() { tr '[:upper:]' '[:lower:]' | tr -d '`' | sed 's/  */ /g; s/^ //; s/[ .]*$//'; }
statuses=$(section "EXIT STATUS" | awk '
  /^       [0-9]/ { sub(/^ +/, ""); split($0, part, /  +/); if (part[2] != "") print part[1] "\t" part[2]; else pending = part[1]; next }
  pending != "" && /^ +[^ ]/ { sub(/^ +/, ""); print pending "\t" $0; pending = "" }')
man_order=""
while IFS=$'\t' read -r code words; do
  man_order+="$code "
done <<<"$statuses"
readme_order=""
while IFS='|' read -r _ code words _; do
  code=$(tr -d ' ' <<<"$code")
  readme_order+="$code "
  said=$(awk -F'\t' -v code="$code" '$1 == code {print $2}' <<<"$statuses" | normal)
  [ -n "$said" ] || { fail "EXIT STATUS has no $code"; continue; }
  words=$(normal <<<"$words")
  [[ $said == "$words"* ]] || fail "EXIT STATUS $code says '$said', the README '$words'"
done < <(sed -n '/^| exit status |/,/^$/p' "$readme" | grep -E '^\| [0-9]+ \|')
[ "$(tr -d ',' <<<"$man_order" | sed 's/126 127 //')" = "$readme_order" ] ||
  fail "EXIT STATUS lists $man_order, the README $readme_order"

for module in "$@"; do
  section FILES | grep -q "${module##*/}" || fail "FILES does not name ${module##*/}"
done

bugs=$(section "REPORTING BUGS")
[ -n "$bugs" ] || fail "REPORTING BUGS is empty"
if grep -q '"Reporting problems"' <<<"$bugs"; then
  grep -qx '## Reporting problems' "$readme" || fail "the README has no section Reporting problems"
fi
exit $status
