#!/usr/bin/env bats
# z, y, zi and yi as a user meets them: every operator in an interactive shell, cd - afterwards,
# loading under strict options, choosing among matches and completion. Loaded from the installed
# tree.
#   DIRHOP_TEST_SHELL  bash, zsh, dash, ksh, mksh, yash, busybox, posh, fish or nu
#   DIRHOP_NU          the nushell program (nu only)
#   DIRHOP_PREFIX      the installation prefix (bin/z_subprg, share/dirhop/)

setup() {
  set +T # helpers untraced by bats, as in ../e2e/common.bash: a third of the time
  : "${DIRHOP_TEST_SHELL:?}" "${DIRHOP_PREFIX:?}"
  T=$(cd "$(mktemp -d)" && pwd -P)
  export PATH="$DIRHOP_PREFIX/bin:$PATH" HOME=$T/home XDG_STATE_HOME=$T/.state DIRHOP_MEMORY=0 START=$T
  unset ENV BASH_ENV DIRHOP_Z_DRIVES DIRHOP_Y_DRIVES DIRHOP_Z_SUBPRG DIRHOP_Z_NAME DIRHOP_Y_NAME
  unset DIRHOP_FZF FZF_DEFAULT_OPTS DIRHOP_DRIVE_H DIRHOP_DRIVE_C
  mkdir -p "$HOME/projects/src" "$HOME/projects/srv" "$HOME/proj2/src" "$HOME/other"
  touch "$HOME/.yashrc" # yash greets an interactive user who has none
  local share=$DIRHOP_PREFIX/share/dirhop
  case $DIRHOP_TEST_SHELL in
    bash) SHELL_CMD=(bash --norc --noprofile) FILE=$share/dirhop.bash ;;
    zsh) SHELL_CMD=(zsh -f) FILE=$share/dirhop.zsh ;;
    busybox) SHELL_CMD=(busybox sh) FILE=$share/dirhop.sh ;;
    fish) SHELL_CMD=(fish --no-config) FILE=$share/dirhop.fish ;;
    nu) SHELL_CMD=("${DIRHOP_NU:-nu}" -n) FILE=$share/dirhop.nu ;;
    *) SHELL_CMD=("$DIRHOP_TEST_SHELL") FILE=$share/dirhop.sh ;;
  esac
  export FILE
}

teardown() {
  cd /
  [ -z "${TMUX_SOCK-}" ] || tmux -L "$TMUX_SOCK" kill-server 2>/dev/null || :
  rm -rf "$T"
}

# in_shell [-i] CODE: runs CODE in the shell (interactive with -i, where aliases are expanded);
# sets output to its standard output.
in_shell() {
  local interactive=()
  if [ "$1" = -i ]; then interactive=(-i); shift; fi
  printf 'echo BEGIN\n%s\n' "$1" >"$T/.code"
  output=$(setsid -w "${SHELL_CMD[@]}" "${interactive[@]}" "$T/.code" 2>"$T/.screen" </dev/null) || true
  output=${output#*BEGIN$'\n'} # what an interactive shell says first (busybox: a banner)
}

@test "operators, a variable in front and cd - treat z as any command" {
  [ "$DIRHOP_TEST_SHELL" != nu ] || skip "nushell's rows are its own (integration.bats)"
  local code
  if [ "$DIRHOP_TEST_SHELL" = fish ]; then
    code='source $FILE
cd $START
false && z proj src; echo "and:$PWD"
! z nomatchq; echo "not:$status"
z nomatchq || echo "or:fallback"
z projects src && echo "andok:$PWD"
cd $START
DIRHOP_DRIVE_H=$START/home/other DIRHOP_DRIVE_C=$START/home/other z projects src; echo "var:$PWD"
cd -; echo "back:$PWD"'
  else
    code='. "$FILE"
cd "$START"
false && z proj src; echo "and:$PWD"
! z nomatchq; echo "not:$?"
z nomatchq || echo "or:fallback"
z projects src && echo "andok:$PWD"
cd "$START"
DIRHOP_DRIVE_H=$START/home/other DIRHOP_DRIVE_C=$START/home/other z projects src; echo "var:$PWD"
cd - >/dev/null; echo "back:$PWD"'
  fi
  local want="and:$T
not:0
or:fallback
andok:$T/home/projects/src
var:$T
back:$T/home/projects/src"
  in_shell -i "$code"
  [ "$output" = "$want" ] || { printf 'got:\n%s\nscreen:\n%s\n' "$output" "$(cat "$T/.screen")"; return 1; }
}

@test "the file loads under strict options, with cd redefined and IFS changed, twice" {
  [ "$DIRHOP_TEST_SHELL" != nu ] || skip "nushell has no such options"
  local code
  case $DIRHOP_TEST_SHELL in
    fish) code='function cd; echo BAD; end
source $FILE; source $FILE
builtin cd $START
z projects src; echo "ok:$status:$PWD"
echo "prev:$dirprev[-1]"' ;;
    zsh) code='setopt err_exit no_unset ignore_braces ignore_close_braces
