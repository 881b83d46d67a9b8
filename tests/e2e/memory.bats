#!/usr/bin/env bats
# The memory of visits through the real z_subprg: what it remembers, how it ranks, how it is seen
# and edited, and that no damage to it changes a jump's outcome. The memory lives in $T/.state,
# never in a real home. As root, the permission cases run without the file-permission capabilities.

load common

setup() {
  common_setup
  export XDG_STATE_HOME=$T/.state
  MEM=$XDG_STATE_HOME/dirhop/memory
  mkdir -p h/proj/a/target h/proj/beta/target h/work/target-x
}
teardown() { common_teardown; }

# A jump as the shell functions run it, from drive H ($T/h) only.
jump() {
  run_cmd env DIRHOP_MEMORY="${MEMORY_SETTING-1}" DIRHOP_INTERACTIVE=1 DIRHOP_GLOBSTAR=1 \
    DIRHOP_OUTPUT=path DIRHOP_DRIVE_H="$T/h" "$Z_SUBPRG" h: "$@"
}

# Every match of a jump's words, one per line.
matches() {
  DIRHOP_MEMORY=1 DIRHOP_INTERACTIVE=1 DIRHOP_GLOBSTAR=1 DIRHOP_MATCHES=all DIRHOP_DRIVE_H="$T/h" \
    "$Z_SUBPRG" h: "$@" | tr '\0' '\n'
}

# The paths of `z_subprg --memory list`, one per line, best first.
listed() { "$Z_SUBPRG" --memory list | cut -d' ' -f2-; }

@test "after one jump with full words, one word reaches the same directory among siblings" {
  MEMORY_SETTING=0 jump proj a targ
  expect 0 "$T/h/proj/a/target/" "" # the live search: the first listed
  jump proj beta target
  expect 0 "$T/h/proj/beta/target/" ""
  jump targ
  expect 0 "$T/h/proj/beta/target/" ""
  # The words in order at any depth: "pr" then "ta", with a level between.
  jump pr ta
  expect 0 "$T/h/proj/beta/target/" ""
  run listed
  [ "$output" = "$T/h/proj/beta/target" ]
  "$Z_SUBPRG" --memory list | grep -qx "12.00 $T/h/proj/beta/target" # 3 visits, now
}

@test "frecency: more visits win, and a recent visit outweighs older ones" {
  now=$(date +%s)
  mkdir -p "$XDG_STATE_HOME/dirhop" && chmod 700 "$XDG_STATE_HOME" "$XDG_STATE_HOME/dirhop"
  {
    printf '=3 %s %s\0' "$((now - 30 * 86400))" "$T/h/proj/a/target" # 0.75
    printf '=1 %s %s\0' "$((now - 7200))" "$T/h/work/target-x"             # 2
    printf '+1 %s %s\0' "$((now - 40 * 86400))" "$T/h/proj/beta/target"   # 0.25
  } >"$MEM"
  chmod 600 "$MEM"
  run matches targ
  [ "$output" = "$T/h/work/target-x"$'\n'"$T/h/proj/a/target"$'\n'"$T/h/proj/beta/target" ]
  run listed
  [ "$output" = "$T/h/work/target-x"$'\n'"$T/h/proj/a/target"$'\n'"$T/h/proj/beta/target" ]
}

@test "every match: the remembered ones first, then the live search's, each once" {
  jump proj beta target
  run matches '**' targ
  [ "$output" = "$T/h/proj/beta/target"$'\n'"$T/h/work/target-x"$'\n'"$T/h/proj/a/target" ]
  # A list is no visit.
  run "$Z_SUBPRG" --memory list
  [ "$output" = "4.00 $T/h/proj/beta/target" ]
}

@test "a remembered directory that is gone is passed over and forgotten" {
  jump proj beta target
  rmdir h/proj/beta/target
  jump proj a targ
  expect 0 "$T/h/proj/a/target/" ""
  run listed
  [ "$output" = "$T/h/proj/a/target" ]
}

