#!/usr/bin/env bats
# Hostile directory names through the real z_subprg: for every name, `eval "$(z_subprg ...)"` in the
# shell DIRHOP_TEST_SHELL (sh, dash, bash, zsh or ksh) enters the directory, $PWD ends there, and
# nothing in the name runs (no marker file appears). Each name sits beside decoys that a glob or a
# split word would reach.

load common

setup() { common_setup; }
teardown() { common_teardown; }

# Puts each hostile name in $T/caseN/$1 (empty: right there), with decoys, and checks that
# `eval "$(z_subprg .ABBREV)"` from caseN, in the environment given after $1, enters where
# expect_in says: the name's directory, or another that the walk meets first.
enter_every_name() {
  : "${DIRHOP_TEST_SHELL:?DIRHOP_TEST_SHELL must name the shell}"
  local below=$1
  shift
  hostile_names
  [ "$(printf %s "${NAMES[${#NAMES[@]} - 1]}" | wc -c)" -eq 255 ]
  local sh=$DIRHOP_TEST_SHELL i=0 name abbrev abbrevs=() dirs=() want=()
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    dirs+=("$T/case$i/$below$name")
    # An abbreviation may not hold a backslash: the part in front of the first one. One that
    # begins with * admits every name, so it gets no decoys.
    abbrev=${name%%\\*}
    [[ $abbrev == \** ]] || dirs+=("$T/case$i/${below}a" "$T/case$i/${below}ab")
    abbrevs+=("$abbrev")
    expect_in "$T/case$i" "$below" "$name" "$abbrev"
    want+=("$expected")
  done
  mkdir -p "${dirs[@]}"
  # One shell for the whole table: each name's eval in a subshell of its own, which writes its
  # $PWD, status and screen to out/N.
  mkdir "$T/out"
  # shellcheck disable=SC2016 # the shell under test expands them
  run_cmd env "$@" "$sh" -c 'z=$1 t=$2 i=0
shift 2
for abbrev do
  i=$((i + 1))
  (cd "$t/case$i" && eval "$("$z" ".$abbrev")" && printf %s "$PWD" >"$t/out/$i.pwd") 2>"$t/out/$i.err"
  printf %s "$?" >"$t/out/$i.status"
done' sh "$Z_SUBPRG" "$T" "${abbrevs[@]}"
  [ "$status" -eq 0 ] && [ "$err" = "" ] || { echo "$sh: status $status, err $err"; return 1; }
  local seen rerr rstatus failed=0
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    # read -d '': the whole file, byte for byte, without a process.
    seen='' rerr='' rstatus=''
    IFS= read -r -d '' seen <"$T/out/$i.pwd" || :
    IFS= read -r -d '' rerr <"$T/out/$i.err" || :
    IFS= read -r -d '' rstatus <"$T/out/$i.status" || :
    if [ "$rstatus" != 0 ] || [ "$rerr" != "" ] || [ "$seen" != "${want[i - 1]}" ]; then
      printf '%s, name %q: status %s, err %q, $PWD %q\n' "$sh" "$name" "$rstatus" "$rerr" "$seen"
      failed=1
    fi
  done
  # A name that ran something left a marker where it ran: its case folder tells which.
  local ran
  ran=$(find "$T" -name marker)
  [ -z "$ran" ] || { printf '%s: a marker file was created: %s\n' "$sh" "$ran"; failed=1; }
  [ "$failed" -eq 0 ]
}

# Sets expected to where the search from $1 for the abbreviation $4 lands: at the name $3 in
# $1/$2, unless $2's own last folder is met first because the abbreviation admits its name.
expect_in() {
  local folder=${2%/}
  if [ -n "$folder" ] && { [[ $4 == \** ]] || [[ ${folder,,} == *"${4,,}"* ]]; }; then
    expected=$1/$folder
  else
    expected=$1/$2$3
  fi
}

@test "z_subprg: every hostile name is entered by eval in the shell, and nothing runs" {
  enter_every_name ""
}

# A person's run that finds nothing level by level walks at any depth, and then with hidden
# directories: each name sits in a hidden folder that only the last walk lists.
@test "z_subprg: every hostile name in a hidden folder, found by the last walk of a person's run" {
  enter_every_name .h/ DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_H=/nonexistent
}
