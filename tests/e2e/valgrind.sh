#!/usr/bin/env bash
# Real searches of z_subprg under valgrind: each must end with the exit code it should have and
# without a memory error or a definite leak. Usage: tests/e2e/valgrind.sh path/to/z_subprg
# (a dynamically linked build: valgrind cannot follow the allocator of a static one).
set -euo pipefail
z=$(realpath "$1")
t=$(mktemp -d)
trap 'cd /; rm -rf "$t"' EXIT
cd "$t"
mkdir -p alpha/docs atlas/tools 'it'\''s $(x)/inner' empty
mkdir -p wide/a{1..120}/b{1..120}  # enough for the step budget to run out
failures=0

# valgrind does not know openat2 and answers ENOSYS, which the read-ahead workers meet with their
# fallback for older kernels: its warning about that is no finding. Anything else in the log is.
findings() {
  grep -v -e '^--[0-9]*-- WARNING: unhandled amd64-linux syscall: 437$' \
    -e '^--[0-9]*-- You may be able to write your own handler[.]$' \
    -e '^--[0-9]*-- Read the file README_MISSING_SYSCALL_OR_IOCTL[.]$' \
    -e '^--[0-9]*-- Nevertheless we consider this a bug[.]  Please report$' \
    -e '^--[0-9]*-- it at http://valgrind[.]org/support/bug_reports[.]html[.]$' "$1"
}

# check EXPECTED-EXIT ARG...: runs z_subprg with the arguments under valgrind.
check() {
  local want=$1 got=0
  shift
  valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
    --log-file="$t/vg.log" "$z" "$@" >"$t/out" 2>"$t/err" </dev/null || got=$?
  # valgrind's error exit code is also the program's "not found": the log tells them apart.
  if [ "$got" -ne "$want" ] || findings "$t/vg.log" >/dev/null; then
    printf 'valgrind: z_subprg %q... exited %s, wanted %s\n' "$1" "$got" "$want"
    findings "$t/vg.log" || true
    cat "$t/err"
    failures=$((failures + 1))
  fi
}

check 1                                  # usage
check 1 a/b                              # separator message
check 0 .a t                             # relative search with backtracking
check 0 ".it's" inn                      # a name that is quoted
check 1 .a zz                            # not found
check 1 .wide a b zz                     # step budget
DIRHOP_READ_AHEAD=2 check 1 .wide a b zz # with read-ahead workers, whatever the cache
DIRHOP_DRIVE_T="$t" DIRHOP_DRIVE_E="$t/empty" check 0 e: t: alp doc  # two drives
DIRHOP_DRIVE_T="$t" check 1 q: t: alp    # a drive that is not there
cd empty && rmdir "$t/empty" && check 1 .a && cd "$t"  # deleted current directory
check 1 .a "$(printf 'x%.0s' $(seq 100000))"  # a 100,000-byte argument
valgrind -q --error-exitcode=1 --leak-check=full --errors-for-leak-kinds=definite \
  --log-file="$t/vg.log" "$z" .alp >/dev/full 2>/dev/null && failures=$((failures + 1))
if findings "$t/vg.log"; then failures=$((failures + 1)); fi  # write failure

[ "$failures" -eq 0 ] || { echo "valgrind: $failures failing runs"; exit 1; }
echo "valgrind: every run clean"