@test "DIRHOP_MEMORY=0 and unset: nothing read, nothing written" {
  for MEMORY_SETTING in 0 ''; do
    jump proj beta target
    expect 0 "$T/h/proj/beta/target/" ""
    [ ! -e "$XDG_STATE_HOME" ]
  done
  unset MEMORY_SETTING
  jump proj beta target
  MEMORY_SETTING=0 jump proj a targ
  expect 0 "$T/h/proj/a/target/" ""
  run_cmd env DIRHOP_MEMORY=0 "$Z_SUBPRG" --memory list
  expect 1 "" "dirhop: the memory is off (DIRHOP_MEMORY=0)."
  MEMORY_SETTING=yes jump targ
  expect 1 "" "dirhop: DIRHOP_MEMORY='yes' is not a valid setting; use 0 or 1."
}

@test "the memory and its folder are the user's own, closed to others; nothing is made in another's home" {
  jump proj beta target
  [ "$(stat -c %a "$XDG_STATE_HOME/dirhop")" = 700 ]
  [ "$(stat -c %a "$MEM")" = 600 ]
  # Without XDG_STATE_HOME: under the home directory.
  unset XDG_STATE_HOME
  HOME=$T/home run_cmd env DIRHOP_MEMORY=1 DIRHOP_OUTPUT=path "$Z_SUBPRG" ".h" proj
  expect 0 "$T/h/proj/" ""
  [ -f "$T/home/.local/state/dirhop/memory" ]
  [ "$(stat -c %a "$T/home/.local/state")" = 700 ]
  # Root with another user's HOME (as after sudo -E): nothing made there, one note, the answer.
  [ "$(id -u)" = 0 ] || skip "root with a user's HOME needs root"
  mkdir -p "$T/user"
  chown 65534 "$T/user"
  HOME=$T/user run_cmd env DIRHOP_MEMORY=1 DIRHOP_OUTPUT=path "$Z_SUBPRG" ".h" proj
  expect 0 "$T/h/proj/" "dirhop: the memory $T/user/.local/state/dirhop/memory cannot be written (DIRHOP_MEMORY=0 turns it off; man dirhop, FILES)"$'\n\r'
  [ -z "$(ls -A "$T/user")" ]
  # In a shared folder with the sticky bit (as /tmp), another's, the folders are made.
  mkdir -m 1777 "$T/shared"
  chown 65534 "$T/shared"
  XDG_STATE_HOME=$T/shared/state run_cmd env DIRHOP_MEMORY=1 DIRHOP_OUTPUT=path "$Z_SUBPRG" ".h" proj
  expect 0 "$T/h/proj/" ""
  [ -f "$T/shared/state/dirhop/memory" ]
}

