# dirhop for fish: defines z and y, which change to the directory that z_subprg finds, zi and yi,
# which let you choose among every match, and their completion.
# Load it from ~/.config/fish/config.fish:   source /usr/share/dirhop/dirhop.fish
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of z and y, read here (unset: z and y); the choosers
#                    take the same names followed by i
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. fish expands * before any
# function sees it: quote it (z '*' src).

# Prints the words of the drive list (one string such as "h: c:", or a list), one a line.
function __dirhop_drives
    for word in (string match -a -r -- '\S+' $argv)
        if string match -q -r -- '^[Hh]:' $word; and test -z "$DIRHOP_DRIVE_H$HOME"
            continue
        end
        printf '%s\n' $word
    end
end

# Runs z_subprg with every match or the first one ($argv[1]: all, first), the words of the drive
# list $argv[2] and the arguments that follow; the path form, its line ended on the screen.
function __dirhop_run --argument-names matches list
    set -e argv[1..2]
    set -lx DIRHOP_DRIVE_H "$DIRHOP_DRIVE_H"
    test -n "$DIRHOP_DRIVE_H"; or set DIRHOP_DRIVE_H "$HOME"
    set -lx DIRHOP_DRIVE_C "$DIRHOP_DRIVE_C"
    test -n "$DIRHOP_DRIVE_C"; or set DIRHOP_DRIVE_C /
    set -lx DIRHOP_OUTPUT path
    set -lx DIRHOP_MATCHES $matches
    set -lx DIRHOP_END_LINE 1
    set -l prog z_subprg
    test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
    command $prog (__dirhop_drives $list) $argv
end

# Runs z_subprg with the drive list $argv[1] and the arguments that follow, and changes to the
# directory it names with fish's cd, so that cd - and prevd return. Returns z_subprg's exit
# code, or cd's when cd fails.
function __dirhop_jump
    # z_subprg is the only process; read -z keeps every byte of the path, whose final "/" keeps
    # a line feed at the end of a name. A pipe, not a command substitution: a redirection of the
    # function's standard error reaches z_subprg.
    __dirhop_run first $argv | read -l -z out
    set -l st $pipestatus[1]
    test $st -eq 0; or return $st
    # fish's cd drops the final "/" when it sets PWD (string would add a line end if it did).
    __dirhop_cd $out
end

# Lists every match of the drive list $argv[1] and the arguments that follow, lets the user pick
# one (through fzf, or a numbered menu on the terminal) and changes to it. Returns 1 when nothing
# was picked.
function __dirhop_choose
    set -l fzf fzf
    set -q DIRHOP_FZF; and set fzf "$DIRHOP_FZF"
    set -l dir
    if test -n "$fzf"; and command -q $fzf
        __dirhop_run all $argv | command $fzf --read0 --print0 --exit-0 | read -z dir
    else
        set -l list
        __dirhop_run all $argv | while read -l -z item
            set -a list $item
        end
        set -q list[1]; or return 1
        for i in (seq (count $list))
            printf '%3d  %s\n' $i (string replace -a -r -- '[\x00-\x1f]' '?' $list[$i])
        end >/dev/tty
        read -l -P 'number (Enter: 1)? ' answer </dev/tty; or return 1
        test -n "$answer"; or set answer 1
        string match -q -r -- '^[0-9]+$' $answer; or return 1
        set -q list[$answer]; and test $answer -ge 1; or return 1
        set dir $list[$answer]
    end
    test -n "$dir[1]"; or return 1
    __dirhop_cd $dir[1]
end

# Completion: the last components of every match of the words up to the cursor, in search
# order, each name once, at most 100. Nothing for a drive argument; a name that holds a line
# feed cannot be offered.
function __dirhop_complete
    set -l current (commandline -ct)
    set -l unescaped (string unescape -- $current 2>/dev/null); and set current $unescaped
    string match -q -- '?:*' "$current"; and return
    set -l words (commandline -opc)[2..-1] "$current"
    set -lx DIRHOP_QUIET 1
    set -l names
    for found in (__dirhop_run all $argv[1] $words 2>/dev/null | string split0)
        set -l name (string replace -r -- '.*/' '' $found | string collect -N)
        if test -n "$name"; and not string match -q -- "*\n*" $name; and not contains -- $name $names
            set -a names $name
        end
        set -q names[100]; and break
    end
    printf '%s\n' $names
end

# fish's own cd, under another name: it keeps dirprev for cd - and prevd, and stays fish's when
# the user has a cd of their own.
if test -f $__fish_data_dir/functions/cd.fish
    string replace -r -- '^function cd\b' 'function __dirhop_cd' <$__fish_data_dir/functions/cd.fish | source
else
    function __dirhop_cd
        cd $argv
    end
end

# Defines the commands $argv[1] and $argv[1]i, which run the jump and the chooser with the drive
# list in the variable $argv[2] (default $argv[3]), and their completion.
function __dirhop_define --argument-names name drives default
    if not string match -q -r -- '^[A-Za-z_][A-Za-z0-9_]*$' $name
        printf 'dirhop: %s is not a name for a function\n' $name >&2
        return 0
    end
    function $name --inherit-variable drives --inherit-variable default --description 'change to the directory that the abbreviations name'
        set -l list $default
        set -q $drives; and set list $$drives
        __dirhop_jump "$list" $argv
    end
    function {$name}i --inherit-variable drives --inherit-variable default --description 'choose among the directories that the abbreviations name'
        set -l list $default
        set -q $drives; and set list $$drives
        __dirhop_choose "$list" $argv
    end
    set -l complete "__dirhop_complete (set -q $drives; and string join ' ' \$$drives; or echo '$default')"
    complete -e -c $name
    complete -e -c {$name}i
    complete -c $name -f -k -a "($complete)"
    complete -c {$name}i -f -k -a "($complete)"
end

set -l __dirhop_z z
test -n "$DIRHOP_Z_NAME"; and set __dirhop_z $DIRHOP_Z_NAME
set -l __dirhop_y y
test -n "$DIRHOP_Y_NAME"; and set __dirhop_y $DIRHOP_Y_NAME
__dirhop_define $__dirhop_z DIRHOP_Z_DRIVES 'h: c:'
__dirhop_define $__dirhop_y DIRHOP_Y_DRIVES c:
