#!/usr/bin/env bats
# DIRHOP_INTERACTIVE=1 through the real binary, its screen a pseudo-terminal (script): what a
# person waiting at the terminal sees. Z_SUBPRG names the binary under test.

load common

setup() { common_setup; }
teardown() { common_teardown; }

# Runs z_subprg with `env` settings ($1, words) and arguments on a pseudo-terminal, standard output
# kept apart in $T.result; sets status, screen (what the terminal received, each line feed as the
# terminal writes it) and result.
on_terminal() {
  local settings=$1
  shift
  local cmd
  cmd=$(printf '%q ' env $settings "$Z_SUBPRG" "$@")
  set +e
  screen=$(script -qec "$cmd >$(printf %q "$T.result") </dev/null; echo \"[exit \$?]\"" /dev/null; printf x)
  set -e
  screen=${screen%x}
  result=$(cat "$T.result"; printf x); result=${result%x}
  rm -f "$T.result"
}

# The line after `n` directories of drive `drive` ("T: ", or "" without a drive), and it taken back.
line() { printf '\rdirhop: searching %s%s directories entered\r' "$1" "$2"; }
back() {
  local drawn
  drawn=$(line "$1" "$2")
  printf "%$((${#drawn} - 2))s\r" ""
}

MISS="Sorry, similar directory names not found."$'\r\n\r'"dirhop: each word abbreviates a directory of the path, in order, and may skip levels (z ab gh: /abcdef/ghijklm or /x/abcdef/y/ghijklm); ** spans levels with DIRHOP_GLOBSTAR=1; man dirhop"

@test "a quick jump leaves the screen as it was; without the switch, the drive shows" {
  mkdir -p abc/def
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_T=$T" t: ab de
  [ "$screen" = $'[exit 0]\r\n' ] || { printf 'screen %q\n' "$screen"; return 1; }
  [ "$result" = "cd $T/abc/def" ]
  on_terminal "DIRHOP_DRIVE_T=$T" t: ab de
  [ "$screen" = $'searching T:[exit 0]\r\n' ]
  [ "$result" = "cd $T/abc/def" ]
}

@test "a slow search draws its line and takes it back before the result and the failure" {
  mkdir -p abc/def
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_PROGRESS_DELAY_MS=0 DIRHOP_DRIVE_T=$T" t: ab de
  [ "$screen" = "$(line 'T: ' 1)$(back 'T: ' 1)[exit 0]"$'\r\n' ] ||
    { printf 'screen %q\n' "$screen"; return 1; }
  [ "$result" = "cd $T/abc/def" ]
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_PROGRESS_DELAY_MS=0 DIRHOP_END_LINE=1" .ab zz
  [ "$screen" = "$(line '' 1)$(back '' 1)$MISS"$'\r\n\r[exit 1]\r\n' ] ||
    { printf 'screen %q\n' "$screen"; return 1; }
  [ "$result" = "" ]
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_PROGRESS_DELAY_MS=0 DIRHOP_QUIET=1" .ab zz
  [ "$screen" = $'[exit 1]\r\n' ]
}

@test "a large tree: redrawn while it runs, taken back before the budget message" {
  # 14,400 directories, made once (tests/e2e/trees.sh): the whole budget, which takes longer than
  # a redrawing's pause.
  local trees
  trees=$("$BATS_TEST_DIRNAME/trees.sh" "${DIRHOP_TEST_TREES:-$T/trees}")
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_PROGRESS_DELAY_MS=0 DIRHOP_DRIVE_T=$trees/budget" t: a b zz
  [ "$result" = "" ]
  budget=$'Stack is limited. Be more concrete![exit 1]\r\n'
  [[ "$screen" == "$(line 'T: ' 1)"*"$budget" ]] || { printf 'screen %q\n' "${screen:0:300}"; return 1; }
  body=${screen%"$budget"}
  # Drawings of the line (more as the machine is slower), then spaces over it: nothing else reached the terminal.
  drawing=$'\r''dirhop: searching T: [0-9]+ directories entered *'$'\r'
  [[ "$body" =~ ^($drawing)+\ +$'\r'$ ]] || { printf 'screen %q\n' "${body:0:300}"; return 1; }
}

@test "a terminal narrower than the line: each drawing is cut one column short, none wraps" {
  mkdir -p abc/def
  local cols
  for cols in 30 12; do
    cmd=$(printf '%q ' env DIRHOP_INTERACTIVE=1 DIRHOP_PROGRESS_DELAY_MS=0 DIRHOP_DRIVE_T="$T" "$Z_SUBPRG" t: ab de)
    set +e
    screen=$(script -qec "stty cols $cols; $cmd >/dev/null </dev/null" /dev/null)
    set -e
    drawn=$(line 'T: ' 1)
    want=$'\r'"${drawn:1:cols-1}"$'\r'"$(printf "%$((cols - 1))s" "")"$'\r'
    [ "$screen" = "$want" ] || { printf 'cols %s screen %q\n' "$cols" "$screen"; return 1; }
  done
}

