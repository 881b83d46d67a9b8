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
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a plain cd is not remembered (read at each change; see below)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. fish expands * before any
# function sees it: quote it (z '*' src, z '**' src). Where another tool's z (or zi) is defined
# already, it stays, and these are dz and dzi (dy and dyi for y), said once. Every change of
# PWD (cd, pushd, popd, prevd) is remembered: one builtin append, no process, $status kept
# (__dirhop_hook).

# Set while the file is loaded again (see __dirhop_define).
functions -q __dirhop_define; and set -g __dirhop_again 1

# fish has no clock of its own: a visit takes its time from the file "clock" beside the memory,
# which fish empties just before it appends (fish 3.5 or later, whose path mtime reads the time
# that file changed). Without it the record leaves the time empty, and the program takes the time
# the file last changed.
set -g __dirhop_clock
contains -- path (builtin -n); and set __dirhop_clock 1

# Appends a visit of the current directory to the memory file $argv[1], one builtin printf, where
# the shell may append itself: the file is a regular file, not a link, and the user's own. Returns
# 1, having written nothing, where it may not, or where the record could pass 4,000 bytes (a longer
# printf could write in pieces, and another shell's record could come between them). A byte that
# is no character counts 4, as any character beyond ASCII.
function __dirhop_append --argument-names file
    test -f $file -a -O $file; and not test -L $file; or return 1
    set -l length (string length -- $PWD)
    if test $length -gt 992
        set -l wide (string replace -ra -- '[\x00-\x7f]+' '' $PWD | string length)
        test (math $length + 3 \* $wide) -le 3968; or return 1
    end
    set -l now
    if set -q __dirhop_clock[1]
        set -l clock (string replace -r -- '[^/]*$' clock $file)
        if test -f $clock -a -O $clock; and not test -L $clock; or not test -e $clock -o -L $clock
            builtin true 2>/dev/null >$clock; and set now (path mtime -- $clock)
        end
    end
    builtin printf '\0+1 %s %s\0' "$now" $PWD 2>/dev/null >>$file
    return 0
end

# The directory this shell last recorded, by the functions or by the hook below; the one it
# started in counts as recorded.
set -q __dirhop_last; or set -g __dirhop_last $PWD

# Remembers a visit of the current directory in the memory of z_subprg (man dirhop, FILES), unless
# DIRHOP_MEMORY=0: appended by fish itself where it may (__dirhop_append), else by z_subprg, which
# makes the file.
function __dirhop_remember
    set -g __dirhop_last $PWD
    test "$DIRHOP_MEMORY" = 0; and return 0
    set -l file $XDG_STATE_HOME
    string match -q -- '/*' "$file"; or set file $HOME/.local/state
    set file $file/dirhop/memory
    if not __dirhop_append $file
        set -l prog z_subprg
        test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
        command $prog --memory add $PWD 2>/dev/null
    end
    return 0
end

# fish's cd (__dirhop_cd) for a visit that is recorded after it (by __dirhop_remember, or by
# z_subprg for a search's answer): the hook leaves it. Returns cd's status.
function __dirhop_go
    set -g __dirhop_quiet 1
    __dirhop_cd $argv
    set -l st $status
    set -e __dirhop_quiet
    set -g __dirhop_last $PWD
    return $st
end

# Runs at each change of PWD: remembers the current directory when it is not the one this shell
# last recorded (a plain cd, pushd, popd, prevd), unless DIRHOP_MEMORY=0 or DIRHOP_LEARN_CD=0,
# read each time. No process: only where the shell may append itself; where no file is there yet,
# z_subprg makes it, once in this shell; a link, a file of another user, a FIFO or a long path is
# not recorded. Never fails, prints nothing, and leaves $status.
function __dirhop_hook --on-variable PWD
    set -q __dirhop_quiet; and return
    test "$PWD" != "$__dirhop_last" -a "$DIRHOP_MEMORY" != 0 -a "$DIRHOP_LEARN_CD" != 0; or return
    set -g __dirhop_last $PWD
    set -l file $XDG_STATE_HOME
    string match -q -- '/*' "$file"; or set file $HOME/.local/state
    set file $file/dirhop/memory
    if not __dirhop_append $file; and not test -e $file -o -L $file; and not set -q __dirhop_made
        set -g __dirhop_made 1
        set -l prog z_subprg
        test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
        command $prog --memory add $PWD >/dev/null 2>&1
    end
