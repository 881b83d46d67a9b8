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
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a plain cd is not remembered (read at each change; see below)
# Drive H defaults to $HOME and drive C to / for the call only, unless DIRHOP_DRIVE_H or
# DIRHOP_DRIVE_C is set; without either, h: is left out of the list. The commands take their
# arguments without pathname expansion (an alias to "noglob NAME"), so z * src works. Where
# another tool's z (or zi) is defined already, it stays, and these are dz and dzi (dy and dyi for
# y), said once. Every change of directory (cd, pushd, popd) is remembered through
# chpwd_functions: one builtin append, no process, the status kept (_dirhop_hook).
#
# The code below is read in zsh's own emulation with aliases off, whatever the user's options
# (emulate sh, ignore_braces, global aliases), and every function defined there runs in it too;
# options that emulation does not set (auto_pushd, chase_links, pushd_silent, err_exit) stay the
# user's. It holds no single quote.
\builtin emulate zsh -o no_aliases -c '

# Set while the file is loaded again (see _dirhop_define).
typeset -g _dirhop_again=${+functions[_dirhop_define]}

# Sets the caller s array reply to the words of the drive list $1, then the arguments that
# follow.
_dirhop_args() {
    local IFS=" 	
"
    reply=(${=1} "${@[2,-1]}")
}