alias -g x="| wc -l"
alias cd="echo BAD"
IFS=:
. "$FILE"; . "$FILE"
emulate sh
unsetopt ignore_braces ignore_close_braces
before=$(setopt)
builtin cd "$START"
z projects src; echo "ok:$?:$PWD"
[ "$before" = "$(setopt)" ] && echo "options kept"' ;;
    *) code='set -eu
cd() { echo BAD; }
alias cd="echo BAD" 2>/dev/null || :
IFS=:
. "$FILE"; . "$FILE"
command cd "$START"
z projects src; echo "ok:$?:$PWD"' ;;
  esac
  in_shell -i "$code"
  [[ $output == "ok:0:$T/home/projects/src"* ]] || { printf 'got %s\n%s\n' "$output" "$(cat "$T/.screen")"; return 1; }
  [ "$DIRHOP_TEST_SHELL" != zsh ] || [ "${output#*$'\n'}" = "options kept" ]
  [ "$DIRHOP_TEST_SHELL" != fish ] || [ "${output#*$'\n'}" = "prev:$T" ]
}

@test "zi through fzf (filter mode) and through the numbered menu on a terminal" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "zi and yi are defined for bash, zsh and fish" ;; esac
  command -v fzf >/dev/null || skip "fzf is not installed"
  local go='cd $START; zi projects sr; echo "pwd:$PWD"'
  [ "$DIRHOP_TEST_SHELL" = fish ] && go='cd $START; zi projects sr; echo "pwd:$PWD status:$status"'
  FZF_DEFAULT_OPTS=--filter=srv in_shell "source $FILE; $go"
  [[ $output == "pwd:$T/home/projects/srv"* ]] || { echo "fzf: $output"; return 1; }

  # answer | where $PWD ends
  local rows=("2|$T/home/projects/srv" "|$T/home/projects/src" "7|$T" "x|$T")
  local row answer want
  for row in "${rows[@]}"; do
    IFS='|' read -r answer want <<<"$row"
    printf 'source %s; %s\n' "$FILE" "$go" >"$T/.code"
    output=$(printf '%s\n' "$answer" | DIRHOP_FZF= script -qec "${SHELL_CMD[*]} $T/.code" /dev/null | tr -d '\r')
    [[ $output == *"  1  $T/home/projects/src"*"  2  $T/home/projects/srv"*"pwd:$want"* ]] ||
      { echo "menu answer [$answer]: $output"; return 1; }
  done
}

@test "completion offers the paths of the matches of the words, in search order" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "completion is defined for bash, zsh and fish" ;; esac
  mkdir -p "$HOME/projects/my src" "$HOME/projects/sub/srx"
  local code
  case $DIRHOP_TEST_SHELL in
    bash) code='. "$FILE"
f=$(complete -p z | sed "s/.*-F \([^ ]*\) .*/\1/")
for line in "z projects sr" "z h:" "zi projects sr" "z projects ** sr"; do
  COMP_LINE=$line COMP_POINT=${#line}
  COMPREPLY=()
  "$f" "${line%% *}"
  printf "%s\n" "${COMPREPLY[@]}" "--"
done' ;;
    zsh) code='autoload -Uz compinit && compinit -u -D
. "$FILE"
compadd() { shift $(( ${@[(i)--]} )); print -rl -- "$@" }
for line in "z projects sr" "z h:" "zi projects sr" "z projects ** sr"; do
  words=(${(z)line}) CURRENT=${#${(z)line}}
  $_comps[$words[1]]
  print -r -- --
done' ;;
    fish) code='source $FILE
for line in "z projects sr" "z h:" "zi projects sr" "z projects ** sr"
  complete -C $line | string replace -r "\t.*" ""
  printf "%s\n" --
end' ;;
  esac
  in_shell "$code"
  # Each path as the shell puts it in: bash and zsh quote it, fish quotes as it puts it in. bash
  # adds the word as typed, which keeps it on the line while there are several.
  local paths=$'~/projects/src\n~/projects/srv\n~/projects/my src' kept=''
  [ "$DIRHOP_TEST_SHELL" = fish ] || paths=$'~/projects/src\n~/projects/srv\n~/projects/my\\ src'
  [ "$DIRHOP_TEST_SHELL" = bash ] && kept=$'\nsr'

  # ** spans levels: srx lies one level deeper. Nothing for a drive, the same for zi.
  [ "$output" = "$paths$kept
--
--
$paths$kept
--
$paths
~/projects/sub/srx$kept
--" ] || { printf 'got:\n%s\nscreen:\n%s\n' "$output" "$(cat "$T/.screen")"; return 1; }
}

@test "bash: an older bash than the file needs gets a message and nothing defined" {
  [ "$DIRHOP_TEST_SHELL" = bash ] || skip "the version check is bash's"
  # This bash stands for an older one: the file, with the version it needs raised past it.
  sed 's/< 404))/< 9999))/' "$FILE" >"$T/old.bash"
  ! cmp -s "$FILE" "$T/old.bash"
  in_shell ". $T/old.bash; echo \"status:\$?\"; declare -F | grep -c dirhop; complete -p z 2>&1 | wc -l"
  [ "$output" = $'status:1\n0\n1' ] || { echo "$output"; return 1; }
  grep -qx "dirhop: dirhop.bash needs bash 4.4 or later (this is $BASH_VERSION); nothing is defined" "$T/.screen"
}