end

# Runs z_subprg with every match or the first one ($argv[1]: all, first), the words of the drive
# list $argv[2] and the arguments that follow; the path form, its line ended on the screen.
function __dirhop_run --argument-names matches list
    set -e argv[1..2]
    set -l prog z_subprg
    test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
    set -l memory 1
    test -n "$DIRHOP_MEMORY"; and set memory $DIRHOP_MEMORY
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=$matches DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY=$memory command $prog (string match -a -r -- '\S+' $list) $argv
end

# The forms that name a place rather than a search, for a jump whose empty command line leads to
# $argv[1] (the home directory, or / when it is /): none, "-", "--help", or one argument that is
# ".", ".." or holds a "/" and names a directory (several words whose last is a path: see
# __dirhop_jump). Changes there with fish's cd (shows the help)
# and returns its status; returns 200 when the arguments that follow $argv[1] are a search.
function __dirhop_reflex
    switch (count $argv)
        case 1
            if test "$argv[1]" = /
                __dirhop_cd /
            else
                __dirhop_cd
            end
        case 2
            if test "$argv[2]" = -
                __dirhop_go -; and __dirhop_remember
            else if test "$argv[2]" = --help
                set -l prog z_subprg
                test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
                command $prog --help
            else if string match -q -r -- '^\.\.?$|/' $argv[2]; and test -d "$argv[2]"
                # A relative name is taken from here: CDPATH leads elsewhere.
                if string match -q -- '/*' $argv[2]
                    __dirhop_go $argv[2]; and __dirhop_remember
                else
                    __dirhop_go ./$argv[2]; and __dirhop_remember
                end
            else
                return 200
            end
        case '*'
            return 200
    end
end

# Runs z_subprg with the drive list $argv[1] and the arguments that follow $argv[2], and changes
# to the directory it names with fish's cd, so that cd - and prevd return ($argv[2]: where an
# empty command line leads). Returns z_subprg's exit code, or cd's when cd fails. The run is
# written out here rather than through __dirhop_run: each function call costs a jump time.
function __dirhop_jump
    if not set -q argv[4]
        __dirhop_reflex $argv[2..-1]
        set -l st $status
        test $st -eq 200; or return $st
    else if string match -q -r -- '^\.{0,2}/' $argv[-1]; and test -d $argv[-1]
        # Several words, the last a path that starts with "/", "./" or "../" (what completion
        # puts in place of the word a search found; an unquoted ** gives none): that directory.
        # A relative name is taken from here.
        if string match -q -- '/*' $argv[-1]
            __dirhop_cd $argv[-1]
        else
            __dirhop_cd ./$argv[-1]
        end
        return
    end
    set -l prog z_subprg
    test -n "$DIRHOP_Z_SUBPRG"; and set prog $DIRHOP_Z_SUBPRG
    set -l memory 1
    test -n "$DIRHOP_MEMORY"; and set memory $DIRHOP_MEMORY
    # z_subprg is the only process; read -z keeps every byte of the path, whose final "/" keeps
    # a line feed at the end of a name. A pipe, not a command substitution: a redirection of the
    # function's standard error reaches z_subprg.
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY=$memory command $prog (string match -a -r -- '\S+' $argv[1]) $argv[3..-1] | read -l -z out
    set -l st $pipestatus[1]
    if test $st -ne 0
        # fish expands a * or ** that is not quoted into names before the function sees it.
        string match -q -r -- '(^|\s)\*\*?(\s|;|$)' (status current-commandline)
        and builtin printf '%s\n' "dirhop: fish expands * and ** into names before z sees them: quote them, as in z proj '**' src" >&2
        return $st
    end
    # fish's cd drops the final "/" when it sets PWD (string would add a line end if it did).
    __dirhop_go $out
