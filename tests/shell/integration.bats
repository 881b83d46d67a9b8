#!/usr/bin/env bats
# z and y in a real shell, loaded from the installed tree.
#   DIRHOP_TEST_SHELL  bash, zsh, dash, ksh, mksh, yash, busybox, posh, fish, tcsh, elvish, xonsh, nu
#   DIRHOP_NU          the nushell program (nu only)
#   DIRHOP_PREFIX      the installation prefix (bin/z_subprg, share/dirhop/)

# shellcheck source=../hostile_names.bash
source "${BATS_TEST_DIRNAME}/../hostile_names.bash"

setup() {
  set +T # helpers untraced by bats, as in ../e2e/common.bash: a third of the time
  : "${DIRHOP_TEST_SHELL:?}" "${DIRHOP_PREFIX:?}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  OUT=$T/.out
  mkdir -p "$OUT" "$T/.cfg/elvish/lib" "$T/home"
  export PATH="$DIRHOP_PREFIX/bin:$PATH"
  export HOME=$T/home XDG_CONFIG_HOME=$T/.cfg XDG_DATA_HOME=$T/.cfg XDG_STATE_HOME=$T/.state DIRHOP_MEMORY=0
  unset ENV BASH_ENV DIRHOP_Z_DRIVES DIRHOP_Y_DRIVES DIRHOP_Z_SUBPRG DIRHOP_Z_NAME DIRHOP_Y_NAME
  unset DIRHOP_FZF FZF_DEFAULT_OPTS DIRHOP_OUTPUT DIRHOP_MATCHES DIRHOP_END_LINE DIRHOP_QUIET
  for v in $(compgen -e | grep '^DIRHOP_DRIVE_'); do unset "$v"; done
  touch "$HOME/.yashrc" # yash greets an interactive user who has none

  local share=$DIRHOP_PREFIX/share/dirhop
  FAMILY=sh
  case $DIRHOP_TEST_SHELL in
    bash) SHELL_CMD=(bash --norc --noprofile) FILE=$share/dirhop.bash ;;
    zsh) SHELL_CMD=(zsh -f) FILE=$share/dirhop.zsh ;;
    busybox) SHELL_CMD=(busybox sh) FILE=$share/dirhop.sh ;;
    dash | ksh | mksh | yash | posh) SHELL_CMD=("$DIRHOP_TEST_SHELL") FILE=$share/dirhop.sh ;;
    fish) SHELL_CMD=(fish --no-config) FILE=$share/dirhop.fish FAMILY=fish ;;
    tcsh) SHELL_CMD=(tcsh -f) FILE=$share/dirhop.tcsh FAMILY=tcsh ;;
    elvish) SHELL_CMD=(elvish -norc) FILE=$share/dirhop.elv FAMILY=elvish ;;
    xonsh) SHELL_CMD=(xonsh --no-rc --no-script-cache) FILE=$share/dirhop.xsh FAMILY=xonsh ;;
    nu) SHELL_CMD=("${DIRHOP_NU:-nu}" -n) FILE=$share/dirhop.nu FAMILY=nu ;;
    *) echo "unknown shell $DIRHOP_TEST_SHELL" >&2; return 1 ;;
  esac
  ln -s "$share/dirhop.elv" "$T/.cfg/elvish/lib/dirhop.elv"

  # The driver: loads the file, changes to $START, runs $FUNC (z, y, or none) with its own
  # arguments, and records the status, $PWD, DIRHOP_DRIVE_H and what the jump left behind.
  DRIVER=$BATS_FILE_TMPDIR/.driver LOOP=$BATS_FILE_TMPDIR/.loop
  [ ! -e "$LOOP" ] || return 0 # both written once for the file's tests
  case $FAMILY in
    sh) cat >"$DRIVER" <<'EOF'
. "$FILE"
cd -- "$START" || exit 99
before=$-
case $FUNC in none) exit 0 ;; esac
"$FUNC" "$@"
st=$?
if [ -n "${TRACE_ONLY-}" ]; then exit "$st"; fi
printf '%s' "$st" >"$OUT/status"
printf '%s' "$PWD" >"$OUT/pwd"
if [ -n "${DIRHOP_DRIVE_H+set}" ]; then printf '%s' "$DIRHOP_DRIVE_H" >"$OUT/drive_h"; fi
if [ "$before" != "$-" ]; then printf 'options %s -> %s\n' "$before" "$-" >>"$OUT/left"; fi
for v in _dirhop_out _dirhop_list _dirhop_word _dirhop_status _dirhop_glob_was_off; do
  eval "if [ -n \"\${$v+set}\" ]; then echo $v >>\"\$OUT/left\"; fi"
done
EOF
      ;;
    fish) cat >"$DRIVER" <<'EOF'
source $FILE
cd $START; or exit 99
test $FUNC = none; and exit 0
$FUNC $argv
set -l st $status
set -q TRACE_ONLY; and exit $st
printf '%s' $st >$OUT/status
printf '%s' $PWD >$OUT/pwd
set -q DIRHOP_DRIVE_H; and printf '%s' $DIRHOP_DRIVE_H >$OUT/drive_h
# What the file keeps for its hook stays: the directory last recorded, and the like.
set -l kept '^__dirhop_(last|made|clock)$'
set -n | string match -v -r $kept | string match -q -r '^_*dirhop'; and set -n | string match -v -r $kept | string match -r '^_*dirhop' >>$OUT/left
EOF
      ;;
    tcsh) # A failing cd ends a tcsh script: then the shell's status stands for the jump's.
      cat >"$DRIVER" <<'EOF'
source $FILE
cd $START:q
if ($FUNC == none) exit 0
switch ($FUNC)
case z:
    z $argv:q
    breaksw
case y:
    y $argv:q
    breaksw
endsw
if ($?TRACE_ONLY) exit 0
printf '%s' 0 >$OUT/status
printf '%s' $cwd:q >$OUT/pwd
if ($?DIRHOP_DRIVE_H) then
    printf '%s' $DIRHOP_DRIVE_H:q >$OUT/drive_h
endif
set | grep '^_dirhop' | grep -v '^_dirhop_\(last\|made\)\b' >>$OUT/left
EOF
      ;;
    elvish) cat >"$DRIVER" <<'EOF'
use dirhop
cd $E:START
if (==s $E:FUNC none) { exit 0 }
var st = 0
try { (if (==s $E:FUNC z) { put $dirhop:z~ } else { put $dirhop:y~ }) $@args } catch e {
  set st = 127
  try { set st = $e[reason][exit-status] } catch { }
}
if (has-env TRACE_ONLY) { exit $st }
print $st > $E:OUT/status
print $pwd > $E:OUT/pwd
if (has-env DIRHOP_DRIVE_H) { print $E:DIRHOP_DRIVE_H > $E:OUT/drive_h }
EOF
      ;;
    xonsh) cat >"$DRIVER" <<'EOF'
source $FILE
cd $START
if $FUNC == "none":
    exit(0)
st = aliases[$FUNC]($ARGS[1:])
if "TRACE_ONLY" in ${...}:
    exit(st or 0)
with open($OUT + "/status", "w") as f:
    f.write(str(st or 0))
with open($OUT + "/pwd", "wb") as f:
    f.write($PWD.encode("utf-8", "surrogateescape"))
if "DIRHOP_DRIVE_H" in ${...}:
    with open($OUT + "/drive_h", "w") as f:
        f.write($DIRHOP_DRIVE_H)
EOF
      ;;
    nu) # source takes a path known when the script is read: the installed file's.
      printf 'source %s\n' "'$FILE'" >"$DRIVER"
      cat >>"$DRIVER" <<'EOF'
def --env --wrapped main [...args] {
  cd $env.START
  if $env.FUNC == none { exit 0 }
  let st = (try {
    if $env.FUNC == z { z ...$args } else if $env.FUNC == y { y ...$args } else { zi ...$args }
    0
  } catch { $env.LAST_EXIT_CODE })
  if "TRACE_ONLY" in $env { exit $st }
  $st | into string | save -f $"($env.OUT)/status"
  $env.PWD | save -f $"($env.OUT)/pwd"
  if "DIRHOP_DRIVE_H" in $env { $env.DIRHOP_DRIVE_H | save -f $"($env.OUT)/drive_h" }
}
EOF
      ;;
  esac

  # The loop: the rows of a table in one shell (row and run_rows below). Each row arrives as the
  # words BEFORE START FUNC NVARS (NAME VALUE)... NARGS ARG...: the shell changes to BEFORE (when
  # not empty) and then to START, exports the variables, runs FUNC with the arguments, records as
  # the driver does in $OUT/N, and unsets the variables. Before row N it writes \001N\001 to the
  # screen, where run_rows cuts it; after the row, $OUT/N/done. Rows before $ROW_FROM are passed
  # over (run_rows goes on after a row that ended the shell).
  case $FAMILY in
    sh) cat >"$LOOP" <<'EOF'
. "$FILE"
n=0
while [ "$#" -gt 0 ]; do
  n=$((n + 1))
  before_dir=$1 start=$2 func=$3 nvars=$4
  shift 4
  names=
  while [ "$nvars" -gt 0 ]; do
    [ "$n" -lt "$ROW_FROM" ] || export "$1=$2"
    names="$names $1"
    shift 2
    nvars=$((nvars - 1))
  done
  nargs=$1 call='"$func"' k=1
  shift
  while [ "$k" -le "$nargs" ]; do call="$call \"\${$k}\"" k=$((k + 1)); done
  if [ "$n" -ge "$ROW_FROM" ]; then
    r=$OUT/$n
    printf '\001%s\001' "$n" >&2
    if [ -n "$before_dir" ]; then cd -- "$before_dir" || exit 99; fi
    cd -- "$start" || exit 99
    before=$-
    eval "$call"
    st=$?
    printf '%s' "$st" >"$r/status"
    printf '%s' "$PWD" >"$r/pwd"
    if [ -n "${DIRHOP_DRIVE_H+set}" ]; then printf '%s' "$DIRHOP_DRIVE_H" >"$r/drive_h"; unset DIRHOP_DRIVE_H; fi
    if [ "$before" != "$-" ]; then printf 'options %s -> %s\n' "$before" "$-" >>"$r/left"; fi
    for v in _dirhop_out _dirhop_list _dirhop_word _dirhop_status _dirhop_glob_was_off; do
      eval "if [ -n \"\${$v+set}\" ]; then echo $v >>\"\$r/left\"; unset $v; fi"
    done
    [ -z "$names" ] || eval "unset $names" # (zsh splits no unquoted word)
    : >"$r/done"
  fi
  shift "$nargs"
done
EOF
      ;;
    fish) cat >"$LOOP" <<'EOF'
