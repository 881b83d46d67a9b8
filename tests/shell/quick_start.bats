#!/usr/bin/env bats
# The README's Quick start as written, copied line by line: its build command in a copy of the
# checkout, then each of its three ways of installing, the load lines of that way for bash and for
# the POSIX shells (run in dash, as a login shell reads ~/.profile), and its examples, in a new
# shell of each, in a scratch home. The Debian package and `cmake --install` write to /usr and
# /var: each way runs in a mount namespace of its own, with an overlay on both, so that they land
# on a copy of the system that ends with the test.
#   DIRHOP_SOURCE  the checkout (README.md and the sources)
# Needs root (the namespace and the overlays) and unshare; else every test is skipped with the
# reason. Without sudo, a stand-in runs the command as it is (the test runs as root).

setup_file() {
  export W README
  W=$(mktemp -d /tmp/dirhop-quick-start.XXXXXX)
  README=$DIRHOP_SOURCE/README.md
  [ "$(id -u)" -eq 0 ] && command -v unshare >/dev/null || return 0
  unshare --mount --propagation private -- true 2>/dev/null || return 0
  # The first command, in a copy of the checkout as git sees it, or of the source tree where it is
  # no checkout (a tarball); no build trees.
  mkdir "$W/src"
  if git -C "$DIRHOP_SOURCE" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$DIRHOP_SOURCE" ls-files -z --cached --others --exclude-standard |
      (cd "$DIRHOP_SOURCE" && xargs -0 tar -cf - --no-recursion --ignore-failed-read) |
      tar -xf - -C "$W/src"
  else
    tar -C "$DIRHOP_SOURCE" --exclude='./build*' -cf - . | tar -xf - -C "$W/src"
  fi
  local build
  build=$(quick_start_block 1)
  (cd "$W/src" && bash -c "$build") >"$W/build.log" 2>&1 || { cat "$W/build.log" >&3; return 1; }
}

teardown_file() {
  rm -rf "$W"
}

setup() {
  set +T # helpers untraced by bats, as in ../e2e/common.bash
  [ "$(id -u)" -eq 0 ] || skip "needs root: the package and cmake --install go to a copy of /usr"
  command -v unshare >/dev/null || skip "unshare is not installed"
  unshare --mount --propagation private -- true 2>/dev/null ||
    skip "no mount namespace of its own can be made here (is / a mount point?)"
}

# The text of the Quick start section.
quick_start() {
  awk '/^## / { inside = ($0 == "## Quick start") } inside' "$README"
}

# quick_start_block N: the lines of the Quick start's Nth fenced block.
quick_start_block() {
  quick_start | awk -v n="$1" '/^```/ { if (open) { open = 0; if (count == n) exit; next } open = 1; count++; next } open && count == n'
}