@test "bash completion: search order, fewer entries than completion-query-items, quoted words, a relative first word" {
  [ "$DIRHOP_TEST_SHELL" = bash ] || skip "these rows are bash's"
  local i
  mkdir -p "$HOME/many" "$HOME/my dir/sub" "$HOME/w/tests/e2e" "$HOME/tests"
  mkdir "$HOME"/many/d{999..880}
  # line typed | what COMPREPLY holds, one a line (sed: the first and last kept)
  local code='. "$FILE"
show() { COMP_LINE=$1 COMP_POINT=${#1}; COMPREPLY=(); _dirhop_complete_z; printf "%s\n" "${COMPREPLY[@]}" --; }
show "z many d"
bind "set completion-query-items 30" 2>/dev/null
show "z many d"
show "z my\ dir s"
show "z '"'"'my dir'"'"' s"
show "z \"my dir\" s"
show "z \$'"'"'my dir'"'"' s"
cd "$HOME/w"; show "z .te"
complete -p z'
  in_shell "$code"
  local first_five
  first_five=$(sed -n 1,5p <<<"$output")
  # The listing order of the system, not sorted: the same as z_subprg gives.
  local want_order
  want_order=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_DRIVE_H=$HOME z_subprg h: many d 2>/dev/null | tr '\0' '\n' | sed 's|.*/|~/many/|' | sed -n 1,5p)
  [ "$first_five" = "$want_order" ] || { echo "order: $first_five / $want_order"; return 1; }
  # readline asks before it lists as many entries as completion-query-items (100 unless set): one
  # fewer, the last saying how many more there are.
  [ "$(sed -n 99,100p <<<"$output")" = $'(and 22 more: type more letters)\n--' ] || { sed -n 95,102p <<<"$output"; return 1; }
  [ "$(sed -n 129,130p <<<"$output")" = $'(and 92 more: type more letters)\n--' ] || { sed -n 125,132p <<<"$output"; return 1; }
  [ "$(sed -n 131,999p <<<"$output")" = $'~/my\\ dir/sub\n--\n~/my\\ dir/sub\n--\n~/my\\ dir/sub\n--\n~/my\\ dir/sub\n--\n~/w/tests\n--\ncomplete -o nosort -F _dirhop_complete_z z' ] ||
    { sed -n '131,$p' <<<"$output"; cat "$T/.screen"; return 1; }
}

# ---- Through a terminal: tmux runs the shell, the test types and reads the screen ----

# tmux_shell: starts the shell in a terminal of 150x40 with the file loaded, a function s N that
# writes $PWD to $T/pwd.N, and (zsh) the completion system.
tmux_shell() {
  command -v tmux >/dev/null || skip "tmux is not installed"
  TMUX_SOCK=dirhop-$$-$BATS_TEST_NUMBER
  export TMUX_SOCK T
  local load
  case $DIRHOP_TEST_SHELL in
    bash) load='. "$FILE"; s() { command printf %s "$PWD" >"$T/pwd.$1"; }; PS1="$ "' ;;
    zsh) load='autoload -Uz compinit && compinit -u -D; . "$FILE"; s() { command printf %s "$PWD" >"$T/pwd.$1" }; PS1="$ "' ;;
    fish) load='source $FILE; function s; command printf %s $PWD >$T/pwd.$argv[1]; end; function fish_prompt; echo "\$ "; end; set -g fish_greeting' ;;
    # source takes a path known when the line is read.
    nu) load="source '$FILE'; def s [n] { \$env.PWD | save -f \$\"(\$env.T)/pwd.(\$n)\" }; \$env.PROMPT_COMMAND = {|| '\$ ' }; \$env.PROMPT_INDICATOR = ''; \$env.PROMPT_COMMAND_RIGHT = ''; \$env.config.shell_integration.osc2 = false" ;;
  esac
  tmux -L "$TMUX_SOCK" -f /dev/null new-session -d -x 150 -y 40 "${SHELL_CMD[*]}"
  tmux -L "$TMUX_SOCK" set-option -g status off
  tmux_type "$load" Enter
  tmux_type "cd $T" Enter
}

tmux_type() { tmux -L "$TMUX_SOCK" send-keys -- "$@"; }
tmux_screen() { tmux -L "$TMUX_SOCK" capture-pane -p; }

# tmux_wait TEXT: waits (up to 10 s) until the screen shows TEXT.
tmux_wait() {
  local i
  for i in $(seq 100); do
    [[ $(tmux_screen) == *"$1"* ]] && return 0
    sleep 0.1
  done
  echo "the screen never showed [$1]:"
  tmux_screen
  return 1
}

# tmux_wait_gone TEXT: waits (up to 10 s) until the screen no longer shows TEXT.
tmux_wait_gone() {
  local i
  for i in $(seq 100); do
    [[ $(tmux_screen) != *"$1"* ]] && return 0
    sleep 0.1
  done
  echo "the screen still shows [$1]:"
  tmux_screen
  return 1
}

