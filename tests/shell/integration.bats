#!/usr/bin/env bats
# z and y in a real shell, sourced from the installed tree.
#   DIRHOP_TEST_SHELL  bash, zsh, fish, dash, ksh or sh
#   DIRHOP_PREFIX      the installation prefix (bin/z_subprg, share/dirhop/)

setup() {
  : "${DIRHOP_TEST_SHELL:?}" "${DIRHOP_PREFIX:?}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  OUT=$T/.out
  mkdir -p "$OUT" "$T/.cfg" "$T/home"
  export PATH="$DIRHOP_PREFIX/bin:$PATH"
  export HOME=$T/home XDG_CONFIG_HOME=$T/.cfg XDG_DATA_HOME=$T/.cfg
  unset ENV BASH_ENV DIRHOP_Z_DRIVES DIRHOP_Y_DRIVES DIRHOP_Z_SUBPRG
  for v in $(compgen -e | grep '^DIRHOP_DRIVE_'); do unset "$v"; done

  local share=$DIRHOP_PREFIX/share/dirhop
  case $DIRHOP_TEST_SHELL in
    bash) SHELL_CMD=(bash --norc --noprofile) FILE=$share/dirhop.bash ;;
    zsh) SHELL_CMD=(zsh -f) FILE=$share/dirhop.zsh ;;
    fish) SHELL_CMD=(fish --no-config) FILE=$share/dirhop.fish ;;
    dash | ksh | sh) SHELL_CMD=("$DIRHOP_TEST_SHELL") FILE=$share/dirhop.sh ;;
    *) echo "unknown shell $DIRHOP_TEST_SHELL" >&2; return 1 ;;
  esac

  # The driver: sources the integration, changes to $START, runs $FUNC (z, y, or none) with
  # its own arguments, and records the status, $PWD and DIRHOP_DRIVE_H afterwards.
  DRIVER=$T/.driver
  if [ "$DIRHOP_TEST_SHELL" = fish ]; then
    cat >"$DRIVER" <<'EOF'
source $FILE
builtin cd -- $START; or exit 99
switch $FUNC
    case z; z $argv
    case y; y $argv
    case none; exit 0
end
set -l st $status
printf '%s' $st >$OUT/status
printf '%s' $PWD >$OUT/pwd
set -q DIRHOP_DRIVE_H; and printf '%s' $DIRHOP_DRIVE_H >$OUT/drive_h
EOF
  else
    {
      # An interactive bash expands aliases; this one must too.
      [ "$DIRHOP_TEST_SHELL" = bash ] && echo 'shopt -s expand_aliases'
      cat <<'EOF'
. "$FILE"
cd -- "$START" || exit 99
case $FUNC in
    z) z "$@" ;;
    y) y "$@" ;;
    none) exit 0 ;;
esac
st=$?
printf '%s' "$st" >"$OUT/status"
printf '%s' "$PWD" >"$OUT/pwd"
if [ -n "${DIRHOP_DRIVE_H+set}" ]; then printf '%s' "$DIRHOP_DRIVE_H" >"$OUT/drive_h"; fi
EOF
    } >"$DRIVER"
  fi
}

teardown() {
  cd /
  rm -rf "$T"
}

