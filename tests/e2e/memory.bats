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

@test "the memory and its folder are the user's own, closed to others" {
  jump proj beta target
  [ "$(stat -c %a "$XDG_STATE_HOME/dirhop")" = 700 ]
  [ "$(stat -c %a "$MEM")" = 600 ]
  # Without XDG_STATE_HOME: under the home directory.
  unset XDG_STATE_HOME
  HOME=$T/home run_cmd env DIRHOP_MEMORY=1 DIRHOP_OUTPUT=path "$Z_SUBPRG" ".h" proj
  expect 0 "$T/h/proj/" ""
  [ -f "$T/home/.local/state/dirhop/memory" ]
  [ "$(stat -c %a "$T/home/.local/state")" = 700 ]
}

# Damage of each kind: the live search's answer, exit 0, at most one note. Each row sets up the
# memory in its own way ($1), then jumps with a word that the memory would answer otherwise.
damaged() {
  local note="dirhop: the memory $MEM REASON (DIRHOP_MEMORY=0 turns it off; man dirhop, FILES)"$'\n\r'
  REFUSED=${note/REASON/is not used: it is a link, another user\'s, open to others, unreadable or too large}
  DAMAGED=${note/REASON/holds damaged records, which are passed over}
  UNWRITABLE=${note/REASON/cannot be written}
}

@test "damage of every kind: the live search's answer, exit 0, at most one note" {
  damaged
  local row want
  for row in cut garbage bad-record unreadable unwritable folder-unwritable others-file open-file open-folder link huge; do
    rm -rf "$XDG_STATE_HOME"
    jump proj beta target # remembered: beta
    case $row in
    cut) truncate -s -3 "$MEM"; want="" ;;
    garbage) head -c 3000 /dev/urandom | tr -d '\0' >"$MEM"; printf '\0x\0=\0+1 2\0' >>"$MEM"; want='' ;;
    bad-record) printf '+x 1 %s\0' "$T/h/proj/beta/target" >"$MEM"; want=$DAMAGED ;;
    unreadable) chmod 200 "$MEM"; want=$REFUSED ;;
    unwritable) printf '+1 1 /nowhere\0' >"$MEM"; chmod 400 "$MEM"; want=$UNWRITABLE ;;
    folder-unwritable) printf '+1 1 /nowhere\0' >"$MEM"; chmod 500 "$XDG_STATE_HOME/dirhop"; want="" ;;
    others-file) chown 65534 "$MEM"; want=$REFUSED ;;
    open-file) chmod 644 "$MEM"; want=$REFUSED ;;
    open-folder) chmod 755 "$XDG_STATE_HOME/dirhop"; want=$REFUSED ;;
    link) mv "$MEM" "$MEM.real"; ln -s memory.real "$MEM"; want=$REFUSED ;;
    huge) truncate -s 17M "$MEM"; want=$REFUSED ;;
    esac
    run_cmd unprivileged env DIRHOP_MEMORY=1 DIRHOP_INTERACTIVE=1 DIRHOP_OUTPUT=path \
      DIRHOP_DRIVE_H="$T/h" "$Z_SUBPRG" h: proj a targ
    echo "row $row"
    expect 0 "$T/h/proj/a/target/" "$want"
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
  # Another jumper's list: "SCORE PATH", scores with decimals, aligned with blanks.
  run_cmd sh -c "printf '  12.5 %s\n   3.0 %s\n   0.2 /too/rare\nnot a line\n 9 relative/path\n' \
    '$T/h/proj/a/target' '$T/h/work/target-x' | '$Z_SUBPRG' --memory import"
  expect 0 "" 'dirhop: 2 directories imported; 3 lines passed over (not SCORE /PATH).'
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
