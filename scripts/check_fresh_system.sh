#!/usr/bin/env bash
# Checks that scripts/packages.txt is complete: builds a minimal Debian 12 root
# (debootstrap --variant=minbase), clones the current branch into it and runs
# .ci/run there as CI does, from a clean clone with nothing else installed.
# Not part of CI: it downloads a system and takes several minutes.
#
#   sudo scripts/check_fresh_system.sh [--keep] [branch]
#
# The commit tested is the branch's last commit (uncommitted work is not seen).
# The run lives in private mount and process namespaces: its mounts and any
# process it leaves (an X server, say) go when it ends, even when it is killed.
# The root folder is removed unless --keep is given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
repo="$(git -C "$here/.." rev-parse --show-toplevel)"

keep=0
if [[ "${1:-}" == "--keep" ]]; then keep=1; shift; fi
branch="${1:-$(git -C "$repo" rev-parse --abbrev-ref HEAD)}"
mirror="${QV_DEBIAN_MIRROR:-http://deb.debian.org/debian}"

if [[ $(id -u) -ne 0 ]]; then
  echo "run as root (debootstrap and chroot need it)" >&2
  exit 2
fi
if ! command -v debootstrap >/dev/null; then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap
fi

root="$(mktemp -d "${QV_FRESH_PARENT:-/var/tmp}/qv_fresh_XXXXXX")"
log="$root.debootstrap.log"
cleanup() {
  if [[ $keep -eq 1 ]]; then
    echo "kept: $root"
  else
    rm -rf --one-file-system "$root" "$log"
  fi
}
trap cleanup EXIT

start=$(date +%s)
echo "== debootstrap minbase bookworm into $root"
debootstrap --variant=minbase bookworm "$root" "$mirror" >"$log" 2>&1 || {
  tail -n 30 "$log"; exit 1; }
cp /etc/resolv.conf "$root/etc/resolv.conf"

echo "== clean clone of $branch"
git clone --quiet --no-hardlinks --branch "$branch" "$repo" "$root/src/quorval"
git -C "$root/src/quorval" log --oneline -1

echo "== bash .ci/run inside the fresh system"
ci_start=$(date +%s)
status=0
# The mounts below vanish with the namespace, whatever happens.
unshare --mount --pid --fork --propagation private -- bash -euo pipefail -c '
  root="$1"
  mount -t proc proc "$root/proc"
  mount -t sysfs sysfs "$root/sys"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    bash -c "cd /src/quorval && bash .ci/run"
' _ "$root" || status=$?
end=$(date +%s)

echo "== .ci/run exited with $status; CI part $((end - ci_start)) s, whole check $((end - start)) s"
exit $status