# tmux_wait_prompt: waits (up to 10 s) until the last line written is the prompt alone.
tmux_wait_prompt() {
  local i screen
  for i in $(seq 100); do
    screen=$(tmux_screen | sed '/^ *$/d' | tail -n 1)
    [[ $screen =~ ^\$\ *$ ]] && return 0
    sleep 0.1
  done
  echo "the prompt never came back:"
  tmux_screen
  return 1
}

# tmux_pwd N: waits for s N and prints what it wrote.
tmux_pwd() {
  local i
  for i in $(seq 100); do
    # Not empty: the shell makes the file before the printf it runs writes the path.
    [ -s "$T/pwd.$1" ] && { cat "$T/pwd.$1"; return 0; }
    sleep 0.1
  done
  echo "no pwd.$1; the screen:" >&2
  tmux_screen >&2
  return 1
}

teardown_tmux() {
  [ -z "${TMUX_SOCK-}" ] || tmux -L "$TMUX_SOCK" kill-server 2>/dev/null || :
}

@test "zi through fzf on a terminal: preview, a single match at once, Esc, DIRHOP_FZF_OPTS, a quiet query line" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "zi is defined for bash, zsh and fish" ;; esac
  command -v fzf >/dev/null || skip "fzf is not installed"
  # Two matches of "it" (xit ranks second): the first is highlighted, and its preview lists what it holds. Its name
  # would run something, or split, if the preview took it as code.
  mkdir -p "$HOME/projects/it's \$(touch marker) x" "$HOME/projects/xit"
  touch "$HOME/projects/it's \$(touch marker) x/inside_it"
  tmux_shell
  export DIRHOP_FZF_OPTS="--prompt='pick it> '"
  tmux_type "export DIRHOP_FZF_OPTS=\"--prompt='pick it> '\"" Enter
  tmux_type "zi projects it" Enter
  tmux_wait "inside_it" || { teardown_tmux; return 1; }
  local screen
  screen=$(tmux_screen)
  # The prompt of DIRHOP_FZF_OPTS, nothing typed after it, and nothing of the search.
  [[ $screen == *"pick it> "* ]] || { echo "$screen"; teardown_tmux; return 1; }
  local query
  query=$(grep 'pick it> ' <<<"$screen" | sed 's/.*pick it> //; s/[╰│].*//; s/ *$//')
  [ -z "$query" ] || { echo "query line: [$query]"; teardown_tmux; return 1; }
  [[ $screen != *searching* ]] || { echo "$screen"; teardown_tmux; return 1; }
  # Esc: nothing picked, status 1, the directory stays.
  tmux_type Escape
  # A key typed before the chooser has gone would make Esc an Alt of that key.
  tmux_wait_gone "inside_it" || { teardown_tmux; return 1; }
  local st='$?'
  [ "$DIRHOP_TEST_SHELL" = fish ] && st='$status'
  tmux_type "echo st=$st; s 1" Enter
  [ "$(tmux_pwd 1)" = "$T" ] || { teardown_tmux; return 1; }
  tmux_wait "st=1" || { teardown_tmux; return 1; }
  # Enter takes the highlighted one.
  tmux_type "zi projects it" Enter
  tmux_wait "inside_it" || { teardown_tmux; return 1; }
  tmux_type Enter
  tmux_type "s 2" Enter
  [ "$(tmux_pwd 2)" = "$HOME/projects/it's \$(touch marker) x" ] || { teardown_tmux; return 1; }
  # A single match: no chooser at all.
  tmux_type "zi projects srv; s 3" Enter
  [ "$(tmux_pwd 3)" = "$HOME/projects/srv" ] || { teardown_tmux; return 1; }
  teardown_tmux
  [ -z "$(find "$T" -name marker)" ]
}

@test "completion on a terminal: the word kept or replaced, where each name is, quoted words" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "completion is defined for bash, zsh and fish" ;; esac
  mkdir -p "$HOME/projects/my src/sub" "$HOME/w/tests/e2e" "$HOME/tests"
  tmux_shell
  # A relative first word keeps its dot: .te becomes .tests, which is ./tests, not ~/tests.
  tmux_type "cd $HOME/w" Enter
  tmux_type "z .te" Tab
  tmux_type "; s 1" Enter
  [ "$(tmux_pwd 1)" = "$HOME/w/tests" ] || { teardown_tmux; return 1; }
  tmux_type "cd $T" Enter
  local screen
  case $DIRHOP_TEST_SHELL in
    zsh) # No common beginning: the first Tab lists, each name beside its place, and the word stays.
      tmux_type "z projects sr" Tab
      tmux_wait "-- ~/projects" || { teardown_tmux; return 1; }
      screen=$(tmux_screen)
      [[ $screen == *'$ z projects sr'$'\n'* ]] || { echo "$screen"; teardown_tmux; return 1; }
      [[ $screen == *"src  -- ~/projects"*"srv  -- ~/projects"*"my src  -- ~/projects"* ]] || { echo "$screen"; teardown_tmux; return 1; } ;;
    fish) # Each path, all of them: none begins with the word, each holds it.
      tmux_type "z projects sr" Tab
      tmux_wait "~/projects/my src" || { teardown_tmux; return 1; }
      screen=$(tmux_screen)
      [[ $screen == *"~/projects/src  "*"~/projects/srv  "*"~/projects/my src"* ]] || { echo "$screen"; teardown_tmux; return 1; } ;;
    bash) # The search order (src before srv before "my src"), not sorted, and the word kept.
      tmux_type "z projects sr" Tab Tab
      tmux_wait 'my\ src' || { teardown_tmux; return 1; }
      screen=$(tmux_screen)
      grep -q '~/projects/src  *~/projects/srv  *~/projects/my\\ src  *sr$' <<<"$screen" || { echo "$screen"; teardown_tmux; return 1; }
      [ "$(sed '/^ *$/d' <<<"$screen" | tail -n 1)" = '$ z projects sr' ] || { echo "$screen"; teardown_tmux; return 1; } ;;
  esac
  tmux_type C-u
  [ "$DIRHOP_TEST_SHELL" = zsh ] && tmux_type C-g
  # A quoted word before the one completed is read as the shell reads it.
  tmux_type C-u "z projects 'my src' s" Tab
  tmux_type "; s 2" Enter
  [ "$(tmux_pwd 2)" = "$HOME/projects/my src/sub" ] || { teardown_tmux; return 1; }
  teardown_tmux
}

