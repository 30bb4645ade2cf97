#!/usr/bin/env bash
# shellcheck disable=SC2317  # the steps are called through run, cleanup by the trap
# Runs the README's two commands on a fresh Debian 12, as a new user would:
# makes a minimal root with debootstrap (--variant=minbase bookworm), clones
# this repository's current commit into it, installs there only what the
# README says the first command needs, runs the first command with the worked
# game of gielda as its input and then, as root, `CI=true` and the second.
# Everything it made (mounts, processes, the root) is gone when it ends,
# however it ends. As root; it takes as long as the whole test command.
#   scripts/test-fresh-machine.sh [--under=DIR] [--mirror=URI]
#     --under=DIR   where the root's folder is made (default: $TMPDIR or /tmp)
#     --mirror=URI  the Debian mirror debootstrap uses (default: the one apt
#                   uses here for bookworm, else deb.debian.org)
# The root reaches the registries as this machine does: it gets this
# machine's Debian sources and apt's settings for reaching them, its own
# certificate authorities (/usr/local/share/ca-certificates and the files
# NODE_EXTRA_CA_CERTS or SSL_CERT_FILE name, when not the system's bundle),
# its proxy variables and ~/.npmrc's registry and proxy settings; nothing
# else of this machine goes in.
set -euo pipefail

say() { echo "test-fresh-machine: $*" >&2; }

