#!/bin/sh
# Runs a command where /proc is an empty directory, as in a chroot or a
# minimal container: in a mount namespace of its own (root only), with an
# empty file system mounted over /proc there alone.
#   without_proc.sh COMMAND [ARGUMENT...]
# The namespace's mounts are made private before anything is mounted, so
# that nothing reaches the machine's; where / is no mount point (a chroot)
# that is done for /proc, and where neither can be, nothing is run.
exec unshare -m --propagation unchanged -- sh -c '
  mount --make-rprivate / 2>/dev/null || mount --make-private /proc || exit 125
  mount -t tmpfs none /proc || exit 125
  exec "$@"' sh "$@"
