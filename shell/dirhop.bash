# dirhop for bash: defines z and y, which change to the directory that z_subprg finds, zi and yi,
# which let you choose among every match, and their completion.
# Load it from ~/.bashrc:   . /usr/share/dirhop/dirhop.bash
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of z and y, read here (unset: z and y); the choosers
#                    take the same names followed by i
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. bash expands * before a
# function sees it: quote it (z '*' src).

# Sets the caller's _dirhop_argv to the words of the drive list $1, then the arguments that
# follow.
_dirhop_args() {
    local - IFS=$' \t\n' _dirhop_word
    local -a _dirhop_words
    set -f # for the split below only: "local -" restores the options on return
    # shellcheck disable=SC2206 # the list is split on purpose
    _dirhop_words=($1)
    shift
    _dirhop_argv=()
    for _dirhop_word in "${_dirhop_words[@]}"; do
        [[ $_dirhop_word == [Hh]:* && -z ${DIRHOP_DRIVE_H:-${HOME-}} ]] ||
            _dirhop_argv+=("$_dirhop_word")
    done
    _dirhop_argv+=("$@")
}

# Runs z_subprg with the drive list $1 and the arguments that follow, and changes to the
# directory it names. Returns z_subprg's exit code, or cd's when cd fails.
_dirhop_jump() {
    local _dirhop_out
    local -a _dirhop_argv
    _dirhop_args "$@"
    # The one simple command of the substitution: bash runs z_subprg and nothing else. The path
    # ends with "/", which keeps a line feed at the end of a name.
    _dirhop_out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 \
        DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H:-${HOME-}}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C:-/}" \
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_argv[@]}") || return
    _dirhop_out=${_dirhop_out%/}
    builtin cd -- "${_dirhop_out:-/}" || return
}

# Writes every match of the caller's _dirhop_argv to standard output, each path ended by a NUL.
_dirhop_matches() {
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_END_LINE=1 \
        DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H:-${HOME-}}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C:-/}" \
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_argv[@]}"
}

# Sets the caller's _dirhop_dir to the match the user picks from a numbered menu on the
# terminal: Enter takes the first. Fails when there is none or the answer is no number shown.
_dirhop_menu() {
    local -a _dirhop_list
    local _dirhop_i _dirhop_answer
    mapfile -d '' -t _dirhop_list < <(_dirhop_matches)
    ((${#_dirhop_list[@]})) || return 1
    {
        for _dirhop_i in "${!_dirhop_list[@]}"; do
            printf '%3d  %s\n' "$((_dirhop_i + 1))" "${_dirhop_list[_dirhop_i]//[[:cntrl:]]/?}"
        done
        printf 'number (Enter: 1)? '
    } >/dev/tty || return
    IFS= read -r _dirhop_answer </dev/tty || return
    [[ -n $_dirhop_answer ]] || _dirhop_answer=1
    [[ $_dirhop_answer =~ ^[0-9]+$ ]] && ((10#$_dirhop_answer >= 1 &&
        10#$_dirhop_answer <= ${#_dirhop_list[@]})) || return 1
    _dirhop_dir=${_dirhop_list[10#$_dirhop_answer - 1]}
}

# Lists every match of the drive list $1 and the arguments that follow, lets the user pick one
# (through fzf, or a numbered menu) and changes to it. Returns 1 when nothing was picked.
_dirhop_choose() {
    local _dirhop_dir="" _dirhop_fzf=${DIRHOP_FZF-fzf}
    local -a _dirhop_argv
    _dirhop_args "$@"
    if [[ -n $_dirhop_fzf ]] && type -P -- "$_dirhop_fzf" >/dev/null; then
        IFS= read -r -d '' _dirhop_dir < <(_dirhop_matches | command "$_dirhop_fzf" --read0 --print0 --exit-0) || :
    else
        _dirhop_menu
    fi
    [[ -n $_dirhop_dir ]] || return 1
    builtin cd -- "$_dirhop_dir" || return
}

# Completion: the last components of every match of the words up to the cursor, in search
# order, each name once, at most 100. Nothing for a drive argument.
_dirhop_complete() {
    local _dirhop_word _dirhop_path _dirhop_quoted
    local -a _dirhop_words _dirhop_argv _dirhop_found
    local -A _dirhop_seen
    COMPREPLY=()
    local IFS=$' \t\n'
    read -r -a _dirhop_words <<<"${COMP_LINE:0:COMP_POINT}" || :
    [[ ${COMP_LINE:COMP_POINT-1:1} == [$' \t'] ]] && _dirhop_words+=("")
    [[ ${_dirhop_words[-1]} == ?:* ]] && return 0
    # Undo the quoting of an inserted name: an abbreviation holds no backslash.
    for _dirhop_word in "${_dirhop_words[@]:1}"; do
        _dirhop_word=${_dirhop_word//\\/}
        [[ $_dirhop_word == [\'\"]* ]] && _dirhop_word=${_dirhop_word:1} && _dirhop_word=${_dirhop_word%[\'\"]}
        _dirhop_argv+=("$_dirhop_word")
    done
    _dirhop_args "$1" "${_dirhop_argv[@]}"
    mapfile -d '' -t _dirhop_found < <(DIRHOP_QUIET=1 _dirhop_matches 2>/dev/null)
    for _dirhop_path in "${_dirhop_found[@]}"; do
        _dirhop_word=${_dirhop_path##*/}
        [[ -n $_dirhop_word && -z ${_dirhop_seen[$_dirhop_word]-} ]] || continue
        _dirhop_seen[$_dirhop_word]=1
        printf -v _dirhop_quoted %q "$_dirhop_word"
        COMPREPLY+=("$_dirhop_quoted")
        ((${#COMPREPLY[@]} < 100)) || break
    done
}

_dirhop_z() { _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" "$@"; }
_dirhop_y() { _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" "$@"; }
_dirhop_zi() { _dirhop_choose "${DIRHOP_Z_DRIVES-h: c:}" "$@"; }
_dirhop_yi() { _dirhop_choose "${DIRHOP_Y_DRIVES-c:}" "$@"; }
_dirhop_complete_z() { _dirhop_complete "${DIRHOP_Z_DRIVES-h: c:}"; }
_dirhop_complete_y() { _dirhop_complete "${DIRHOP_Y_DRIVES-c:}"; }

# Defines the commands $1 and $1i (in place of aliases of these names), which run _dirhop_$2 and
# _dirhop_$2i, with the completion _dirhop_complete_$2.
_dirhop_define() {
    if [[ ! $1 =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
        printf 'dirhop: %s is not a name for a function\n' "$1" >&2
        return 0
    fi
    unalias "$1" "$1i" 2>/dev/null || :
    eval "function $1 { _dirhop_$2 \"\$@\"; }; function $1i { _dirhop_$2i \"\$@\"; }"
    complete -F "_dirhop_complete_$2" -- "$1" "$1i"
}

_dirhop_define "${DIRHOP_Z_NAME:-z}" z
_dirhop_define "${DIRHOP_Y_NAME:-y}" y
