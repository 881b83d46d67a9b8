# dirhop for fish: defines z and y, which change to the directory that z_subprg finds.
# Load it from ~/.config/fish/config.fish:   source /usr/share/dirhop/dirhop.fish
#
#   DIRHOP_Z_DRIVES  drive arguments of z (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set. fish expands * before any function sees it: quote it (z '*').

# Runs z_subprg with the drive list $argv[1] and the arguments that follow, and changes to the
# directory it names. Returns z_subprg's exit code, or cd's when cd fails.
function __dirhop_jump
    # The list may be one string ("h: c:") or a fish list (h: c:).
    set -l drives (string match -a -r -- '[^ \t\n]+' $argv[1])
    set -e argv[1]

    # A first abbreviation starting with "." searches from here and prints no progress line.
    set -l progress 0
    for arg in $drives $argv
        if string match -q -- '?:*' $arg
            set progress 1
        else
            string match -q -- '.*' $arg; and set progress 0
            break
        end
    end

    set -l prog z_subprg
    set -q DIRHOP_Z_SUBPRG[1]; and test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
    # Defaults for this call only.
    test -n "$DIRHOP_DRIVE_H"; or set -lx DIRHOP_DRIVE_H $HOME
    test -n "$DIRHOP_DRIVE_C"; or set -lx DIRHOP_DRIVE_C /

    # Standard output holds "cd PATH" with no line end, kept whole by string collect -N.
    set -l out (command $prog $drives $argv | string collect -N)
    set -l st $pipestatus[1]

    # Ends the line that z_subprg left open on the terminal: the progress line, or a message.
    # sh tries /dev/tty quietly, as z_subprg does, and falls back to standard error.
    if test $st -ne 0; or test $progress -eq 1
        command sh -c '{ printf "\n" >/dev/tty; } 2>/dev/null || printf "\n" >&2'
    end
    test $st -eq 0; or return $st

    # The path is quoted for a POSIX shell, which fish's own quoting is not: sh unquotes it as
    # an assignment (running nothing) and prints the exact bytes, ended by a NUL that read -z
    # stops at, so that no line end in the name is lost.
    set -l unquote 'case $1 in "cd "*) ;; *) exit 1 ;; esac
d=
eval "d=${1#cd }" || exit 1
printf "%s\0" "$d"'
    command sh -c $unquote sh "$out" | read -l -z dir
    if test $pipestatus[1] -ne 0
        printf 'dirhop: unexpected output from z_subprg\n' >&2
        return 1
    end
    builtin cd -- $dir
end

function z --description 'change to the directory that the abbreviations name'
    set -l list h: c:
    set -q DIRHOP_Z_DRIVES; and set list $DIRHOP_Z_DRIVES
    __dirhop_jump "$list" $argv
end

function y --description 'change to the directory that the abbreviations name, from /'
    set -l list c:
    set -q DIRHOP_Y_DRIVES; and set list $DIRHOP_Y_DRIVES
    __dirhop_jump "$list" $argv
end