end

# Lists every match of the drive list $argv[1] and the arguments that follow, lets the user pick
# one (through fzf, or a numbered menu on the terminal) and changes to it. Returns 1 when nothing
# was picked. The search ends before the chooser opens, so nothing of it is drawn over it.
function __dirhop_choose
    if test (count $argv) -eq 2; and test "$argv[2]" = --help
        __dirhop_reflex / --help
        return
    end
    # A path, as completion puts it in: that directory, nothing to choose.
    if set -q argv[2]; and test -d "$argv[-1]"
        if string match -q -r -- '^\.{0,2}/' $argv[-1]; or begin
                not set -q argv[3]; and string match -q -- '*/*' $argv[-1]
            end
            if string match -q -- '/*' $argv[-1]
                __dirhop_cd $argv[-1]
            else
                __dirhop_cd ./$argv[-1]
            end
            return
        end
    end
    set -l fzf fzf
    set -q DIRHOP_FZF; and set fzf "$DIRHOP_FZF"
    # string split0, not read -z in a loop, which loses the bytes of a name that are no
    # characters.
    set -l list (__dirhop_run all $argv | string split0)
    set -q list[1]; or return 1
    set -l answer
    if test -z "$fzf"; or begin
            not set -q DIRHOP_FZF; and not command -q fzf
        end
        # A control or a byte that is no character (fish keeps those in U+F600 to U+F6FF) shows
        # escaped, as fish writes it.
        for i in (seq (count $list))
            set -l shown $list[$i]
            string match -q -r -- '[\x00-\x1f\x7f\x{f600}-\x{f6ff}]' $shown; and set shown (string escape -- $shown)
            builtin printf '%3d  %s\n' $i $shown
        end >/dev/tty
        # Ctrl-C ends the answer and the command: the status is 1 as for any other answer.
        read -P 'number (Enter: 1)? ' answer </dev/tty; or return 1
        test -n "$answer"; or set answer 1
    else if command -q -- $fzf
        # fzf gets "number<TAB>path" and shows the path: the number it gives back names the
        # entry, whatever fzf makes of the bytes of a name, and the preview takes the path from
        # the line as data.
        for i in (seq (count $list))
            builtin printf '%d\t%s\0' $i $list[$i]
        end | SHELL=/bin/sh FZF_DEFAULT_OPTS="$FZF_DEFAULT_OPTS --preview='p={}; exec ls -A -- \"\${p#*[[:blank:]]}\"' $DIRHOP_FZF_OPTS" command $fzf --read0 --print0 --select-1 --exit-0 --delimiter=\t --with-nth=2.. | read -l -z line
        set answer (string replace -r -- '\t.*' '' "$line" | string collect)
    else
        builtin printf 'dirhop: DIRHOP_FZF=%s is not a program that can run\n' $fzf >&2
        return 1
    end
    string match -q -r -- '^[0-9]+$' "$answer"; or return 1
    test "$answer" -ge 1; and set -q list[$answer]; or return 1
    __dirhop_go $list[$answer]; and __dirhop_remember
end

# Completion. A word that holds a "/" or starts with "~" completes as cd would (fish's own
# directory completion). Any other word, from the search of the words up to the cursor: every
# match in search order, each once, at most 100, as its path ("./" for what lies here in a
# relative search, "~/" for the home directory), so that the one taken is where the jump goes (z
# PATH, or a search whose last word is the path). Each path holds the word (or its letters, in
# order): fish keeps them all. Nothing for a drive argument; a path that holds a line feed cannot
# be offered, one that holds a tab is offered as the word of the search that finds its name.
function __dirhop_complete
    set -l current (commandline -ct)
    if string match -q -r -- '^~|/' "$current"
        __fish_complete_directories "$current" ''
        return
    end
    set -l unescaped (string unescape -- $current 2>/dev/null); and set current $unescaped
    string match -q -- '?:*' "$current"; and return
    set -l words (commandline -opc)[2..-1] "$current"
    set -lx DIRHOP_QUIET 1
    set -l here
    test (count $words) -eq 1; and string match -q -- '.*' $current; and set here $PWD
    set -l offered
    for found in (__dirhop_run all $argv[1] $words 2>/dev/null | string split0)
        string match -q -- '*
*' $found; and continue
        contains -- $found $offered; and continue
        set -a offered $found
        if string match -q -r -- '\t' $found
            # A tab would end the entry: the name up to it, as a word of the search.
            set -l name (string replace -r -- '.*/' '' $found | string replace -r -- '\t.*' '')
            set -l dot ''
            test -n "$here"; and set dot .
            test -n "$name"; and builtin printf '%s\n' $dot$name
            continue
        end
        if test -n "$here"; and string match -q -- "$here/*" $found
            set found ./(string sub -s (math (string length -- $here) + 2) -- $found)
        else if test -n "$HOME" -a "$HOME" != /; and string match -q -- "$HOME/*" $found
            set found '~/'(string sub -s (math (string length -- $HOME) + 2) -- $found)
        end
        builtin printf '%s\n' $found
        set -q offered[100]; and break
    end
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

# Whether the command $argv[1] belongs to another tool: a function (an alias is one) that this file
# did not define.
function __dirhop_foreign --argument-names name
    functions -q -- $name; or return 1
    not functions -- $name | string match -q -- '*__dirhop_*'
end

# Defines the commands $argv[1] and $argv[1]i, which run the jump and the chooser with the drive
# list in the variable $argv[2] (default $argv[3]), and their completion; $argv[4] is where the
# jump alone leads (~: the home directory, or /). When $argv[1] or $argv[1]i is already the
# command of another tool and the user did not choose the name ($argv[6] empty), that tool keeps
# both, the commands are $argv[5] and $argv[5]i, and standard error says so (once: not again when
# an earlier load defined $argv[5]). When $argv[5] or $argv[5]i belongs to another tool too,
# nothing is defined, and the first load says so.
function __dirhop_define --argument-names name drives default empty other chosen
    if not string match -q -r -- '^[A-Za-z_][A-Za-z0-9_]*$' $name
        builtin printf 'dirhop: %s is not a name for a function\n' $name >&2
        return 0
    end
    set -l setting (string replace DRIVES NAME -- $drives)
    set -l jump (string replace -r -- '.*_(.)_.*' '$1' $drives | string lower)
    if test -z "$chosen"; and begin
            __dirhop_foreign $name; or __dirhop_foreign {$name}i
        end
        if __dirhop_foreign $other; or __dirhop_foreign {$other}i
            set -q __dirhop_again; or builtin printf 'dirhop: %s and %s are commands of other tools, which keep them; set %s to name the %s of dirhop\n' $name $other $setting $jump >&2
            return 0
        end
        functions -q -- $other
        or builtin printf 'dirhop: %s stays the command of another tool; dirhop defines its %s and %si as %s and %si (%s names them)\n' $name $jump $jump $other $other $setting >&2
        set name $other
    end
    function $name --inherit-variable drives --inherit-variable default --inherit-variable empty --description 'change to the directory that the abbreviations name'
        set -l list $default
        set -q $drives; and set list $$drives
        __dirhop_jump "$list" $empty $argv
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
__dirhop_define $__dirhop_z DIRHOP_Z_DRIVES 'h: c:' '~' dz "$DIRHOP_Z_NAME"
__dirhop_define $__dirhop_y DIRHOP_Y_DRIVES c: / dy "$DIRHOP_Y_NAME"
set -e __dirhop_again
