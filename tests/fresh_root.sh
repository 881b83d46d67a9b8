#!/usr/bin/env bash
# tests/fresh_root.sh: the README's first two commands, exactly as written, on a minimal system.
# Builds a minimal root of this machine's distribution (mmdebstrap --variant=minbase, from the
# apt sources this machine is configured with), copies the checkout in and, as root with no sudo
# there, runs the first command (build, search /usr) and then the second (install what the tests
# need, build, run every test). Then, as a user with sudo and with make removed, the first command
# again, which must install make through sudo. Fails when any of them fails.
# Needs root, mmdebstrap, unshare and git; about a minute for the root, plus the installs and builds.
# DIRHOP_FRESH_ROOT_KEEP=1 keeps the root (its path is shown) for a look after a failure.
#   tests/fresh_root.sh --make DIR   only makes the minimal root in DIR (new or empty), so that a
#                                    caller can make it while other work runs
#   tests/fresh_root.sh --in DIR     runs the commands in the root made so, and removes it
set -euo pipefail
mode=all given_root=''
case ${1-} in
  --make | --in) mode=${1#--} given_root=${2:?usage: fresh_root.sh [--make DIR | --in DIR]} ;;
  '') ;;
  *) echo "usage: fresh_root.sh [--make DIR | --in DIR]" >&2; exit 2 ;;
esac

repo=$(cd "$(dirname "$0")/.." && pwd)
say() { printf 'fresh_root: %s\n' "$*" >&2; }

[ "$(id -u)" -eq 0 ] || { say "needs root (mmdebstrap, chroot)"; exit 1; }
for tool in mmdebstrap unshare git apt-config; do
  command -v "$tool" >/dev/null || { say "needs $tool"; exit 1; }
done

# The README's first fenced block: the build command, then the test command.
mapfile -t commands < <(awk '/^```/ { if (++fence == 2) exit; next } fence == 1' "$repo/README.md")
[ "${#commands[@]}" -eq 2 ] || { say "the README's first block should hold two commands"; exit 1; }

# The suite and the sources of this machine: each sources file that names the suite, as apt reads
# them (sources.list and sources.list.d/*.list, *.sources).
# shellcheck source=/dev/null
. /etc/os-release
suite=${VERSION_CODENAME:?/etc/os-release names no release}
sourcelist='' parts=''
eval "$(apt-config shell sourcelist Dir::Etc::sourcelist/f parts Dir::Etc::sourceparts/d)"
sources=()
for f in "$sourcelist" "$parts"*.list "$parts"*.sources; do
  [ -f "$f" ] || continue
  if grep -Eq "^[[:space:]]*(Suites:.*[[:space:]]|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?[^[:space:]]+[[:space:]]+)$suite([[:space:]]|-|$)" "$f"; then
    sources+=("$f")
  fi
done
[ "${#sources[@]}" -gt 0 ] || { say "no apt sources file of this machine names $suite"; exit 1; }

if [ "$mode" = all ]; then
  root=$(mktemp -d /var/tmp/dirhop-fresh-root.XXXXXX)
elif [ "$mode" = make ]; then
  mkdir -p "$given_root"
  root=$(cd "$given_root" && pwd)
  [ -z "$(ls -A "$root")" ] || { say "$root is not empty"; exit 1; }
else
  root=$(cd "$given_root" && pwd)
  [ -e "$root/.made" ] || { say "$root was not made by fresh_root.sh --make"; exit 1; }
fi
cleanup() {
  if [ "${made-}" = 1 ]; then
    return 0 # made for a later --in
  elif [ "${DIRHOP_FRESH_ROOT_KEEP:-0}" = 1 ]; then
    say "the root is kept in $root"
  else
    rm -rf --one-file-system "$root"
  fi
}
trap cleanup EXIT

if [ "$mode" = in ]; then
  rm "$root/.made"
else
  say "minimal $suite root in $root, from ${sources[*]}"
  # Unsafe I/O only makes dpkg skip its syncs: the root is thrown away after the test.
  mmdebstrap --variant=minbase --quiet --dpkgopt=force-unsafe-io "$suite" "$root" "${sources[@]}" </dev/null
  if [ "$mode" = make ]; then
    : >"$root/.made"
    made=1
    exit 0
  fi
fi

# The checkout as git sees it (tracked and new files, uncommitted changes included; no build trees).
copy_checkout() {
  mkdir -p "$root$1"
  git -C "$repo" ls-files -z --cached --others --exclude-standard |
    (cd "$repo" && xargs -0 tar -cf - --no-recursion --ignore-failed-read) | tar -xf - -C "$root$1"
}
copy_checkout /root/dirhop
# The certificate authorities this machine was told to trust (a network whose connections a local
# authority signs): a new system on the same network is told the same, and its packages' install
# takes them in.
for ca in /usr/local/share/ca-certificates/*.crt; do
  [ -f "$ca" ] || continue
  mkdir -p "$root/usr/local/share/ca-certificates"
  cp "$ca" "$root/usr/local/share/ca-certificates/"
done

# Runs a shell command in the root, in a mount namespace of its own (proc, sys, dev) that ends with
# it, with the clean environment of a new login.
in_root() {
  local user=$1 home=$2 cmd=$3
  # shellcheck disable=SC2016 # the inner shell expands them
  unshare --mount --propagation private -- sh -euc '
    root=$1 user=$2 home=$3 cmd=$4
    # The root a mount of its own, as on a real system, where a test may make a namespace of its own.
    mount --bind "$root" "$root"
    mount -t proc proc "$root/proc"
    mount --rbind /sys "$root/sys"
    mount --rbind /dev "$root/dev"
    exec chroot "$root" runuser -u "$user" -- env -i HOME="$home" USER="$user" LOGNAME="$user" \
      PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin sh -c "cd ~/dirhop && $cmd"
  ' sh "$root" "$user" "$home" "$cmd" </dev/null
  local status=$?
  echo >&2 # the result command has no line end
  return "$status"
}

for i in 0 1; do
  say "as root: ${commands[$i]}"
  in_root root /root "${commands[$i]}" || { say "failed as root: ${commands[$i]}"; exit 1; }
done

say "as a user with sudo, make removed: ${commands[0]}"
in_root root /root 'apt-get install -y -q --no-install-recommends sudo >&2 &&
  apt-get remove -y -q make >&2 && useradd -m dev &&
  echo "dev ALL=(ALL) NOPASSWD: ALL" >/etc/sudoers.d/dev && mkdir /home/dev/dirhop'
copy_checkout /home/dev/dirhop
chroot "$root" chown -R dev:dev /home/dev/dirhop
in_root dev /home/dev "${commands[0]}" || { say "failed as a user with sudo: ${commands[0]}"; exit 1; }
say "both commands work"