# The memory of z_subprg (man dirhop, FILES) into the caller s file.
_dirhop_memory_file() {
    file=${XDG_STATE_HOME-}
    [[ $file == /* ]] || file=${HOME-}/.local/state
    file+=/dirhop/memory
}

# Appends a visit of the current directory to the memory file $1, one builtin printf, where the
# shell may append itself: the file is a regular file, not a link, and the user s own. Returns 1,
# having written nothing, where it may not, or where the record could pass 4,000 bytes (a longer
# printf would write in pieces, and another shell s record could come between them).
_dirhop_append() {
    [[ -f $1 && ! -L $1 && -O $1 ]] || return 1
    builtin setopt local_options no_multibyte # ${#PWD} counts bytes
    (( ${#PWD} <= 3968 )) || return 1
    local now=%D{%s}
    builtin printf "\\0+1 %s %s\\0" "${(%)now}" "$PWD" 2>/dev/null >>$1 || :
}

# The directory this shell last recorded, by the functions or by the hook below; the one it
# started in counts as recorded.
typeset -g _dirhop_last=${_dirhop_last-$PWD}

# Remembers a visit of the current directory in the memory, unless DIRHOP_MEMORY=0: appended by
# the shell itself where it may (_dirhop_append), else by z_subprg, which makes the file.
_dirhop_remember() {
    _dirhop_last=$PWD
    [[ ${DIRHOP_MEMORY-} != 0 ]] || return 0
    local file
    _dirhop_memory_file
    _dirhop_append $file ||
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --memory add "$PWD" 2>/dev/null || :
}

# cd, with the user s options, for a visit that is recorded after it (by _dirhop_remember, or by
# z_subprg for a search s answer): the hook leaves it.
_dirhop_cd() {
    local _dirhop_quiet=1
    builtin cd "$@" || return
    _dirhop_last=$PWD
}

# In chpwd_functions: remembers the current directory when it is not the one this shell last
# recorded (a plain cd, pushd, popd), unless DIRHOP_MEMORY=0 or DIRHOP_LEARN_CD=0, read each time.
# No process: only where the shell may append itself; where no file is there yet, z_subprg makes
# it, once in this shell; a link, a file of another user, a FIFO or a long path is not recorded.
# Never fails, prints nothing, and leaves cd s status.
_dirhop_hook() {
    [[ -z ${_dirhop_quiet-} && $PWD != "${_dirhop_last-}" && ${DIRHOP_MEMORY-} != 0 &&
        ${DIRHOP_LEARN_CD-} != 0 ]] || return 0
    _dirhop_last=$PWD
    local file
    _dirhop_memory_file
    if ! _dirhop_append $file && [[ ! -e $file && ! -L $file && -z ${_dirhop_made-} ]]; then
        typeset -g _dirhop_made=1
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --memory add "$PWD" >/dev/null 2>&1 || :
    fi
    return 0
}
# Added once, however often this file is loaded.
if (( ! ${+chpwd_functions} )) || (( ! ${chpwd_functions[(Ie)_dirhop_hook]} )); then
    typeset -ga chpwd_functions=(${chpwd_functions[@]} _dirhop_hook)
fi

# Changes to the last argument when it is a path as completion puts it in, naming a directory:
# the only argument, holding a "/", or the last of several, starting with "/", "./" or "../".
# Returns cd s status, or 200.
_dirhop_to_path() {
    if [[ ( ( $# == 1 && $1 == */* ) || ${@[-1]} == (/|./|../)* ) && -d ${@[-1]} ]]; then
        # A relative name is taken from here: cdpath leads elsewhere.
        if [[ ${@[-1]} == /* ]]; then _dirhop_cd -- "${@[-1]}"; else _dirhop_cd -- "./${@[-1]}"; fi && _dirhop_remember
    else
        return 200
    fi
}

# The forms that name a place rather than a search, for a jump whose empty command line leads to
# $1 (the home directory, or / when $1 is /): none, "-", "--help", one argument that is "." or
# "..", or a path (_dirhop_to_path). Changes there with cd (shows the help) and returns its
# status; returns 200 when the arguments that follow $1 are a search.
_dirhop_reflex() {
    if (( $# == 1 )); then
        if [[ $1 == / ]]; then builtin cd /; else builtin cd; fi
    elif (( $# == 2 )) && [[ $2 == - ]]; then
        _dirhop_cd - && _dirhop_remember
    elif (( $# == 2 )) && [[ $2 == --help ]]; then
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --help
    elif (( $# == 2 )) && [[ $2 == . || $2 == .. ]]; then
        _dirhop_cd -- "./$2" && _dirhop_remember
    else
        _dirhop_to_path "${@[2,-1]}"
    fi
}

# Runs z_subprg with the drive list $1 and the arguments that follow $2, and changes to the
# directory it names with the user s cd options ($2: where an empty command line leads).
# Returns z_subprg s exit code, or cd s.
_dirhop_jump() {
    local out=0
    local -a reply
    _dirhop_reflex "${@[2,-1]}" || out=$?
    (( out == 200 )) || return $out
    _dirhop_args "$1" "${@[3,-1]}"
    # The one simple command of the substitution: zsh runs z_subprg and nothing else. The path
    # ends with "/", which keeps a line feed at the end of a name.
    out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 \
        DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY=${DIRHOP_MEMORY:-1} command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${reply[@]}") || return
    out=${out%/}
    _dirhop_cd -- "${out:-/}"
}

# Writes every match of the caller s reply to standard output, each path ended by a NUL.
_dirhop_matches() {
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 \
        DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY=${DIRHOP_MEMORY:-1} command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${reply[@]}"
}

# Sets the caller s dir to the entry of the caller s list that the user picks from a numbered
# menu on the terminal: Enter takes the first. Fails when the answer is no number shown, or
# Ctrl-C ends it. A byte that is no character shows in the visible form of zsh.
_dirhop_menu() {
    local answer i
    {
        for (( i = 1; i <= $#list; ++i )); do
            builtin print -r -- "${(l:3:)i}  ${(V)list[i]}"
        done
        builtin print -rn -- "number (Enter: 1)? "
    } >/dev/tty || return
    # Ctrl-C ends the answer, not the command line.
    {
        IFS= read -r answer </dev/tty
    } always {
        (( TRY_BLOCK_INTERRUPT )) && { TRY_BLOCK_INTERRUPT=0; builtin print >/dev/tty; return 1 }
    } || return 1
    [[ -n $answer ]] || answer=1
    [[ $answer =~ "^[0-9]+$" ]] && (( 10#$answer >= 1 && 10#$answer <= $#list )) || return 1
    dir=$list[10#$answer]
}

# Sets the caller s dir to the entry of the caller s list that the user picks through fzf (the
# program $1). fzf gets "number<TAB>path" and shows the path: the number it gives back names the
# entry, whatever fzf makes of the bytes of a name, and the preview takes the path from the line
# as data. Fails when nothing is picked.
_dirhop_fzf() {
    local line i
    line=$(for (( i = 1; i <= $#list; ++i )); do builtin printf "%d\t%s\0" $i "$list[i]"; done |
        SHELL=/bin/sh FZF_DEFAULT_OPTS="${FZF_DEFAULT_OPTS-} --preview=\"p={}; exec ls -A -- \\\"\\\${p#*[[:blank:]]}\\\"\" ${DIRHOP_FZF_OPTS-}" \
        command $1 --read0 --print0 --select-1 --exit-0 --delimiter="	" --with-nth=2..)
    line=${line%%	*}
    [[ $line =~ "^[0-9]+$" ]] && (( line >= 1 && line <= $#list )) || return 1
    dir=$list[line]
}

# Lists every match of the drive list $1 and the arguments that follow, lets the user pick one
# (through fzf, or a numbered menu) and changes to it. Returns 1 when nothing was picked. The
# search ends before the chooser opens, so nothing of it is drawn over the chooser.
_dirhop_choose() {
    local dir= fzf=${DIRHOP_FZF-fzf}
    local -a reply list
    if (( $# == 2 )) && [[ $2 == --help ]]; then
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --help
        return
    fi
    # A path, as completion puts it in: that directory, nothing to choose.
    if (( $# >= 2 )); then
        local st=0
        _dirhop_to_path "${@[2,-1]}" || st=$?
        (( st == 200 )) || return $st
    fi
    _dirhop_args "$@"
    list=(${(0)"$(_dirhop_matches)"})
    (( $#list )) || return 1
    if [[ -z $fzf ]] || { (( ! ${+DIRHOP_FZF} )) && (( ! $+commands[fzf] )) }; then
        _dirhop_menu || return
    elif [[ -n ${commands[$fzf]-} || ( $fzf == */* && -f $fzf && -x $fzf ) ]]; then
        _dirhop_fzf $fzf || return
    else
        builtin print -r -- "dirhop: DIRHOP_FZF=$fzf is not a program that can run" >&2
        return 1
    fi
    _dirhop_cd -- "$dir" && _dirhop_remember
}