@test "a person's words: the usage, a path as a word, an absent drive, how to ask" {
  mkdir -p abc
  on_terminal "DIRHOP_INTERACTIVE=1"
  [ "$screen" = $'dirhop: jump to a directory by abbreviating each level of its path\r\n\rdirhop 2.03: changing to /abcdef/ghijklm enter:  z ab gh  or  z a jkl\r\n\rsee man dirhop[exit 1]\r\n' ] ||
    { printf 'screen %q\n' "$screen"; return 1; }
  on_terminal "DIRHOP_INTERACTIVE=1" .ab/c
  [ "$screen" = "dirhop: each word is one name, without a /: z ab gh, not z ab/gh; the path of a directory goes alone, as in z PATH, or to cd[exit 1]"$'\r\n' ]
  on_terminal "DIRHOP_INTERACTIVE=1" q: ab
  [ "$screen" = "dirhop: drive Q: not found: DIRHOP_DRIVE_Q names no directory (z searches the drives in DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES; man dirhop)"$'\r\n\r[exit 1]\r\n' ]
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_GLOBSTAR=1" .zz
  [ "$screen" = "Sorry, similar directory names not found."$'\r\n\r'"dirhop: each word abbreviates a directory of the path, in order, and may skip levels (z ab gh: /abcdef/ghijklm or /x/abcdef/y/ghijklm); quote ** as '**' to span levels; man dirhop[exit 1]"$'\r\n' ] ||
    { printf 'screen %q\n' "$screen"; return 1; }
}

@test "the drive defaults: home and root, with and without HOME" {
  mkdir -p home/projects/src
  [[ "$T" == /tmp/* ]] || skip "the test tree is not in /tmp"
  on_terminal "DIRHOP_INTERACTIVE=1 HOME=$T/home" h: c: proj src
  [ "$screen" = $'[exit 0]\r\n' ]
  [ "$result" = "cd $T/home/projects/src" ]
  # An empty setting counts as unset; C: is the root: every match lists $T's own path.
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_C= DIRHOP_MATCHES=all" c: tmp "${T##*/}" home proj
  [ "$result" = "$T/home/projects" ]  # one match, its NUL dropped by the shell
  on_terminal "DIRHOP_INTERACTIVE=1 HOME=$T/home DIRHOP_DRIVE_H=$T" h: home proj
  [ "$result" = "cd $T/home/projects" ]
  # A home directory that does not exist is passed over without a word; the next drive is
  # searched. A drive H set by hand is told.
  on_terminal "DIRHOP_INTERACTIVE=1 HOME=$T/gone DIRHOP_DRIVE_T=$T/home" h: t: proj src
  [ "$screen" = $'[exit 0]\r\n' ]
  [ "$result" = "cd $T/home/projects/src" ]
  on_terminal "DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_H=$T/gone DIRHOP_DRIVE_T=$T/home" h: t: proj src
  [[ "$screen" == "dirhop: drive H: not found: "* ]]
  [ "$result" = "" ]
  # Without the switch, nothing is named for the caller.
  on_terminal "HOME=$T/home" h: c: proj src
  [ "$screen" = $'drive H: not found. Edit z.cmd and y.cmd!\r\n\r[exit 1]\r\n' ]
}

@test "without HOME: the home directory of the password database" {
  home=$(getent passwd "$(id -u)" | cut -d: -f6)
  [ -n "$home" ] && [ "$home" != / ] || skip "no home directory in the password database"
  [ -r "$home" ] && [ -x "$home" ] || skip "the home directory cannot be listed"
  want=$(find "$home" -mindepth 1 -maxdepth 1 ! -name '.*' -xtype d -printf '%p\n' | sort)
  [ -n "$want" ] || skip "the home directory of the password database holds no directory to find"
  set +e
  got=$(env -u HOME DIRHOP_INTERACTIVE=1 DIRHOP_MATCHES=all "$Z_SUBPRG" h: '*' 2>/dev/null </dev/null |
    tr '\0' '\n' | sort)
  set -e
  [ "$got" = "$want" ] || { printf 'got %q\nwant %q\n' "$got" "$want"; return 1; }
}

@test "without any home directory: h: is passed over without a word" {
  [ "$(id -u)" -eq 0 ] || skip "needs root to run as a user the password database does not know"
  ! getent passwd 54321 >/dev/null || skip "user 54321 exists"
  mkdir -p abc
  chmod 755 "$T"
  # A copy the user may run, wherever the build lies (a home directory that is not open to all).
  cp "$Z_SUBPRG" "$T/z_subprg"
  chmod 755 "$T/z_subprg"
  cmd=$(printf '%q ' env -u HOME DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_T="$T" "$T/z_subprg" h: t: ab)
  run_cmd setpriv --reuid=54321 --regid=54321 --clear-groups sh -c "$cmd"
  expect 0 "cd $T/abc" ""
  # Without the switch the list's H: is reported.
  cmd=$(printf '%q ' env -u HOME DIRHOP_DRIVE_T="$T" "$T/z_subprg" h: t: ab)
  run_cmd setpriv --reuid=54321 --regid=54321 --clear-groups sh -c "$cmd"
  expect 1 "" $'drive H: not found. Edit z.cmd and y.cmd!\n\r'
}