@test "completion on a terminal: a path word as cd's, the entry taken is where the jump goes, no /proc" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "completion is defined for bash, zsh and fish" ;; esac
  mkdir -p "$HOME/.config/nvim" "$HOME/w/first" "$HOME/w/tests" "$HOME/w/notes" "$HOME/w/k=v" "$HOME/proj2/src"
  # Two directories named src: the one taken second is the second that the search lists.
  local second
  second=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_H=$HOME z_subprg h: c: pro src 2>/dev/null | tr '\0' '\n' | sed -n 2p)
  [[ $second == "$HOME"/proj*/src ]] || { echo "second: $second"; return 1; }
  # How an entry shows: its path, or (zsh) its name beside its place.
  local src='~/projects/src' notes='~/w/notes'
  [ "$DIRHOP_TEST_SHELL" = zsh ] && src='src  -- ~/projects' notes='notes  -- ~/w'
  # start | keys (;-separated) | where the jump then lands (none: no jump) | text the screen shows
  # then | text it must not show | its last line
  local rows=(
    "$HOME/w|z ~/.con;Tab;nv;Tab|$HOME/.config/nvim|||"
    "$HOME/w/tests|z ../fi;Tab|$HOME/w/first|||"
    "$HOME|z w fir;Tab|$HOME/w/first|||"
    "$HOME|z pr ;Tab;Tab||$src|/proc/|"
  )
  case $DIRHOP_TEST_SHELL in
    bash) rows+=(
      # The word stays as typed while the paths have no common beginning that keeps it.
      "$HOME/w|z .te;Tab;Tab||$notes||\$ z .te"
      "$HOME|z w k=;Tab|$HOME/w/k=v|||"
      "$HOME|z pr ;Tab;Tab||$src|Display all|"
      # Where Tab steps through the entries, the second entry put in.
      "$HOME|bind \"TAB: menu-complete\";Enter;z pro src;Tab;Tab|$second|||"
    ) ;;
    zsh) rows+=("$HOME|z pro src;Tab;Tab;Tab|$second|||") ;;
    fish) rows+=(
      "$HOME|z pro src;Tab;Tab;Tab|$second|||"
      # Paths that hold the word, not only those that begin with it.
      "$HOME|z w te;Tab||$notes||"
    ) ;;
  esac
  tmux_shell
  local r n=0 start keys want shows hides last key screen failed=0
  for r in "${rows[@]}"; do
    IFS='|' read -r start keys want shows hides last <<<"$r"
    n=$((n + 1))
    tmux_type "cd $start" Enter
    local -a typed=()
    IFS=';' read -r -a typed <<<"$keys"
    for key in "${typed[@]}"; do tmux_type "$key"; done
    if [ -n "$want" ]; then
      tmux_type "; s $n" Enter
      [ "$(tmux_pwd "$n")" = "$want" ] || { echo "[$keys]: $(cat "$T/pwd.$n" 2>/dev/null)"; failed=1; }
      continue
    fi
    tmux_wait "$shows" || { echo "[$keys]"; failed=1; }
    screen=$(tmux_screen)
    if [ -n "$hides" ] && [[ $screen == *"$hides"* ]]; then echo "[$keys] shows $hides: $screen"; failed=1; fi
    if [ -n "$last" ] && [ "$(sed '/^ *$/d' <<<"$screen" | tail -n 1)" != "$last" ]; then echo "[$keys]: $screen"; failed=1; fi
    case $DIRHOP_TEST_SHELL in
      bash) tmux_type C-u ;;
      zsh) tmux_type C-g ;;
      fish) tmux_type Escape C-u ;;
    esac
    tmux_type "clear" Enter
    tmux_wait_gone "$shows" || failed=1
  done
  teardown_tmux
  [ "$failed" -eq 0 ]
}