# Damage of each kind: the live search's answer, exit 0, at most one note. Each row sets up the
# memory in its own way ($1), then jumps with a word that the memory would answer otherwise.
damaged() {
  local note="dirhop: the memory $MEM REASON (DIRHOP_MEMORY=0 turns it off; man dirhop, FILES)"$'\n\r'
  REFUSED=${note/REASON/is not used: it is a link, another user\'s, not a regular file, unreadable or too large}
  DAMAGED=${note/REASON/holds damaged records, which are passed over}
  UNWRITABLE=${note/REASON/cannot be written}
}

@test "damage and hostile memories of every kind: the live search's answer, exit 0, at most one note, no hang" {
  damaged
  local row want after now
  now=$(date +%s)
  for row in cut garbage bad-record unreadable unwritable folder-unwritable others-file open-file \
    open-folder link huge fifo long-path huge-path nuls cut-by-full-disk; do
    rm -rf "$XDG_STATE_HOME"
    jump proj beta target # remembered: beta
    after=: # a check of the row's own, once the jump is done
    # shellcheck disable=SC2016 # the checks expand when they run
    case $row in
    cut) truncate -s -3 "$MEM"; want="" ;;
    garbage) head -c 3000 /dev/urandom | tr -d '\0' >"$MEM"; printf '\0x\0=\0+1 2\0' >>"$MEM"; want='' ;;
    bad-record) printf '+x 1 %s\0' "$T/h/proj/beta/target" >"$MEM"; want=$DAMAGED ;;
    unreadable) chmod 200 "$MEM"; want=$REFUSED ;;
    unwritable) printf '+1 1 /nowhere\0' >"$MEM"; chmod 400 "$MEM"; want=$UNWRITABLE ;;
    folder-unwritable) printf '+1 1 /nowhere\0' >"$MEM"; chmod 500 "$XDG_STATE_HOME/dirhop"; want="" ;;
    others-file) chown 65534 "$MEM"; want=$REFUSED ;;
    # The user's own, open to others: closed, and used (the shells cannot tell a mode).
    open-file) chmod 644 "$MEM"; : >"$MEM"; want=""; after='[ "$(stat -c %a "$MEM")" = 600 ]' ;;
    open-folder) chmod 755 "$XDG_STATE_HOME/dirhop"; : >"$MEM"; want=""
      after='[ "$(stat -c %a "$XDG_STATE_HOME/dirhop")" = 700 ] && [ "$(listed)" = "$T/h/proj/a/target" ]' ;;
    link) mv "$MEM" "$MEM.real"; ln -s memory.real "$MEM"; want=$REFUSED ;;
    huge) truncate -s 17M "$MEM"; want=$REFUSED ;;
    # Nothing blocks on a FIFO: not the jump, not the shells' way to add a visit.
    fifo) rm "$MEM"; mkfifo -m 600 "$MEM"; want=$REFUSED
      after='timeout 10 "$Z_SUBPRG" --memory add "$T/h" || [ $? = 1 ]' ;;
    # A record longer than a path may be, one path of 2 MiB that holds the last word everywhere
    # but in its last name, 16 MiB of empty records: passed over, in work linear in the file.
    long-path) printf '\0+1 %s /%s/targ\0' "$now" "$(head -c 5000 /dev/zero | tr '\0' a)" >"$MEM"; want=$DAMAGED ;;
    huge-path) { printf '\0+1 %s ' "$now"; yes /targ | head -c 2M | tr -d '\n'; printf '/x\0'; } >"$MEM"; want="" ;;
    nuls) head -c 16M /dev/zero >"$MEM"; want="" ;;
    # A visit cut short by a full disk, then the next one: the cut path is never a visit.
    cut-by-full-disk) printf '\0+9 %s %s' "$now" "$T/h/proj/a/targ" >"$MEM"
      printf '\0+1 %s %s\0' "$now" "$T/h/work/target-x" >>"$MEM"; want=$DAMAGED
      after='! listed | grep -qx "$T/h/proj/a/targ" && listed | grep -qx "$T/h/work/target-x"' ;;
    esac
    run_cmd unprivileged timeout 20 env DIRHOP_MEMORY=1 DIRHOP_INTERACTIVE=1 DIRHOP_OUTPUT=path \
      DIRHOP_DRIVE_H="$T/h" "$Z_SUBPRG" h: proj a targ
    echo "row $row"
    expect 0 "$T/h/proj/a/target/" "$want"
    eval "$after"
    chmod -R u+rwx "$XDG_STATE_HOME"
  done
}

@test "a damaged memory is mended by the next jump that remembers" {
  damaged
  jump proj beta target
  printf '+x y %s\0' "$T/h/proj/beta/target" >>"$MEM" # found by the words, so read, so noticed
  jump proj beta target
  expect 0 "$T/h/proj/beta/target/" "$DAMAGED"
  jump targ
  expect 0 "$T/h/proj/beta/target/" ""
  ! grep -qa '+x y' "$MEM"
}