source $FILE
set -l n 0
set -l i 1
while test $i -le (count $argv)
  set n (math $n + 1)
  set -l before_dir $argv[$i]
  set -l start $argv[(math $i + 1)]
  set -l func $argv[(math $i + 2)]
  set -l nvars $argv[(math $i + 3)]
  set i (math $i + 4)
  set -l names
  while test $nvars -gt 0
    test $n -lt $ROW_FROM; or set -gx $argv[$i] $argv[(math $i + 1)]
    set -a names $argv[$i]
    set i (math $i + 2)
    set nvars (math $nvars - 1)
  end
  set -l nargs $argv[$i]
  set i (math $i + 1)
  set -l args
  test $nargs -gt 0; and set args $argv[$i..(math $i + $nargs - 1)]
  set i (math $i + $nargs)
  test $n -lt $ROW_FROM; and continue
  set -l r $OUT/$n
  printf '\001%s\001' $n >&2
  if test -n "$before_dir"
    cd $before_dir; or exit 99
  end
  cd $start; or exit 99
  $func $args
  set -l st $status
  printf '%s' $st >$r/status
  printf '%s' $PWD >$r/pwd
  if set -q DIRHOP_DRIVE_H
    printf '%s' $DIRHOP_DRIVE_H >$r/drive_h
    set -e DIRHOP_DRIVE_H
  end
  for v in (set -n | string match -v -r '^__dirhop_(last|made|clock)$' | string match -r '^_*dirhop')
    echo $v >>$r/left
    set -e $v
  end
  for v in $names
    set -e $v
  end
  true >$r/done
end
EOF
      ;;
    elvish) cat >"$LOOP" <<'EOF'
use dirhop
var a = $args
var i = (num 0)
var n = (num 0)
var from = (num $E:ROW_FROM)
while (< $i (count $a)) {
  set n = (+ $n 1)
  var before-dir start func = $a[$i] $a[(+ $i 1)] $a[(+ $i 2)]
  var nvars = (num $a[(+ $i 3)])
  set i = (+ $i 4)
  var names = []
  while (> $nvars 0) {
    if (>= $n $from) { set-env $a[$i] $a[(+ $i 1)] }
    set names = [$@names $a[$i]]
    set i = (+ $i 2)
    set nvars = (- $nvars 1)
  }
  var nargs = (num $a[$i])
  set i = (+ $i 1)
  var fargs = $a[$i..(+ $i $nargs)]
  set i = (+ $i $nargs)
  if (>= $n $from) {
    var r = $E:OUT/$n
    print "\x01"$n"\x01" >&2
    if (!=s $before-dir '') { cd $before-dir }
    cd $start
    var st = 0
    try { (if (==s $func z) { put $dirhop:z~ } else { put $dirhop:y~ }) $@fargs } catch e {
      set st = 127
      try { set st = $e[reason][exit-status] } catch { }
    }
    print $st > $r/status
    print $pwd > $r/pwd
    if (has-env DIRHOP_DRIVE_H) { print $E:DIRHOP_DRIVE_H > $r/drive_h; unset-env DIRHOP_DRIVE_H }
    for name $names { unset-env $name }
    print > $r/done
  }
}
EOF
      ;;
    xonsh) cat >"$LOOP" <<'EOF'
source $FILE
import sys
_a = $ARGS[1:]
_i = 0
_n = 0
while _i < len(_a):
    _n += 1
    _before, _start, _func, _nvars = _a[_i], _a[_i + 1], _a[_i + 2], int(_a[_i + 3])
    _i += 4
    _names = _a[_i:_i + 2 * _nvars:2]
    _values = _a[_i + 1:_i + 2 * _nvars:2]
    _i += 2 * _nvars
    _nargs = int(_a[_i])
    _args = _a[_i + 1:_i + 1 + _nargs]
    _i += 1 + _nargs
    if _n < int($ROW_FROM):
        continue
    for _name, _value in zip(_names, _values):
        ${...}[_name] = _value
    _r = $OUT + "/" + str(_n)
    sys.stdout.flush()
    sys.stderr.write("\x01" + str(_n) + "\x01")
    sys.stderr.flush()
    if _before:
        cd @(_before)
    cd @(_start)
    _st = aliases[_func](_args)
    sys.stdout.flush()
    sys.stderr.flush()
    with open(_r + "/status", "w") as _f:
        _f.write(str(_st or 0))
    with open(_r + "/pwd", "wb") as _f:
        _f.write($PWD.encode("utf-8", "surrogateescape"))
    if "DIRHOP_DRIVE_H" in ${...}:
        with open(_r + "/drive_h", "w") as _f:
            _f.write($DIRHOP_DRIVE_H)
        del $DIRHOP_DRIVE_H
    for _name in _names:
        del ${...}[_name]
    open(_r + "/done", "w").close()
EOF
      ;;
    tcsh) # tcsh reads the drive variables when the file is loaded: it is loaded again for each
      # row, after the row's variables. No marks (see run_rows); each row's results go to
      # $OUT/(N + $ROW_BASE).
      cat >"$LOOP" <<'EOF'
set n = 0
set i = 1
while ($i <= $#argv)
  @ n++
  set before_dir = $argv[$i]:q
  @ j = $i + 1
  set start = $argv[$j]:q
  @ j = $i + 2
  set func = $argv[$j]:q
  @ j = $i + 3
  set nvars = $argv[$j]
  @ i = $i + 4
  set names = ()
  while ($nvars > 0)
    @ j = $i + 1
    if ($n >= $ROW_FROM) setenv $argv[$i] $argv[$j]:q
    set names = ($names:q $argv[$i])
    @ i = $i + 2
    @ nvars--
  end
  set nargs = $argv[$i]
  @ i++
  set fargs = ()
  if ($nargs > 0) then
    @ j = $i + $nargs - 1
    set fargs = ($argv[$i-$j]:q)
  endif
  @ i = $i + $nargs
  if ($n >= $ROW_FROM) then
    @ rn = $n + $ROW_BASE
    set r = $OUT/$rn
    source $FILE:q
    if ("x$before_dir" != x) cd $before_dir:q
    cd $start:q
    switch ($func)
    case z:
      z $fargs:q
      breaksw
    case y:
      y $fargs:q
      breaksw
    endsw
    printf '%s' 0 >$r/status
    printf '%s' $cwd:q >$r/pwd
    if ($?DIRHOP_DRIVE_H) then
      printf '%s' $DIRHOP_DRIVE_H:q >$r/drive_h
      unsetenv DIRHOP_DRIVE_H
    endif
    # What the file sets for itself and unsets (no process: grep would start one per row).
    if ($?_dirhop_z) echo _dirhop_z >>$r/left
    if ($?_dirhop_y) echo _dirhop_y >>$r/left
    if ($?_dirhop_prog) echo _dirhop_prog >>$r/left
    if ($?_dirhop_names) echo _dirhop_names >>$r/left
    if ($?_dirhop_run) echo _dirhop_run >>$r/left
    foreach v ($names:q)
      unsetenv $v
    end
    printf '' >$r/done
  endif
end
EOF
      ;;
    nu) printf 'source %s\n' "'$FILE'" >"$LOOP"
      cat >>"$LOOP" <<'EOF'
def --env main [] {
  let a = (open --raw $env.ROW_WORDS | decode utf-8 | split row (char nul) | drop 1)
  mut i = 0
  mut n = 0
  let from = ($env.ROW_FROM | into int)
  while $i < ($a | length) {
    $n += 1
    let before = ($a | get $i)
    let start = ($a | get ($i + 1))
    let func = ($a | get ($i + 2))
    let nvars = ($a | get ($i + 3) | into int)
    $i += 4
    let pairs = ($a | skip $i | first (2 * $nvars) | chunks 2)
    $i += 2 * $nvars
    let nargs = ($a | get $i | into int)
    let args = ($a | skip ($i + 1) | first $nargs)
    $i += 1 + $nargs
    if $n < $from { continue }
    for p in $pairs { load-env {($p | get 0): ($p | get 1)} }
    let r = $"($env.OUT)/($n)"
    print -e -n $"\u{1}($n)\u{1}"
    if $before != "" { cd $before }
    cd $start
    let st = (try {
      if $func == z { z ...$args } else if $func == y { y ...$args } else { zi ...$args }
      0
    } catch { $env.LAST_EXIT_CODE })
    $st | into string | save -f $"($r)/status"
    $env.PWD | save -f $"($r)/pwd"
    if "DIRHOP_DRIVE_H" in $env { $env.DIRHOP_DRIVE_H | save -f $"($r)/drive_h"; hide-env DIRHOP_DRIVE_H }
    for p in $pairs { hide-env ($p | get 0) }
    "" | save -f $"($r)/done"
  }
}
EOF
      ;;
  esac
}

teardown() {
  cd /
  rm -rf "$T"
}

