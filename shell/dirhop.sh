# dirhop for POSIX shells (dash, ksh, sh): defines z and y, which change to the directory that
# z_subprg finds. Load it from the shell's start-up file (~/.profile, $ENV, ~/.kshrc):
#   . /usr/share/dirhop/dirhop.sh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set. Every name this file uses starts with _dirhop_.

# Runs z_subprg with the drive list $1 and the arguments that follow, and changes to the
# directory it names. Returns z_subprg's exit code, or cd's when cd fails.
_dirhop_jump() {
    _dirhop_list=$1
    shift

    # A first abbreviation starting with "." searches from here and prints no progress line.
    _dirhop_progress=$(
        IFS=' 	
'
        set -f
        # shellcheck disable=SC2086 # the drive list is split on purpose
        set -- $_dirhop_list "$@"
        _dirhop_drives=0
        for _dirhop_arg; do
            case $_dirhop_arg in
                ?:*) _dirhop_drives=1 ;;
                .*) break ;;
                *) printf '%s' "$_dirhop_drives"; break ;;
            esac
        done
    )

    # Standard output holds "cd PATH" and nothing else; "x" keeps any line end at its end.
    _dirhop_status=0
    _dirhop_out=$(
        IFS=' 	
'
        set -f
        # shellcheck disable=SC2086 # the drive list is split on purpose
        set -- $_dirhop_list "$@"
        DIRHOP_DRIVE_H=${DIRHOP_DRIVE_H:-$HOME}
        DIRHOP_DRIVE_C=${DIRHOP_DRIVE_C:-/}
        export DIRHOP_DRIVE_H DIRHOP_DRIVE_C
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" "$@"
        _dirhop_status=$?
        printf x
        exit "$_dirhop_status"
    ) || _dirhop_status=$?
    _dirhop_out=${_dirhop_out%x}

    # Ends the line that z_subprg left open on the terminal: the progress line, or a message.
    if [ "$_dirhop_status" -ne 0 ] || [ "$_dirhop_progress" = 1 ]; then
        { printf '\n' >/dev/tty; } 2>/dev/null || printf '\n' >&2
    fi
    if [ "$_dirhop_status" -eq 0 ]; then
        case $_dirhop_out in
            'cd '*)
                # The path is quoted for a POSIX shell: as an assignment, unquoting it runs nothing.
                _dirhop_dir=
                if eval "_dirhop_dir=${_dirhop_out#cd }"; then
                    command cd -- "$_dirhop_dir" || _dirhop_status=$?
                else
                    _dirhop_status=1
                fi
                ;;
            *)
                printf 'dirhop: unexpected output from z_subprg\n' >&2
                _dirhop_status=1
                ;;
        esac
    fi
    unset _dirhop_list _dirhop_progress _dirhop_out _dirhop_dir
    return "$_dirhop_status"
}

# An alias turns off pathname expansion before the arguments are read, so that an
# abbreviation such as * reaches z_subprg as typed. The arguments are read once the function
# runs, so it restores the option first: an interrupted search leaves nothing behind.
_dirhop_noglob() {
    case $- in
        *f*) _dirhop_glob_was_off=1 ;;
        *) _dirhop_glob_was_off=0 ;;
    esac
    set -f
}

_dirhop_restore_glob() {
    if [ "${_dirhop_glob_was_off-}" = 0 ]; then
        set +f
    fi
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

# z and y are functions too, for shells that do not expand aliases.
unalias z y 2>/dev/null
z() { _dirhop_z "$@"; }
y() { _dirhop_y "$@"; }
alias z='_dirhop_noglob; _dirhop_z' y='_dirhop_noglob; _dirhop_y'
