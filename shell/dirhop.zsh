# dirhop for zsh: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.zshrc:   source /usr/share/dirhop/dirhop.zsh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set. z and y take their arguments without pathname expansion (noglob).

# Runs z_subprg with the drive list $1 and the arguments that follow; sets REPLY to the
# directory it names. Returns z_subprg's exit code.
_dirhop_find() {
    emulate -L zsh  # the user's options (rc_quotes, sh_word_split ...) do not apply here
    local IFS=$' \t\n' list=$1 out dir arg first= drives=0
    local -i st=0
    shift
    local -a drive_args
    drive_args=(${=list})

    # A first abbreviation starting with "." searches from here and prints no progress line.
    for arg in "${drive_args[@]}" "$@"; do
        if [[ $arg == ?:* ]]; then
            drives=1
        else
            first=$arg
            break
        fi
    done

    # Standard output holds "cd PATH" and nothing else; "x" keeps any line end at its end.
    out=$(
        export DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H:-$HOME}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C:-/}"
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${drive_args[@]}" "$@"
        st=$?
        print -rn x
        exit $st
    ) || st=$?
    out=${out%x}

    # Ends the line that z_subprg left open on the terminal: the progress line, or a message.
    if (( st != 0 )) || { (( drives )) && [[ $first != .* ]] }; then
        { print >/dev/tty } 2>/dev/null || print >&2
    fi
    (( st == 0 )) || return $st

    if [[ $out != 'cd '* ]]; then
        print -r 'dirhop: unexpected output from z_subprg' >&2
        return 1
    fi
    # The path is quoted for a POSIX shell: as an assignment, unquoting it runs nothing.
    eval "dir=${out#cd }" || return 1
    REPLY=$dir
}

# Changes to the directory _dirhop_find names with the user's own cd options (auto_pushd,
# chase_links ...). Returns z_subprg's exit code, or cd's when cd fails.
_dirhop_jump() {
    local REPLY
    _dirhop_find "$@" || return
    builtin cd -- "$REPLY"
}

_dirhop_z() { _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" "$@" }
_dirhop_y() { _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" "$@" }

# noglob: an abbreviation such as * reaches z_subprg as typed. z and y are functions too, for
# code that runs with aliases off.
unalias z y 2>/dev/null
function z { _dirhop_z "$@" }
function y { _dirhop_y "$@" }
alias z='noglob _dirhop_z' y='noglob _dirhop_y'