# run_in START FUNC ARGS...: runs the driver without a terminal, so that the messages of
# z_subprg land in $OUT/screen.
run_in() {
  local start=$1 func=$2
  shift 2
  shell_status=0
  rm -f "$OUT"/*
  START=$start FUNC=$func FILE=$FILE OUT=$OUT \
    setsid -w "${SHELL_CMD[@]}" "$DRIVER" "$@" >"$OUT/stdout" 2>"$OUT/screen" </dev/null ||
    shell_status=$?
  status_=$(cat "$OUT/status" 2>/dev/null || echo "$shell_status")
  screen=$(cat "$OUT/screen"; printf x); screen=${screen%x}
  R=$OUT
}

# A table's rows, run by one shell (and one more after each row that ends it: a failed cd ends a
# tcsh script).
#   row [--before DIR] [NAME=VALUE...] -- START FUNC ARGS...   adds a row: from DIR (the shell's
#       previous directory), change to START and run FUNC ARGS with the variables exported
#   run_rows [--screens]                                        runs the rows added, then forgets them;
#       each row's screen is kept only with --screens in tcsh (where it costs a shell per row)
#   use_row N                                                   sets status_, screen and the files
#       that pwd_is and nothing_left read to those of row N (counted from 1)
ROWS=()
ROW_COUNT=0
row() {
  local before='' vars=()
  if [ "$1" = --before ]; then before=$2; shift 2; fi
  while [ "$1" != -- ]; do vars+=("${1%%=*}" "${1#*=}"); shift; done
  shift
  local start=$1 func=$2
  shift 2
  ROWS+=("$before" "$start" "$func" "$((${#vars[@]} / 2))" "${vars[@]}" "$#" "$@")
  ROW_COUNT=$((ROW_COUNT + 1))
}

run_rows() {
  local n dirs=() from=1 shell_status screens=0
  [ "${1-}" != --screens ] || screens=1
  rm -rf "$OUT/rows"
  for ((n = 1; n <= ROW_COUNT; n++)); do dirs+=("$OUT/rows/$n"); done
  mkdir -p "$OUT/rows" "${dirs[@]}"
  local screen_all='' part words=("${ROWS[@]}")
  # nushell reads the arguments of a script as code: it reads the words from a file instead.
  if [ "$FAMILY" = nu ]; then
    printf '%s\0' "${ROWS[@]}" >"$OUT/rows/words"
    words=()
  fi
  if [ "$FAMILY" = tcsh ] && [ "$screens" = 1 ]; then
    # tcsh's loop writes no marks: for the screens, a shell per row, each row's screen a file of
    # its own. Without, one shell (and one after each failed jump), no screens.
    local i=0 len
    for ((n = 1; n <= ROW_COUNT; n++)); do
      len=$((4 + 2 * ROWS[i + 3]))
      len=$((len + 1 + ROWS[i + len]))
      shell_status=0
      ROW_FROM=1 ROW_BASE=$((n - 1)) FILE=$FILE OUT=$OUT/rows \
        setsid -w "${SHELL_CMD[@]}" "$LOOP" "${ROWS[@]:i:len}" >>"$OUT/rows/stdout" 2>"$OUT/rows/$n/screen" </dev/null ||
        shell_status=$?
      [ -e "$OUT/rows/$n/done" ] || printf '%s' "$shell_status" >"$OUT/rows/$n/shell_status"
      i=$((i + len))
    done
    ROWS=()
    ROW_COUNT=0
    return 0
  fi
  while [ "$from" -le "$ROW_COUNT" ]; do
    shell_status=0
    ROW_FROM=$from ROW_BASE=0 ROW_WORDS=$OUT/rows/words FILE=$FILE OUT=$OUT/rows \
      setsid -w "${SHELL_CMD[@]}" "$LOOP" "${words[@]}" >>"$OUT/rows/stdout" 2>"$OUT/rows/screen" </dev/null ||
      shell_status=$?
    part=''
    IFS= read -r -d '' part <"$OUT/rows/screen" || :
    screen_all+=$part
    for ((n = from; n <= ROW_COUNT; n++)); do [ -e "$OUT/rows/$n/done" ] || break; done
    # Row n ended the shell (or the shell ended before it): its status stands for the row's.
    [ "$n" -le "$ROW_COUNT" ] && printf '%s' "$shell_status" >"$OUT/rows/$n/shell_status"
    from=$((n + 1))
  done
  # Each row's part of the screen: from its mark to the next.
  for ((n = 1; n <= ROW_COUNT; n++)); do
    part=${screen_all#*$'\001'"$n"$'\001'}
    [ "$part" != "$screen_all" ] || part=''
    printf '%s' "${part%%$'\001'*}" >"$OUT/rows/$n/screen"
  done
  ROWS=()
  ROW_COUNT=0
}

use_row() {
  R=$OUT/rows/$1
  shell_status=0 status_='' screen=''
  IFS= read -r -d '' shell_status 2>/dev/null <"$R/shell_status" || :
  IFS= read -r -d '' status_ 2>/dev/null <"$R/status" || :
  [ -n "$status_" ] || status_=$shell_status
  IFS= read -r -d '' screen <"$R/screen" || :
}

# The exact bytes of $PWD afterwards equal $1; when the shell ended at a failed jump (tcsh),
# nothing recorded one, and the directory cannot have changed.
pwd_is() {
  if [ ! -e "$R/pwd" ] && [ "$FAMILY" = tcsh ] && [ "$shell_status" -ne 0 ]; then return 0; fi
  local got=''
  IFS= read -r -d '' got 2>/dev/null <"$R/pwd" || :
  [ "$got" = "$1" ]
}

# Fails with what was seen when the jump left a variable or an option behind.
nothing_left() {
  [ ! -s "$R/left" ] || { echo "left behind: $(cat "$R/left")"; return 1; }
}

@test "loading the file prints nothing" {
  run_in "$T" none
  [ "$shell_status" -eq 0 ]
  [ "$screen" = "" ]
  [ ! -s "$OUT/stdout" ]
}

@test "z and y change directory: default drives, own drive lists, relative search" {
  mkdir -p "$T/home/projects/src" "$T/tree/abcdef/ghijklm" "$T/tree/other"
  local nl=$'\n' cr=$'\r' root_args=${T//\// }
  # start | function | variables (;-separated) | arguments | where $PWD ends | screen (the
  # functions ask for a quiet screen: a fast search draws nothing)
  local cases=(
    "$T|z||proj src|$T/home/projects/src|"
    "$T|z|DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|ab gh|$T/tree/abcdef/ghijklm|"
    "$T|y|DIRHOP_DRIVE_C=$T/tree|ab gh|$T/tree/abcdef/ghijklm|"
    "$T|y|DIRHOP_Y_DRIVES=d: c:;DIRHOP_DRIVE_D=$T/home;DIRHOP_DRIVE_C=$T/tree|ab gh|$T/tree/abcdef/ghijklm|"
    "$T|z|DIRHOP_Z_DRIVES=|$root_args tree ab gh|$T/tree/abcdef/ghijklm|"
    "$T/tree|z||.ab gh|$T/tree/abcdef/ghijklm|"
    "$T/tree|y|DIRHOP_Y_DRIVES=t:;DIRHOP_DRIVE_T=/nowhere|.ab gh|$T/tree/abcdef/ghijklm|"
    "$T|z|DIRHOP_DRIVE_C=$T/tree;DIRHOP_OUTPUT=command;DIRHOP_MATCHES=all|ab gh|$T/tree/abcdef/ghijklm|"
  )
  local c start func vars args want want_screen failed=0 n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r -d '' start func vars args want want_screen <<<"$c" || true
    local -a argv env_vars=()
    read -r -a argv <<<"$args"
    [ -n "$vars" ] && IFS=';' read -r -a env_vars <<<"$vars"
    row "${env_vars[@]}" -- "$start" "$func" "${argv[@]}"
  done
  run_rows --screens
  for c in "${cases[@]}"; do
    IFS='|' read -r -d '' start func vars args want want_screen <<<"$c" || true
    want_screen=${want_screen%$nl} # the line end that <<< adds
    n=$((n + 1))
    use_row "$n"
    # The defaults of the drive variables never leak into the shell.
    if [ "$status_" != 0 ] || ! pwd_is "$want" || [ "$screen" != "$want_screen" ] ||
      [ -e "$R/drive_h" ] || ! nothing_left; then
      echo "case [$c]: status=$status_ pwd=$(cat "$R/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

@test "without HOME, z searches the home directory of the password database, then the others" {
  # A name that no home directory holds at its top.
  mkdir -p "$T/tree/dirhop-no-home-q7"
  case $DIRHOP_TEST_SHELL in
    tcsh | fish | zsh) skip "$DIRHOP_TEST_SHELL sets HOME itself when it starts without one" ;;
  esac
  (
    unset HOME
    export DIRHOP_DRIVE_C=$T/tree
    run_in "$T" z dirhop-no-home-q7
    [ "$status_" = 0 ] && pwd_is "$T/tree/dirhop-no-home-q7" && [ "$screen" = "" ]
  )
}

@test "a failed search keeps the directory and returns z_subprg's code; the line is ended" {
  mkdir -p "$T/tree/abc"
  local nl=$'\n' cr=$'\r'
  local sorry="Sorry, similar directory names not found.$nl${cr}dirhop: each word abbreviates a directory of the path, in order, and may skip levels (z ab gh: /abcdef/ghijklm or /x/abcdef/y/ghijklm); quote ** as '**' to span levels; man dirhop"
  # variables (;-separated) | arguments | screen (no progress line: a fast search draws none)
  local cases=(
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|zzz|$sorry$nl$cr"
    "|.zzz|$sorry$nl$cr"
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|ab/c|dirhop: each word is one name, without a /: z ab gh, not z ab/gh; the path of a directory goes alone, as in z PATH, or to cd$nl$cr"
    "DIRHOP_Z_DRIVES=q:|abc|dirhop: drive Q: not found: DIRHOP_DRIVE_Q names no directory (z searches the drives in DIRHOP_Z_DRIVES, y those in DIRHOP_Y_DRIVES; man dirhop)$nl$cr"
  )
  local c vars args want_screen failed=0 n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r -d '' vars args want_screen <<<"$c" || true
    local -a argv env_vars=()
    read -r -a argv <<<"$args"
    [ -n "$vars" ] && IFS=';' read -r -a env_vars <<<"$vars"
    row "${env_vars[@]}" -- "$T/tree" z "${argv[@]}"
  done
  # A program that cannot run: a failure, nothing changed. (tcsh reads the variable when the file
  # is loaded: there it is the same path as above.)
  [ "$FAMILY" = tcsh ] || row DIRHOP_Z_SUBPRG="$T/no-such-program" -- "$T/tree" z .abc
  run_rows --screens
  for c in "${cases[@]}"; do
    IFS='|' read -r -d '' vars args want_screen <<<"$c" || true
    want_screen=${want_screen%$nl} # the line end that <<< adds
    n=$((n + 1))
    use_row "$n"
    # tcsh's cd adds its own word on the empty name it is left.
    if [ "$status_" != 1 ] || ! pwd_is "$T/tree" || [[ $screen != "$want_screen"* ]] ||
      { [ "$FAMILY" != tcsh ] && [ "$screen" != "$want_screen" ]; } || ! nothing_left; then
      echo "case [$c]: status=$status_ pwd=$(cat "$R/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  if [ "$FAMILY" != tcsh ]; then
    use_row $((n + 1))
    [ "$status_" -ne 0 ] && pwd_is "$T/tree" || { echo "no program: status=$status_ screen=$(printf %q "$screen")"; failed=1; }
  fi
  [ "$failed" -eq 0 ]
}

@test "an abbreviation * reaches z_subprg: quoted, or as typed where the file keeps it so" {
  mkdir -p "$T/tree/abc/sub1"
  touch "$T/tree/file1" "$T/tree/file2"
  # Expanded, * would give "file1 file2": three levels that do not exist.
  run_in "$T/tree" z .ab '*'
  [ "$status_" = 0 ]
  pwd_is "$T/tree/abc/sub1"
  # bash keeps them through its aliases, which an interactive shell expands.
  local interactive=() star
  for star in '*' '** sub1'; do
    case $DIRHOP_TEST_SHELL in
      bash) interactive=(-i) ;&
      zsh) printf '. "$FILE"\ncd "$START"\nz .ab %s\nprintf %%s "$PWD" >"$OUT/pwd"\ncd "$START"\necho f*\n' "$star" >"$T/.star" ;;
      tcsh) [ "$star" = '*' ] || continue
        printf 'source $FILE\ncd $START\nz .ab *\nprintf %%s "$cwd" >$OUT/pwd\ncd $START\necho f*\n' >"$T/.star" ;;
      *) return 0 ;;
    esac
    rm -f "$OUT"/*
    R=$OUT
    START=$T/tree FILE=$FILE OUT=$OUT setsid -w "${SHELL_CMD[@]}" "${interactive[@]}" "$T/.star" >"$OUT/stdout" 2>"$OUT/screen" </dev/null
    pwd_is "$T/tree/abc/sub1" || { echo "z .ab $star: $(cat "$OUT/screen")"; return 1; }
    [ "$(cat "$OUT/stdout")" = 'file1 file2' ] # expansion stays on
  done
}

@test "bash: the alias that keeps * and ** as typed puts GLOBIGNORE and the glob options back as they were" {
  [ "$DIRHOP_TEST_SHELL" = bash ] || skip "the alias is bash's"
  mkdir -p "$T/tree/abc/sub1"
  touch "$T/tree/file1" "$T/tree/xfile"
  # what the user set | the command | where it lands (with nullglob, failglob or a GLOBIGNORE of
  # their own, ** is expanded as without the alias: quoted it works)
  local cases=(
    "|z .ab ** sub1|$T/tree/abc/sub1"
    "shopt -s dotglob|z .ab * |$T/tree/abc/sub1"
    "GLOBIGNORE=|z .ab ** sub1|$T/tree/abc/sub1"
    "shopt -s dotglob; GLOBIGNORE=|z .ab ** sub1|$T/tree/abc/sub1"
    "GLOBIGNORE=x*|z .ab ** sub1|$T/tree"
    "shopt -s nullglob|z .ab ** sub1|$T/tree"
    "shopt -s failglob|z .ab '**' sub1|$T/tree/abc/sub1"
    "shopt -s globstar|z .ab ** sub1|$T/tree/abc/sub1"
    "|z .zz ** sub1|$T/tree"
    "|DIRHOP_Z_SUBPRG=$T/none z .ab ** sub1|$T/tree"
    "|zi .ab ** sub1|$T/tree/abc/sub1"
  )
  local c set cmd want code='. "$FILE"' failed=0 n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r set cmd want <<<"$c"
    code+="
cd \"\$START\"; shopt -u dotglob nullglob failglob globstar; unset GLOBIGNORE; $set
before=\"\$BASHOPTS \${GLOBIGNORE-unset}\"
$cmd
after=\"\$BASHOPTS \${GLOBIGNORE-unset}\${_dirhop_glob+ left behind}\${_dirhop_globs+ left behind}\"
printf '%s|%s|%s\n' \"\$PWD\" \"\$before\" \"\$after\""
  done
  printf '%s\n' "$code" >"$T/.glob"
  local out
  out=$(START=$T/tree FILE=$FILE setsid -w "${SHELL_CMD[@]}" -i "$T/.glob" 2>"$T/.screen" </dev/null)
  local pwd before after
  for c in "${cases[@]}"; do
    IFS='|' read -r set cmd want <<<"$c"
    n=$((n + 1))
    IFS='|' read -r pwd before after <<<"$(sed -n "${n}p" <<<"$out")"
    if [ "$pwd" != "$want" ] || [ "$before" != "$after" ]; then
      echo "case [$c]: $pwd, $before -> $after"
      failed=1
    fi
  done
  [ "$n" -eq "$(wc -l <<<"$out")" ] || { echo "$out"; cat "$T/.screen"; failed=1; }
  [ "$failed" -eq 0 ]
}

# utf8_flags: UTF8[i] is 1 where NAMES[i - 1] is UTF-8, else 0; one iconv for all the names
# (-c drops what is not UTF-8: a name that comes back changed was not).
utf8_flags() {
  local clean=() k
  mapfile -d '' clean < <(printf '%s\0' "${NAMES[@]}" | iconv -c -f UTF-8 -t UTF-8 2>/dev/null)
  UTF8=()
  for ((k = 0; k < ${#NAMES[@]}; k++)); do
    UTF8[k + 1]=0
    [ "${clean[k]-}" != "${NAMES[k]}" ] || UTF8[k + 1]=1
  done
}

# held_status NAME UTF8: sets want_status to 1 where the shell cannot hold NAME in a word (tcsh a
# line feed, yash in a UTF-8 locale a byte that is not UTF-8, which UTF8 0 says): the jump fails
# and the directory stays; else to 0.
held_status() {
  want_status=0
  if [ "$FAMILY" = tcsh ] && [[ $1 == *$'\n'* ]]; then want_status=1; fi
  if [ "$DIRHOP_TEST_SHELL" = yash ] && [ "$2" = 0 ]; then want_status=1; fi
}

@test "hostile names are entered exactly and nothing in them runs" {
  local name i=0 n=0 failed=0 want_status want_dir dirs=() UTF8
  hostile_names
  utf8_flags
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    local root=$T/h$i
    dirs+=("$root/$name/leaf")
    # Relative search from the parent (.* admits every name: z . alone stays where it is); then a
    # drive whose root is the name itself.
    row -- "$root" z '.*'
    # nushell cannot even start with a drive variable that is not UTF-8 (the drive row is left
    # out there).
    [ "$FAMILY" = nu ] && [ "${UTF8[i]}" = 0 ] && continue
    row DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T="$root/$name" -- "$T" z lea
  done
  mkdir -p "${dirs[@]}"
  run_rows
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    local root=$T/h$i
    held_status "$name" "${UTF8[i]}"
    # nushell holds text only, and its cd refuses a carriage return.
    if [ "$FAMILY" = nu ] && { [ "${UTF8[i]}" = 0 ] || [[ $name == *$'\r'* ]]; }; then want_status=1; fi
    use_row $((n += 1))
    want_dir=$root/$name
    [ "$want_status" = 0 ] || want_dir=$root
    if [ "$status_" != "$want_status" ] || ! pwd_is "$want_dir"; then
      echo "relative $(printf %q "$name"): status=$status_ screen=$(printf %q "$screen")"
      failed=1
    fi
    [ "$FAMILY" = nu ] && [ "${UTF8[i]}" = 0 ] && continue
    use_row $((n += 1))
    want_dir=$root/$name/leaf
    [ "$want_status" = 0 ] || want_dir=$T
    if [ "$status_" != "$want_status" ] || ! pwd_is "$want_dir"; then
      echo "drive root $(printf %q "$name"): status=$status_ screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  [ "$i" -gt 40 ]
  local ran
  ran=$(find "$T" -name marker)
  [ -z "$ran" ] || { echo "ran: $ran"; failed=1; }
  [ "$failed" -eq 0 ]
}

@test "one jump starts one program, z_subprg, and nothing else" {
  command -v strace >/dev/null || skip "strace is not installed"
  mkdir -p "$T/home/projects/src"
  local trace=$T/.trace
  rm -f "$OUT"/*
  START=$T FUNC=none FILE=$FILE OUT=$OUT strace -f -qq -e trace=execve -o "$trace.load" \
    "${SHELL_CMD[@]}" "$DRIVER" </dev/null >/dev/null 2>&1
  # Under the address sanitizer the leak check cannot run beneath a tracer: leave it out here.
  ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 \
    START=$T FUNC=z FILE=$FILE OUT=$OUT TRACE_ONLY=1 strace -f -qq -e trace=execve -o "$trace" \
    "${SHELL_CMD[@]}" "$DRIVER" proj src </dev/null >/dev/null 2>&1
  # Whatever the shell itself starts when it loads the file, the jump adds z_subprg alone.
  local load jump
  load=$(grep -c 'execve(' "$trace.load")
  jump=$(grep -c 'execve(' "$trace")
  [ "$((jump - load))" -eq 1 ] || { cat "$trace"; return 1; }
  [ "$(grep 'execve(' "$trace" | grep -c z_subprg)" -eq 1 ]
}

@test "other names than z and y, read when the file is loaded" {
  mkdir -p "$T/tree/abc"
  export DIRHOP_Z_NAME=jump DIRHOP_DRIVE_C=$T/tree
  [ "$FAMILY" = elvish ] && skip "an elvish user names the module's functions in rc.elv"
  [ "$FAMILY" = nu ] && skip "a nushell user names the commands with an alias"
  cp "$DRIVER" "$T/.driver"
  DRIVER=$T/.driver
  case $FAMILY in tcsh) sed -i 's/^case z:/case jump:/; s/^    z \$argv:q/    jump $argv:q/' "$DRIVER" ;; esac
  DIRHOP_Z_DRIVES=c: run_in "$T" jump abc
  [ "$status_" = 0 ]
  pwd_is "$T/tree/abc"
}

# ---- The reflexes: bash, zsh, fish and nushell (the files of dirhop.bash, .zsh, .fish, .nu) ----

@test "z alone, z -, z .., a path and --help go where cd goes; everything else searches" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish | nu) ;; *) skip "this table covers bash, zsh, fish and nushell" ;; esac
  # ".." and "lib" are also abbreviations: a subdirectory of sub holds ".." ("a..b"), and sub
  # itself holds "lib", which the search (from drive T) does not reach.
  mkdir -p "$T/home/projects/x" "$T/w/sub/a..b" "$T/w/sub/lib" "$T/w/lib/deep"
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/w
  # start | function | arguments (blank-separated; ~ stands for $HOME) | where $PWD ends
  local cases=(
    "$T/w/sub|z||$T/home"
    "$T/w/sub|y||/"
    "$T/w/sub|z|..|$T/w"
    "$T/w/sub|z|.|$T/w/sub"
    "$T/w|z|sub/lib|$T/w/sub/lib"
    "$T/w/sub|z|../lib|$T/w/lib"
    "$T/w/sub|z|$T/w/lib/deep|$T/w/lib/deep"
    "$T/w/sub|y|$T/w/lib|$T/w/lib"
    "$T/w/sub|z|~/projects|$T/home/projects"
    "$T/w/sub|z|lib|$T/w/lib"
    "$T/w/sub|z|.li|$T/w/sub/lib"
    "$T/w|z|.li de|$T/w/lib/deep"
  )
  # Several words whose last is a path from /, ./ or ../ (what completion puts in for the word a
  # search found) go there (bash, zsh and fish), for zi too, with nothing to choose; a/b from an
  # unquoted ** is no such path.
  if [ "$FAMILY" != nu ]; then
    cases+=(
      "$T/w|z|li $T/w/lib/deep|$T/w/lib/deep"
      "$T/w/sub|z|x y ../lib/deep|$T/w/lib/deep"
      "$T/w|z|.su ./sub/lib|$T/w/sub/lib"
      "$T/w/sub|y|lib ~/projects/x|$T/home/projects/x"
      "$T/w|zi|li $T/w/lib/deep|$T/w/lib/deep"
      "$T/w/sub|zi|../lib|$T/w/lib"
    )
  fi
  local c start func args want failed=0 n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    local -a argv=()
    read -r -a argv <<<"$args"
    argv=("${argv[@]/#\~/$HOME}") # the shell's own tilde expansion, before the function runs
    row -- "$start" "$func" "${argv[@]}"
  done
  # A path that names no directory is a search, which fails on its "/".
  row -- "$T/w" z no/such
  [ "$FAMILY" = nu ] || row -- "$T/w" z sub sub/lib
  run_rows
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    use_row $((n += 1))
    if [ "$status_" != 0 ] || ! pwd_is "$want"; then
      echo "case [$c]: status=$status_ pwd=$(cat "$R/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  use_row $((n + 1))
  [[ $status_ != 0 && $screen == *"dirhop: each word is one name, without a /"* ]] || { echo "no/such: $status_ $screen"; failed=1; }
  pwd_is "$T/w" || failed=1
  if [ "$FAMILY" != nu ]; then
    use_row $((n + 2))
    [ "$status_" != 0 ] && pwd_is "$T/w" || { echo "sub sub/lib: $status_ $screen"; failed=1; }
  fi
  [ "$failed" -eq 0 ]
}

@test "z - returns to the directory before the jump, as cd - does" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish | nu) ;; *) skip "this table covers bash, zsh, fish and nushell" ;; esac
  mkdir -p "$T/w/a/b" "$T/w/a/-x"
  # The driver's cd from here to START is the one before: z - leads back here.
  cd "$T"
  run_in "$T/w/a" z -
  [ "$status_" = 0 ]
  pwd_is "$T"
  # "-" as one of several words is an abbreviation: the search finds "-x".
  run_in "$T/w" z . -
  [ "$status_" = 0 ] || { echo "$status_ $screen"; return 1; }
  pwd_is "$T/w/a/-x"
}

@test "z --help shows the program's help" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish | nu) ;; *) skip "this table covers bash, zsh, fish and nushell" ;; esac
  local want
  want=$(z_subprg --help 2>/dev/null) || skip "z_subprg has no --help yet"
  run_in "$T" z --help
  [ "$status_" = 0 ]
  [ "$(cat "$OUT/stdout")" = "$want" ]
  pwd_is "$T"
}

@test "loaded where z is another tool's: that tool keeps it, dirhop's z is dz, said once" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "this table covers bash, zsh and fish" ;; esac
  mkdir -p "$T/tree/abc"
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/tree DIRHOP_Y_DRIVES=t:
  local said_z="dirhop: z stays the command of another tool; dirhop defines its z and zi as dz and dzi (DIRHOP_Z_NAME names them)"
  local said_y="dirhop: y stays the command of another tool; dirhop defines its y and yi as dy and dyi (DIRHOP_Y_NAME names them)"
  # what the other tool defines (f NAME: a function, a NAME: an alias) | DIRHOP_Z_NAME | where
  # "z abc", "dz abc" and "dy abc" lead from $T (there when the command is another's or none) |
  # what the two loads say
  local cases=(
    "f z||$T $T/tree/abc $T|$said_z"
    "a z||$T $T/tree/abc $T|$said_z"
    "f zi||$T $T/tree/abc $T|$said_z"
    "f y||$T/tree/abc $T $T/tree/abc|$said_y"
    "f z|z|$T/tree/abc $T $T|"
    "f z f dz||$T $T $T|dirhop: z and dz are commands of other tools, which keep them; set DIRHOP_Z_NAME to name the z of dirhop"
  )
  local c defs name want said code failed=0 words i
  for c in "${cases[@]}"; do
    IFS='|' read -r defs name want said <<<"$c"
    read -r -a words <<<"$defs"
    code=''
    for ((i = 0; i < ${#words[@]}; i += 2)); do
      case $FAMILY:${words[i]} in
        sh:f) code+="${words[i + 1]}() { echo other; }"$'\n' ;;
        sh:a) code+="alias ${words[i + 1]}='echo other'"$'\n' ;;
        fish:f) code+="function ${words[i + 1]}; echo other; end"$'\n' ;;
        fish:a) code+="alias ${words[i + 1]} 'echo other'"$'\n' ;;
      esac
    done
    if [ "$FAMILY" = fish ]; then
      code+='source $FILE; source $FILE
for f in z dz dy; cd $T; $f abc >/dev/null 2>&1; echo $PWD; end'
    else
      code="shopt -s expand_aliases 2>/dev/null
$code"'. "$FILE"; . "$FILE"
for f in z dz dy; do cd "$T"; $f abc >/dev/null 2>&1; echo "$PWD"; done'
    fi
    printf '%s\n' "$code" >"$T/.other"
    local out err
    out=$(DIRHOP_Z_NAME=$name FILE=$FILE T=$T "${SHELL_CMD[@]}" "$T/.other" 2>"$T/.err" </dev/null | tr '\n' ' ')
    err=$(grep '^dirhop:' "$T/.err" || :)
    if [ "$out" != "$want " ] || [ "$err" != "$said" ]; then
      echo "case [$c]: $out / $(cat "$T/.err")"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

@test "nushell: completion completes the word being typed, as the jump reads the words; zi picks, or fails with 1" {
  [ "$FAMILY" = nu ] || skip "this row is nushell's"
  local esc=$'e\e[31mred'
  mkdir -p "$HOME/projects/src" "$HOME/projects/srv" "$HOME/projects/my src/sub" "$HOME/proj2/src" \
    "$HOME/w/tests" "$HOME/w/.hid" "$HOME/esc/$esc" "$T/tree/abc"
  printf 'source %s\n' "'$FILE'" >"$T/.comp.nu"
  cat >>"$T/.comp.nu" <<'NU'
def main [] {
  cd $env.START
  print (version).minor
  print ((dirhop complete z "z projects sr").options | to nuon)
  for line in (open $env.DIRHOP_TEST_LINES | lines) {
    let r = (dirhop complete z $line)
    print ($r | get -o completions | default [] | each {|c|
      let span = (if "span" in $c { $"@($c.span.start)-($c.span.end)" } else { "" })
      $"($c.value)=($c.description? | default '')($span)"
    } | str join ",")
  }
}
NU
  # the line up to the cursor | what is offered: value=place, @start-end when it replaces the
  # words from byte start to end (nushell 0.109 and later; before, the path replaces the word)
  local cases=(
    "z projects sr|src=~/projects,srv=~/projects,'my src'=~/projects"
    "zi projects sr|src=~/projects,srv=~/projects,'my src'=~/projects"
    "z projects 'my src' s|sub=~/projects/my src"
    "z \"my src\" s|sub=~/projects/my src"
    "z projects \"my src\" |sub=~/projects/my src"
    "z w |tests=~/w"
    "z w  |tests=~/w"
    "z h:|"
    "z .te|.tests=~/w"
    "z pro src|src=~/proj2,SPAN~/projects/src=~/projects@2-9,'my src'=~/projects"
    "z esc |\"e\\u{1b}[31mred\"=~/esc"
    "z ~/pro|~/proj2/=,~/projects/="
    "z ~/w/|~/w/tests/="
    "z ~/w/.|~/w/.hid/="
    "z ../pro|../proj2/=,../projects/="
    "z ~|~/="
  )
  local c line want lines=() wants=() minor
  for c in "${cases[@]}"; do
    lines+=("${c%%|*}")
  done
  printf '%s\n' "${lines[@]}" >"$T/.lines"
  local out
  out=$(DIRHOP_Z_DRIVES=h: DIRHOP_TEST_LINES=$T/.lines START=$HOME/w "${SHELL_CMD[@]}" "$T/.comp.nu" 2>"$OUT/screen") || { echo "$out"; cat "$OUT/screen"; return 1; }
  minor=$(sed -n 1p <<<"$out")
  [ "$(sed -n 2p <<<"$out")" = "{sort: false, case_sensitive: false, completion_algorithm: substring, filter: false}" ]
  local n=2 failed=0 got
  for c in "${cases[@]}"; do
    want=${c#*|}
    # Before 0.109 nushell replaces the word only.
    if [ "$minor" -ge 109 ]; then want=${want//SPAN/}; else want=$(sed 's/SPAN//g; s/@[0-9-]*//g' <<<"$want"); fi
    n=$((n + 1))
    got=$(sed -n "${n}p" <<<"$out")
    [ "$got" = "$want" ] || { echo "[${c%%|*}]: $got, not $want"; failed=1; }
  done
  # The first level after "z " (in the order the system lists it).
  printf 'z \n' >"$T/.lines"
  out=$(DIRHOP_Z_DRIVES=h: DIRHOP_TEST_LINES=$T/.lines START=$HOME/w "${SHELL_CMD[@]}" "$T/.comp.nu" 2>"$OUT/screen")
  got=$(sed -n 3p <<<"$out" | tr , '\n' | sort | tr '\n' ,)
  [ "$got" = "esc=~,other=~,proj2=~,projects=~,w=~," ] || [ "$got" = "esc=~,proj2=~,projects=~,w=~," ] || { echo "z: $got"; failed=1; }
  [ "$failed" -eq 0 ]

  # zi: a single match is taken at once; none at all fails with 1 and stays.
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/tree
  run_in "$T" zi ab
  [ "$status_" = 0 ] && pwd_is "$T/tree/abc"
  run_in "$T" zi zzz
  [ "$status_" = 1 ] && pwd_is "$T"
}

