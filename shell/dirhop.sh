# dirhop for POSIX shells (dash, ksh, mksh, yash, busybox sh, posh): defines z and y, which
# change to the directory that z_subprg finds. Load it from the shell's start-up file
# (~/.profile, the file named by $ENV, ~/.kshrc, ~/.mkshrc, ~/.yashrc):
#   . /usr/share/dirhop/dirhop.sh
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of the two functions, read here (unset: z and y, or
#                    dz and dy where z or y is already another tool's command, said once)
# z_subprg runs with DIRHOP_INTERACTIVE=1: drive H is the home directory and drive C is / unless
# DIRHOP_DRIVE_H or DIRHOP_DRIVE_C is set (both handed over by name: ksh93 exports no variable
# assigned in front of a function call to what the function runs; empty means the default), and
# h: is passed over without a home directory; and with DIRHOP_GLOBSTAR=1: an argument ** spans levels. The shell expands * before a function sees
# it: quote it (z '*' src, z proj '**' src). Every name this file uses starts with _dirhop_, and
# no variable stays set after a jump.
#
# z alone goes to the home directory (y alone to /), z - to the previous directory, and one
# argument that is ., .. or a path with a / (z ../lib, z /etc, z ~/src) to that directory when it
# exists, all with the shell's own cd; z --help shows z_subprg's help. Anything else searches.
#
# These shells have no hook that runs at a change of directory, so a plain cd teaches the memory
# of z_subprg nothing here (bash, zsh, fish, nushell, elvish, xonsh and tcsh learn it).

# Changes to the directory that the arguments after the drive list $1 name: one that needs no
# search (see above), or the one z_subprg finds from the words of the list and the arguments.
# Returns z_subprg's exit code, or cd's when cd fails.
_dirhop_jump() {
    case $#:$2 in
        2:-) command cd - || return; return 0 ;;
        2:--help) "${DIRHOP_Z_SUBPRG:-z_subprg}" --help; return ;;
        2:. | 2:.. | 2:*/*)
            if [ -d "$2" ]; then
                # ./ in front of a relative path, so that CDPATH cannot send it elsewhere.
                case $2 in /* | ./* | ../*) set -- "$2" ;; *) set -- "./$2" ;; esac
                command cd -- "$1" || return
                return 0
            fi
            ;;
    esac
    _dirhop_list=$1
    shift
    # The list's words go in front of the arguments, taken from its end.
    while :; do
        _dirhop_list=${_dirhop_list%"${_dirhop_list##*[! 	
]}"}
        case $_dirhop_list in '') break ;; esac
        _dirhop_word=${_dirhop_list##*[ 	
]}
        _dirhop_list=${_dirhop_list%"$_dirhop_word"}
        set -- "$_dirhop_word" "$@"
    done
    unset _dirhop_list _dirhop_word

    # The one simple command of the substitution: the shell runs z_subprg and nothing else (not
    # through "command", which makes yash fork twice). The path ends with "/", which keeps a line
    # feed at the end of a name.
    if [ -z "${YASH_VERSION-}" ]; then
        _dirhop_out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 \
            DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H-}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C-}" \
            DIRHOP_GLOBSTAR=1 DIRHOP_INTERACTIVE=1 "${DIRHOP_Z_SUBPRG:-z_subprg}" "$@") || {
            set -- "$?"
            unset _dirhop_out
            return "$1"
        }
    else
        # yash reads the output as text of the locale and stops at the first byte that is none:
        # the mark after the path shows that nothing was lost (at the price of a second process,
        # the substitution's shell that prints it); cut off, it finds its pipe closed (SIGPIPE).
        _dirhop_out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 \
            DIRHOP_DRIVE_H="${DIRHOP_DRIVE_H-}" DIRHOP_DRIVE_C="${DIRHOP_DRIVE_C-}" \
            DIRHOP_GLOBSTAR=1 DIRHOP_INTERACTIVE=1 "${DIRHOP_Z_SUBPRG:-z_subprg}" "$@" && printf x) || {
            set -- "$?"
            unset _dirhop_out
            [ "$1" -ne 397 ] || { _dirhop_cut; return; }
            return "$1"
        }
        case $_dirhop_out in
            */x) _dirhop_out=${_dirhop_out%x} ;;
            *)
                unset _dirhop_out
                _dirhop_cut
                return
                ;;
        esac
    fi
    set -- "${_dirhop_out%/}"
    unset _dirhop_out
    command cd -- "${1:-/}" || return
}

# The message of a path that yash could not hold; returns 1.
_dirhop_cut() {
    printf 'dirhop: the shell cannot hold every byte of the name; the directory stays\n' >&2
    return 1
}

_dirhop_z() {
    case $# in 0) command cd || return ;; *) _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" "$@" ;; esac
}
_dirhop_y() {
    case $# in 0) command cd / || return ;; *) _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" "$@" ;; esac
}

# Whether the command $1 is another tool's: an alias, or a function that this file did not define
# (with each function it defines the file defines _dirhop_defined_NAME).
_dirhop_foreign() {
    case $(command -v -- "$1" 2>/dev/null) in
        '' | /*) return 1 ;; # none, or a program: the function comes first
        "$1") [ -z "$(command -v "_dirhop_defined_$1" 2>/dev/null)" ] ;;
        *) return 0 ;; # an alias (ksh93 prints its text alone)
    esac
}

# Defines the function $1 that runs $2 with its arguments, in place of an alias of that name
# (${1+"$@"}: posh under set -u takes "$@" without arguments for an unset variable). When $1 is
# already another tool's command and the user did not choose the name ($4 empty), that tool keeps
# it, the function is $3, and standard error says so (once: not again when an earlier load
# defined $3).
_dirhop_define() {
    case $1 in
        '' | [0-9]* | *[!A-Za-z0-9_]*)
            printf 'dirhop: %s is not a name for a function\n' "$1" >&2
            return 0
            ;;
    esac
    if [ -z "$4" ] && _dirhop_foreign "$1"; then
        if _dirhop_foreign "$3"; then
            printf 'dirhop: %s and %s are commands of other tools, which keep them; set %s to name the %s of dirhop\n' \
                "$1" "$3" "DIRHOP_$(printf %s "${2#_dirhop_}" | tr zy ZY)_NAME" "${2#_dirhop_}" >&2
            return 0
        fi
        [ -n "$(command -v "$3" 2>/dev/null)" ] ||
            printf 'dirhop: %s stays the command of another tool; dirhop defines its %s as %s (%s names it)\n' \
                "$1" "${2#_dirhop_}" "$3" "DIRHOP_$(printf %s "${2#_dirhop_}" | tr zy ZY)_NAME" >&2
        set -- "$3" "$2"
    fi
    unalias "$1" 2>/dev/null || :
    eval "$1() { $2 \${1+\"\$@\"}; }; _dirhop_defined_$1() { :; }"
}

_dirhop_define "${DIRHOP_Z_NAME:-z}" _dirhop_z dz "${DIRHOP_Z_NAME-}"
_dirhop_define "${DIRHOP_Y_NAME:-y}" _dirhop_y dy "${DIRHOP_Y_NAME-}"