@test "hostile names are stored and read back byte for byte, before and after a rewrite" {
  hostile_names
  local name
  mkdir -p names
  for name in "${NAMES[@]}"; do
    mkdir -p "names/$name"
    "$Z_SUBPRG" --memory add "$T/names/$name"
    printf '%s\0' "$T/names/$name" >>want
  done
  for pass in appended rewritten; do
    (cd names && DIRHOP_MEMORY=1 DIRHOP_MATCHES=all "$Z_SUBPRG" '.*' >"$T/found")
    # Every name once: the same set of paths, byte for byte.
    [ "$(tr '\0\n' '\n\1' <found | sort)" = "$(tr '\0\n' '\n\1' <want | sort)" ]
    printf '' | "$Z_SUBPRG" --memory import 2>/dev/null # a rewrite
    ! grep -qa '^+' <(tr '\0' '\n' <"$MEM")
  done
  [ ! -e names/marker ] && [ ! -e marker ]
}

@test "forget, import and the bound of 10,000 directories" {
  jump proj beta target
  run_cmd "$Z_SUBPRG" --memory forget "$T/h/proj/beta/target/"
  expect 0 "" ""
  run_cmd "$Z_SUBPRG" --memory forget "$T/h/proj/beta/target"
  expect 1 "" "dirhop: $T/h/proj/beta/target is not remembered."
  # What a rewrite ended before its rename left (killed, the machine down) goes with the next one.
  printf 'half a rewrite' >"$XDG_STATE_HOME/dirhop/memory.new99999"
  # A list of "SCORE PATH", scores with decimals, aligned with blanks.
  run_cmd sh -c "printf '  12.5 %s\n   3.0 %s\n   0.2 /too/rare\nnot a line\n 9 relative/path\n' \
    '$T/h/proj/a/target' '$T/h/work/target-x' | '$Z_SUBPRG' --memory import"
  expect 0 "" 'dirhop: 2 directories imported; 3 lines passed over (not SCORE /PATH).'
  [ "$(ls "$XDG_STATE_HOME/dirhop")" = memory ]
  run listed
  [ "$output" = "$T/h/proj/a/target"$'\n'"$T/h/work/target-x" ]
  "$Z_SUBPRG" --memory list | grep -qx "52.00 $T/h/proj/a/target" # 13 visits, now
  # 10,050 directories: those of least frecency go.
  export XDG_STATE_HOME=$T/.state2
  seq 1 10050 | awk '{ printf "%d /d/%d\n", $1, $1 }' | "$Z_SUBPRG" --memory import 2>/dev/null
  run listed
  [ "${#lines[@]}" = 10000 ]
  [ "${lines[0]}" = /d/10050 ]
  [ "${lines[9999]}" = /d/51 ]
  for bad in "" "forget" "add" "add relative" "drop /x"; do
    # shellcheck disable=SC2086 # the words of each row
    run_cmd "$Z_SUBPRG" --memory $bad
    expect 1 "" "Usage: z_subprg --memory list [WORDS] | forget PATH | add PATH | import   (man dirhop, FILES)"
  done
}

@test "list WORDS: only what the words reach, in a jump's order; forget takes ., ~ and relative paths" {
  mkdir -p home/tax home/docs/taxes home/old/syntax home/taxi/x
  for d in home/old/syntax home/old/syntax home/old/syntax home/docs/taxes home/tax home/tax home/taxi/x; do
    "$Z_SUBPRG" --memory add "$T/$d"
  done
  run_cmd env HOME="$T/home" "$Z_SUBPRG" --memory list tax
  expect 0 "8.00 $T/home/tax"$'\n'"4.00 $T/home/docs/taxes"$'\n'"12.00 $T/home/old/syntax"$'\n' ""
  run_cmd env HOME="$T/home" "$Z_SUBPRG" --memory list do tax
  expect 0 "4.00 $T/home/docs/taxes"$'\n' ""
  # From inside a folder, what lies in it first at equal quality.
  (cd home/docs && HOME="$T/home" "$Z_SUBPRG" --memory list ta >"$T/from-docs")
  [ "$(cut -d' ' -f2- from-docs)" = "$T/home/docs/taxes"$'\n'"$T/home/tax"$'\n'"$T/home/old/syntax" ]
  cd home/docs/taxes
  HOME=$T/home "$Z_SUBPRG" --memory forget .
  HOME=$T/home "$Z_SUBPRG" --memory forget ../../old/./syntax
  HOME=$T/home "$Z_SUBPRG" --memory forget '~/tax'
  HOME=$T/home "$Z_SUBPRG" --memory forget '~'/taxi/x/
  run listed
  [ "$output" = "" ]
}

