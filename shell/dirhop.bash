# dirhop for bash: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.bashrc:   . /usr/share/dirhop/dirhop.bash
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set.

# Runs z_subprg with the drive list $1 and the arguments that follow, and changes to the
# directory it names. Returns z_subprg's exit code, or cd's when cd fails.
_dirhop_jump() {
    local _dirhop_list=$1 _dirhop_out _dirhop_dir _dirhop_arg _dirhop_drives=0 _dirhop_first=
    local -i _dirhop_status=0
    shift
    local IFS=$' \t\n'
    local -a _dirhop_drive_args
    read -r -a _dirhop_drive_args <<<"$_dirhop_list"

    # A first abbreviation starting with "." searches from here and prints no progress line.
    for _dirhop_arg in "${_dirhop_drive_args[@]}" "$@"; do
        case $_dirhop_arg in
            ?:*) _dirhop_drives=1 ;;
            *) _dirhop_first=$_dirhop_arg; break ;;
        esac
    done

    # Standard output holds "cd PATH" and nothing else; "x" keeps any line end at its end.
    _dirhop_out=$(
        export DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H:-$HOME}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C:-/}"
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_drive_args[@]}" "$@"
        _dirhop_status=$?
        printf x
        exit "$_dirhop_status"
    ) || _dirhop_status=$?
    _dirhop_out=${_dirhop_out%x}

    # Ends the line that z_subprg left open on the terminal: the progress line, or a message.
    if ((_dirhop_status != 0)) || { ((_dirhop_drives)) && [[ $_dirhop_first != .* ]]; }; then
        { printf '\n' >/dev/tty; } 2>/dev/null || printf '\n' >&2
    fi
    ((_dirhop_status == 0)) || return "$_dirhop_status"

    if [[ $_dirhop_out != 'cd '* ]]; then
        printf 'dirhop: unexpected output from z_subprg\n' >&2
        return 1
    fi
    # The path is quoted for a POSIX shell: as an assignment, unquoting it runs nothing.
    eval "_dirhop_dir=${_dirhop_out#cd }" || return 1
    builtin cd -- "$_dirhop_dir" || return
}

# An alias turns off pathname expansion before the arguments are read, so that an
# abbreviation such as * reaches z_subprg as typed. The arguments are read once the function
# runs, so it restores the option first: an interrupted search leaves nothing behind.
_dirhop_noglob() {
    _dirhop_glob_was_off=0
    [[ $- == *f* ]] && _dirhop_glob_was_off=1
    set -f
}

_dirhop_restore_glob() {
    [[ ${_dirhop_glob_was_off-} == 0 ]] && set +f
    unset _dirhop_glob_was_off
}

_dirhop_z() {
    _dirhop_restore_glob
    _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" "$@"
}

_dirhop_y() {
    _dirhop_restore_glob
    _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" "$@"
}

# z and y are functions too, for scripts, where aliases are off.
unalias z y 2>/dev/null
function z { _dirhop_z "$@"; }
function y { _dirhop_y "$@"; }
alias z='_dirhop_noglob; _dirhop_z' y='_dirhop_noglob; _dirhop_y'
