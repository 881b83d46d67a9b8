# dirhop for zsh: defines z and y, which change to the directory that z_subprg finds, zi and yi,
# which let you choose among every match, and their completion.
# Load it from ~/.zshrc, after compinit:   source /usr/share/dirhop/dirhop.zsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of z and y, read here (unset: z and y); the choosers
#                    take the same names followed by i
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. The commands take their
# arguments without pathname expansion (an alias to "noglob NAME"), so z * src works.
#
# The code below is read in zsh's own emulation with aliases off, whatever the user's options
# (emulate sh, ignore_braces, global aliases), and every function defined there runs in it too;
# options that emulation does not set (auto_pushd, chase_links, pushd_silent, err_exit) stay the
# user's. It holds no single quote.
\builtin emulate zsh -o no_aliases -c '

# Sets the caller s array reply to the words of the drive list $1, then the arguments that
# follow.
_dirhop_args() {
    local IFS=" 	
" word
    reply=()
    for word in ${=1}; do
        [[ $word == [Hh]:* && -z ${DIRHOP_DRIVE_H:-${HOME-}} ]] || reply+=("$word")
    done
    reply+=("${@[2,-1]}")
}

# Runs z_subprg with the drive list $1 and the arguments that follow, and changes to the
# directory it names with the user s cd options. Returns z_subprg s exit code, or cd s.
_dirhop_jump() {
    local out
    local -a reply
    _dirhop_args "$@"
    # The one simple command of the substitution: zsh runs z_subprg and nothing else. The path
    # ends with "/", which keeps a line feed at the end of a name.
    out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 \
        DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H:-${HOME-}}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C:-/}" \
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${reply[@]}") || return
    out=${out%/}
    builtin cd -- "${out:-/}"
}

# Writes every match of the caller s reply to standard output, each path ended by a NUL.
_dirhop_matches() {
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_END_LINE=1 \
        DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H:-${HOME-}}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C:-/}" \
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${reply[@]}"
}

# Sets the caller s dir to the match the user picks from a numbered menu on the terminal: Enter
# takes the first. Fails when there is none or the answer is no number shown.
_dirhop_menu() {
    local answer i
    local -a list
    list=(${(0)"$(_dirhop_matches)"})
    (( $#list )) || return 1
    {
        for (( i = 1; i <= $#list; ++i )); do
            print -r -- "${(l:3:)i}  ${list[i]//[[:cntrl:]]/?}"
        done
        print -rn -- "number (Enter: 1)? "
    } >/dev/tty || return
    IFS= read -r answer </dev/tty || return
    [[ -n $answer ]] || answer=1
    [[ $answer =~ "^[0-9]+$" ]] && (( 10#$answer >= 1 && 10#$answer <= $#list )) || return 1
    dir=$list[10#$answer]
}

# Lists every match of the drive list $1 and the arguments that follow, lets the user pick one
# (through fzf, or a numbered menu) and changes to it. Returns 1 when nothing was picked.
_dirhop_choose() {
    local dir= fzf=${DIRHOP_FZF-fzf}
    local -a reply picked
    _dirhop_args "$@"
    if [[ -n $fzf ]] && (( $+commands[$fzf] )); then
        picked=(${(0)"$(_dirhop_matches | command $fzf --read0 --print0 --exit-0)"})
        dir=${picked[1]-}
    else
        _dirhop_menu
    fi
    [[ -n $dir ]] || return 1
    builtin cd -- "$dir"
}

# Completion: the last components of every match of the words up to the cursor, in search
# order, each name once, at most 100. Nothing for a drive argument.
_dirhop_complete() {
    local found
    local -a reply names
    [[ ${(Q)words[CURRENT]} == ?:* ]] && return 1
    _dirhop_args "$1" "${(Q@)words[2,CURRENT]}"
    for found in ${(0)"$(DIRHOP_QUIET=1 _dirhop_matches 2>/dev/null)"}; do
        names+=("${found:t}")
    done
    names=("${(u@)names}")
    (( $#names )) || return 1
    compadd -U -V dirhop -- "${(@)names[1,100]}"
}

_dirhop_z() { _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" "$@" }
_dirhop_y() { _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" "$@" }
_dirhop_zi() { _dirhop_choose "${DIRHOP_Z_DRIVES-h: c:}" "$@" }
_dirhop_yi() { _dirhop_choose "${DIRHOP_Y_DRIVES-c:}" "$@" }
_dirhop_complete_z() { _dirhop_complete "${DIRHOP_Z_DRIVES-h: c:}" }
_dirhop_complete_y() { _dirhop_complete "${DIRHOP_Y_DRIVES-c:}" }

# Defines the commands $1 and $1i, which run _dirhop_$2 and _dirhop_$2i with their arguments
# unexpanded, with the completion _dirhop_complete_$2 when the completion system is loaded.
_dirhop_define() {
    if [[ ! $1 =~ "^[A-Za-z_][A-Za-z0-9_]*$" ]]; then
        print -r -- "dirhop: $1 is not a name for a function" >&2
        return 0
    fi
    unalias -- $1 ${1}i 2>/dev/null || :
    functions[$1]="_dirhop_$2 \"\$@\""
    functions[${1}i]="_dirhop_${2}i \"\$@\""
    alias -- $1="noglob $1" ${1}i="noglob ${1}i"
    if (( $+functions[compdef] )); then
        compdef _dirhop_complete_$2 $1 ${1}i
    fi
}

_dirhop_define "${DIRHOP_Z_NAME:-z}" z
_dirhop_define "${DIRHOP_Y_NAME:-y}" y
'
