#!/usr/bin/env bats
# A FUSE file system whose server stops answering in some directories (stall_fs.c), through the
# real z_subprg: the search skips them within the time limit, the caller's $(...) returns as fast,
# and nothing is left behind once the server answers again. STALL_FS names the server.

load common

setup() {
  common_setup
  : "${STALL_FS:?STALL_FS must name the FUSE test server}"
  cp "$Z_SUBPRG" "$T/z"  # its own copy, so that its processes can be told from any other
  mkdir "$T/m"
  STALL_RELEASE=$T/release "$STALL_FS" "$T/m"
}

teardown() {
  touch "$T/release"
  fusermount3 -u "$T/m" 2>/dev/null || { sleep 1; fusermount3 -uz "$T/m"; }
  common_teardown
}

# Runs the copy of z_subprg like run_cmd and sets elapsed (ms).
timed_z() {
  local start
  start=$(date +%s%N)
  run_cmd "$T/z" "$@"
  elapsed=$((($(date +%s%N) - start) / 1000000))
}

# The processes of the copy of z_subprg that are still running (zombies are gone but unreaped).
left_behind() {
  local pid
  for pid in $(pgrep -x z); do
    [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$T/z" ] || continue
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] && continue
    echo "$pid"
  done
}

no_answer() { printf 'dirhop: skipped %s: no answer within the time limit\n\r' "$1"; }

@test "a directory whose listing never answers is skipped within the limit" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  timed_z m: q1 tgt
  expect 0 "cd $T/m/q1t/tgt" "searching M:"$'\n\r'"$(no_answer "$T/m/q1")"
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a directory that cannot even be entered is skipped within the limit" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  timed_z m: p q2 tgt
  expect 0 "cd $T/m/p2/q2t/tgt" "searching M:"$'\n\r'"$(no_answer "$T/m/p1/q2")"
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a shell's command substitution returns as fast, and nothing is left once released" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  start=$(date +%s%N)
  out=$("$T/z" m: p q2 tgt 2>/dev/null)
  elapsed=$((($(date +%s%N) - start) / 1000000))
  [ "$out" = "cd $T/m/p2/q2t/tgt" ]
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  [ -n "$(left_behind)" ]  # the abandoned helpers, still waiting for the file system
  touch "$T/release"
  for _ in $(seq 50); do [ -z "$(left_behind)" ] && break; sleep 0.1; done
  [ -z "$(left_behind)" ] || { ps -o pid,stat,args -p "$(left_behind | tr '\n' ,)0"; return 1; }
}

@test "a link into the stalled file system costs nothing unless its name matters" {
  mkdir -p here/dir1/tgt
  ln -s "$T/m/p1/q2/inner" here/zlink
  export DIRHOP_DRIVE_L=$T/here
  # Well under a limit of 5 s: the link was never looked at.
  DIRHOP_TIMEOUT=5000 timed_z l: dir tgt
  expect 0 "cd $T/here/dir1/tgt" "searching L:"
  [ "$elapsed" -lt 2500 ] || { echo "took $elapsed ms"; return 1; }
  DIRHOP_TIMEOUT=1000 timed_z l: zl
  expect 1 "" "searching L:"$'\n\r'"$(no_answer "$T/here/zlink")Sorry, similar directory names not found."
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a directory whose listing fails with an I/O error is noted" {
  DIRHOP_DRIVE_M=$T/m timed_z m: eio ""
  expect 1 "" "searching M:"$'\n\r'"dirhop: skipped $T/m/eio: the system reported a fault"$'\n\r'"Sorry, similar directory names not found."
}

@test "closed standard output: the helper's socket does not stand in for it" {
  # The drive root is looked at through the helper before anything else is open.
  run_cmd bash -c 'exec "$0" "$@" >&-' env DIRHOP_DRIVE_M="$T/m" "$T/z" m: q1t
  expect 1 "" "searching M:Cannot write the result command to standard output."
}
