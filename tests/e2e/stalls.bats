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
  # A record of stalls of each test's own, never the user's.
  mkdir -m 700 "$T/run"
  export XDG_RUNTIME_DIR=$T/run
  STALL_RELEASE=$T/release "$STALL_FS" "$T/m"
}

teardown() {
  touch "$T/release"
  # A helper left waiting goes on once released, and may ask the server again: the release file
  # stays until every helper of the run has ended (5 s at most), else a call made after it went
  # would wait for good and hold the suite.
  local waits=50
  while [ -n "$(left_behind)" ] && [ "$((waits -= 1))" -gt 0 ]; do sleep 0.1; done
  # Busy while a released helper is still on its way out: asked again for up to a second.
  local tries=10
  until fusermount3 -u "$T/m" 2>/dev/null; do
    [ "$((tries -= 1))" -gt 0 ] || { fusermount3 -uz "$T/m"; break; }
    sleep 0.1
  done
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
# The note of a directory that the record of stalls skips at once.
no_answer_since() {
  printf 'dirhop: skipped %s: no answer since an earlier search (see STALLS in man dirhop)\n\r' "$1"
}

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

# The notes of directories of the stalled file system, one line each.
no_answers() {
  local path
  for path in "$@"; do no_answer "$path"; done
}

@test "a link to a directory that holds the stalled mount: searched through, from a logical \$PWD, and by \$(...)" {
  mkdir here
  ln -s "$T" here/lnk
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_L=$T/here
  timed_z l: lnk m q1 tgt
  expect 0 "cd $T/here/lnk/m/q1t/tgt" "searching L:"$'\n\r'"$(no_answer "$T/here/lnk/m/q1")"
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  # From the logical $PWD that the shell's cd leaves there; q1's helper is still stuck, so the
  # record skips it at once.
  cd "$T/here/lnk"
  timed_z .m q1 tgt
  cd "$T"
  expect 0 "cd $T/here/lnk/m/q1t/tgt" "$(no_answer_since "$T/here/lnk/m/q1")"
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  # The program ends (workers and all) and the substitution returns within the limit and a second.
  start=$(date +%s%N)
  out=$(timeout 20 "$T/z" l: lnk m q1 tgt 2>/dev/null)
  elapsed=$((($(date +%s%N) - start) / 1000000))
  [ "$out" = "cd $T/here/lnk/m/q1t/tgt" ]
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a listing that never ends: the run's limit holds and the memory stays bounded" {
  local peak=(/usr/bin/time -f %M -o "$T.rss")
  [ -x /usr/bin/time ] || peak=()
  for limits in "DIRHOP_TIMEOUT=0 DIRHOP_RUN_TIMEOUT=3000" "DIRHOP_TIMEOUT=2000"; do
    start=$(date +%s%N)
    run_cmd env $limits DIRHOP_DRIVE_M="$T/m" "${peak[@]}" "$T/z" m: forever e zz
    elapsed=$((($(date +%s%N) - start) / 1000000))
    # Cut by the most entries a listing may hold, or, on a slow machine, by the run's limit first.
    if [[ $limits == *RUN_TIMEOUT* && $err == *"Stack is limited"* ]]; then
      expect 1 "" "searching M:"$'\n\r'"Stack is limited. Be more concrete!"
    else
      expect 1 "" "searching M:"$'\n\r'"$(no_answer "$T/m/forever")Sorry, similar directory names not found."
    fi
    [ "$elapsed" -lt 4000 ] || { echo "$limits: took $elapsed ms"; return 1; }
    [ "${#peak[@]}" -gt 0 ] || continue
    rss=$(tail -n 1 "$T.rss")
    # A sanitizer's shadow memory is no entry kept: its builds are held to the time alone.
    [ "${DIRHOP_TEST_SANITIZED:-0}" = 1 ] || [ "$rss" -le 65536 ] ||
      { echo "$limits: peak RSS $rss kB"; return 1; }
  done
  rm -f "$T.rss"
  [ "${#peak[@]}" -gt 0 ] || skip "the memory bound needs /usr/bin/time (package time); the time limits held"
}

@test "without a runtime directory, ten searches that meet a directory that never answers leave at most two helpers stuck" {
  unset XDG_RUNTIME_DIR
  mkdir "$T/tmp"
  # A limit well apart from the time a search takes that asks nothing, even on a busy machine.
  export TMPDIR=$T/tmp DIRHOP_TIMEOUT=3000 DIRHOP_DRIVE_M=$T/m
  timed_z m: q1 tgt
  expect 0 "cd $T/m/q1t/tgt" "searching M:"$'\n\r'"$(no_answer "$T/m/q1")"
  # The record, in a folder of the user's own, tells the next ones: no wait.
  for _ in $(seq 9); do
    timed_z m: q1 tgt
    expect 0 "cd $T/m/q1t/tgt" "searching M:"$'\n\r'"$(no_answer_since "$T/m/q1")"
    [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  done
  [ "$(left_behind | wc -l)" -le 2 ] || { ps -o pid,stat,args -p "$(left_behind | tr '\n' ,)0"; return 1; }
  [ "$(stat -c %a "$T/tmp/dirhop-$(id -u)")" = 700 ]
  [ "$(stat -c %a "$T/tmp/dirhop-$(id -u)/stalls")" = 600 ]
}

@test "however often a search meets the directories of a dead mount, the stuck helpers stay few, and one note a run" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  # The first search waits for two of the ten, then counts the mount as not answering; one note.
  timed_z m: d d zz
  expect 1 "" "searching M:"$'\n\r'"$(no_answer "$T/m/d/d0")Sorry, similar directory names not found."
  [ "$elapsed" -lt 3000 ] || { echo "took $elapsed ms"; return 1; }
  # While a look-up waits in a directory, the kernel holds its listing too: the next search waits
  # for d itself, once; the ones after skip it at once (under a limit well apart from the time a
  # search that asks nothing takes, even on a busy machine). One note a run.
  timed_z m: d d zz
  expect 1 "" "searching M:"$'\n\r'"$(no_answer "$T/m/d")Sorry, similar directory names not found."
  for _ in 3 4 5 6 7 8 9 10; do
    DIRHOP_TIMEOUT=3000 timed_z m: d d zz
    expect 1 "" "searching M:"$'\n\r'"$(no_answer_since "$T/m/d")Sorry, similar directory names not found."
    [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  done
  [ "$(left_behind | wc -l)" -eq 3 ] || { ps -o pid,stat,args -p "$(left_behind | tr '\n' ,)0"; return 1; }
  # The record is the user's own.
  [ "$(stat -c %a "$T/run/dirhop")" = 700 ]
  [ "$(stat -c %a "$T/run/dirhop/stalls")" = 600 ]
  # Once released, the helpers end, and the mount is asked again.
  touch "$T/release"
  for _ in $(seq 50); do [ -z "$(left_behind)" ] && break; sleep 0.1; done
  [ -z "$(left_behind)" ]
  timed_z m: d d zz
  expect 1 "" "searching M:"$'\n\r'"Sorry, similar directory names not found."
}

@test "two stuck directories of a mount, then a search for a third that answers: found there, not on the next drive" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  mkdir -p h/q1t/tgt
  export DIRHOP_DRIVE_H=$T/h
  timed_z m: d d zz
  expect 1 "" "searching M:"$'\n\r'"$(no_answer "$T/m/d/d0")Sorry, similar directory names not found."
  [ "$(left_behind | wc -l)" -eq 2 ]
  # Not one wait: under a limit well apart from the time a search takes, even on a busy machine.
  DIRHOP_TIMEOUT=3000 timed_z m: h: q1t tgt
  expect 0 "cd $T/m/q1t/tgt" "searching M:"
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a record of stalls: an open folder of one's own is closed; a folder planted in its place is never used, and the record still holds across runs" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  chmod 755 "$T/run" && mkdir -m 755 "$T/run/dirhop" # the user's own, open to others
  timed_z m: d d zz
  expect 1 "" "searching M:"$'\n\r'"$(no_answer "$T/m/d/d0")Sorry, similar directory names not found."
  [ "$(stat -c %a "$T/run/dirhop")" = 700 ] && [ -f "$T/run/dirhop/stalls" ]
  # What another user (root only) or a link puts in the place of the fallback folder in TMPDIR,
  # before the first run: passed by, and the record kept beside it.
  unset XDG_RUNTIME_DIR
  local planted fallback=dirhop-$(id -u)
  for planted in another link; do
    rm -rf "$T/tmp" "$T/elsewhere"
    mkdir -m 1777 "$T/tmp" && mkdir -m 700 "$T/elsewhere"
    if [ "$planted" = another ]; then
      [ "$(id -u)" = 0 ] || continue
      mkdir -m 777 "$T/tmp/$fallback" && chown 65534 "$T/tmp/$fallback"
    else
      ln -s "$T/elsewhere" "$T/tmp/$fallback"
    fi
    echo "planted $planted"
    TMPDIR=$T/tmp timed_z m: q1 tgt
    expect 0 "cd $T/m/q1t/tgt" "searching M:"$'\n\r'"$(no_answer "$T/m/q1")"
    DIRHOP_TIMEOUT=3000 TMPDIR=$T/tmp timed_z m: q1 tgt
    expect 0 "cd $T/m/q1t/tgt" "searching M:"$'\n\r'"$(no_answer_since "$T/m/q1")"
    [ -z "$(ls -A "$T/elsewhere")" ] && [ ! -e "$T/tmp/$fallback/stalls" ]
    [ "$(stat -c %a "$T/tmp/$fallback".*)" = 700 ]
  done
}

@test "a record of stalls on a mount that stalls is never touched: the searches return within the limits" {
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_M=$T/m
  ln -s "$T/m/p1/q2" "$T/link-to-stalled"
  for runtime in "$T/m/p1/q2" "$T/link-to-stalled"; do
    for _ in 1 2; do
      XDG_RUNTIME_DIR=$runtime timed_z m: q1 tgt
      expect 0 "cd $T/m/q1t/tgt" "searching M:"$'\n\r'"$(no_answer "$T/m/q1")"
      [ "$elapsed" -lt 3000 ] || { echo "$runtime: took $elapsed ms"; return 1; }
    done
  done
}

@test "200 links to one directory that does not answer: one note, and the next run asks nothing" {
  mkdir here
  for i in $(seq -w 200); do ln -s "$T/m/p1/q2" "here/lnk$i"; done
  export DIRHOP_TIMEOUT=3000 DIRHOP_DRIVE_L=$T/here
  timed_z l: lnk
  # The note names the first link in listing order.
  first=${err#*skipped }
  first=${first%%: *}
  [[ $first == "$T"/here/lnk[0-9][0-9][0-9] ]] || { echo "$err"; return 1; }
  expect 1 "" "searching L:"$'\n\r'"$(no_answer "$first")Sorry, similar directory names not found."
  # One wait, for the first link: the others lead where it does.
  [ "$elapsed" -lt 5500 ] || { echo "took $elapsed ms"; return 1; }
  timed_z l: lnk
  expect 1 "" "searching L:"$'\n\r'"$(no_answer_since "$first")Sorry, similar directory names not found."
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  [ "$(left_behind | wc -l)" -eq 1 ]
}

@test "a slow but live mount with a tiny limit starts at most two helpers" {
  command -v strace >/dev/null || skip "strace is not installed"
  # Each lookup takes 100 ms, over the limit of 50: two directories that do not answer in time
  # make the mount count as not answering, instead of one helper for each of the 3,000.
  DIRHOP_TIMEOUT=50 DIRHOP_READ_AHEAD=0 DIRHOP_DRIVE_M=$T/m \
    ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    run_cmd strace -f -qq -e trace=fork,vfork,clone,clone3 -o "$T.trace" "$T/z" m: slow s zz
  [ "$status" = 1 ]
  # Processes only: a sanitizer's runtime starts a thread of its own in each child.
  helpers=$(grep -E '^[0-9]+ +(fork|vfork|clone3?)\(' "$T.trace" | grep -c -v CLONE_THREAD || true)
  rm -f "$T.trace"
  [ "$helpers" -le 2 ] || { echo "$helpers helpers"; return 1; }
  [ "$(printf '%s' "$err" | grep -c 'no answer')" -eq 1 ] || { echo "$err"; return 1; }
}

@test "a signal that ends the run while the progress line shows covers it on the way out" {
  export DIRHOP_INTERACTIVE=1 DIRHOP_PROGRESS_DELAY_MS=0 DIRHOP_TIMEOUT=20000 DIRHOP_DRIVE_M=$T/m
  # The root is entered and its line drawn; then the search waits on q1, and is interrupted.
  printf 'echo $$ >"%s.pid"; exec "%s/z" m: q1 tgt >/dev/null\n' "$T" "$T" >"$T.run"
  script -qfec "sh $T.run; echo \"[exit \$?]\"" /dev/null >"$T.screen" </dev/null &
  for _ in $(seq 100); do grep -q 'entered' "$T.screen" 2>/dev/null && break; sleep 0.1; done
  # A job started with & ignores interrupts (Ctrl-C): a termination stands in for one.
  kill -TERM "$(cat "$T.pid")"
  wait
  drawn=$'\r''dirhop: searching M: 1 directories entered'$'\r'
  screen=$(cat "$T.screen")
  # Blanks over the line, and nothing else from the program (what follows is the shell's).
  [[ "$screen" == "$drawn"$'\r'"$(printf '%*s' $((${#drawn} - 2)) '')"$'\r'[![:space:]]* ]] ||
    { od -c "$T.screen"; return 1; }
  [[ "$screen" == *'[exit 143]'* ]]
}

@test "a drive root that does not answer is a drive that cannot be entered, and the next drive is searched" {
  mkdir -p h/abc
  ln -s "$T/m/p1/q2" klink
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_H=$T/h
  for root in "$T/m/p1/q2" "$T/klink"; do
    DIRHOP_DRIVE_M=$root timed_z m: h: abc
    expect 0 "cd $T/h/abc" "searching M:"$'\n\r'"$(no_answer "$root"), H:"
    [ "$elapsed" -lt 3000 ] || { echo "took $elapsed ms"; return 1; }
  done
}

@test "a helper that cannot be started is a fault of the directory, not a drive not found" {
  if ldd "$Z_SUBPRG" 2>/dev/null | grep -q '=>'; then  # (a static PIE: "statically linked")
    skip "a dynamically linked z_subprg cannot even be loaded with 4 descriptors"
  fi
  # No descriptor is left for the helper's socket.
  DIRHOP_DRIVE_M=$T/m run_cmd bash -c 'ulimit -n 4 && exec "$0" "$@"' "$T/z" m: q1t tgt
  expect 1 "" "searching M:"$'\n\r'"dirhop: skipped $T/m: the system reported a fault"$'\n\r'"Sorry, similar directory names not found."
}

@test "a search that touches no file system that may stall starts no helper, though one is mounted" {
  command -v strace >/dev/null || skip "strace is not installed"
  mkdir -p h/abc/def h/other
  ln -s "$T/h/abc" h/other/lnk
  for args in "h: abc def" "h: oth lnk def"; do
    # shellcheck disable=SC2086
    DIRHOP_READ_AHEAD=0 DIRHOP_DRIVE_H=$T/h ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
      run_cmd strace -f -qq -e trace=fork,vfork,clone,clone3,socketpair -o "$T.trace" "$T/z" $args
    [ "$status" = 0 ]
    if grep . "$T.trace"; then return 1; fi
  done
  rm -f "$T.trace"
}

@test "links of /proc are never followed into the stalled mount; the rest of /proc is searched" {
  (cd "$T/m" && exec sleep 60) &
  pid=$!
  # A limit well apart from the time a search takes that asks nothing, even on a busy machine.
  export DIRHOP_TIMEOUT=3000 DIRHOP_DRIVE_P=/proc/$pid
  timed_z p: cwd q1 zz
  expect 1 "" "searching P:"$'\n\r'"Sorry, similar directory names not found."
  [ "$elapsed" -lt 2000 ] || { echo "took $elapsed ms"; return 1; }
  timed_z p: tas
  expect 0 "cd /proc/$pid/task" "searching P:"
  kill "$pid"
}

@test "a link and an untyped entry listed through the helper are looked at and found, limits on or off; no pid below 1 is ever signalled" {
  command -v strace >/dev/null || skip "strace is not installed"
  export DIRHOP_DRIVE_M=$T/m ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  for limits in "DIRHOP_TIMEOUT=2000" "DIRHOP_TIMEOUT=0 DIRHOP_RUN_TIMEOUT=0"; do
    for row in "lk al tgt|$T/m/lk/alink/tgt" "lk unt|$T/m/lk/untyped"; do
      # shellcheck disable=SC2086
      run_cmd env $limits strace -f -qq -e trace=kill -o "$T.trace" "$T/z" m: ${row%|*}
      expect 0 "cd ${row#*|}" "searching M:"
      # kill(-1, ...) would reach every process the user may signal, kill(0, ...) the group.
      if grep -E 'kill\((-[0-9]+|0),' "$T.trace"; then echo "$limits: $row"; return 1; fi
    done
  done
  rm -f "$T.trace"
}

@test "an overlay whose lower layer lies on the stalling mount is guarded as that mount is" {
  mkdir ov up work
  mount -t overlay overlay -o "lowerdir=$T/m,upperdir=$T/up,workdir=$T/work" "$T/ov" 2>/dev/null ||
    skip "an overlay cannot be mounted here (needs root in a mount namespace of its own)"
  export DIRHOP_TIMEOUT=1000 DIRHOP_DRIVE_O=$T/ov
  # Listing q1 through the overlay is listing q1 on the stalled mount.
  timed_z o: q1 tgt
  umount "$T/ov" 2>/dev/null || umount -l "$T/ov"
  expect 0 "cd $T/ov/q1t/tgt" "searching O:"$'\n\r'"$(no_answer "$T/ov/q1")"
  [ "$elapsed" -lt 3000 ] || { echo "took $elapsed ms"; return 1; }
}

@test "a link into a skipped directory of the stalling mount is never looked at" {
  mkdir -p here/dir1
  ln -s "$T/m/p1/q2" here/zlink
  export DIRHOP_TIMEOUT=2000 DIRHOP_DRIVE_L=$T/here
  DIRHOP_SKIP=$T/m/p1 timed_z l: zl
  expect 1 "" "searching L:"$'\n\r'"Sorry, similar directory names not found."
  [ "$elapsed" -lt 1500 ] || { echo "took $elapsed ms"; return 1; }
  [ -z "$(left_behind)" ]
}

@test "a relative search on the mount, reached through a link, keeps the path the shell shows" {
  mkdir here
  ln -s "$T/m/q1t" here/l
  cd "$T/here/l"
  DIRHOP_TIMEOUT=1000 timed_z .tg
  cd "$T"
  expect 0 "cd $T/here/l/tgt" ""
}

# A memory of the test's own that remembers $T/m/p1/q2, whose entering never answers. Drive C is
# $T, which lies on no mount that may stall: nothing tells the run that the remembered directory
# does, but the mount table.
remember_stalled() {
  mkdir -p -m 700 "$T/state/dirhop"
  printf '=9 %s %s\0' "$(date +%s)" "$T/m/p1/q2" >"$T/state/dirhop/memory"
  chmod 600 "$T/state/dirhop/memory"
  export XDG_STATE_HOME=$T/state DIRHOP_MEMORY=1 DIRHOP_DRIVE_C=$T
}

@test "a remembered directory on the stalling mount holds a jump and a list no longer than the run's limit" {
  remember_stalled
  mkdir -p l/m/pq/q2x
  export DIRHOP_TIMEOUT=1000 DIRHOP_RUN_TIMEOUT=2000 DIRHOP_DRIVE_L=$T/l
  for matches in first all; do
    DIRHOP_MATCHES=$matches DIRHOP_OUTPUT=path timed_z l: c: m p q2
    [ "$status" = 0 ] && [[ $out == "$T/l/m/pq/q2x/"* ]] ||
      { echo "$matches: $status $out $err"; return 1; }
    [ "$elapsed" -lt 3000 ] || { echo "$matches took $elapsed ms"; return 1; }
  done
  # Kept: it may answer again.
  grep -qa "$T/m/p1/q2" "$T/state/dirhop/memory"
}

@test "a remembered directory that the user skips is no answer and is never looked at" {
  remember_stalled
  mkdir -p l/m/pq/q2x
  export DIRHOP_TIMEOUT=2000 DIRHOP_DRIVE_L=$T/l
  DIRHOP_SKIP=$T/m/p1 DIRHOP_OUTPUT=path timed_z l: c: m p q2
  [ "$status" = 0 ] && [ "$out" = "$T/l/m/pq/q2x/" ] || { echo "$status $out $err"; return 1; }
  [ "$elapsed" -lt 1500 ] || { echo "took $elapsed ms"; return 1; }
  [ -z "$(left_behind)" ]
  grep -qa "$T/m/p1/q2" "$T/state/dirhop/memory"
}

@test "a memory whose folder lies on the stalling mount is never touched: jump, list and --memory say so at once" {
  mkdir -p l/target
  export XDG_STATE_HOME=$T/m/d/d0 DIRHOP_MEMORY=1 DIRHOP_TIMEOUT=3000 DIRHOP_DRIVE_L=$T/l
  note="dirhop: the memory $T/m/d/d0/dirhop/memory is not used: it lies on a file system that may stop answering (DIRHOP_MEMORY=0 turns it off; man dirhop, FILES)"$'\n\r'
  for matches in first all; do
    DIRHOP_MATCHES=$matches timed_z l: targ
    [ "$status" = 0 ] && [ "$err" = "$note""searching L:" ] ||
      { echo "$matches: $status $out $err"; return 1; }
    [ "$elapsed" -lt 1500 ] || { echo "$matches took $elapsed ms"; return 1; }
  done
  for command in list "forget /a" "add /a"; do
    # shellcheck disable=SC2086 # the command's words
    timed_z --memory $command
    [ "$status" = 1 ] || { echo "$command: $status $err"; return 1; }
    [ "$elapsed" -lt 1500 ] || { echo "$command took $elapsed ms"; return 1; }
  done
  [ -z "$(left_behind)" ]
}

@test "the memory emptied, cut short or replaced while a search waits on a stalled directory: exit 0 with the answer" {
  export DIRHOP_TIMEOUT=1500 DIRHOP_DRIVE_M=$T/m DIRHOP_MEMORY=1 XDG_STATE_HOME=$T/state
  local how now
  now=$(date +%s)
  mkdir -p -m 700 "$T/state/dirhop"
  # Records that the words do not reach: the memory is read whole, and the search runs.
  for i in $(seq 3000); do printf '\0+1 %s /elsewhere/%s\0' "$now" "$i"; done >"$T/backup"
  for how in emptied cut replaced; do
    cp "$T/backup" "$T/state/dirhop/memory"
    chmod 600 "$T/state/dirhop/memory"
    # A record of stalls of this row's own: the search waits on q1 again.
    mkdir -m 700 "$T/run-$how"
    (
      XDG_RUNTIME_DIR=$T/run-$how "$T/z" m: q1 tgt >"$T/out" 2>"$T/err"
      echo $? >"$T/status"
    ) &
    sleep 0.5 # the search waits on q1 meanwhile
    case $how in
    emptied) : >"$T/state/dirhop/memory" ;;
    cut) truncate -s 100 "$T/state/dirhop/memory" ;;
    replaced) head -c 1000 "$T/backup" >"$T/state/dirhop/memory" ;;
    esac
    wait $!
    echo "row $how"
    [ "$(cat "$T/status")" = 0 ] && [ "$(cat "$T/out")" = "cd $T/m/q1t/tgt" ]
    [ "$(cat "$T/err")" = "searching M:"$'\n\r'"$(no_answer "$T/m/q1")" ]
    # The answer, remembered.
    XDG_RUNTIME_DIR=$T/run-$how run_cmd "$T/z" m: q1 tgt
    [ "$status" = 0 ] && [ "$out" = "cd $T/m/q1t/tgt" ]
    "$T/z" --memory list | grep -qx "[0-9.]* $T/m/q1t/tgt"
  done
}