@test "nushell: z ~ and z ~/x as nushell passes them, .. as its cd reads it, * from a script" {
  [ "$FAMILY" = nu ] || skip "this table is nushell's"
  mkdir -p "$T/home/projects" "$T/real/inside/sub" "$T/w/ab/sub1" "$T/w/lib"
  ln -s "$T/real/inside" "$T/w/link"
  touch "$T/w/file1" "$T/w/file2"
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/w
  # start | function | arguments (blank-separated, as nushell passes them: ~ unexpanded) | where
  # $PWD ends
  local cases=(
    "$T/w|z|~|$T/home"
    "$T/w|z|~/projects|$T/home/projects"
    "$T/w|zi|~/projects|$T/home/projects"
    "$T/w|z|pro sr $T/home/projects|$T/home/projects"
    "$T/w/link|z|..|$T/w"
    "$T/w/link/sub|z|../..|$T/w"
    "$T/w/link|z|../lib|$T/w/lib"
    "$T/w|z|.ab *|$T/w/ab/sub1"
    "$T/w|z|.ab ** sub|$T/w/ab/sub1"
  )
  local c start func args want failed=0 n=0
  # A script's bare * and ** (globs from nushell 0.115 on) reach z_subprg as typed.
  run_in "$T/w" z .ab '*'
  [ "$status_" = 0 ] && pwd_is "$T/w/ab/sub1" || { echo "script: $status_ $screen"; failed=1; }
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    local -a argv=()
    read -r -a argv <<<"$args"
    row -- "$start" "$func" "${argv[@]}"
  done
  run_rows
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    use_row $((n += 1))
    if [ "$status_" != 0 ] || ! pwd_is "$want"; then
      echo "case [$c]: status=$status_ pwd=$(cat "$R/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

# ---------------------------------------------------------------------------------------------
# What a jumper's user types first, and hostile names through **: the POSIX shells, tcsh, elvish
# and xonsh. (bash, zsh, fish and nushell have theirs in their own block.)

# Skips the test for a shell whose reflex rows live elsewhere.
reflex_shells_only() {
  case $DIRHOP_TEST_SHELL in
    dash | ksh | mksh | yash | busybox | posh | tcsh | elvish | xonsh) ;;
    *) skip "the reflexes of $DIRHOP_TEST_SHELL are tested in their own block" ;;
  esac
}

