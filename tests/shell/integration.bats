#!/usr/bin/env bats
# z and y in a real shell, loaded from the installed tree.
#   DIRHOP_TEST_SHELL  bash, zsh, dash, ksh, mksh, yash, busybox, posh, fish, tcsh, elvish, xonsh, nu
#   DIRHOP_NU          the nushell program (nu only)
#   DIRHOP_PREFIX      the installation prefix (bin/z_subprg, share/dirhop/)

# shellcheck source=../hostile_names.bash
source "${BATS_TEST_DIRNAME}/../hostile_names.bash"

setup() {
  : "${DIRHOP_TEST_SHELL:?}" "${DIRHOP_PREFIX:?}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  OUT=$T/.out
  mkdir -p "$OUT" "$T/.cfg/elvish/lib" "$T/home"
  export PATH="$DIRHOP_PREFIX/bin:$PATH"
  export HOME=$T/home XDG_CONFIG_HOME=$T/.cfg XDG_DATA_HOME=$T/.cfg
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
  DRIVER=$T/.driver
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
set -n | string match -q -r '^_*dirhop'; and set -n | string match -r '^_*dirhop' >>$OUT/left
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
set | grep '^_dirhop' >>$OUT/left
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
}

# The exact bytes of $PWD afterwards equal $1; when the shell ended at a failed jump (tcsh),
# nothing recorded one, and the directory cannot have changed.
pwd_is() {
  if [ ! -e "$OUT/pwd" ] && [ "$FAMILY" = tcsh ] && [ "$shell_status" -ne 0 ]; then return 0; fi
  printf '%s' "$1" | cmp -s - "$OUT/pwd"
}

# Fails with what was seen when the jump left a variable or an option behind.
nothing_left() {
  [ ! -s "$OUT/left" ] || { echo "left behind: $(cat "$OUT/left")"; return 1; }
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
  local c start func vars args want want_screen failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r -d '' start func vars args want want_screen <<<"$c" || true
    want_screen=${want_screen%$nl} # the line end that <<< adds
    local -a argv env_vars=()
    read -r -a argv <<<"$args"
    [ -n "$vars" ] && IFS=';' read -r -a env_vars <<<"$vars"
    [ "${#env_vars[@]}" -gt 0 ] && export "${env_vars[@]}"
    run_in "$start" "$func" "${argv[@]}"
    # The defaults of the drive variables never leak into the shell.
    if [ "$status_" != 0 ] || ! pwd_is "$want" || [ "$screen" != "$want_screen" ] ||
      [ -e "$OUT/drive_h" ] || ! nothing_left; then
      echo "case [$c]: status=$status_ pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
    for v in "${env_vars[@]}"; do unset "${v%%=*}"; done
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
  local sorry="Sorry, similar directory names not found.$nl${cr}dirhop: each word abbreviates one level from the root (z ab gh: /abcdef/ghijklm); ** spans levels with DIRHOP_GLOBSTAR=1; man dirhop"
  # variables (;-separated) | arguments | screen (no progress line: a fast search draws none)
  local cases=(
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|zzz|$sorry$nl$cr"
    "|.zzz|$sorry$nl$cr"
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|ab/c|Use blank instead of backslash or slash!$nl$cr"
    "DIRHOP_Z_DRIVES=q:|abc|drive Q: not found. Edit z.cmd and y.cmd!$nl$cr"
  )
  local c vars args want_screen failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r -d '' vars args want_screen <<<"$c" || true
    want_screen=${want_screen%$nl} # the line end that <<< adds
    local -a argv env_vars=()
    read -r -a argv <<<"$args"
    [ -n "$vars" ] && IFS=';' read -r -a env_vars <<<"$vars"
    [ "${#env_vars[@]}" -gt 0 ] && export "${env_vars[@]}"
    run_in "$T/tree" z "${argv[@]}"
    # tcsh's cd adds its own word on the empty name it is left.
    if [ "$status_" != 1 ] || ! pwd_is "$T/tree" || [[ $screen != "$want_screen"* ]] ||
      { [ "$FAMILY" != tcsh ] && [ "$screen" != "$want_screen" ]; } || ! nothing_left; then
      echo "case [$c]: status=$status_ pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
    for v in "${env_vars[@]}"; do unset "${v%%=*}"; done
  done
  [ "$failed" -eq 0 ]

  # A program that cannot run: a failure, nothing changed.
  export DIRHOP_Z_SUBPRG=$T/no-such-program
  [ "$FAMILY" = tcsh ] && return 0 # tcsh reads the variable when the file is loaded: same path
  run_in "$T/tree" z .abc
  [ "$status_" -ne 0 ]
  pwd_is "$T/tree"
}