@test "a jump corrected at once by a cd is not repeated, and its wrong landing gains nothing" {
  mkdir -p h/blog/public/posts h/blog/content/posts
  "$Z_SUBPRG" --memory add "$T/h/blog/public/posts"
  "$Z_SUBPRG" --memory add "$T/h/blog/public/posts"
  jump posts
  expect 0 "$T/h/blog/public/posts/" ""
  "$Z_SUBPRG" --memory add "$T/h/blog/content/posts" # the shell's record of the user's cd
  jump posts
  expect 0 "$T/h/blog/content/posts/" ""
  "$Z_SUBPRG" --memory list | grep -qx "8.00 $T/h/blog/public/posts" # the two visits before
  # Kept by a rewrite.
  printf '' | "$Z_SUBPRG" --memory import 2>/dev/null
  grep -qa "^~[0-9]* 1 posts/$T/h/blog/content/posts" <(tr '\0' '\n' <"$MEM")
  jump posts
  expect 0 "$T/h/blog/content/posts/" ""
}

@test "hostile imports: NULs, long lines, paths that are not plain, control bytes, an endless input" {
  local row input note list long
  long=/$(head -c 5000 /dev/zero | tr '\0' p)
  for row in nul long-line not-plain control-bytes endless; do
    rm -rf "$XDG_STATE_HOME"
    note='dirhop: 1 directories imported; 1 lines passed over (not SCORE /PATH).'
    case $row in
    # A NUL inside a line would make a record of its own: the whole line is passed over.
    # (After a visit appended last, which the import keeps.)
    nul) input=$(printf '5 /home/u/proj\\0+4000000000 99999999999 /home/u/other/src\\n3 /kept\\n')
      "$Z_SUBPRG" --memory add /before; list=$'/kept\n/before' ;;
    long-line) input="5 $long\n3 /kept\n"; list=/kept ;;
    not-plain) input='5 /a/../b\n4 //q\n3 /r/./s/\n2 relative\n'; list=$'/b\n/q\n/r/s'
      note='dirhop: 3 directories imported; 1 lines passed over (not SCORE /PATH).' ;;
    # Stored byte for byte; listed as the screen shows it, one line each.
    control-bytes) input='5 /e\033[31m\n'; list=$'/e?[31m\n/n?l'
      note='dirhop: 1 directories imported; 0 lines passed over (not SCORE /PATH).' ;;
    endless) input=endless list=''
      note='dirhop: the input of --memory import is larger than 16 MiB; nothing imported.' ;;
    esac
    echo "row $row"
    if [ "$row" = endless ]; then
      run_cmd timeout 20 sh -c "yes '5 /y' | '$Z_SUBPRG' --memory import"
      expect 1 "" "$note"
    else
      # shellcheck disable=SC2059 # the rows' escapes are printf's
      run_cmd sh -c "printf '$input' | '$Z_SUBPRG' --memory import"
      expect 0 "" "$note"
      [ "$row" != control-bytes ] || "$Z_SUBPRG" --memory add $'/n\nl'
    fi
    run listed
    [ "$output" = "$list" ]
  done
}

@test "eight shells jumping 500 times each at once lose no visit" {
  mkdir -p w/{1..8}/target
  # Under the address sanitizer its leak check would end each of the 4,000 runs with a scan of the
  # heap; what leaks, the other rows find.
  export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  for i in {1..8}; do
    (
      cd "w/$i" || exit 1
      for _ in {1..500}; do
        DIRHOP_MEMORY=1 DIRHOP_OUTPUT=path "$Z_SUBPRG" .targ >/dev/null || exit 1
      done
    ) &
  done
  wait
  run "$Z_SUBPRG" --memory list
  [ "${#lines[@]}" = 8 ]
  for i in {1..8}; do
    [[ $output == *"2000.00 $T/w/$i/target"* ]]
  done
}

