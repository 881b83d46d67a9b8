# dirhop for bash 4.4 or later: defines z and y, which change to the directory that z_subprg
# finds, zi and yi, which let you choose among every match, and their completion.
# Load it from ~/.bashrc:   . /usr/share/dirhop/dirhop.bash
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of z and y, read here (unset: z and y); the choosers
#                    take the same names followed by i
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
#   DIRHOP_FZF_OPTS  options of its own for fzf, after those of zi
# z alone changes to the home directory, y alone to /; z - to the previous directory; one
# argument that is ".", ".." or holds a "/" and names a directory is changed to with cd. Every
# other command line is a search (with DIRHOP_GLOBSTAR=1 and DIRHOP_INTERACTIVE=1, so the
# program takes the drive defaults itself). bash expands * before a function sees it: quote it
# (z '*' src, z '**' src).

# Older bash lacks "local -", "mapfile -d" and "complete -o nosort": define nothing there.
if ((BASH_VERSINFO[0] * 100 + BASH_VERSINFO[1] < 404)); then
    builtin printf 'dirhop: dirhop.bash needs bash 4.4 or later (this is %s); nothing is defined\n' \
        "${BASH_VERSION-not bash}" >&2
    return 1
fi

# Sets the caller's _dirhop_argv to the words of the drive list $1, then the arguments that
# follow.
_dirhop_args() {
    local - IFS=$' \t\n'
    set -f # for the split below only: "local -" restores the options on return
    # shellcheck disable=SC2206 # the list is split on purpose
    _dirhop_argv=($1)
    shift
    _dirhop_argv+=("$@")
}

