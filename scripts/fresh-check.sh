#!/usr/bin/env bash
# Runs the README's test command (scripts/test.sh, which installs what is
# missing and then builds and tests) on a clean clone inside a fresh, minimal
# Debian 12 root, the way a new developer's machine first sees it. A package
# that this machine happens to have but setup.sh does not install shows up
# here as a failure. Run it before a change that adds a dependency; it takes
# most of an hour, so CI does not.
#
# usage: scripts/fresh-check.sh [--new-base] [--keep] [TEST_ARGS...]
#   TEST_ARGS     go to scripts/test.sh (for example --quick: stage 1 only)
#   --new-base    make the minimal root again instead of reusing the kept one
#   --keep        leave the root in place afterwards, to look into a failure
#                 (enter it with: chroot "$TARN_FRESH_DIR/root" bash)
# Needs root (debootstrap, mount, chroot) and Debian's package mirror.
# Environment:
#   TARN_FRESH_DIR      work folder (default /var/tmp/tarn32-fresh)
#   TARN_MIRROR         Debian mirror (default: the one this machine's apt uses)
#   TARN_FRESH_CCACHE   folder for the root's compiler cache, kept between
#                       runs (default none: a fresh machine has no cache)
# What is cloned is the commit checked out here (HEAD): uncommitted changes
# are not part of the check.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

new_base=0
keep=0
test_args=()
for arg in "$@"; do
  case "$arg" in
    --new-base) new_base=1 ;;
    --keep) keep=1 ;;
    *) test_args+=("$arg") ;;
  esac
done

if [ "$(id -u)" -ne 0 ]; then
  echo "fresh-check: needs root (debootstrap, mount and chroot)" >&2
  exit 2
fi

work=$(realpath -m "${TARN_FRESH_DIR:-/var/tmp/tarn32-fresh}")
base="$work/bookworm-minbase.tar"
rootfs="$work/root"
commit=$(git -C "$root" rev-parse HEAD)

# The mirror this machine's apt already reaches (through its proxy, if any).
host_mirror() {
  local uri
  uri=$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources 2>/dev/null |
        awk '{print $2}' | grep -E '/debian/?$' | head -n1 || true)
  if [ -z "$uri" ]; then
    uri=$(grep -hsE '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
          awk '{print $2}' | grep -E '/debian/?$' | head -n1 || true)
  fi
  echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${TARN_MIRROR:-$(host_mirror)}
mirror=${mirror%/}
security=${mirror%/debian}/debian-security

mounted=()
entered=0
cleanup() {
  local status=$?
  set +e
  if [ "$entered" -eq 1 ]; then
    # Whatever the tests left running inside (a D-Bus or speech daemon)
    # holds the mounts: end exactly the processes whose root is this one.
    local signal proc
    for signal in TERM KILL; do
      for proc in /proc/[0-9]*; do
        if [ "$(readlink "$proc/root" 2>/dev/null)" = "$rootfs" ]; then
          kill "-$signal" "${proc#/proc/}" 2>/dev/null
        fi
      done
      [ "$signal" = TERM ] && sleep 1
    done
  fi
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}"
  done
  if [ "$keep" -eq 0 ] && [ -d "$rootfs" ]; then
    # Never delete through a mount that is still there: it would reach the
    # host's own /dev or /sys.
    if findmnt -rn -o TARGET | grep -q "^$rootfs/"; then
      echo "fresh-check: mounts remain under $rootfs; not removing it" >&2
    else
      rm -rf --one-file-system "$rootfs"
    fi
  fi
  echo "fresh-check: $([ "$status" -eq 0 ] && echo passed || echo "failed (status $status)") for $commit"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mkdir -p "$work"
if [ -e "$rootfs" ]; then
  if findmnt -rn -o TARGET | grep -q "^$rootfs/"; then
    echo "fresh-check: $rootfs still has mounts (another run?)" >&2
    keep=1
    exit 2
  fi
  rm -rf --one-file-system "$rootfs"
fi

if [ "$new_base" -eq 1 ] || [ ! -s "$base" ]; then
  if ! command -v debootstrap >/dev/null 2>&1; then
    echo "== Installing debootstrap"
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
  fi
  echo "== Making a minimal Debian 12 root from $mirror"
  staging="$work/base-staging"
  rm -rf --one-file-system "$staging"
  debootstrap --variant=minbase bookworm "$staging" "$mirror"
  # Only the root's own files: no cached package files, so the tarball stays small.
  rm -f "$staging"/var/cache/apt/archives/*.deb
  tar -C "$staging" -cf "$base.part" .
  mv "$base.part" "$base"
  rm -rf --one-file-system "$staging"
fi

echo "== Unpacking a fresh root into $rootfs"
mkdir -p "$rootfs"
tar -C "$rootfs" -xf "$base"
cat > "$rootfs/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
EOF
cp /etc/resolv.conf "$rootfs/etc/resolv.conf"
# The same proxy this machine's apt goes through, if it has one.
apt-config dump 2>/dev/null | grep -iE '^Acquire::(http|https)::Proxy ' \
  > "$rootfs/etc/apt/apt.conf.d/90proxy" || rm -f "$rootfs/etc/apt/apt.conf.d/90proxy"

echo "== Cloning $commit"
git clone --quiet --no-local --no-checkout "$root" "$rootfs/root/tarn32"
git -C "$rootfs/root/tarn32" checkout --quiet --detach "$commit"

mount -t proc proc "$rootfs/proc"
mounted+=("$rootfs/proc")
mount -t sysfs sysfs "$rootfs/sys"
mounted+=("$rootfs/sys")
mount --rbind /dev "$rootfs/dev"
# A slave copy: unmounting it later must not take the host's /dev/pts or
# /dev/shm with it.
mount --make-rslave "$rootfs/dev"
mounted+=("$rootfs/dev")
if [ -n "${TARN_FRESH_CCACHE:-}" ]; then
  mkdir -p "$TARN_FRESH_CCACHE" "$rootfs/root/.cache/ccache"
  mount --bind "$TARN_FRESH_CCACHE" "$rootfs/root/.cache/ccache"
  mounted+=("$rootfs/root/.cache/ccache")
fi

echo "== scripts/test.sh ${test_args[*]:-} in the fresh root"
env_vars=(HOME=/root LANG=C.UTF-8 TERM=dumb
          PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin)
for v in http_proxy https_proxy no_proxy HTTP_PROXY HTTPS_PROXY NO_PROXY; do
  [ -n "${!v:-}" ] && env_vars+=("$v=${!v}")
done
entered=1
chroot "$rootfs" /usr/bin/env -i "${env_vars[@]}" /bin/bash -c \
  'cd /root/tarn32 && exec ./scripts/test.sh "$@"' test.sh "${test_args[@]}"
