#!/bin/sh
# with_fuse.sh SERVER COMMAND...: runs COMMAND with STALL_FS=SERVER when the FUSE test server was
# built and can be mounted here; else says why and exits 77, which CTest counts as skipped.
server=$1
shift
skip() {
    echo "skipped: $1" >&2
    exit 77
}
[ -x "$server" ] || skip "the FUSE test server was not built (install libfuse3-dev and pkg-config)"
[ -c /dev/fuse ] || skip "/dev/fuse is missing"
command -v fusermount3 >/dev/null 2>&1 || skip "fusermount3 is not installed (package fuse3)"
probe=$(mktemp -d)
mkdir "$probe/m"
if ! STALL_RELEASE=/ "$server" "$probe/m" 2>"$probe/err" || [ ! -d "$probe/m/q1t/tgt" ]; then
    reason=$(cat "$probe/err")
    fusermount3 -u "$probe/m" 2>/dev/null
    rm -rf "$probe"
    skip "a FUSE file system cannot be mounted here: $reason"
fi
fusermount3 -u "$probe/m"
rm -rf "$probe"
# In a process namespace of its own where one can be made: a fault that signals every process the
# user may signal (kill(-1, ...)) then ends the suite's own processes, not the machine's.
if unshare --pid --fork --mount-proc true 2>/dev/null; then
    STALL_FS=$server exec unshare --pid --fork --mount-proc "$@"
fi
STALL_FS=$server exec "$@"