@test "completion on a terminal: every hostile name is inserted so that the jump lands in it" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "completion is defined for bash, zsh and fish" ;; esac
  # shellcheck source=../hostile_names.bash
  source "${BATS_TEST_DIRNAME}/../hostile_names.bash"
  hostile_names
  local i=0 name want failed=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    mkdir -p "$T/hc/$i/$name"
  done
  # Drive T is the current directory: "z <Tab>" offers the path of the name from there.
  export DIRHOP_Z_DRIVES=t: DIRHOP_DRIVE_T=.
  tmux_shell
  i=0
  for name in "${NAMES[@]}"; do
    i=$((i + 1))
    want=$T/hc/$i/$name
    # fish cannot offer a name with a line feed: the word stays ".", which is cd's.
    [ "$DIRHOP_TEST_SHELL" = fish ] && [[ $name == *$'\n'* ]] && want=$T/hc/$i
    tmux_type "cd $T/hc/$i" Enter "z ." Tab
    tmux_type "; s r$i" Enter
    tmux_pwd "r$i" >/dev/null
    if ! printf %s "$want" | cmp -s - "$T/pwd.r$i"; then
      echo "relative $(printf %q "$name"): $(printf %q "$(cat "$T/pwd.r$i")")"
      failed=1
    fi
    # The path that a search from the drive finds.
    [ "$DIRHOP_TEST_SHELL" = fish ] && [[ $name == *$'\n'* ]] && continue
    tmux_type "cd $T/hc/$i" Enter "z " Tab
    tmux_type "; s d$i" Enter
    tmux_pwd "d$i" >/dev/null
    if ! printf %s "$want" | cmp -s - "$T/pwd.d$i"; then
      echo "drive $(printf %q "$name"): $(printf %q "$(cat "$T/pwd.d$i")")"
      failed=1
    fi
  done
  teardown_tmux
  [ -z "$(find "$T" -name marker)" ] || { echo "ran: $(find "$T" -name marker)"; failed=1; }
  [ "$failed" -eq 0 ]
}

@test "** typed as it is: bash puts its glob settings back after Ctrl-C of the search; fish says to quote it" {
  case $DIRHOP_TEST_SHELL in bash | fish) ;; *) skip "zsh takes ** through noglob; these rows are bash's and fish's" ;; esac
  mkdir -p "$T/tree/abc/sub1"
  touch "$T/tree/file1"
  tmux_shell
  tmux_type "cd $T/tree" Enter
  if [ "$DIRHOP_TEST_SHELL" = bash ]; then
    # A search that lasts until Ctrl-C ends it.
    printf '#!/bin/sh\n: >"%s/started"\nexec sleep 60\n' "$T" >"$T/slow"
    chmod +x "$T/slow"
    tmux_type "shopt -s dotglob; DIRHOP_Z_SUBPRG=$T/slow z .ab ** sub1" Enter
    local i
    for i in $(seq 100); do [ -e "$T/started" ] && break; sleep 0.1; done
    [ -e "$T/started" ] || { tmux_screen; teardown_tmux; return 1; }
    tmux_type C-c
    tmux_wait_prompt || { teardown_tmux; return 1; }
    tmux_type 'echo "state: $(shopt -p dotglob) ${GLOBIGNORE-unset}" *' Enter
    tmux_wait "state: shopt -s dotglob unset abc file1" || { teardown_tmux; return 1; }
  else
    # fish expands ** into the names here (abc/sub1 among them) before z sees it.
    tmux_type "z .ab ** sub1" Enter
    tmux_wait "quote them, as in z proj '**' src" || { teardown_tmux; return 1; }
    tmux_type "z .ab '**' sub1; s 1" Enter
    [ "$(tmux_pwd 1)" = "$T/tree/abc/sub1" ] || { teardown_tmux; return 1; }
  fi
  teardown_tmux
}

@test "the numbered menu on a terminal: Ctrl-C returns 1, a name of bytes that are no characters shows" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish) ;; *) skip "zi is defined for bash, zsh and fish" ;; esac
  local high=$'\x80\xfe\xff'
  mkdir -p "$HOME/projects/sr$high"
  export DIRHOP_FZF=
  tmux_shell
  local st='$?'
  [ "$DIRHOP_TEST_SHELL" = fish ] && st='$status'
  # A function of the user named as a builtin the menu writes with takes nothing over.
  case $DIRHOP_TEST_SHELL in
    bash) tmux_type 'printf() { echo HIJACK; }' Enter ;;
    zsh) tmux_type 'print() { echo HIJACK }; printf() { echo HIJACK }' Enter ;;
    fish) tmux_type 'function printf; echo HIJACK; end' Enter ;;
  esac
  # bash: the user's own trap of Ctrl-C is there again afterwards.
  [ "$DIRHOP_TEST_SHELL" = bash ] && tmux_type "trap 'echo mine' INT" Enter
  tmux_type "zi projects sr" Enter
  tmux_wait "number (Enter: 1)?" || { teardown_tmux; return 1; }
  local screen line
  screen=$(tmux_screen)
  # The third entry: not its parent alone, as a terminal shows bytes that are no characters.
  line=$(grep '^  3  ' <<<"$screen")
  [[ $line =~ projects/sr[^[:space:]]+ ]] || { echo "$screen"; teardown_tmux; return 1; }
  ! grep -qx 'HIJACK *' <<<"$screen" || { echo "$screen"; teardown_tmux; return 1; }
  tmux_type C-c
  # The shell is back at its prompt before the next line is typed.
  tmux_wait_prompt || { teardown_tmux; return 1; }
  tmux_type "echo st=$st; s 1" Enter
  [ "$(tmux_pwd 1)" = "$T" ] || { teardown_tmux; return 1; }
  tmux_wait "st=1" || { teardown_tmux; return 1; }
  if [ "$DIRHOP_TEST_SHELL" = bash ]; then
    tmux_type "trap -p INT" Enter
    tmux_wait "trap -- 'echo mine' SIGINT" || { teardown_tmux; return 1; }
  fi
  teardown_tmux
}