# block_after TEXT: the lines of the first fenced block after the line that starts with TEXT.
block_after() {
  quick_start | awk -v text="$1" 'index($0, text) == 1 { found = 1; next }
    found && /^```/ { if (open) exit; open = 1; next } open'
}

# install_command WAY: the command of that way in the table of ways.
install_command() {
  quick_start | awk -F ' [|] ' -v way="$1" '$1 == "| " way { c = $2; gsub(/^`|`$/, "", c); print c }'
}

# way_prefix WAY: the PREFIX of that way in the table of ways (its first word in backquotes).
way_prefix() {
  quick_start | awk -F ' [|] ' -v way="$1" '$1 == "| " way { c = $3; sub(/^`/, "", c); sub(/`.*/, "", c); print c }'
}

# The load lines: the block after the sentence that asks to set PREFIX, whose first line sets it.
load_block() {
  block_after 'Then set `PREFIX`'
}

# run_way WAY: installs the way's command, then (after the tarball) bash's line that puts
# ~/.local/bin in PATH, the PREFIX line with the way's PREFIX and the load lines of bash and the
# POSIX shells, and the Quick start's examples in bash and in dash. Sets bash_out and dash_out to
# what each printed, and want to what the README shows.
run_way() {
  local way=$1
  local install load bash_line sh_line prefix path_line=''
  install=$(install_command "$way")
  prefix=$(way_prefix "$way")
  load=$(load_block)
  bash_line=$(grep -E '# bash$' <<<"$load")
  sh_line=$(grep -E '# dash, ' <<<"$load")
  [ "$way" != tarball ] || path_line=$(grep -E '# bash, after the tarball$' <<<"$load")
  [ -n "$install" ] && [ -n "$prefix" ] && [ -n "$bash_line" ] && [ -n "$sh_line" ] &&
    [[ $(head -n 1 <<<"$load") == 'PREFIX='* ]] && { [ "$way" != tarball ] || [ -n "$path_line" ]; } || {
    echo "the README lacks a line: install=[$install] prefix=[$prefix] bash=[$bash_line] sh=[$sh_line] PATH=[$path_line]"
    return 1
  }

  # The examples: each command line without its "$ ", what follows it as the output it shows,
  # with /home/me standing for the home directory; the chooser and the Tab key need a person.
  local examples commands=() line
  examples=$(quick_start | awk '/^```console/ { open = 1; next } open && /^```/ { exit } open')
  want=''
  while IFS= read -r line; do
    case $line in
      '$ zi '* | *'<TAB>'*) ;;
      '$ '*) commands+=("${line#\$ }") ;;
      *) want+=${line//\/home\/me/$W/home}$'\n' ;;
    esac
  done <<<"$examples"
  printf '%s\n' "${commands[@]}" >"$W/examples"

  rm -rf "$W/home" "$W/over" "$W/shim"
  mkdir -p "$W/home/src/dirhop/tests/e2e" "$W/over/usr" "$W/over/var" "$W/shim"
  # A new user's home: the start-up files the system gives one (Debian's ~/.profile puts
  # ~/.local/bin in PATH when it exists), to which the load lines are added.
  [ ! -d /etc/skel ] || cp -a /etc/skel/. "$W/home/"
  mkdir -p "$W/over/usr-work" "$W/over/var-work"
  if ! command -v sudo >/dev/null; then
    printf '#!/bin/sh\nexec "$@"\n' >"$W/shim/sudo"
    chmod +x "$W/shim/sudo"
  fi
  printf '%s\n' "$install" >"$W/install"
  printf '%s\nPREFIX=%s\n%s\n%s\n' "$path_line" "$prefix" "$bash_line" "$sh_line" >"$W/load"

  # shellcheck disable=SC2016 # the inner shell expands them
  unshare --mount --propagation private -- bash -c '
    set -e
    W=$1
    mount -t overlay overlay -o "lowerdir=/usr,upperdir=$W/over/usr,workdir=$W/over/usr-work" /usr
    mount -t overlay overlay -o "lowerdir=/var,upperdir=$W/over/var,workdir=$W/over/var-work" /var
    export HOME=$W/home XDG_STATE_HOME=$W/.state PATH="$PATH:$W/shim"
    cd "$W/src"
    bash -e "$W/install" >"$W/install.log" 2>&1 || { cat "$W/install.log"; exit 1; }
    (cd "$HOME" && bash -e "$W/load")
    cd "$HOME"
    bash -i -c "$(cat "$W/examples")" >"$W/bash.out" 2>"$W/bash.err" </dev/null || true
    dash -l -c "$(cat "$W/examples")" >"$W/dash.out" 2>"$W/dash.err" </dev/null || true
  ' bash "$W"
  bash_out=$(cat "$W/bash.out"; printf x)
  bash_out=${bash_out%x}
  dash_out=$(cat "$W/dash.out"; printf x)
  dash_out=${dash_out%x}
}

# Fails with what each shell printed when it is not what the README shows.
lands_as_shown() {
  if [ "$bash_out" != "$want" ] || [ "$dash_out" != "$want" ]; then
    echo "want: $want"
    echo "bash: $bash_out$(cat "$W/bash.err")"
    echo "dash: $dash_out$(cat "$W/dash.err")"
    return 1
  fi
}

@test "the Quick start after the Debian package" {
  run_way "Debian package"
  lands_as_shown
  # The package went where its table row says, on the copy of /usr.
  [ -f "$W/over/usr/share/dirhop/dirhop.bash" ]
}

@test "the Quick start after the tarball" {
  run_way tarball
  lands_as_shown
  [ -x "$W/home/.local/bin/z_subprg" ]
}

@test "the Quick start after cmake --install" {
  run_way '`cmake --install`'
  lands_as_shown
  [ -f "$W/over/usr/local/share/dirhop/dirhop.bash" ]
}

@test "every load line names a shell file under the PREFIX of the way, which the table gives" {
  local line file failed=0 n=0
  [ "$(way_prefix "Debian package")" = /usr ] && [ "$(way_prefix tarball)" = '~/.local' ] &&
    [ "$(way_prefix '`cmake --install`')" = /usr/local ] || { echo "PREFIX column"; failed=1; }
  while IFS= read -r line; do
    # Every path to a shell file in the line lies under $PREFIX/share/dirhop.
    for file in $(grep -oE '[$~/][^ '\''"]*/dirhop\.(bash|zsh|fish|sh|tcsh|elv|xsh|nu)' <<<"$line"); do
      n=$((n + 1))
      if [ "${file%/*}" != '$PREFIX/share/dirhop' ]; then
        echo "$file in: $line"
        failed=1
      fi
    done
  done < <(load_block)
  [ "$n" -eq 8 ] || { echo "$n files, not 8"; failed=1; }
  # zsh's completion needs compinit before the load line.
  load_block | grep -E '# zsh' | grep -q 'compinit.*dirhop\.zsh' || { echo "zsh: no compinit first"; failed=1; }
  [ "$failed" -eq 0 ]
}