@test "an abbreviation * reaches z_subprg: quoted, or as typed where the file keeps it so" {
  mkdir -p "$T/tree/abc/sub1"
  touch "$T/tree/file1" "$T/tree/file2"
  # Expanded, * would give "file1 file2": three levels that do not exist.
  run_in "$T/tree" z .ab '*'
  [ "$status_" = 0 ]
  pwd_is "$T/tree/abc/sub1"
  case $DIRHOP_TEST_SHELL in
    zsh) printf '. "$FILE"\ncd "$START"\nz .ab *\nprintf %%s "$PWD" >"$OUT/pwd"\ncd "$START"\necho f*\n' >"$T/.star" ;;
    tcsh) printf 'source $FILE\ncd $START\nz .ab *\nprintf %%s "$cwd" >$OUT/pwd\ncd $START\necho f*\n' >"$T/.star" ;;
    *) return 0 ;;
  esac
  rm -f "$OUT"/*
  START=$T/tree FILE=$FILE OUT=$OUT setsid -w "${SHELL_CMD[@]}" "$T/.star" >"$OUT/stdout" 2>"$OUT/screen" </dev/null
  pwd_is "$T/tree/abc/sub1"
  [ "$(cat "$OUT/stdout")" = 'file1 file2' ] # expansion stays on
}

# held_status NAME: 1 where the shell cannot hold NAME in a word (tcsh a line feed, yash in a
# UTF-8 locale a byte that is not UTF-8): the jump fails and the directory stays; else 0.
held_status() {
  if [ "$FAMILY" = tcsh ] && [[ $1 == *$'\n'* ]]; then echo 1; return; fi
  if [ "$DIRHOP_TEST_SHELL" = yash ] && ! iconv -f UTF-8 -t UTF-8 <<<"$1" >/dev/null 2>&1; then
    echo 1
    return
  fi
  echo 0
}

@test "hostile names are entered exactly and nothing in them runs" {
  local name i=0 failed=0 want_status want_dir
  hostile_names
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    local root=$T/h$i
    mkdir -p "$root/$name/leaf"
    want_status=$(held_status "$name")
    # nushell holds text only, and its cd refuses a carriage return; it cannot even start with a
    # drive variable that is not UTF-8 (the drive row is left out there).
    local utf8=1
    iconv -f UTF-8 -t UTF-8 <<<"$name" >/dev/null 2>&1 || utf8=0
    if [ "$FAMILY" = nu ] && { [ "$utf8" = 0 ] || [[ $name == *$'\r'* ]]; }; then want_status=1; fi
    # Relative search from the parent (.* admits every name: z . alone stays where it is); then a
    # drive whose root is the name itself.
    run_in "$root" z '.*'
    want_dir=$root/$name
    [ "$want_status" = 0 ] || want_dir=$root
    if [ "$status_" != "$want_status" ] || ! pwd_is "$want_dir"; then
      echo "relative $(printf %q "$name"): status=$status_ screen=$(printf %q "$screen")"
      failed=1
    fi
    [ "$FAMILY" = nu ] && [ "$utf8" = 0 ] && continue
    DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$root/$name run_in "$T" z lea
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
  local c start func args want failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r start func args want <<<"$c"
    local -a argv=()
    read -r -a argv <<<"$args"
    argv=("${argv[@]/#\~/$HOME}") # the shell's own tilde expansion, before the function runs
    run_in "$start" "$func" "${argv[@]}"
    if [ "$status_" != 0 ] || ! pwd_is "$want"; then
      echo "case [$c]: status=$status_ pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
  done
  # A path that names no directory is a search, which fails on its "/".
  run_in "$T/w" z no/such
  [[ $status_ != 0 && $screen == *"Use blank instead of backslash or slash!"* ]] || { echo "no/such: $status_ $screen"; failed=1; }
  pwd_is "$T/w" || failed=1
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

@test "nushell: completion offers names in search order with their place; zi picks, or fails with 1" {
  [ "$FAMILY" = nu ] || skip "this row is nushell's"
  mkdir -p "$HOME/projects/src" "$HOME/projects/srv" "$HOME/w/tests" "$T/tree/abc"
  printf 'source %s\n' "'$FILE'" >"$T/.comp.nu"
  cat >>"$T/.comp.nu" <<'NU'
def main [] {
  cd $env.START
  for line in ["z projects sr" "z h:" "z .te" "zi projects sr"] {
    let r = (dirhop complete z $line)
    print ($r | get -o completions | default [] | each {|c| $"($c.value)=($c.description)" } | str join ",")
  }
  print ((dirhop complete z "z projects sr").options | to nuon)
}
NU
  local out
  out=$(START=$HOME/w "${SHELL_CMD[@]}" "$T/.comp.nu" 2>"$OUT/screen")
  [ "$out" = "src=~/projects,srv=~/projects

.tests=~/w
src=~/projects,srv=~/projects
{sort: false, case_sensitive: false, completion_algorithm: substring}" ] || { echo "$out"; cat "$OUT/screen"; return 1; }

  # zi: a single match is taken at once; none at all fails with 1 and stays.
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$T/tree
  run_in "$T" zi ab
  [ "$status_" = 0 ] && pwd_is "$T/tree/abc"
  run_in "$T" zi zzz
  [ "$status_" = 1 ] && pwd_is "$T"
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
    "$T/w|$T|z||src lib|$T/w|1"
  )
  local c start first func vars args want want_status failed=0
  for c in "${cases[@]}"; do
    IFS='|' read -r start first func vars args want want_status <<<"$c"
    local -a argv=() env_vars=()
    [ -n "$args" ] && read -r -a argv <<<"$args"
    [ -n "$vars" ] && IFS=';' read -r -a env_vars <<<"$vars"
    [ "${#env_vars[@]}" -gt 0 ] && export "${env_vars[@]}"
    cd "$first"
    run_in "$start" "$func" "${argv[@]}"
    cd /
    # A jump leaves the screen as it was.
    if [ "$status_" != "$want_status" ] || ! pwd_is "$want" || ! nothing_left ||
      { [ "$want_status" = 0 ] && [ -n "$screen" ]; }; then
      echo "case [$c]: status=$status_ pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$screen"
      failed=1
    fi
    for v in "${env_vars[@]}"; do unset "${v%%=*}"; done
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

# hostile_row START WANT ARGS...: z ARGS from START with the drive t: at $root lands in WANT, or,
# when $want_status is not 0, fails with it and stays; else sets failed.
hostile_row() {
  local start=$1 want=$2
  shift 2
  [ "$want_status" = 0 ] || want=$start
  DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$root run_in "$start" z "$@"
  if [ "$status_" != "$want_status" ] || ! pwd_is "$want"; then
    echo "$(printf %q "$name") [z $(printf '%q ' "$@")]: status=$status_ pwd=$(printf %q "$(cat "$OUT/pwd" 2>/dev/null)") screen=$(printf %q "$screen")"
    failed=1
  fi
}

@test "hostile names through **, and as a path given to z: entered exactly, nothing runs" {
  reflex_shells_only
  local name i=0 failed=0 want_status
  hostile_names
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    local root=$T/h$i
    mkdir -p "$root/$name/deep/leaf"
    want_status=$(held_status "$name")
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
  local ran
  ran=$(find "$T" -name marker)
  [ -z "$ran" ] || { echo "ran: $ran"; failed=1; }
  [ "$failed" -eq 0 ]
}
