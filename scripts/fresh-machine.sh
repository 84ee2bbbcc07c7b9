#!/usr/bin/env bash
# Runs .ci/run as CI runs it, on a machine nobody set up by hand: a new Debian 12
# system made with mmdebstrap, a clean clone of this repository's committed HEAD
# in it, the mounts a machine has, CI=true, no standard input, and as few cores
# as CI may get.
#
#   scripts/fresh-machine.sh [--cores N] [NAME=VALUE...]
#
# --cores N   the cores the run may use (default 2: the smallest CI machine)
# NAME=VALUE  put into the run's environment as well, e.g. COLORTERM=truecolor
#             NO_COLOR=1, to show that the shell that starts the tests does not
#             change their result
#
# The system takes its packages from the same archive as this machine's apt
# sources. It is made in a new folder under /var/tmp (or $VELKORN_FRESH_ROOT),
# removed at the end unless VELKORN_FRESH_KEEP=1. Needs root; the exit status
# is .ci/run's.
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$PWD

cores=2
extra_environment=()
while [ $# -gt 0 ]; do
    case $1 in
    --cores) cores=$2; shift 2 ;;
    *=*) extra_environment+=("$1"); shift ;;
    *) echo "usage: scripts/fresh-machine.sh [--cores N] [NAME=VALUE...]" >&2; exit 2 ;;
    esac
done
[ "$(id -u)" -eq 0 ] || { echo "scripts/fresh-machine.sh makes a system and mounts into it: run it as root" >&2; exit 2; }
if ! command -v mmdebstrap >/dev/null; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q mmdebstrap >/dev/null
fi

# The first N cores this process may use.
available=$(taskset -pc $$ | sed 's/.*: //')
core_list=$(python3 -c '
import sys
cores = []
for part in sys.argv[1].split(","):
    low, _, high = part.partition("-")
    cores += range(int(low), int(high or low) + 1)
print(",".join(map(str, cores[:int(sys.argv[2])])))' "$available" "$cores")

root=$(mktemp -d "${VELKORN_FRESH_ROOT:-/var/tmp}/velkorn-fresh.XXXXXX")
cleanup() {
    if [ "${VELKORN_FRESH_KEEP:-0}" = 1 ]; then
        echo "the system is kept in $root"
    else
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT

# The archive this machine's apt uses: its sources, in either format.
sources=()
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$f" ] && sources+=("$f")
done
echo "== a new Debian 12 system in $root"
mmdebstrap --variant=apt --include=ca-certificates,git bookworm "$root" "${sources[@]}"

# What a CI machine has beside the system: the name service, the repository
# cloned as it is committed, and the shared folder beside it.
cp /etc/resolv.conf "$root/etc/resolv.conf"
git clone -q --no-local "$repository" "$root/ci/velkorn"
if [ -d "$repository/../shared" ]; then
    cp -r "$repository/../shared" "$root/ci/shared"
    chmod -R a-w "$root/ci/shared"
fi

# The mounts live in a namespace of their own, so they go when the run ends,
# however it ends. The terminals are a new devpts instance: a test's
# pseudo-terminals are the new system's, not this machine's.
echo "== .ci/run on cores $core_list with CI=true"
status=0
unshare --mount --propagation private -- /usr/bin/env root="$root" core_list="$core_list" bash -euo pipefail -c '
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --bind /dev "$root/dev"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
    mount --bind "$root/dev/pts/ptmx" "$root/dev/ptmx"
    mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    exec taskset -c "$core_list" chroot "$root" "$@"
' fresh-machine /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    HOME=/root CI=true "${extra_environment[@]}" \
    bash -c 'cd /ci/velkorn && exec bash .ci/run' </dev/null || status=$?
echo "== .ci/run ended with status $status"
exit "$status"