# Every mount point under the root, deepest last (mountinfo's order).
mounts_under_root() {
  awk -v root="$root" '{
    target = $5
    while (match(target, /\\[0-7][0-7][0-7]/)) {
      code = substr(target, RSTART + 1, 3)
      target = substr(target, 1, RSTART - 1) sprintf("%c", (substr(code, 1, 1) * 64) + (substr(code, 2, 1) * 8) + substr(code, 3, 1)) substr(target, RSTART + 4)
    }
    if (target == root || index(target, root "/") == 1) print target
  }' /proc/self/mountinfo
}
# The processes running inside the root (a test's Xvfb or tmux server outlives its test).
processes_in_root() {
  local p
  for p in /proc/[0-9]*; do
    [ "$(readlink "$p/root" 2>/dev/null)" = "$root" ] && echo "${p#/proc/}"
  done
  return 0
}
cleanup() {
  local status=$?
  trap - EXIT INT TERM
  set +m  # no notice of the job ended below
  if [ -n "$job" ]; then
    kill -TERM -- "-$job" 2>/dev/null || true
    for _ in {1..10}; do
      kill -0 -- "-$job" 2>/dev/null || break
      sleep 1
    done
    kill -KILL -- "-$job" 2>/dev/null || true
  fi
  if [ -n "$root" ] && [ -d "$root" ]; then
    local pids
    mapfile -t pids < <(processes_in_root)
    if [ ${#pids[@]} -gt 0 ]; then
      kill -TERM "${pids[@]}" 2>/dev/null || true
      for _ in {1..10}; do
        mapfile -t pids < <(processes_in_root)
        [ ${#pids[@]} -eq 0 ] && break
        sleep 1
      done
      [ ${#pids[@]} -eq 0 ] || kill -KILL "${pids[@]}" 2>/dev/null || true
    fi
    local mounted
    mapfile -t mounted < <(mounts_under_root | tac)
    for m in "${mounted[@]}"; do umount -l "$m" || say "could not unmount $m"; done
  fi
  if [ -n "$work" ]; then
    if [ -n "$root" ] && findmnt -rn -o TARGET | grep -qF "$root"; then
      say "left $work in place: something is still mounted under it:"
      findmnt -rn -o TARGET | grep -F "$root" >&2
      [ "$status" -ne 0 ] || status=1
    else
      rm -rf --one-file-system "$work"
    fi
  fi
  exit "$status"
}
# run WHAT COMMAND...: runs it as a job of its own and waits, so that a
# signal ends the wait at once and the trap above ends the job and what
# runs in the root; says which step failed, with its status.
run() {
  local what=$1 status=0
  shift
  step=$what
  "$@" </dev/null &
  job=$!
  wait $job || status=$?
  job=
  if [ $status -ne 0 ]; then
    say "FAILED: $what (status $status)"
    exit $status
  fi
}

# This machine's Debian sources as sources.list lines: every package list
# apt has here whose origin is Debian, with its components gathered.
debian_sources() {
  apt-cache policy 2>/dev/null | awk '
    $NF == "Packages" && $2 ~ /^[a-z+]+:\/\// && $3 ~ /\// {
      uri = $2; dist = $3; sub(/\/[^\/]*$/, "", dist); component = $3; sub(/.*\//, "", component)
      next_line = 1; next
    }
    next_line && /^ *release / {
      if ($0 ~ /[ ,]o=Debian(,|$)/) {
        key = uri " " dist
        if (!(key in components)) order[++n] = key
        if (index(" " components[key] " ", " " component " ") == 0) components[key] = components[key] " " component
      }
    }
    { next_line = 0 }
    END { for (i = 1; i <= n; i++) print "deb " order[i] components[order[i]] }'
}

# Copies a file of this machine to the same path inside the root.
carry() {
  mkdir -p "$root$(dirname "$1")"
  cp -L "$1" "$root$1"
}

make_root() {
  if ! command -v debootstrap >/dev/null; then
    say "installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap; }
  fi
  local sources
  sources=$(debian_sources)
  if [ -z "$mirror" ]; then
    mirror=$(awk '$3 == "bookworm" {print $2; exit}' <<<"$sources")
    mirror=${mirror:-http://deb.debian.org/debian}
  fi
  say "debootstrap --variant=minbase bookworm $root $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -n 20 "$work/debootstrap.log" >&2; return 1; }

  # apt: this machine's Debian sources, and its settings for reaching them.
  if [ -n "$sources" ]; then
    echo "$sources" >"$root/etc/apt/sources.list"
  fi
  apt-config dump |
    grep -iE '^Acquire::(Check-Valid-Until|Check-Date|Max-ValidTime|Retries|(http|https|ftp)::(Proxy|Proxy-Auto-Detect|ProxyAutoDetect|Timeout)(::[^ ]*)?) ' \
      >"$root/etc/apt/apt.conf.d/99this-machine" || true
  # Certificate authorities of this machine's own: the root's ca-certificates,
  # when a package brings it there, adds them to the system's bundle.
  if [ -d /usr/local/share/ca-certificates ]; then
    cp -RL /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
  fi
  local file
  for file in "${carried[@]}"; do carry "$file"; done
  # npm: where the registry is and how to reach it, no tokens.
  if [ -f "$HOME/.npmrc" ]; then
    grep -E '^[[:space:]]*((@[^:=]*:)?registry|proxy|https-proxy|noproxy|strict-ssl|cafile)[[:space:]]*=' "$HOME/.npmrc" \
      >"$root/root/.npmrc" || rm -f "$root/root/.npmrc"
    file=$(sed -n 's/^[[:space:]]*cafile[[:space:]]*=[[:space:]]*//p' "$HOME/.npmrc" | tail -n 1)
    [ -z "$file" ] || [ ! -f "$file" ] || carry "$file"
  fi
  # What a booted machine has and debootstrap leaves out: the names of the
  # loopback addresses, and /run and /dev/shm as fresh tmpfs below.
  [ -f "$root/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"

  # The repository as a user clones it, at this commit; no git runs inside.
  git clone -q --no-checkout "$top" "$root/root/symulacje"
  git -C "$root/root/symulacje" fetch -q "$top" "$commit"
  git -C "$root/root/symulacje" checkout -q --detach "$commit"

  # Binds are made private, so that nothing mounted on them reaches this machine's own.
  mount -t proc proc "$root/proc"
  mount --bind /sys "$root/sys" && mount --make-private "$root/sys"
  mount --bind /dev "$root/dev" && mount --make-private "$root/dev"
  mount --bind /dev/pts "$root/dev/pts" && mount --make-private "$root/dev/pts"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=0755,nosuid,nodev tmpfs "$root/run"
  mkdir -p "$root/run/lock" && chmod 1777 "$root/run/lock"
}

# in_root INPUT COMMAND: the command run by bash as root in the clone, its
# standard input from INPUT and no terminal, its output through a pipe.
in_root() {
  local input=$1 status=0
  chroot "$root" env -i "${environment[@]}" bash -c "cd /root/symulacje && $2" <"$input" 2>&1 | cat || status=$?
  return "${status}"
}
# The packages the first command needs, and nothing else, as a user
# installs them: with what they recommend (cmake's make among it).
install_build_packages() {
  in_root /dev/null "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ${build_packages[*]} >/dev/null"
}
# The first command on the worked game, which must end in its loss.
play() {
  printf '%b' "$worked_game" >"$work/worked-game.txt"
  in_root "$work/worked-game.txt" "$build_command" | tee "$work/first-command.out"
  echo  # the game's last line has no line end
  if ! grep -qF "$worked_loss" "$work/first-command.out"; then
    say "the game did not end in \"$worked_loss\""
    return 1
  fi
}


# The whole run; called on the file's last line, which bash reads before it
# runs, so that editing this file during a run (it takes long) changes nothing.
main() {
  under=${TMPDIR:-/tmp}
  mirror=
  for arg in "$@"; do
    case $arg in
      --under=*) under=${arg#--under=} ;;
      --mirror=*) mirror=${arg#--mirror=} ;;
      *)
        echo "usage: scripts/test-fresh-machine.sh [--under=DIR] [--mirror=URI]" >&2
        exit 2
        ;;
    esac
  done

  if [ "$(id -u)" -ne 0 ]; then
    say "run it as root: it makes a root with debootstrap and mounts /proc, /dev and /sys in it"
    exit 2
  fi
  commit=$(git -C "$top" rev-parse HEAD)
  if [ -n "$(git -C "$top" status --porcelain --untracked-files=no)" ]; then
    say "the fresh machine gets commit $commit; the uncommitted changes here are not in it"
  fi

  # The README's two commands, as written: the first two sh blocks, one line each.
  mapfile -t commands < <(awk '/^```sh$/ {block = 1; next} /^```$/ {block = 0; next} block' "$top/README.md" | head -n 2)
  build_command=${commands[0]:-}
  test_command=${commands[1]:-}
  if [ "$test_command" != "scripts/test.sh" ] || [ -z "$build_command" ]; then
    say "the README does not begin with its two commands in sh blocks (found: ${commands[*]:-nothing})"
    exit 1
  fi
  # What the README says the first command needs: g++, CMake, libpng and zlib.
  build_packages=(g++ cmake libpng-dev zlib1g-dev)
  # The worked game: three companies, ten days, equal probability; it ends
  # in the loss below.
  worked_game='A\n100\n10\nB\n50\n20\nC\n20\n30\n10\n1\n\n'
  worked_loss='Niestety grajac na gieldzie straciles 156.32 zlotych.'

  # What goes into the root's environment besides HOME and PATH, and the
  # files of this machine that go in with it: the proxies, and a bundle of
  # certificate authorities other than the system's own.
  environment=(HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
  carried=()
  for name in NODE_EXTRA_CA_CERTS SSL_CERT_FILE; do
    file=${!name:-}
    if [ -n "$file" ] && [ -f "$file" ] && [ "$(realpath "$file")" != /etc/ssl/certs/ca-certificates.crt ]; then
      carried+=("$file")
      environment+=("$name=$file")
    fi
  done
  for name in http_proxy https_proxy ftp_proxy no_proxy HTTP_PROXY HTTPS_PROXY FTP_PROXY NO_PROXY; do
    [ -z "${!name:-}" ] || environment+=("$name=${!name}")
  done

  work=
  root=
  job=
  step="preparing"
  # Each step a job of its own (its own process group), ended whole on the way out.
  set -m
  trap cleanup EXIT
  trap 'say "interrupted while $step"; exit 130' INT
  trap 'say "terminated while $step"; exit 143' TERM

  started=$(date +%s)
  mkdir -p "$under"
  work=$(mktemp -d "$(realpath "$under")/symulacje-fresh.XXXXXX")
  root=$work/root
  run "making the fresh root in $root" make_root
  say "the fresh root is ready ($(($(date +%s) - started)) s); commit $commit in /root/symulacje"

  t=$(date +%s)
  run "installing ${build_packages[*]} in the root (apt-get install)" install_build_packages
  packages_time=$(($(date +%s) - t))
  t=$(date +%s)
  run "the first command, in /root/symulacje: $build_command" play
  first_time=$(($(date +%s) - t))
  say "the first command passed in $first_time s (its packages installed in $packages_time s): $worked_loss"

  t=$(date +%s)
  run "the second command, as root in /root/symulacje: CI=true $test_command" in_root /dev/null "CI=true $test_command"
  second_time=$(($(date +%s) - t))
  say "the second command passed in $second_time s"
  say "both commands passed on a fresh Debian 12 in $(($(date +%s) - started)) s: $build_command ($first_time s), then CI=true $test_command ($second_time s)"
}

top=$(cd "$(dirname "$0")/.." && pwd)
main "$@"; exit