# A tree where the reflexes and a search would land in different places: $T/w/src exists and
# so does ~/src, which the search for "src" reaches first; ".." abbreviates ipaddr.js too.
reflex_tree() {
  mkdir -p "$T/home/projects" "$T/home/src" "$T/w/src" "$T/w/lib" "$T/w/sub" \
    "$T/w/node_modules/ipaddr.js" "$T/prev" "$T/tree/abc"
}

@test "reflexes: z alone, y alone, z -, a path with a /, . and ..; everything else searches" {
  reflex_shells_only
  reflex_tree
  # start | the shell's first directory | function | variables (;-separated) | arguments |
  # where $PWD ends | status
  local cases=(
    "$T/w|$T|z|||$T/home|0"
    "$T/w|$T|y|||/|0"
    "$T/w|$T/prev|z||-|$T/prev|0"
    "$T/w|$T/prev|y||-|$T/prev|0"
    "$T/w/node_modules|$T|z||..|$T/w|0"
    "$T/w/node_modules|$T|z||.|$T/w/node_modules|0"
    "$T/w/sub|$T|z||../lib|$T/w/lib|0"
    "$T/w/sub|$T|y||../lib/|$T/w/lib|0"
    "$T/w|$T|z||$T/tree/abc|$T/tree/abc|0"
    "$T/w|$T|y||$T/tree/abc/|$T/tree/abc|0"
    "$T/w|$T|z||src/|$T/w/src|0"
    "$T/w|$T|z|CDPATH=$T/home|src/|$T/w/src|0"
    "$T/w|$T|z||./src|$T/w/src|0"
    "$T/w|$T|z||src|$T/home/src|0"
    "$T/w|$T|z||../w/nosuch/|$T/w|1"
    # A search that misses level by level, and is not let walk at any depth: this machine's own
    # tree may hold some src with a lib below it.
    "$T/w|$T|z|DIRHOP_ANY_DEPTH=0;DIRHOP_HIDDEN=0|src lib|$T/w|1"
  )
  local c start first func vars args want want_status failed=0 n=0
  for c in "${cases[@]}"; do
    IFS='|' read -r start first func vars args want want_status <<<"$c"
    local -a argv=() env_vars=()
    [ -n "$args" ] && read -r -a argv <<<"$args"
    [ -n "$vars" ] && IFS=';' read -r -a env_vars <<<"$vars"
    row --before "$first" "${env_vars[@]}" -- "$start" "$func" "${argv[@]}"
  done
  run_rows
  for c in "${cases[@]}"; do
    IFS='|' read -r start first func vars args want want_status <<<"$c"
    use_row $((n += 1))
    # A jump leaves the screen as it was.
    if [ "$status_" != "$want_status" ] || ! pwd_is "$want" || ! nothing_left ||
      { [ "$want_status" = 0 ] && [ -n "$screen" ]; }; then
      echo "case [$c]: status=$status_ pwd=$(cat "$R/pwd" 2>/dev/null) screen=$screen"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

@test "reflexes: ~ and ~/x as typed, expanded by the shell (tcsh: by the alias)" {
  reflex_shells_only
  reflex_tree
  local line want failed=0
  for line in 'z ~/projects' 'z ~' 'y ~/src/'; do
    case $line in
      'z ~') want=$T/home ;;
      'z ~/projects') want=$T/home/projects ;;
      *) want=$T/home/src ;;
    esac
    case $FAMILY in
      sh) printf '. "$FILE"\ncd -- "$START"\n%s\nprintf %%s "$PWD" >"$OUT/pwd"\n' "$line" ;;
      tcsh) printf 'source $FILE\ncd $START\n%s\nprintf %%s "$cwd" >$OUT/pwd\n' "$line" ;;
      elvish) printf 'use dirhop\nvar z~ = $dirhop:z~\nvar y~ = $dirhop:y~\ncd $E:START\n%s\nprint $pwd > $E:OUT/pwd\n' "$line" ;;
      xonsh) printf 'source $FILE\ncd $START\n%s\nopen($OUT + "/pwd", "w").write($PWD)\n' "$line" ;;
    esac >"$T/.typed"
    rm -f "$OUT"/*
    R=$OUT
    START=$T/w FILE=$FILE OUT=$OUT setsid -w "${SHELL_CMD[@]}" "$T/.typed" >"$OUT/stdout" 2>"$OUT/screen" </dev/null || true
    if ! pwd_is "$want" || [ -s "$OUT/screen" ]; then
      echo "[$line]: pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$(cat "$OUT/screen")"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

@test "reflexes: z --help shows the program's help, and the directory stays" {
  reflex_shells_only
  mkdir -p "$T/w"
  run_in "$T/w" z --help
  [ "$status_" = 0 ]
  pwd_is "$T/w"
  nothing_left
  # tcsh's backquote holds standard output: there the help goes to the screen.
  local shown
  shown=$(cat "$OUT/stdout" "$OUT/screen")
  [ "$shown" = "$(z_subprg --help)" ]
}

# hostile_row START WANT ARGS...: adds the row z ARGS from START with the drive t: at $root, and
# to the list HOSTILE what it should do: land in WANT, or, when $want_status is not 0, fail with it
# and stay.
hostile_row() {
  local start=$1 want=$2
  shift 2
  [ "$want_status" = 0 ] || want=$start
  row DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T="$root" -- "$start" z "$@"
  local shown_name shown_args
  printf -v shown_name %q "$name"
  printf -v shown_args '%q ' "$@"
  HOSTILE+=("$want_status" "$want" "$shown_name [z $shown_args]")
}

@test "hostile names through **, and as a path given to z: entered exactly, nothing runs" {
  reflex_shells_only
  local name i=0 n failed=0 want_status dirs=() HOSTILE=() UTF8
  hostile_names
  utf8_flags
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    local root=$T/h$i
    dirs+=("$root/$name/deep/leaf")
    held_status "$name" "${UTF8[i]}"
    # ** spans the name and the level below it; then the paths themselves, absolute and relative.
    hostile_row "$T" "$root/$name/deep/leaf" '**' leaf
    hostile_row "$T" "$root/$name" "$root/$name"
    # tcsh's alias expands a leading ~ itself, quoted or not (it cannot tell): there the
    # directory named ~ is reached as ./~.
    local relative=$name/deep
    [ "$FAMILY" = tcsh ] && [ "$name" = '~' ] && relative=./$relative
    hostile_row "$root" "$root/$name/deep" "$relative"
  done
  [ "$i" -gt 40 ]
  mkdir -p "${dirs[@]}"
  run_rows
  for ((n = 1; n <= ${#HOSTILE[@]} / 3; n++)); do
    use_row "$n"
    local got=''
    IFS= read -r -d '' got 2>/dev/null <"$R/pwd" || :
    if [ "$status_" != "${HOSTILE[3 * n - 3]}" ] || ! pwd_is "${HOSTILE[3 * n - 2]}"; then
      echo "${HOSTILE[3 * n - 1]}: status=$status_ pwd=$(printf %q "$got") screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  local ran
  ran=$(find "$T" -name marker)
  [ -z "$ran" ] || { echo "ran: $ran"; failed=1; }
  [ "$failed" -eq 0 ]
}

@test "tcsh: a file that standard error is appended to keeps what it holds" {
  [ "$FAMILY" = tcsh ] || skip "this table is tcsh's"
  mkdir -p "$T/tree/abc"
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/tree
  # the line | what the log holds after it (beyond its first line, which stays)
  local cases=("z --help 2>>log|DIRHOP_" "z abc 2>>log|" "z zzz 2>>log|Sorry")
  local c line want failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r line want <<<"$c"
    printf 'kept\n' >"$T/log"
    # The shell's standard error is appended to the log, as after (z ...) >>& log.
    printf 'source $FILE\ncd $START\n%s\n' "${line% 2>>log}" >"$T/.log.csh"
    START=$T FILE=$FILE setsid -w "${SHELL_CMD[@]}" "$T/.log.csh" >"$T/stdout" 2>>"$T/log" </dev/null || :
    if [ "$(head -n 1 "$T/log")" != kept ] || { [ -n "$want" ] && ! grep -q "$want" "$T/log" "$T/stdout"; }; then
      echo "[$line]: $(cat "$T/log")"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

@test "another tool's z: it keeps it, and dirhop's is dz, said once; both taken, none is defined" {
  case $DIRHOP_TEST_SHELL in
    dash | ksh | mksh | yash | busybox | posh | tcsh | xonsh) ;;
    *) skip "$DIRHOP_TEST_SHELL: in its own rows, or it cannot tell (nushell and elvish)" ;;
  esac
  mkdir -p "$T/w/abc"
  local line want_out want_err failed=0 code
  for code in other both; do
    case $FAMILY:$code in
      sh:other) line='z() { echo other; }' ;;
      sh:both) line='z() { echo other; }; dz() { echo mine; }' ;;
      tcsh:other) line='alias z "echo other"' ;;
      tcsh:both) line='alias z "echo other"; alias dz "echo mine"' ;;
      xonsh:other) line='aliases["z"] = "echo other"' ;;
      xonsh:both) line='aliases["z"] = "echo other"; aliases["dz"] = "echo mine"' ;;
    esac
    case $FAMILY in
      sh) printf '%s\n. "$FILE"\n. "$FILE"\ncd "$START"\nz\ndz .ab\nprintf %%s "$PWD" >"$OUT/pwd"\n' "$line" ;;
      tcsh) printf '%s\nsource $FILE\nsource $FILE\ncd $START\nz\ndz .ab\nprintf %%s $cwd:q >$OUT/pwd\n' "$line" ;;
      xonsh) printf '%s\nsource $FILE\nsource $FILE\ncd $START\nz\ndz .ab\nopen($OUT + "/pwd", "w").write($PWD)\n' "$line" ;;
    esac >"$T/.other"
    rm -f "$OUT"/*
    START=$T/w FILE=$FILE OUT=$OUT setsid -w "${SHELL_CMD[@]}" "$T/.other" >"$OUT/stdout" 2>"$OUT/screen" </dev/null || :
    if [ "$code" = other ]; then
      want_out=other
      want_err="dirhop: z stays the command of another tool; dirhop defines its z as dz (DIRHOP_Z_NAME names it)"
      R=$OUT
      pwd_is "$T/w/abc" || { echo "$code: pwd $(cat "$OUT/pwd" 2>/dev/null)"; failed=1; }
    else
      want_out=$'other\nmine'
      want_err="dirhop: z and dz are commands of other tools, which keep them; set DIRHOP_Z_NAME to name the z of dirhop"
      # (loaded twice, said twice: each load finds both taken)
      want_err=$want_err$'\n'$want_err
    fi
    # (an alias of tcsh or xonsh echoes the arguments too)
    if [ "$(sed 's/ \.ab$//' "$OUT/stdout")" != "$want_out" ] || [ "$(cat "$OUT/screen")" != "$want_err" ]; then
      echo "$code: stdout [$(cat "$OUT/stdout")] screen [$(cat "$OUT/screen")]"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
}

@test "nushell: completion inserts every hostile name so that the jump lands in it" {
  [ "$FAMILY" = nu ] || skip "this table is nushell's"
  local name i=0 failed=0 want dirs=() UTF8
  hostile_names
  utf8_flags
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    dirs+=("$T/hc/$i/$name")
  done
  mkdir -p "${dirs[@]}"
  # What completion inserts for "z ." (a relative search) and for "z " with drive T the current
  # directory, one line each: nushell source text, control characters escaped.
  printf 'source %s\n' "'$FILE'" >"$T/.values.nu"
  cat >>"$T/.values.nu" <<'NU'
def main [n: int] {
  for i in 1..$n {
    cd $"($env.BASE)/($i)"
    for line in ["z ." "z "] {
      print (dirhop complete z $line | get -o completions.0.value | default "NONE")
    }
  }
}
NU
  local values
  values=$(DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=. BASE=$T/hc "${SHELL_CMD[@]}" "$T/.values.nu" "$i" 2>"$OUT/screen") ||
    { cat "$OUT/screen"; return 1; }
  # Each value typed after z, as nushell reads a line.
  printf 'source %s\n' "'$FILE'" >"$T/.typed.nu"
  local n=0 value k
  while IFS= read -r value; do
    n=$((n + 1))
    k=$(((n + 1) / 2))
    [ "$value" = NONE ] && continue
    printf 'try { cd "%s/hc/%s"; z %s; $env.PWD | save -f "%s/%s" } catch { }\n' "$T" "$k" "$value" "$OUT" "$n" >>"$T/.typed.nu"
  done <<<"$values"
  DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=. "${SHELL_CMD[@]}" "$T/.typed.nu" >/dev/null 2>"$OUT/screen" || { cat "$OUT/screen"; failed=1; }
  local lines=() got
  mapfile -t lines <<<"$values"
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    want=$T/hc/$i/$name
    for n in $((2 * i - 1)) $((2 * i)); do
      value=${lines[n - 1]-}
      R=$OUT/$n
      got=''
      [ ! -e "$OUT/$n" ] || IFS= read -r -d '' got <"$OUT/$n" || :
      # nushell holds text only, and its cd refuses a carriage return: nothing, or no jump.
      if [ "${UTF8[i]}" = 0 ]; then
        [ "$value" = NONE ] || { echo "$(printf %q "$name"): offered $value"; failed=1; }
      elif [[ $name == *$'\r'* ]]; then
        [ ! -e "$OUT/$n" ] || { echo "$(printf %q "$name"): $value jumped"; failed=1; }
      elif [ ! -e "$OUT/$n" ] || [ "$got" != "$want" ]; then
        echo "$(printf %q "$name") [$value]: $got"
        failed=1
      fi
    done
  done
  [ -z "$(find "$T" -name marker)" ] || { echo "ran: $(find "$T" -name marker)"; failed=1; }
  [ "$failed" -eq 0 ]
}

# ---------------------------------------------------------------------------------------------
# The memory of visits (bash, zsh, fish and nushell; the tables above run with DIRHOP_MEMORY=0).

# learn_run: runs a script in the shell under test that loads the file, changes to $A, to $A
# again, to $B with DIRHOP_LEARN_CD=0, to $C and to $D, then (with $WORDS not empty) jumps with
# those words, and prints "done:" and where it is. bash and nushell, whose hook runs before a
# prompt, run it after each change; the other shells' hooks fire at the change itself. Sets
# output and status.
learn_run() {
  local code jump=:
  case $DIRHOP_TEST_SHELL in
    bash) [ -z "$WORDS" ] || jump='z $WORDS; _dirhop_hook'
      code='. "$FILE"; cd "$A"; _dirhop_hook; cd "$A"; _dirhop_hook; export DIRHOP_LEARN_CD=0; cd "$B"; _dirhop_hook
unset DIRHOP_LEARN_CD; cd "$C"; _dirhop_hook; cd "$D"; _dirhop_hook; '"$jump"'; echo "done:$PWD"' ;;
    zsh) [ -z "$WORDS" ] || jump='z ${=WORDS}'
      code='. "$FILE"; cd "$A"; cd "$A"; export DIRHOP_LEARN_CD=0; cd "$B"; unset DIRHOP_LEARN_CD; cd "$C"; cd "$D"; '"$jump"'; echo "done:$PWD"' ;;
    fish) jump=true; [ -z "$WORDS" ] || jump='z (string split " " $WORDS)'
      code='source $FILE; cd $A; cd $A; set -gx DIRHOP_LEARN_CD 0; cd $B; set -e DIRHOP_LEARN_CD; cd $C; cd $D; '"$jump"'; echo "done:$PWD"' ;;
    tcsh) jump=''; [ -z "$WORDS" ] || jump='z $WORDS'
      code='source $FILE
cd $A:q
cd $A:q
setenv DIRHOP_LEARN_CD 0
cd $B:q
unsetenv DIRHOP_LEARN_CD
cd $C:q
cd $D:q
'"$jump"'
echo "done:$cwd"' ;;
    elvish) jump=nop; [ -z "$WORDS" ] || jump='z (str:split " " $E:WORDS)'
      code='use str; use dirhop; var z~ = $dirhop:z~; cd $E:A; cd $E:A; set-env DIRHOP_LEARN_CD 0; cd $E:B; unset-env DIRHOP_LEARN_CD; cd $E:C; cd $E:D; '"$jump"'; echo "done:"$pwd' ;;
    xonsh) jump=''; [ -z "$WORDS" ] || jump='z @($WORDS.split())'
      code='source $FILE
cd $A
cd $A
$DIRHOP_LEARN_CD = "0"
cd $B
del $DIRHOP_LEARN_CD
cd $C
cd $D
'"$jump"'
print("done:" + $PWD)' ;;
    nu) jump=null; [ -z "$WORDS" ] || jump='z ...($env.WORDS | split row " "); dirhop hook'
      code="source '$FILE'"'
cd $env.A; dirhop hook; cd $env.A; dirhop hook; $env.DIRHOP_LEARN_CD = "0"; cd $env.B; dirhop hook
hide-env DIRHOP_LEARN_CD; cd $env.C; dirhop hook; cd $env.D; dirhop hook; '"$jump"'; print $"done:($env.PWD)"' ;;
    *) skip "$DIRHOP_TEST_SHELL has no hook at a change of directory (POSIX sh)" ;;
  esac
  printf '%s\n' "$code" >"$T/.learn"
  export A B C D WORDS FILE
  run timeout 60 setsid "${SHELL_CMD[@]}" "$T/.learn"
}

load visits

@test "memory: every change of directory is learned once, none with DIRHOP_LEARN_CD=0, a jump once" {
  mkdir -p "$HOME/projects/src" "$HOME/proj2/src" "$HOME/a" "$HOME/b"
  # The one word src: the live search answers the other src first, so only what was learned
  # leads to the one entered.
  local first want
  first=$(DIRHOP_OUTPUT=path DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_H=$HOME z_subprg h: c: src 2>/dev/null)
  want=$HOME/projects/src
  [ "${first%/}" != "$want" ] || want=$HOME/proj2/src
  A=$HOME/a B=$HOME/b C=$want D=$T WORDS=src
  # elvish and xonsh search the memory (and z_subprg records the answer) only with
  # DIRHOP_MEMORY=1; bash, zsh, fish and nushell set it for their jumps. tcsh cannot tell a jump
  # from a cd: its jumps leave the memory to the hook, and the full words find the place.
  if [ "$DIRHOP_TEST_SHELL" = tcsh ]; then
    unset DIRHOP_MEMORY
    WORDS="${want#"$HOME"/} " WORDS=${WORDS//\// }
  else
    export DIRHOP_MEMORY=1
  fi
  learn_run
  [ "$status" -eq 0 ] && [ "$output" = "done:$want" ] || { echo "status $status: $output"; return 1; }
  local got="a=$(visits "$A") b=$(visits "$B") want=$(visits "$want") T=$(visits "$T")"
  [ "$got" = "a=1 b=0 want=2 T=1" ] || { echo "$got"; tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory"; return 1; }
  # Every record has its time.
  ! tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory" | grep -q '^+1  '
}

@test "memory: the hook appends to nothing but a regular file of the user's own, and never hangs" {
  mkdir -p "$HOME/a" "$HOME/b" "$HOME/c" "$T/.state/dirhop"
  chmod 700 "$T/.state/dirhop"
  local memory=$T/.state/dirhop/memory case failed=0
  export DIRHOP_MEMORY=1
  A=$HOME/a B=$HOME/b C=$HOME/c D=$HOME WORDS=
  for case in link foreign fifo directory; do
    rm -rf "$memory" "$T/target"
    case $case in
      link) : >"$T/target"; ln -s "$T/target" "$memory" ;;
      foreign)
        [ "$(id -u)" = 0 ] || continue # only root can give a file away
        : >"$memory"; chown 65534 "$memory" ;;
      fifo) mkfifo "$memory" ;;
      directory) mkdir "$memory" ;;
    esac
    learn_run
    if [ "$status" -ne 0 ] || [ "$output" != "done:$HOME" ]; then
      echo "$case: status $status: $output"
      failed=1
    fi
    if [ -s "$T/target" ] || { [ -f "$memory" ] && [ -s "$memory" ]; }; then
      echo "$case: written through: $(tr '\0' '\n' <"$T/target" 2>/dev/null; tr '\0' '\n' <"$memory" 2>/dev/null)"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
  # An open mode: still a regular file of the user's own, so the shell appends, and the program
  # agrees: it closes the mode and reads what the shell appended.
  rm -rf "$memory" "$T/target"
  : >"$memory"
  chmod 666 "$memory"
  learn_run
  [ "$status" -eq 0 ] && [ "$output" = "done:$HOME" ] || { echo "open: status $status: $output"; return 1; }
  [ "$(visits "$A")" -ge 1 ] || { echo "open: nothing appended"; return 1; }
  z_subprg --memory list | grep -qx "[0-9.]* $A" || { z_subprg --memory list; return 1; }
  [ "$(stat -c %a "$memory")" = 600 ]
}

@test "memory: the hook is added once beside the user's own, loaded twice (bash PROMPT_COMMAND string or array, zsh, tcsh)" {
  mkdir -p "$HOME/a"
  export DIRHOP_MEMORY=1 A=$HOME/a FILE
  # bash runs a string of PROMPT_COMMAND whole, an array's elements one after the other.
  local prompt='for c in "${PROMPT_COMMAND[@]}"; do eval "$c"; done'
  local forms=() form code
  case $DIRHOP_TEST_SHELL in
    bash) forms=("PROMPT_COMMAND='echo user'" "PROMPT_COMMAND=('echo user' 'echo user2')") ;;
    zsh) forms=("mine() { echo user; }; chpwd_functions=(mine)") ;;
    tcsh) forms=("alias cwdcmd 'echo user'") ;;
    *) skip "the hooks of $DIRHOP_TEST_SHELL hold no list of the user's" ;;
  esac
  for form in "${forms[@]}"; do
    rm -rf "$T/.state"
    case $DIRHOP_TEST_SHELL in
      bash) code="set -eu; $form"'; . "$FILE"; . "$FILE"; cd "$A"; '"$prompt"'; cd "$A"; '"$prompt"'
printf "%s\n" "${PROMPT_COMMAND[@]}" | grep -c _dirhop_hook' ;;
      zsh) code="setopt err_exit no_unset; $form"'; . "$FILE"; . "$FILE"; cd "$A"; cd "$A"; print ${#${(M)chpwd_functions:#_dirhop_hook}}' ;;
      tcsh) code="$form"'
source $FILE
source $FILE
cd $A:q
cd $A:q
alias cwdcmd | grep -o _dirhop_hook | wc -l' ;;
    esac
    printf '%s\n' "$code" >"$T/.twice"
    run timeout 60 setsid "${SHELL_CMD[@]}" "$T/.twice"
    # The user's hook at each change (or prompt), then how often the list holds dirhop's.
    local want=$'user\nuser\n1'
    [[ $form != *user2* ]] || want=$'user\nuser2\nuser\nuser2\n1'
    [ "$status" -eq 0 ] && [ "$output" = "$want" ] || { echo "[$form] status $status: $output"; return 1; }
    [ "$(visits "$A")" = 1 ] || { echo "[$form]: $(visits "$A") visits"; return 1; }
  done
}

@test "memory: a record that could pass 4,000 bytes is not appended by the shell: the hook leaves it, a jump hands it to z_subprg" {
  # A path of about 4,000 bytes (what cd takes stops at 4,095) in three-byte characters: about
  # 1,350 characters, few enough to pass a count of characters.
  local long=$HOME level code bytes
  level=$(printf '€%.0s' $(seq 80))
  while bytes=$(printf %s "$long" | wc -c) && ((bytes + 241 <= 4000)); do long=$long/$level; done
  long=$long/$(printf '€%.0s' $(seq $(((4000 - bytes) / 3))))
  mkdir -p "$long" "$HOME/short"
  case $DIRHOP_TEST_SHELL in
    bash) code='. "$FILE"; cd "$HOME/short"; _dirhop_hook; cd "$LONG"; _dirhop_hook; z "$LONG"; echo "done:$?"' ;;
    zsh) code='. "$FILE"; cd "$HOME/short"; cd "$LONG"; z "$LONG"; echo "done:$?"' ;;
    fish) code='source $FILE; cd $HOME/short; cd $LONG; z $LONG; echo "done:$status"' ;;
    nu) code="source '$FILE'"'
cd $"($env.HOME)/short"; dirhop hook; cd $env.LONG; dirhop hook; z $env.LONG; print "done:0"' ;;
    tcsh) code='source $FILE
cd $HOME/short
cd $LONG:q
echo "done:0"' ;;
    xonsh) code='source $FILE
cd $HOME/short
cd $LONG
print("done:0")' ;;
    *) skip "$DIRHOP_TEST_SHELL appends no record itself" ;;
  esac
  printf '%s\n' "$code" >"$T/.long"
  export DIRHOP_MEMORY=1 LONG=$long FILE LC_ALL=C.UTF-8
  run timeout 60 setsid "${SHELL_CMD[@]}" "$T/.long"
  [ "$status" -eq 0 ] && [ "$output" = "done:0" ] || { echo "status $status: $output"; return 1; }
  # short: the first change, whose record makes the file; long: the jump's, by z_subprg, last.
  local want=1
  case $DIRHOP_TEST_SHELL in tcsh | xonsh) want=0 ;; esac
  local got="short=$(visits "$HOME/short") long=$(visits "$long")"
  [ "$got" = "short=1 long=$want" ] || { echo "$got"; tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory"; return 1; }
  [ "$want" = 0 ] || [ "$(tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory" | sed -n 's/^+1 [0-9]* //p' | tail -n 1)" = "$long" ]
}

@test "memory: after a jump with full words, one word from elsewhere goes there among siblings" {
  case $DIRHOP_TEST_SHELL in
    bash | zsh | fish | nu) ;;
    *) skip "the memory is kept by bash, zsh, fish and nushell" ;;
  esac
  mkdir -p "$T/home/proj/a/target" "$T/home/proj/beta/target" "$T/home/work/target-x" "$T/tree"
  printf '#!/bin/sh\nexec head -z -n 1\n' >"$T/.pick" # fzf that takes the first entry
  chmod +x "$T/.pick"
  # start | function | arguments | where $PWD ends (each with DIRHOP_MEMORY=1, or 0 with *)
  local cases=(
    "$T/tree|z|proj beta target|$T/home/proj/beta/target"
    "$T/tree|z|targ|$T/home/proj/beta/target"
    "$T/tree|z|ta|$T/home/proj/beta/target"
    "$T/tree|z|$T/home/work/target-x|$T/home/work/target-x"
    "$T/tree|z|-|$T/home/work/target-x"
    "$T/tree|zi|targ|$T/home/proj/beta/target"
    "$T/tree|z*|proj a targ|$T/home/proj/a/target"
  )
  local c start func args want failed=0 n=0 memory
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    memory=1
    [ "${func%\*}" = "$func" ] || memory=0
    local -a argv=()
    read -r -a argv <<<"$args"
    # The functions' own visits: the hook, which would learn each cd to the start, stays off.
    row DIRHOP_MEMORY="$memory" DIRHOP_LEARN_CD=0 DIRHOP_FZF="$T/.pick" -- "$start" "${func%\*}" "${argv[@]}"
  done
  run_rows
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    use_row $((n += 1))
    if [ "$status_" != 0 ] || ! pwd_is "$want" || ! nothing_left; then
      echo "case [$c]: status=$status_ pwd=$(cat "$R/pwd" 2>/dev/null) screen=$screen"
      failed=1
    fi
  done
  [ "$failed" -eq 0 ]
  # Jumps, reflexes and the chooser remembered, each visit once; the row with 0 nothing. The jump
  # `z ta` is followed at once (the rows run in one go) by a move to target-x, whose name "ta"
  # admits: a correction, so it counts as no visit of beta/target.
  run env -u DIRHOP_MEMORY "$DIRHOP_PREFIX/bin/z_subprg" --memory list
  [ "$output" = "12.00 $T/home/proj/beta/target"$'\n'"8.00 $T/home/work/target-x" ] || {
    echo "$output"
    return 1
  }
  [ "$(stat -c %a "$T/.state/dirhop/memory")" = 600 ]
}

# ---------------------------------------------------------------------------------------------
# Loading the file: no process, and the note beside another tool's z once per user.

# Prints how many processes the trace $1 shows started after the shell's own (execve, and fork,
# vfork or a clone that is no thread).
processes_in() {
  grep -E 'execve\(|fork\(|clone3?\(' "$1" | grep -v CLONE_THREAD | tail -n +2 | wc -l
}

@test "loading the file into an interactive shell starts no process, with or without another tool's z" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "this row covers bash, zsh and fish" ;; esac
  command -v strace >/dev/null || skip "strace is not installed"
  # The state folder is there: the load that says the note also leaves its mark.
  mkdir -p "$T/.state/dirhop"
  local other='z() { :; }' load='. "$FILE"' check='declare -F' ok='>/dev/null'
  if [ "$FAMILY" = fish ]; then other='function z; end' load='source $FILE' check='functions -q' ok=''; fi
  # what runs before the load | what must hold after it
  local cases=("|$check zi y $ok" "$other|$check dz dzi y $ok")
  local c before after base loaded failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r before after <<<"$c"
    printf '%s\n' "$before" >"$T/.base"
    printf '%s\n%s\n%s\n%s\n' "$before" "$load" "$load" "$after" >"$T/.load"
    strace -f -qq -o "$T/.trace.base" -e trace=execve,clone,clone3,fork,vfork \
      "${SHELL_CMD[@]}" -i "$T/.base" </dev/null >/dev/null 2>&1 || :
    FILE=$FILE strace -f -qq -o "$T/.trace" -e trace=execve,clone,clone3,fork,vfork \
      "${SHELL_CMD[@]}" -i "$T/.load" </dev/null >/dev/null 2>"$T/.err" || { echo "[$c] failed: $(cat "$T/.err")"; failed=1; }
    base=$(processes_in "$T/.trace.base") loaded=$(processes_in "$T/.trace")
    [ "$loaded" -eq "$base" ] || { echo "[$c] started $loaded processes, $base without the load:"; cat "$T/.trace"; failed=1; }
  done
  [ -e "$T/.state/dirhop/noted-z-dz" ] || { echo "no mark of the note"; failed=1; }
  [ "$failed" -eq 0 ]
}

@test "the note beside another tool's z is said once per user where the state folder is there, in every shell before it is, never with a name chosen" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "this row covers bash, zsh and fish" ;; esac
  local said="dirhop: z stays the command of another tool; dirhop defines its z and zi as dz and dzi (DIRHOP_Z_NAME names them)"
  local other='z() { echo other; }' load='. "$FILE"' go='cd "$T"; dz abc; echo "$PWD"'
  if [ "$FAMILY" = fish ]; then other='function z; echo other; end' load='source $FILE' go='cd $T; dz abc; echo $PWD'; fi
  printf '%s\n%s\n%s\n' "$other" "$load" "$go" >"$T/.other"
  mkdir -p "$T/tree/abc"
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/tree
  # state folder there (1) or not (0) | DIRHOP_Z_NAME | what three new shells say, one after the other
  local cases=(
    "0||said said said"
    "1||said - -"
    "1|dz|- - -"
  )
  local c there name want got n out failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r there name want <<<"$c"
    rm -rf "$T/.state"
    [ "$there" = 0 ] || mkdir -p "$T/.state/dirhop"
    got=''
    for n in 1 2 3; do
      out=$(DIRHOP_Z_NAME=$name FILE=$FILE T=$T "${SHELL_CMD[@]}" "$T/.other" 2>"$T/.err" </dev/null)
      [ "$out" = "$T/tree/abc" ] || { echo "[$c] shell $n: dz went to [$out]"; failed=1; }
      if [ "$(cat "$T/.err")" = "$said" ]; then got+=' said'; elif [ ! -s "$T/.err" ]; then got+=' -'; else got+=" [$(cat "$T/.err")]"; fi
    done
    [ "$got" = " $want" ] || { echo "[$c]:$got"; failed=1; }
  done
  [ "$failed" -eq 0 ]
}