# Remembers a visit of the current directory in the memory of z_subprg (man dirhop, FILES), unless
# DIRHOP_MEMORY=0: appended by the shell itself, one builtin printf, where the file is there and
# the user's own; else by z_subprg, which makes it.
_dirhop_remember() {
    [[ ${DIRHOP_MEMORY-} != 0 ]] || return 0
    local _dirhop_file=${XDG_STATE_HOME-}
    [[ $_dirhop_file == /* ]] || _dirhop_file=${HOME-}/.local/state
    _dirhop_file+=/dirhop/memory
    if [[ -f $_dirhop_file && -O $_dirhop_file && ! -L $_dirhop_file ]]; then
        builtin printf '\0+1 %(%s)T %s\0' -1 "$PWD" 2>/dev/null >>"$_dirhop_file" || :
    else
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --memory add "$PWD" 2>/dev/null || :
    fi
}

# The forms that name a place rather than a search, for a jump whose empty command line leads to
# $1 (the home directory, or / when $1 is /): none, "-", "--help", or one argument that is ".",
# ".." or holds a "/" and names a directory. Changes there with cd (shows the help) and returns
# its status; returns 200 when the arguments that follow $1 are a search.
_dirhop_reflex() {
    case $# in
    1) if [[ $1 == / ]]; then builtin cd / || return; else builtin cd || return; fi ;;
    2) if [[ $2 == - ]]; then
        builtin cd - || return
        _dirhop_remember
    elif [[ $2 == --help ]]; then
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --help
    elif [[ ($2 == . || $2 == .. || $2 == */*) && -d $2 ]]; then
        # A relative name is taken from here: CDPATH leads elsewhere.
        if [[ $2 == /* ]]; then builtin cd -- "$2" || return; else builtin cd -- "./$2" || return; fi
        _dirhop_remember
    else
        return 200
    fi ;;
    *) return 200 ;;
    esac
}

# Runs z_subprg with the drive list $1 and the arguments that follow $2, and changes to the
# directory it names ($2: where an empty command line leads). Returns z_subprg's exit code, or
# cd's when cd fails.
_dirhop_jump() {
    local _dirhop_out=0
    _dirhop_reflex "${@:2}" || _dirhop_out=$?
    ((_dirhop_out == 200)) || return "$_dirhop_out"
    local -a _dirhop_argv
    _dirhop_args "$1" "${@:3}"
    # The one simple command of the substitution: bash runs z_subprg and nothing else. The path
    # ends with "/", which keeps a line feed at the end of a name.
    _dirhop_out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 \
        DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY="${DIRHOP_MEMORY:-1}" command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_argv[@]}") || return
    _dirhop_out=${_dirhop_out%/}
    builtin cd -- "${_dirhop_out:-/}" || return
}

# Writes every match of the caller's _dirhop_argv to standard output, each path ended by a NUL.
_dirhop_matches() {
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 \
        DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY="${DIRHOP_MEMORY:-1}" command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_argv[@]}"
}

# Sets the caller's _dirhop_show to the path $1 as the menu shows it: as it is when every byte
# prints, else in the quoted form of bash (a byte that is no character would show nothing).
_dirhop_visible() {
    builtin printf -v _dirhop_show %q "$1"
    [[ $_dirhop_show == *\$\'* ]] || _dirhop_show=$1
}

# Puts back the trap of SIGINT that the caller's _dirhop_trap holds (none: the default).
_dirhop_untrap() {
    eval "${_dirhop_trap:-trap - INT}"
}

# Sets the caller's _dirhop_dir to the entry of the caller's _dirhop_list that the user picks
# from a numbered menu on the terminal: Enter takes the first. Fails when the answer is no number
# shown, or Ctrl-C ends it.
_dirhop_menu() {
    local _dirhop_i _dirhop_answer _dirhop_show _dirhop_trap _dirhop_status
    {
        for _dirhop_i in "${!_dirhop_list[@]}"; do
            _dirhop_visible "${_dirhop_list[_dirhop_i]}"
            builtin printf '%3d  %s\n' "$((_dirhop_i + 1))" "$_dirhop_show"
        done
        builtin printf 'number (Enter: 1)? '
    } >/dev/tty || return
    # Ctrl-C ends the menu with status 1, not the command line with 130: the trap puts the user's
    # own trap back and returns from here.
    _dirhop_trap=$(trap -p INT)
    # shellcheck disable=SC2064 # the trap is set here, for this read only
    trap "_dirhop_untrap; _dirhop_cancel=1; builtin echo >/dev/tty; return 1" INT
    IFS= read -r _dirhop_answer </dev/tty
    _dirhop_status=$?
    _dirhop_untrap
    ((_dirhop_status == 0)) || return 1
    [[ -n $_dirhop_answer ]] || _dirhop_answer=1
    [[ $_dirhop_answer =~ ^[0-9]+$ ]] && ((10#$_dirhop_answer >= 1 &&
        10#$_dirhop_answer <= ${#_dirhop_list[@]})) || return 1
    _dirhop_dir=${_dirhop_list[10#$_dirhop_answer - 1]}
}

# Sets the caller's _dirhop_dir to the entry of the caller's _dirhop_list that the user picks
# through fzf (the program $1). fzf gets "number<TAB>path" and shows the path: the number it
# gives back names the entry, whatever fzf makes of the bytes of a name, and the preview takes
# the path from the line as data. Fails when nothing is picked.
_dirhop_fzf() {
    local _dirhop_i _dirhop_line=
    # shellcheck disable=SC2016 # the preview runs in sh, which expands it
    IFS= read -r -d '' _dirhop_line < <(
        for _dirhop_i in "${!_dirhop_list[@]}"; do
            builtin printf '%d\t%s\0' "$_dirhop_i" "${_dirhop_list[_dirhop_i]}"
        done | SHELL=/bin/sh FZF_DEFAULT_OPTS="${FZF_DEFAULT_OPTS-} --preview='p={}; exec ls -A -- \"\${p#*[[:blank:]]}\"' ${DIRHOP_FZF_OPTS-}" \
            command "$1" --read0 --print0 --select-1 --exit-0 --delimiter='\t' --with-nth=2..
    ) || :
    _dirhop_line=${_dirhop_line%%$'\t'*}
    [[ $_dirhop_line =~ ^[0-9]+$ ]] && ((_dirhop_line < ${#_dirhop_list[@]})) || return 1
    _dirhop_dir=${_dirhop_list[_dirhop_line]}
}

# Lists every match of the drive list $1 and the arguments that follow, lets the user pick one
# (through fzf, or a numbered menu) and changes to it. Returns 1 when nothing was picked. The
# search ends before the chooser opens, so nothing of it is drawn over the chooser.
_dirhop_choose() {
    local _dirhop_dir="" _dirhop_fzf=${DIRHOP_FZF-fzf} _dirhop_cancel=""
    local -a _dirhop_argv _dirhop_list
    [[ $# -ne 2 || $2 != --help ]] || { command "${DIRHOP_Z_SUBPRG:-z_subprg}" --help; return; }
    _dirhop_args "$@"
    mapfile -d '' -t _dirhop_list < <(_dirhop_matches)
    ((${#_dirhop_list[@]})) || return 1
    if [[ -z $_dirhop_fzf ]] || { [[ -z ${DIRHOP_FZF+set} ]] && ! type -P fzf >/dev/null; }; then
        # A return from a trap loses its status: Ctrl-C is told by _dirhop_cancel.
        _dirhop_menu && [[ -z $_dirhop_cancel ]] || return 1
    elif type -P -- "$_dirhop_fzf" >/dev/null; then
        _dirhop_fzf "$_dirhop_fzf" || return
    else
        builtin printf 'dirhop: DIRHOP_FZF=%s is not a program that can run\n' "$_dirhop_fzf" >&2
        return 1
    fi
    builtin cd -- "$_dirhop_dir" || return
    _dirhop_remember
}

# Sets the caller's _dirhop_words to the words of the command line $1 as bash would pass them:
# blanks split, quotes and backslashes removed; nothing is expanded and nothing runs. The last
# word may be open (an unclosed quote).
_dirhop_split() {
    local _dirhop_rest=$1 _dirhop_c _dirhop_word='' _dirhop_in='' _dirhop_quoted
    _dirhop_words=()
    while [[ -n $_dirhop_rest ]]; do
        _dirhop_c=${_dirhop_rest:0:1}
        _dirhop_rest=${_dirhop_rest:1}
        case $_dirhop_c in
        [$' \t\n'])
            [[ -z $_dirhop_in ]] || _dirhop_words+=("$_dirhop_word")
            _dirhop_word='' _dirhop_in='' ;;
        \\)
            _dirhop_word+=${_dirhop_rest:0:1} _dirhop_rest=${_dirhop_rest:1} _dirhop_in=1 ;;
        \')
            _dirhop_word+=${_dirhop_rest%%\'*} _dirhop_in=1
            [[ $_dirhop_rest == *\'* ]] && _dirhop_rest=${_dirhop_rest#*\'} || _dirhop_rest= ;;
        \")
            _dirhop_in=1
            while [[ -n $_dirhop_rest && $_dirhop_rest != \"* ]]; do
                if [[ $_dirhop_rest == \\[\\\"\$\`]* ]]; then
                    _dirhop_word+=${_dirhop_rest:1:1} _dirhop_rest=${_dirhop_rest:2}
                else
                    _dirhop_word+=${_dirhop_rest:0:1} _dirhop_rest=${_dirhop_rest:1}
                fi
            done
            _dirhop_rest=${_dirhop_rest:1} ;;
        \$)
            _dirhop_in=1
            if [[ $_dirhop_rest == \'* ]]; then
                # $'...': the escapes alone, up to the closing quote, are read by bash itself.
                _dirhop_rest=${_dirhop_rest:1} _dirhop_quoted=
                while [[ -n $_dirhop_rest && $_dirhop_rest != \'* ]]; do
                    if [[ $_dirhop_rest == \\?* ]]; then
                        _dirhop_quoted+=${_dirhop_rest:0:2} _dirhop_rest=${_dirhop_rest:2}
                    else
                        _dirhop_quoted+=${_dirhop_rest:0:1} _dirhop_rest=${_dirhop_rest:1}
                    fi
                done
                _dirhop_rest=${_dirhop_rest:1}
                [[ $_dirhop_quoted != *\\ ]] || _dirhop_quoted=${_dirhop_quoted%\\}
                eval "_dirhop_quoted=\$'$_dirhop_quoted'"
                _dirhop_word+=$_dirhop_quoted
            else
                _dirhop_word+=$_dirhop_c
            fi ;;
        *) _dirhop_word+=$_dirhop_c _dirhop_in=1 ;;
        esac
    done
    _dirhop_words+=("$_dirhop_word")
}

# Sets the caller's _dirhop_word to the longest part of the name $1 that holds no backslash: an
# abbreviation cannot hold one, and that part still admits the name.
_dirhop_piece() {
    local _dirhop_rest=$1 _dirhop_part
    _dirhop_word=''
    while :; do
        _dirhop_part=${_dirhop_rest%%\\*}
        ((${#_dirhop_part} <= ${#_dirhop_word})) || _dirhop_word=$_dirhop_part
        [[ $_dirhop_rest == *\\* ]] || break
        _dirhop_rest=${_dirhop_rest#*\\}
    done
}

# Completion: the last components of every match of the words up to the cursor, in search
# order, each name once, quoted for the command line (a name with a backslash: its longest part
# without one); at most 100, and then a last entry that says how many more there are. A first word that starts a relative search keeps its ".".
# Nothing for a drive argument.
_dirhop_complete() {
    local _dirhop_path _dirhop_word _dirhop_quoted _dirhop_kept='' _dirhop_more=0
    local -a _dirhop_words _dirhop_argv _dirhop_found
    local -A _dirhop_seen
    COMPREPLY=()
    _dirhop_split "${COMP_LINE:0:COMP_POINT}"
    ((${#_dirhop_words[@]} >= 2)) || return 0
    [[ ${_dirhop_words[-1]} != ?:* ]] || return 0
    _dirhop_args "$1" "${_dirhop_words[@]:1}"
    mapfile -d '' -t _dirhop_found < <(DIRHOP_QUIET=1 _dirhop_matches 2>/dev/null)
    # bash replaces the word after the last of COMP_WORDBREAKS in it (h:, a=b): that part stays.
    if [[ -n ${COMP_WORDS[COMP_CWORD]+set} ]]; then
        _dirhop_word=${COMP_LINE:0:COMP_POINT}
        _dirhop_word=${_dirhop_word##*[$' \t\n']}
        [[ $_dirhop_word != *"${COMP_WORDS[COMP_CWORD]}" ]] || _dirhop_kept=${_dirhop_word%"${COMP_WORDS[COMP_CWORD]}"}
    fi
    for _dirhop_path in "${_dirhop_found[@]}"; do
        _dirhop_word=${_dirhop_path##*/}
        [[ -n $_dirhop_word && -z ${_dirhop_seen[$_dirhop_word]-} ]] || continue
        _dirhop_seen[$_dirhop_word]=1
        if ((${#COMPREPLY[@]} == 100)); then
            ((++_dirhop_more))
            continue
        fi
        [[ $_dirhop_word != *\\* ]] || _dirhop_piece "$_dirhop_word"
        ((${#_dirhop_words[@]} == 2)) && [[ ${_dirhop_words[1]} == .* ]] && _dirhop_word=.$_dirhop_word
        builtin printf -v _dirhop_quoted %q "$_dirhop_word"
        [[ $_dirhop_quoted != "$_dirhop_kept"* ]] || _dirhop_quoted=${_dirhop_quoted#"$_dirhop_kept"}
        COMPREPLY+=("$_dirhop_quoted")
    done
    ((_dirhop_more == 0)) || COMPREPLY+=("(and $_dirhop_more more: type more letters)")
}

_dirhop_z() { _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" '~' "$@"; }
_dirhop_y() { _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" / "$@"; }
_dirhop_zi() { _dirhop_choose "${DIRHOP_Z_DRIVES-h: c:}" "$@"; }
_dirhop_yi() { _dirhop_choose "${DIRHOP_Y_DRIVES-c:}" "$@"; }
_dirhop_complete_z() { _dirhop_complete "${DIRHOP_Z_DRIVES-h: c:}"; }
_dirhop_complete_y() { _dirhop_complete "${DIRHOP_Y_DRIVES-c:}"; }

# Defines the commands $1 and $1i (in place of aliases of these names), which run _dirhop_$2 and
# _dirhop_$2i, with the completion _dirhop_complete_$2 in search order.
_dirhop_define() {
    if [[ ! $1 =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
        builtin printf 'dirhop: %s is not a name for a function\n' "$1" >&2
        return 0
    fi
    unalias "$1" "$1i" 2>/dev/null || :
    eval "function $1 { _dirhop_$2 \"\$@\"; }; function $1i { _dirhop_$2i \"\$@\"; }"
    complete -o nosort -F "_dirhop_complete_$2" -- "$1" "$1i"
}

_dirhop_define "${DIRHOP_Z_NAME:-z}" z
_dirhop_define "${DIRHOP_Y_NAME:-y}" y