# tmux_selected: the menu entry shown as selected (reverse video), without its colours.
tmux_selected() {
  tmux -L "$TMUX_SOCK" capture-pane -p -e | grep -E $'^(\e\\[[0-9;]*m)*\e\\[([0-9;]*;)?7m' | head -n 1 |
    sed $'s/\e\\[[0-9;]*m//g'
}

# tmux_select TEXT: presses Tab until the selected menu entry holds TEXT (at most 10 times, each
# waiting up to 5 s for the selection to move).
tmux_select() {
  local i j was
  for i in $(seq 10); do
    was=$(tmux_selected)
    [[ $was == *"$1"* ]] && return 0
    tmux_type Tab
    for j in $(seq 50); do
      [ "$(tmux_selected)" != "$was" ] && break
      sleep 0.1
    done
  done
  echo "no entry with [$1] was selected:"
  tmux_screen
  return 1
}

@test "nushell on a terminal: the word being typed, quoted names, escape sequences kept off the screen, the place shown is the place reached, zi's fzf" {
  [ "$DIRHOP_TEST_SHELL" = nu ] || skip "these rows are nushell's"
  local title=$'t\e]2;pwned\ax'
  mkdir -p "$HOME/projects/my src" "$HOME/w/tests" "$HOME/esc/$title" "$HOME/esc/t2${title#t}"
  export DIRHOP_Z_DRIVES=h:
  tmux_shell
  tmux_wait_prompt || { teardown_tmux; return 1; }
  tmux -L "$TMUX_SOCK" select-pane -T clean
  # After a blank: the level being typed. A single name is inserted, quoted where it must be.
  tmux_type "z w " Tab
  tmux_wait "z w tests" || { teardown_tmux; return 1; }
  tmux_type "; s 1" Enter
  [ "$(tmux_pwd 1)" = "$HOME/w/tests" ] || { teardown_tmux; return 1; }
  tmux_type "z projects my" Tab
  tmux_wait "z projects 'my src'" || { teardown_tmux; return 1; }
  tmux_type "; s 2" Enter
  [ "$(tmux_pwd 2)" = "$HOME/projects/my src" ] || { teardown_tmux; return 1; }
  # Names that would set the terminal's title: shown and inserted as text. (nushell's cd takes
  # escape sequences out of a path: the jump fails, and the directory stays.)
  tmux_type "z esc t" Tab
  tmux_wait "~/esc" || { teardown_tmux; return 1; }
  tmux_type C-c
  tmux_wait_prompt || { teardown_tmux; return 1; }
  tmux_type "z esc t2" Tab
  tmux_wait 'z esc "t2\u{1b}]2;pwned\u{07}x"' || { teardown_tmux; return 1; }
  tmux_type Enter
  tmux_wait_prompt || { teardown_tmux; return 1; }
  tmux_type "s 3" Enter
  [ "$(tmux_pwd 3)" = "$HOME/projects/my src" ] || { teardown_tmux; return 1; }
  [ "$(tmux -L "$TMUX_SOCK" display-message -p '#{pane_title}')" = clean ] || { tmux_screen; teardown_tmux; return 1; }
  # A name that leads elsewhere than the place shown beside it (src, first found in proj2)
  # becomes the path of that place: the line's words (nushell 0.109 on), or the word.
  local line="z ~/projects/src"
  [ "$("${SHELL_CMD[@]}" -c '(version).minor')" -ge 109 ] || line="z pro ~/projects/src"
  tmux_type "cd $T" Enter "z pro src" Tab
  tmux_wait "~/proj2" || { teardown_tmux; return 1; }
  tmux_select "~/projects" || { teardown_tmux; return 1; }
  tmux_type Enter
  tmux_wait "$line" || { teardown_tmux; return 1; }
  tmux_type "; s 4" Enter
  [ "$(tmux_pwd 4)" = "$HOME/projects/src" ] || { teardown_tmux; return 1; }
  # zi: fzf draws on the terminal; Enter takes the first match.
  if command -v fzf >/dev/null; then
    tmux_type "cd $T" Enter "zi projects sr" Enter
    tmux_wait "$HOME/projects/srv" || { teardown_tmux; return 1; }
    tmux_type Enter
    tmux_type "s 5" Enter
    [ "$(tmux_pwd 5)" = "$HOME/projects/src" ] || { teardown_tmux; return 1; }
  fi
  teardown_tmux
}