# Completion. A word that holds a "/" or starts with "~" completes as cd would (the directories
# of the completion system). Any other word, from the search of the words up to the cursor: every
# match in search order, each once, at most 100, shown as its name beside its parent directory,
# and put in as its path ("~/" for the home directory), quoted, so that the one taken is where
# the jump goes (z PATH, or a search whose last word is the path). When there are several, the
# first Tab only lists them (the word stays as typed: what they begin with is no search word) and
# the next one steps through them. Nothing for a drive argument.
_dirhop_complete() {
    local found name parent word=${(Q)words[CURRENT]}
    local -a reply paths shown
    local -A seen
    if [[ $word == */* || $word == "~"* ]]; then
        # With the options of the completion system, which this emulation leaves.
        builtin setopt local_options "${(@)_comp_options}" 2>/dev/null
        _directories
        return
    fi
    [[ $word == ?:* ]] && return 1
    _dirhop_args "$1" "${(Q@)words[2,CURRENT]}"
    for found in ${(0)"$(DIRHOP_QUIET=1 _dirhop_matches 2>/dev/null)"}; do
        [[ -n $found && -z ${seen[$found]-} ]] || continue
        seen[$found]=1
        name=${found:t}
        parent=${found:h}
        [[ $parent == $HOME(/*|) ]] && parent="~${parent#$HOME}"
        if [[ -n $HOME && $HOME != / && $found == $HOME/* ]]; then
            paths+=("~/${(q)${found#$HOME/}}")
        else
            paths+=("${(q)found}")
        fi
        shown+=("${(V)name}  -- ${(V)parent}")
        (( $#paths < 100 )) || break
    done
    (( $#paths )) || return 1
    compadd -Q -U -V dirhop -l -d shown -- "${(@)paths}"
    [[ ${(t)compstate} == association* ]] || return 0
    if (( $#paths > 1 )); then
        if [[ $LASTWIDGET == *complete* && $_dirhop_listed == "$BUFFER" ]]; then
            compstate[insert]=menu
        else
            compstate[insert]=
            _dirhop_listed=$BUFFER
        fi
    fi
}

_dirhop_z() { _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" "~" "$@" }
_dirhop_y() { _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" / "$@" }
_dirhop_zi() { _dirhop_choose "${DIRHOP_Z_DRIVES-h: c:}" "$@" }
_dirhop_yi() { _dirhop_choose "${DIRHOP_Y_DRIVES-c:}" "$@" }
_dirhop_complete_z() { _dirhop_complete "${DIRHOP_Z_DRIVES-h: c:}" }
_dirhop_complete_y() { _dirhop_complete "${DIRHOP_Y_DRIVES-c:}" }

# Whether the command $1 belongs to another tool: an alias or a function that this file did not define.
_dirhop_foreign() {
    if (( $+aliases[$1] )); then
        [[ $aliases[$1] != "noglob $1" ]]
    else
        (( $+functions[$1] )) && [[ $functions[$1] != *_dirhop_* ]]
    fi
}

# Defines the commands $1 and $1i, which run _dirhop_$2 and _dirhop_$2i with their arguments
# unexpanded, with the completion _dirhop_complete_$2 when the completion system is loaded. When
# $1 or $1i is already the command of another tool and the user did not choose the name ($4 empty),
# that tool keeps both, the commands are $3 and $3i, and standard error says so (once: not again
# when an earlier load defined $3). When $3 or $3i belongs to another tool too, nothing is
# defined, and the first load says so.
_dirhop_define() {
    local name=$1 upper=${(U)2}
    if [[ ! $name =~ "^[A-Za-z_][A-Za-z0-9_]*$" ]]; then
        builtin print -r -- "dirhop: $name is not a name for a function" >&2
        return 0
    fi
    if [[ -z $4 ]] && { _dirhop_foreign $1 || _dirhop_foreign ${1}i }; then
        if _dirhop_foreign $3 || _dirhop_foreign ${3}i; then
            (( _dirhop_again )) || builtin print -r -- "dirhop: $1 and $3 are commands of other tools, which keep them; set DIRHOP_${upper}_NAME to name the $2 of dirhop" >&2
            return 0
        fi
        (( $+functions[$3] )) ||
            builtin print -r -- "dirhop: $1 stays the command of another tool; dirhop defines its $2 and ${2}i as $3 and ${3}i (DIRHOP_${upper}_NAME names them)" >&2
        name=$3
    fi
    unalias -- $name ${name}i 2>/dev/null || :
    functions[$name]="_dirhop_$2 \"\$@\""
    functions[${name}i]="_dirhop_${2}i \"\$@\""
    alias -- $name="noglob $name" ${name}i="noglob ${name}i"
    if (( $+functions[compdef] )); then
        compdef _dirhop_complete_$2 $name ${name}i
    fi
}

_dirhop_define "${DIRHOP_Z_NAME:-z}" z dz "${DIRHOP_Z_NAME-}"
_dirhop_define "${DIRHOP_Y_NAME:-y}" y dy "${DIRHOP_Y_NAME-}"
unset _dirhop_again
'