# run_in START FUNC ARGS...: runs the driver without a terminal, so that the messages of
# z_subprg and the line end of the function land in $OUT/screen.
run_in() {
  local start=$1 func=$2
  shift 2
  shell_status=0
  rm -f "$OUT"/*
  START=$start FUNC=$func FILE=$FILE OUT=$OUT \
    setsid -w "${SHELL_CMD[@]}" "$DRIVER" "$@" >"$OUT/stdout" 2>"$OUT/screen" </dev/null ||
    shell_status=$?
  status_=$(cat "$OUT/status" 2>/dev/null || true)
  screen=$(cat "$OUT/screen"; printf x); screen=${screen%x}
}

# The exact bytes of $PWD afterwards equal $1.
pwd_is() {
  printf '%s' "$1" | cmp -s - "$OUT/pwd"
}

@test "sourcing the file prints nothing" {
  run_in "$T" none
  [ "$shell_status" -eq 0 ]
  [ "$screen" = "" ]
  [ ! -s "$OUT/stdout" ]
}

@test "z and y change directory: default drives, own drive lists, relative search" {
  mkdir -p "$T/home/projects/src" "$T/tree/abcdef/ghijklm" "$T/tree/other"
  local nl=$'\n' root_args=${T//\// }
  # start | function | variables (;-separated) | arguments | where $PWD ends | screen
  local cases=(
    "$T|z||proj src|$T/home/projects/src|searching H:$nl"
    "$T|z|DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|ab gh|$T/tree/abcdef/ghijklm|searching T:$nl"
    "$T|y|DIRHOP_DRIVE_C=$T/tree|ab gh|$T/tree/abcdef/ghijklm|searching C:$nl"
    "$T|y|DIRHOP_Y_DRIVES=d: c:;DIRHOP_DRIVE_D=$T/home;DIRHOP_DRIVE_C=$T/tree|ab gh|$T/tree/abcdef/ghijklm|searching D:, C:$nl"
    "$T|z|DIRHOP_Z_DRIVES=|$root_args tree ab gh|$T/tree/abcdef/ghijklm|"
    "$T/tree|z||.ab gh|$T/tree/abcdef/ghijklm|"
    "$T/tree|y|DIRHOP_Y_DRIVES=t:;DIRHOP_DRIVE_T=/nowhere|.ab gh|$T/tree/abcdef/ghijklm|"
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
    if [ "$status_" != 0 ] || ! pwd_is "$want" || [ "$screen" != "$want_screen" ] || [ -e "$OUT/drive_h" ]; then
      echo "case [$c]: status=$status_ pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
    for v in "${env_vars[@]}"; do unset "${v%%=*}"; done
  done
  [ "$failed" -eq 0 ]
}

@test "a failed search keeps the directory and returns z_subprg's code; the line is ended" {
  mkdir -p "$T/tree/abc"
  local nl=$'\n' cr=$'\r'
  local usage=$'dirhop: jump to a directory by abbreviating each level of its path\n\rdirhop 2.03: changing to \\abcdef\\ghijklm enter:  z ab gh  or  z a jkl\n\rsee z_englsh.doc or z_german.doc !'
  # variables (;-separated) | arguments | screen
  local cases=(
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|zzz|searching T:$nl${cr}Sorry, similar directory names not found.$nl"
    "|.zzz|Sorry, similar directory names not found.$nl"
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree||$usage$nl"
    "DIRHOP_Z_DRIVES=t:;DIRHOP_DRIVE_T=$T/tree|ab/c|Use blank instead of backslash or slash!$nl"
    "DIRHOP_Z_DRIVES=q:|abc|drive Q: not found. Edit z.cmd and y.cmd!$nl$cr$nl"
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
    if [ "$status_" != 1 ] || ! pwd_is "$T/tree" || [ "$screen" != "$want_screen" ]; then
      echo "case [$c]: status=$status_ pwd=$(cat "$OUT/pwd" 2>/dev/null) screen=$(printf %q "$screen")"
      failed=1
    fi
    for v in "${env_vars[@]}"; do unset "${v%%=*}"; done
  done
  [ "$failed" -eq 0 ]

  # A program that cannot run: its status, nothing changed.
  export DIRHOP_Z_SUBPRG=$T/no-such-program
  run_in "$T/tree" z .abc
  [ "$status_" -ne 0 ]
  pwd_is "$T/tree"
}

@test "an abbreviation * reaches z_subprg unexpanded, and pathname expansion is restored" {
  if [ "$DIRHOP_TEST_SHELL" = fish ]; then
    skip "fish expands * before any function runs; the README says to quote it"
  fi
  mkdir -p "$T/tree/abc/sub1"
  touch "$T/tree/file1" "$T/tree/file2"
  local noglob='set -f'
  [ "$DIRHOP_TEST_SHELL" = zsh ] && noglob='setopt noglob'
  # Expanded, * would give "file1 file2": three levels that do not exist.
  cat >"$T/.star" <<EOF
$([ "$DIRHOP_TEST_SHELL" = bash ] && echo 'shopt -s expand_aliases')
. "\$FILE"
cd -- "\$START" || exit 99
z .ab *
printf '%s' "\$?" >"\$OUT/status"
printf '%s' "\$PWD" >"\$OUT/pwd"
cd .. && cd .. && echo f*
$noglob
z .ab *
echo "\$?" f*
EOF
  rm -f "$OUT"/*
  START=$T/tree FILE=$FILE OUT=$OUT setsid -w "${SHELL_CMD[@]}" "$T/.star" >"$OUT/stdout" 2>"$OUT/screen" </dev/null
  [ "$(cat "$OUT/status")" = 0 ]
  pwd_is "$T/tree/abc/sub1"
  # Expansion on again after the first call; still off after the call made with set -f.
  [ "$(cat "$OUT/stdout")" = $'file1 file2\n0 f*' ]
}

@test "fish: a quoted * reaches z_subprg" {
  [ "$DIRHOP_TEST_SHELL" = fish ] || skip "fish only"
  mkdir -p "$T/tree/abc/sub1"
  touch "$T/tree/file1"
  run_in "$T/tree" z .ab '*'
  [ "$status_" = 0 ]
  pwd_is "$T/tree/abc/sub1"
}

# Names that a shell would take apart, expand or run. Those that would run something create
# MARKER in the current directory.
hostile_names() {
  local all_high='' i
  for i in $(seq 128 255); do all_high+=$(printf "\\x$(printf %x "$i")"); done
  printf '%s\0' \
    'a b' $'a\tb' "it's" "'" 'say "hi"' '$HOME' '$(touch MARKER)' '`touch MARKER`' \
    '(touch MARKER)' 'back\slash' 'trail\' 'wow!' '!!' '*' 'a*' '?' '[ab]' '[' \
    ';touch MARKER' 'a&touch MARKER' '|touch MARKER' '<MARKER' '>MARKER' '-P' '--' '-' \
    $'a\nb' $'trail\n' $'\n' $'a\rb' $'caf\xe9' "$all_high" '~' '~root' '{a,b}' '#x' \
    '%self' 'a=b' '=ls' "\$'\\n'" "'\$(touch MARKER)'\"\`touch MARKER\`\"" \
    "$(printf 'x%.0s' $(seq 255))" \
    "$(printf '%.0s'"'"'$' $(seq 127))'"
}

@test "hostile names are entered exactly and nothing in them runs" {
  local name i=0 failed=0
  while IFS= read -r -d '' name; do
    i=$((i + 1))
    local root=$T/h$i
    mkdir -p "$root/$name/leaf"
    # Relative search from the parent; then a drive whose root is the name itself.
    run_in "$root" z .
    if [ "$status_" != 0 ] || ! pwd_is "$root/$name"; then
      echo "relative $(printf %q "$name"): status=$status_ screen=$(printf %q "$screen")"
      failed=1
    fi
    DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=$root/$name run_in "$T" z lea
    if [ "$status_" != 0 ] || ! pwd_is "$root/$name/leaf"; then
      echo "drive root $(printf %q "$name"): status=$status_ screen=$(printf %q "$screen")"
      failed=1
    fi
  done < <(hostile_names)
  [ "$i" -gt 40 ]
  local ran
  ran=$(find "$T" -name MARKER)
  [ -z "$ran" ] || { echo "ran: $ran"; failed=1; }
  [ "$failed" -eq 0 ]
}