# ---- The memory learns every change of directory at the prompt ----

load visits

@test "the prompt learns a plain cd once, a jump counts once, DIRHOP_LEARN_CD=0 learns nothing, \$? and records' times kept" {
  case $DIRHOP_TEST_SHELL in bash | zsh | fish | nu) ;; *) skip "$DIRHOP_TEST_SHELL has no hook at a change of directory" ;; esac
  # The one word src: the live search answers the other src first, so only what was learned
  # leads to want.
  local first want other=$HOME/projects/srv
  first=$(DIRHOP_OUTPUT=path DIRHOP_INTERACTIVE=1 DIRHOP_DRIVE_H=$HOME z_subprg h: c: src 2>/dev/null)
  want=$HOME/projects/src
  [ "${first%/}" != "$want" ] || want=$HOME/proj2/src
  local off on fail status
  case $DIRHOP_TEST_SHELL in
    fish) off='set -gx DIRHOP_LEARN_CD 0' on='set -e DIRHOP_LEARN_CD' fail=false status='$status' ;;
    nu) off='$env.DIRHOP_LEARN_CD = "0"' on='hide-env DIRHOP_LEARN_CD' fail='^false' status='($env.LAST_EXIT_CODE)' ;;
    *) off='export DIRHOP_LEARN_CD=0' on='unset DIRHOP_LEARN_CD' fail=false status='$?' ;;
  esac
  unset DIRHOP_MEMORY
  tmux_shell
  tmux_wait_prompt || { teardown_tmux; return 1; }
  # (nushell may have dropped the cd typed before its first prompt.)
  tmux_type "cd $T" Enter "$off" Enter "cd $other" Enter "cd $T" Enter "$on" Enter
  # The change made just before a failing command is recorded at the prompt that follows it.
  tmux_type "cd $want; s 0; $fail" Enter
  # nushell drops what is typed while a program runs: the next line waits for the prompt.
  tmux_pwd 0 >/dev/null && tmux_wait_prompt || { teardown_tmux; return 1; }
  if [ "$DIRHOP_TEST_SHELL" = nu ]; then tmux_type "print \$\"st=$status\"" Enter; else tmux_type "echo \"st=$status\"" Enter; fi
  tmux_wait "st=1" || { teardown_tmux; return 1; }
  tmux_type "cd $T" Enter "z src; s 1" Enter
  [ "$(tmux_pwd 1)" = "$want" ] || { tmux_screen; teardown_tmux; return 1; }
  tmux_wait_prompt || { teardown_tmux; return 1; }
  tmux_type "cd $HOME/other" Enter "cd $HOME/other" Enter "s 2" Enter
  tmux_pwd 2 >/dev/null || { teardown_tmux; return 1; }
  tmux_wait_prompt || { teardown_tmux; return 1; }
  tmux_screen >"$T/screen"
  teardown_tmux
  local got
  got="want=$(visits "$want") other=$(visits "$other") T=$(visits "$T") home/other=$(visits "$HOME/other")"
  # want: its cd and the jump's own record; T: the cd of the start and the one after want.
  [ "$got" = "want=2 other=0 T=2 home/other=1" ] || { echo "$got"; cat "$T/screen"; tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory"; return 1; }
  # Every record has its time (fish's too).
  ! tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory" | grep -q '^+1  ' || { tr '\0' '\n' <"$XDG_STATE_HOME/dirhop/memory"; return 1; }
}

@test "bash completion reads a \$'...' word as bash does, escaped backslashes and all, and runs no eval that fails" {
  [ "$DIRHOP_TEST_SHELL" = bash ] || skip "these rows are bash's"
  # The program that completion runs here writes down the words it is given.
  printf '#!/bin/sh\nprintf "[%%s]" "$@" >>"%s/.words"; echo >>"%s/.words"\n' "$T" "$T" >"$T/.program"
  chmod +x "$T/.program"
  # word typed | the last word the program gets
  local cases=(
    "\$'a\\\\'|a\\"
    "\$'a\\\\\\\\'|a\\\\"
    "\$'a\\\\|a\\"
    "\$'a\\|a"
    "\$'a\\'b'|a'b"
    "x\$'\\\\'y|x\\y"
  )
  local c typed want line code='. "$FILE"'
  for c in "${cases[@]}"; do
    printf -v line %q "z ${c%%|*}"
    code+=$'\n'"COMP_LINE=$line COMP_POINT=\${#COMP_LINE}; _dirhop_complete_z"
  done
  DIRHOP_Z_SUBPRG=$T/.program in_shell "$code"
  [ ! -s "$T/.screen" ] || { cat "$T/.screen"; return 1; }
  local n=0 got failed=0
  for c in "${cases[@]}"; do
    typed=${c%%|*} want=${c#*|}
    n=$((n + 1))
    got=$(sed -n "${n}p" "$T/.words")
    [ "$got" = "[h:][c:][$want]" ] || { echo "typed [$typed]: $got"; failed=1; }
  done
  [ "$failed" -eq 0 ]
}