# Shells that append visits without the lock, each with the functions' own append line, beside
# loops of rewrites; $1 visits a shell. Every visit kept, no path that nobody visited.
shells_beside_rewrites() {
  local visits=$1 shells=4 i
  mkdir -p "$T/w/0" "$T/stop"
  for i in $(seq "$shells"); do mkdir -p "$T/w/$i-$(head -c 200 /dev/zero | tr '\0' x)"; done
  "$Z_SUBPRG" --memory add "$T/w/0" # the file is there: the shells append themselves
  for _ in 1 2; do
    (while [ -e "$T/stop" ]; do printf '' | "$Z_SUBPRG" --memory import 2>/dev/null; done) &
  done
  local pids=()
  for i in $(seq "$shells"); do
    # shellcheck disable=SC2016 # expanded by the shell that runs it
    bash -c '. "$1/shell/dirhop.bash" && cd "$2"-* && for ((n = 0; n < $3; n++)); do _dirhop_remember; done' \
      _ "$BATS_TEST_DIRNAME/../.." "$T/w/$i" "$visits" &
    pids+=($!)
  done
  wait "${pids[@]}"
  rmdir "$T/stop"
  wait
  printf '' | "$Z_SUBPRG" --memory import 2>/dev/null
  run "$Z_SUBPRG" --memory list
  [ "${#lines[@]}" = $((shells + 1)) ] || { printf '%s\n' "${lines[@]}" | cut -c1-80; return 1; }
  for i in $(seq "$shells"); do
    [[ $output == *"$((4 * visits)).00 $T/w/$i-x"* ]] || { echo "shell $i: $output" | cut -c1-200; return 1; }
  done
}

@test "shells appending without the lock beside loops of rewrites: every visit kept, no phantom" {
  # A rewrite tells that the shells are done through a lease (Linux); where the file system grants
  # none, it cannot wait for them.
  if command -v python3 >/dev/null && ! python3 -c 'import fcntl, os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_CREAT, 0o600)
fcntl.fcntl(fd, fcntl.F_SETLEASE, fcntl.F_RDLCK)' "$T/lease" 2>/dev/null; then
    skip "this file system grants no lease: a rewrite cannot tell when the shells are done"
  fi
  export DIRHOP_MEMORY=1 ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0
  shells_beside_rewrites "${STRESS_VISITS:-400}"
}


@test "a remembered directory away for a moment is passed over and still remembered once back; a gone one is forgotten" {
  mkdir -p h/mnt/disk/photos h/proj/photos
  for _ in 1 2 3 4; do
    jump mnt disk photos
    expect 0 "$T/h/mnt/disk/photos/" ""
  done
  # The drive away (its mount point empty for a moment): the live search answers; kept.
  mv h/mnt/disk h/mnt/away
  jump photos
  expect 0 "$T/h/proj/photos/" ""
  mv h/mnt/away h/mnt/disk
  jump photos
  expect 0 "$T/h/mnt/disk/photos/" ""
  # No permission for a moment: kept (not for root, who enters anyway).
  if [ "$(id -u)" != 0 ]; then
    chmod 000 h/mnt/disk/photos
    jump photos
    chmod 755 h/mnt/disk/photos
    expect 0 "$T/h/proj/photos/" ""
    jump photos
    expect 0 "$T/h/mnt/disk/photos/" ""
  fi
  # Gone from a directory that is there: forgotten.
  rmdir h/mnt/disk/photos
  jump photos
  expect 0 "$T/h/proj/photos/" ""
  run listed
  [[ $output != *"$T/h/mnt/disk/photos"* ]]
}
