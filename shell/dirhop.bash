# dirhop for bash 4.4 or later: defines z and y, which change to the directory that z_subprg
# finds, zi and yi, which let you choose among every match, and their completion.
# Load it from ~/.bashrc:   . /usr/share/dirhop/dirhop.bash
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_Z_NAME, DIRHOP_Y_NAME  the names of z and y, read here (unset: z and y); the choosers
#                    take the same names followed by i
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
#   DIRHOP_FZF_OPTS  options of its own for fzf, after those of zi
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a plain cd is not remembered (read at each change; see below)
# z alone changes to the home directory, y alone to /; z - to the previous directory; one
# argument that is ".", ".." or holds a "/" and names a directory is changed to with cd, and so is
# the last of several that starts with "/", "./" or "../" (what completion puts in). Every other
# command line is a search (with DIRHOP_GLOBSTAR=1 and DIRHOP_INTERACTIVE=1, so the program takes
# the drive defaults itself). Where another tool's z (or zi) is defined already, it stays, and
# these are dz and dzi (dy and dyi for y), said once. In an interactive shell the commands are
# aliases that keep * and ** as typed (z proj ** src); elsewhere quote them (z proj '**' src).
# Every change of directory in an interactive shell (cd, pushd, popd) is remembered before the
# next prompt, through PROMPT_COMMAND: one builtin append, no process, $? kept (_dirhop_hook).

# Older bash lacks "local -", "mapfile -d" and "complete -o nosort": define nothing there.
if ((BASH_VERSINFO[0] * 100 + BASH_VERSINFO[1] < 404)); then
    builtin printf 'dirhop: dirhop.bash needs bash 4.4 or later (this is %s); nothing is defined\n' \
        "${BASH_VERSION-not bash}" >&2
    return 1
fi

# Set while the file is loaded again (see _dirhop_define).
_dirhop_again=''
! declare -F _dirhop_define >/dev/null || _dirhop_again=1

# Sets the caller's _dirhop_argv to the words of the drive list $1, then the arguments that
# follow.
_dirhop_args() {
    local - IFS=$' \t\n'
    set -f # for the split below only: "local -" restores the options on return
    # shellcheck disable=SC2206 # the list is split on purpose
    _dirhop_argv=($1)
    shift
    _dirhop_argv+=("$@")
}

# The memory of z_subprg (man dirhop, FILES) into the caller's _dirhop_file.
_dirhop_memory_file() {
    _dirhop_file=${XDG_STATE_HOME-}
    [[ $_dirhop_file == /* ]] || _dirhop_file=${HOME-}/.local/state
    _dirhop_file+=/dirhop/memory
}

# Appends a visit of the current directory to the memory file $1, one builtin printf, where the
# shell may append itself: the file is a regular file, not a link, and the user's own. Returns 1,
# having written nothing, where it may not, or where the record could pass 4,000 bytes (a longer
# printf would write in pieces, and another shell's record could come between them).
_dirhop_append() {
    [[ -f $1 && ! -L $1 && -O $1 ]] || return 1
    if ((${#PWD} > 992)); then # at most 4 bytes a character: count the bytes
        local LC_ALL=C
        ((${#PWD} <= 3968)) || return 1
    fi
    # The time: EPOCHSECONDS of bash 5, or printf's, which costs a reading of the time zone.
    # A failed write says nothing (standard error closed: cheaper than opening /dev/null).
    if [[ -n ${EPOCHSECONDS-} ]]; then
        builtin printf '\0+1 %s %s\0' "$EPOCHSECONDS" "$PWD" 2>&- >>"$1" || :
    else
        builtin printf '\0+1 %(%s)T %s\0' -1 "$PWD" 2>/dev/null >>"$1" || :
    fi
}

# The directory this shell last recorded, by the functions or by the hook below; the one it
# started in counts as recorded.
[[ -n ${_dirhop_last+set} ]] || _dirhop_last=$PWD

# Remembers a visit of the current directory in the memory, unless DIRHOP_MEMORY=0: appended by
# the shell itself where it may (_dirhop_append), else by z_subprg, which makes the file.
_dirhop_remember() {
    _dirhop_last=$PWD
    [[ ${DIRHOP_MEMORY-} != 0 ]] || return 0
    local _dirhop_file
    _dirhop_memory_file
    _dirhop_append "$_dirhop_file" ||
        command "${DIRHOP_Z_SUBPRG:-z_subprg}" --memory add "$PWD" 2>/dev/null || :
}

# Run before each prompt: remembers the current directory when it is not the one this shell last
# recorded (a plain cd, pushd, popd), unless DIRHOP_MEMORY=0 or DIRHOP_LEARN_CD=0, read each time.
# No process: only where the shell may append itself; where no file is there yet, z_subprg makes
# it, once in this shell; a link, a file of another user, a FIFO or a long path is not recorded.
# Never fails and keeps $? for a prompt command after it (0 under set -e, which would end the
# shell at a failing one; bash puts $? back for the command line itself).
_dirhop_hook() {
    local _dirhop_status=$? _dirhop_file
    if [[ $PWD != "${_dirhop_last-}" && ${DIRHOP_MEMORY-} != 0 && ${DIRHOP_LEARN_CD-} != 0 ]]; then
        _dirhop_last=$PWD
        _dirhop_memory_file
        if ! _dirhop_append "$_dirhop_file" && [[ ! -e $_dirhop_file && ! -L $_dirhop_file &&
            -z ${_dirhop_made-} ]]; then
            _dirhop_made=1
            command "${DIRHOP_Z_SUBPRG:-z_subprg}" --memory add "$PWD" >/dev/null 2>&1 || :
        fi
    fi
    [[ $- != *e* ]] || return 0
    return "$_dirhop_status"
}

# The hook runs after the user's prompt commands, which see the status of the command line: a
# last element of PROMPT_COMMAND when it is an array (bash 5.1 runs each), else a last line of
# it; once, however often this file is loaded.
_dirhop_hooked=''
for _dirhop_hooked in "${PROMPT_COMMAND[@]}" ''; do
    [[ $'\n'$_dirhop_hooked$'\n' != *$'\n'_dirhop_hook$'\n'* ]] || break
done
if [[ -n $_dirhop_hooked ]]; then
    :
elif [[ -n ${PROMPT_COMMAND+set} && ${PROMPT_COMMAND@a} == *a* ]] &&
    ((BASH_VERSINFO[0] * 100 + BASH_VERSINFO[1] >= 501)); then
    PROMPT_COMMAND+=(_dirhop_hook)
else
    # shellcheck disable=SC2128,SC2178 # a string, or the first element, which bash 5.0 runs
    PROMPT_COMMAND=${PROMPT_COMMAND:+$PROMPT_COMMAND$'\n'}_dirhop_hook
fi
unset _dirhop_hooked

# Changes to the last argument when it is a path as completion puts it in, naming a directory:
# the only argument, holding a "/", or the last of several, starting with "/", "./" or "../" (an
# unquoted ** of fish or a script gives none of these). Returns cd's status, or 200.
_dirhop_to_path() {
    local _dirhop_path=${!#}
    case $#:$_dirhop_path in
    1:*/* | *:/* | *:./* | *:../*) [[ -d $_dirhop_path ]] || return 200 ;;
    *) return 200 ;;
    esac
    # A relative name is taken from here: CDPATH leads elsewhere.
    if [[ $_dirhop_path == /* ]]; then builtin cd -- "$_dirhop_path" || return; else builtin cd -- "./$_dirhop_path" || return; fi
    _dirhop_remember
}

# The forms that name a place rather than a search, for a jump whose empty command line leads to
# $1 (the home directory, or / when $1 is /): none, "-", "--help", one argument that is "." or
# "..", or a path (_dirhop_to_path). Changes there with cd (shows the help) and returns its
# status; returns 200 when the arguments that follow $1 are a search.
_dirhop_reflex() {
    case $#:${2-} in
    1:) if [[ $1 == / ]]; then builtin cd / || return; else builtin cd || return; fi ;;
    2:-) builtin cd - || return; _dirhop_remember ;;
    2:--help) command "${DIRHOP_Z_SUBPRG:-z_subprg}" --help ;;
    2:. | 2:..) builtin cd -- "./$2" || return; _dirhop_remember ;;
    *) _dirhop_to_path "${@:2}" ;;
    esac
}

# Runs z_subprg with the drive list $1 and the arguments that follow $2, and changes to the
# directory it names ($2: where an empty command line leads). Returns z_subprg's exit code, or
# cd's when cd fails.
_dirhop_jump() {
    local _dirhop_out=0
    _dirhop_reflex "${@:2}" || _dirhop_out=$?
    ((_dirhop_out == 200)) || return "$_dirhop_out"
    local -a _dirhop_argv
    _dirhop_args "$1" "${@:3}"
    # The one simple command of the substitution: bash runs z_subprg and nothing else. The path
    # ends with "/", which keeps a line feed at the end of a name.
    _dirhop_out=$(DIRHOP_OUTPUT=path DIRHOP_MATCHES=first DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 \
        DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY="${DIRHOP_MEMORY:-1}" command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_argv[@]}") || return
    _dirhop_out=${_dirhop_out%/}
    builtin cd -- "${_dirhop_out:-/}" || return
    _dirhop_last=$PWD # z_subprg recorded it
}

# Writes every match of the caller's _dirhop_argv to standard output, each path ended by a NUL.
_dirhop_matches() {
    DIRHOP_OUTPUT=path DIRHOP_MATCHES=all DIRHOP_END_LINE=1 DIRHOP_GLOBSTAR=1 \
        DIRHOP_INTERACTIVE=1 DIRHOP_MEMORY="${DIRHOP_MEMORY:-1}" command "${DIRHOP_Z_SUBPRG:-z_subprg}" "${_dirhop_argv[@]}"
}

# Sets the caller's _dirhop_show to the path $1 as the menu shows it: as it is when every byte
# prints, else in the quoted form of bash (a byte that is no character would show nothing).
_dirhop_visible() {
    builtin printf -v _dirhop_show %q "$1"
    [[ $_dirhop_show == *\$\'* ]] || _dirhop_show=$1
}

# Puts back the trap of SIGINT that the caller's _dirhop_trap holds (none: the default).
_dirhop_untrap() {
    eval "${_dirhop_trap:-trap - INT}"
}

# Sets the caller's _dirhop_dir to the entry of the caller's _dirhop_list that the user picks
# from a numbered menu on the terminal: Enter takes the first. Fails when the answer is no number
# shown, or Ctrl-C ends it.
_dirhop_menu() {
    local _dirhop_i _dirhop_answer _dirhop_show _dirhop_trap _dirhop_status
    {
        for _dirhop_i in "${!_dirhop_list[@]}"; do
            _dirhop_visible "${_dirhop_list[_dirhop_i]}"
            builtin printf '%3d  %s\n' "$((_dirhop_i + 1))" "$_dirhop_show"
        done
        builtin printf 'number (Enter: 1)? '
    } >/dev/tty || return
    # Ctrl-C ends the menu with status 1, not the command line with 130: the trap puts the user's
    # own trap back and returns from here.
    _dirhop_trap=$(trap -p INT)
    # shellcheck disable=SC2064 # the trap is set here, for this read only
    trap "_dirhop_untrap; _dirhop_cancel=1; builtin echo >/dev/tty; return 1" INT
    IFS= read -r _dirhop_answer </dev/tty
    _dirhop_status=$?
    _dirhop_untrap
    ((_dirhop_status == 0)) || return 1
    [[ -n $_dirhop_answer ]] || _dirhop_answer=1
    [[ $_dirhop_answer =~ ^[0-9]+$ ]] && ((10#$_dirhop_answer >= 1 &&
        10#$_dirhop_answer <= ${#_dirhop_list[@]})) || return 1
    _dirhop_dir=${_dirhop_list[10#$_dirhop_answer - 1]}
}

# Sets the caller's _dirhop_dir to the entry of the caller's _dirhop_list that the user picks
# through fzf (the program $1). fzf gets "number<TAB>path" and shows the path: the number it
# gives back names the entry, whatever fzf makes of the bytes of a name, and the preview takes
# the path from the line as data. Fails when nothing is picked.
_dirhop_fzf() {
    local _dirhop_i _dirhop_line=
    # shellcheck disable=SC2016 # the preview runs in sh, which expands it
    IFS= read -r -d '' _dirhop_line < <(
        for _dirhop_i in "${!_dirhop_list[@]}"; do
            builtin printf '%d\t%s\0' "$_dirhop_i" "${_dirhop_list[_dirhop_i]}"
        done | SHELL=/bin/sh FZF_DEFAULT_OPTS="${FZF_DEFAULT_OPTS-} --preview='p={}; exec ls -A -- \"\${p#*[[:blank:]]}\"' ${DIRHOP_FZF_OPTS-}" \
            command "$1" --read0 --print0 --select-1 --exit-0 --delimiter='\t' --with-nth=2..
    ) || :
    _dirhop_line=${_dirhop_line%%$'\t'*}
    [[ $_dirhop_line =~ ^[0-9]+$ ]] && ((_dirhop_line < ${#_dirhop_list[@]})) || return 1
    _dirhop_dir=${_dirhop_list[_dirhop_line]}
}

# Lists every match of the drive list $1 and the arguments that follow, lets the user pick one
# (through fzf, or a numbered menu) and changes to it. Returns 1 when nothing was picked. The
# search ends before the chooser opens, so nothing of it is drawn over the chooser.
_dirhop_choose() {
    local _dirhop_dir="" _dirhop_fzf=${DIRHOP_FZF-fzf} _dirhop_cancel=""
    local -a _dirhop_argv _dirhop_list
    [[ $# -ne 2 || $2 != --help ]] || { command "${DIRHOP_Z_SUBPRG:-z_subprg}" --help; return; }
    # A path, as completion puts it in: that directory, nothing to choose.
    if (($# >= 2)); then
        _dirhop_to_path "${@:2}" || _dirhop_cancel=$?
        [[ $_dirhop_cancel == 200 ]] || return "${_dirhop_cancel:-0}"
        _dirhop_cancel=''
    fi
    _dirhop_args "$@"
    mapfile -d '' -t _dirhop_list < <(_dirhop_matches)
    ((${#_dirhop_list[@]})) || return 1
    if [[ -z $_dirhop_fzf ]] || { [[ -z ${DIRHOP_FZF+set} ]] && ! type -P fzf >/dev/null; }; then
        # A return from a trap loses its status: Ctrl-C is told by _dirhop_cancel.
        _dirhop_menu && [[ -z $_dirhop_cancel ]] || return 1
    elif type -P -- "$_dirhop_fzf" >/dev/null; then
        _dirhop_fzf "$_dirhop_fzf" || return
    else
        builtin printf 'dirhop: DIRHOP_FZF=%s is not a program that can run\n' "$_dirhop_fzf" >&2
        return 1
    fi
    builtin cd -- "$_dirhop_dir" || return
    _dirhop_remember
}

# Sets the caller's _dirhop_words to the words of the command line $1 as bash would pass them:
# blanks split, quotes and backslashes removed; nothing is expanded and nothing runs. The last
# word may be open (an unclosed quote): then the caller's _dirhop_open is that quote.
_dirhop_split() {
    local _dirhop_rest=$1 _dirhop_c _dirhop_word='' _dirhop_in='' _dirhop_quoted
    _dirhop_words=() _dirhop_open=
    while [[ -n $_dirhop_rest ]]; do
        _dirhop_c=${_dirhop_rest:0:1}
        _dirhop_rest=${_dirhop_rest:1}
        case $_dirhop_c in
        [$' \t\n'])
            [[ -z $_dirhop_in ]] || _dirhop_words+=("$_dirhop_word")
            _dirhop_word='' _dirhop_in='' ;;
        \\)
            _dirhop_word+=${_dirhop_rest:0:1} _dirhop_rest=${_dirhop_rest:1} _dirhop_in=1 ;;
        \')
            _dirhop_word+=${_dirhop_rest%%\'*} _dirhop_in=1
            [[ $_dirhop_rest == *\'* ]] && _dirhop_rest=${_dirhop_rest#*\'} || _dirhop_rest='' _dirhop_open=\' ;;
        \")
            _dirhop_in=1
            while [[ -n $_dirhop_rest && $_dirhop_rest != \"* ]]; do
                if [[ $_dirhop_rest == \\[\\\"\$\`]* ]]; then
                    _dirhop_word+=${_dirhop_rest:1:1} _dirhop_rest=${_dirhop_rest:2}
                else
                    _dirhop_word+=${_dirhop_rest:0:1} _dirhop_rest=${_dirhop_rest:1}
                fi
            done
            [[ -n $_dirhop_rest ]] || _dirhop_open=\"
            _dirhop_rest=${_dirhop_rest:1} ;;
        \$)
            _dirhop_in=1
            if [[ $_dirhop_rest == \'* ]]; then
                # $'...': the escapes alone, up to the closing quote, are read by bash itself.
                _dirhop_rest=${_dirhop_rest:1} _dirhop_quoted=
                while [[ -n $_dirhop_rest && $_dirhop_rest != \'* ]]; do
                    if [[ $_dirhop_rest == \\?* ]]; then
                        _dirhop_quoted+=${_dirhop_rest:0:2} _dirhop_rest=${_dirhop_rest:2}
                    else
                        _dirhop_quoted+=${_dirhop_rest:0:1} _dirhop_rest=${_dirhop_rest:1}
                    fi
                done
                _dirhop_rest=${_dirhop_rest:1}
                [[ $_dirhop_quoted != *\\ ]] || _dirhop_quoted=${_dirhop_quoted%\\}
                eval "_dirhop_quoted=\$'$_dirhop_quoted'"
                _dirhop_word+=$_dirhop_quoted
            else
                _dirhop_word+=$_dirhop_c
            fi ;;
        *) _dirhop_word+=$_dirhop_c _dirhop_in=1 ;;
        esac
    done
    _dirhop_words+=("$_dirhop_word")
}

# Sets the caller's _dirhop_quoted to the path $1 as a word of the command line that names it:
# "~/" and the rest quoted under the home directory, else quoted whole.
_dirhop_word_of() {
    if [[ -n ${HOME-} && $HOME != / && $1 == "${HOME%/}"/* ]]; then
        builtin printf -v _dirhop_quoted %q "${1#"${HOME%/}"/}"
        _dirhop_quoted=\~/$_dirhop_quoted
    elif [[ -n ${HOME-} && $1 == "$HOME" ]]; then
        _dirhop_quoted=\~
    else
        builtin printf -v _dirhop_quoted %q "$1"
    fi
}

# Completion. A word that holds a "/" or starts with "~" completes as cd's does (bash's own
# directory completion). Any other word, from the search of the words up to the cursor: every
# match in search order, each once, as its path ("~/" for the home directory), quoted for the
# command line, so that the one taken is where the jump goes (z PATH, or a search whose last word
# is the path). While there are several, the word stays as typed (it is one of them, even empty:
# readline lists them at the next Tab). Fewer than completion-query-items, so that the listing
# never asks first; when more were found, the last says how many. Inside an open quote, the paths
# that the quote can hold, as they are; after a character of COMP_WORDBREAKS (k=v), which bash
# completes alone, the names that go on from what precedes it. Nothing for a drive argument.
_dirhop_complete() {
    local _dirhop_path _dirhop_word _dirhop_quoted _dirhop_text _dirhop_kept _dirhop_more=0
    local _dirhop_open _dirhop_max=98 _dirhop_setting _dirhop_lead
    local -a _dirhop_words _dirhop_argv _dirhop_found
    local -A _dirhop_seen
    COMPREPLY=()
    _dirhop_unglob
    # What readline replaces: the word, the part of it after its last break character, or what
    # follows an open quote.
    _dirhop_kept=''
    if [[ -n ${COMP_CWORD+set} ]]; then
        _dirhop_text=${COMP_WORDS[COMP_CWORD]-}
        [[ -n ${_dirhop_text//[$COMP_WORDBREAKS]/} ]] || _dirhop_text=
        _dirhop_split "$_dirhop_text"
        _dirhop_kept=${_dirhop_words[-1]}
    fi
    _dirhop_split "${COMP_LINE:0:COMP_POINT}"
    ((${#_dirhop_words[@]} >= 2)) || return 0
    _dirhop_word=${_dirhop_words[-1]}
    if [[ $_dirhop_word == */* || $_dirhop_word == \~* ]]; then
        compopt -o dirnames 2>/dev/null
        return 0
    fi
    [[ $_dirhop_word != ?:* ]] || return 0
    if [[ -n $_dirhop_open || -z ${COMP_CWORD+set} ]]; then
        _dirhop_text=$_dirhop_word _dirhop_kept=''
    else
        _dirhop_kept=${_dirhop_word%"$_dirhop_kept"}
    fi
    _dirhop_setting=$(bind -v 2>/dev/null)
    [[ $_dirhop_setting =~ completion-query-items\ ([0-9]+) ]] && ((BASH_REMATCH[1] > 2)) &&
        _dirhop_max=$((BASH_REMATCH[1] - 2))
    _dirhop_args "$1" "${_dirhop_words[@]:1}"
    mapfile -d '' -t _dirhop_found < <(DIRHOP_QUIET=1 _dirhop_matches 2>/dev/null)
    for _dirhop_path in "${_dirhop_found[@]}"; do
        if [[ -n $_dirhop_open ]]; then
            [[ $_dirhop_path != *"$_dirhop_open"* ]] || continue
            [[ $_dirhop_open == \' || $_dirhop_path != *[\$\`\\!]* ]] || continue
            _dirhop_quoted=$_dirhop_path
        elif [[ -n $_dirhop_kept ]]; then
            # Only the end of the word is replaced: the names that go on from its start.
            _dirhop_path=${_dirhop_path##*/}
            [[ $_dirhop_path == "$_dirhop_kept"* ]] || continue
            [[ $_dirhop_path != *\\* ]] || continue # no abbreviation holds one
            builtin printf -v _dirhop_quoted %q "${_dirhop_path#"$_dirhop_kept"}"
        else
            _dirhop_word_of "$_dirhop_path"
        fi
        [[ -n $_dirhop_quoted && -z ${_dirhop_seen[$_dirhop_quoted]-} ]] || continue
        _dirhop_seen[$_dirhop_quoted]=1
        if ((${#COMPREPLY[@]} == _dirhop_max)); then
            ((++_dirhop_more))
            continue
        fi
        COMPREPLY+=("$_dirhop_quoted")
    done
    if ((_dirhop_more > 0)); then
        COMPREPLY+=("(and $_dirhop_more more: type more letters)")
    elif ((${#COMPREPLY[@]} > 1)); then
        # readline puts in what every entry begins with, and keeps the word when they begin
        # differently: unless that goes on from the word (after a break character), the word as
        # typed is one entry more.
        _dirhop_lead=${COMPREPLY[0]}
        for _dirhop_path in "${COMPREPLY[@]}"; do
            while [[ $_dirhop_path != "$_dirhop_lead"* ]]; do _dirhop_lead=${_dirhop_lead%?}; done
        done
        if [[ -n $_dirhop_lead ]] && [[ -z $_dirhop_kept || $_dirhop_lead != "$_dirhop_text"* ]]; then
            COMPREPLY+=("$_dirhop_text")
        fi
    fi
}

# The first word after each command, from its alias below: bash expands it before the words the
# user typed, and pathname expansion comes after them all. It records the options and whether
# GLOBIGNORE is unset (""), empty ("e") or not ("ek"), then, unless nullglob or failglob is on
# (with either, a pattern that keeps no name is not left as typed), sets GLOBIGNORE to "*", so
# that z proj ** src passes "**" as typed. It expands to nothing: no element of this associative
# array is ever set.
declare -gA _dirhop_none=()
# shellcheck disable=SC2016 # expanded where the alias is used
_dirhop_keep='${_dirhop_none[${_dirhop_glob=$BASHOPTS:${GLOBIGNORE+e${GLOBIGNORE:+k}}}${_dirhop_globs=${_dirhop_glob/*[fn][au][il]lglob*/}}${GLOBIGNORE:=${_dirhop_globs:+*}}]-}'

# Puts back what that word changed: GLOBIGNORE as it was, and dotglob, which setting GLOBIGNORE
# turns on and unsetting it off. Each function runs it first, before anything can fail or be
# interrupted.
_dirhop_unglob() {
    [[ -n ${_dirhop_glob+set} ]] || return 0
    case ${_dirhop_glob##*:} in
    '') unset GLOBIGNORE ;;
    e) GLOBIGNORE= ;;
    esac
    if [[ :${_dirhop_glob%:*}: == *:dotglob:* ]]; then shopt -s dotglob; else shopt -u dotglob; fi
    unset _dirhop_glob _dirhop_globs
}

_dirhop_z() { _dirhop_unglob; _dirhop_jump "${DIRHOP_Z_DRIVES-h: c:}" '~' "$@"; }
_dirhop_y() { _dirhop_unglob; _dirhop_jump "${DIRHOP_Y_DRIVES-c:}" / "$@"; }
_dirhop_zi() { _dirhop_unglob; _dirhop_choose "${DIRHOP_Z_DRIVES-h: c:}" "$@"; }
_dirhop_yi() { _dirhop_unglob; _dirhop_choose "${DIRHOP_Y_DRIVES-c:}" "$@"; }
_dirhop_complete_z() { _dirhop_complete "${DIRHOP_Z_DRIVES-h: c:}"; }
_dirhop_complete_y() { _dirhop_complete "${DIRHOP_Y_DRIVES-c:}"; }

# Whether the command $1 is another tool's: an alias or a function that this file did not define.
_dirhop_foreign() {
    local _dirhop_body
    if [[ -n ${BASH_ALIASES[$1]+set} ]]; then
        [[ ${BASH_ALIASES[$1]} != *_dirhop_* ]]
        return
    fi
    _dirhop_body=$(declare -f -- "$1") || return 1
    [[ $_dirhop_body != *_dirhop_* ]]
}

# Defines the commands $1 and $1i, which run _dirhop_$2 and _dirhop_$2i, with the completion
# _dirhop_complete_$2 in search order: functions, and in an interactive shell aliases of them
# that add the word above. When $1 or $1i is already another tool's command and the user did not
# choose the name ($4 empty), that tool keeps both, the commands are $3 and $3i, and standard
# error says so (once: not again when an earlier load defined $3). When $3 or $3i is another
# tool's too, nothing is defined, and the first load says so.
_dirhop_define() {
    local _dirhop_name=$1 _dirhop_upper=${2^^}
    if [[ ! $_dirhop_name =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]]; then
        builtin printf 'dirhop: %s is not a name for a function\n' "$_dirhop_name" >&2
        return 0
    fi
    if [[ -z $4 ]] && { _dirhop_foreign "$1" || _dirhop_foreign "$1i"; }; then
        if _dirhop_foreign "$3" || _dirhop_foreign "$3i"; then
            [[ -n $_dirhop_again ]] || builtin printf 'dirhop: %s and %s are commands of other tools, which keep them; set DIRHOP_%s_NAME to name the %s of dirhop\n' \
                "$1" "$3" "$_dirhop_upper" "$2" >&2
            return 0
        fi
        declare -F -- "$3" >/dev/null ||
            builtin printf 'dirhop: %s stays the command of another tool; dirhop defines its %s and %si as %s and %si (DIRHOP_%s_NAME names them)\n' \
                "$1" "$2" "$2" "$3" "$3" "$_dirhop_upper" >&2
        _dirhop_name=$3
    fi
    unalias -- "$_dirhop_name" "${_dirhop_name}i" 2>/dev/null || :
    eval "function $_dirhop_name { _dirhop_$2 \"\$@\"; }; function ${_dirhop_name}i { _dirhop_$2i \"\$@\"; }"
    # shellcheck disable=SC2139 # defined with the names of now
    alias -- "$_dirhop_name=$_dirhop_name $_dirhop_keep" "${_dirhop_name}i=${_dirhop_name}i $_dirhop_keep"
    complete -o nosort -F "_dirhop_complete_$2" -- "$_dirhop_name" "${_dirhop_name}i"
}

_dirhop_define "${DIRHOP_Z_NAME:-z}" z dz "${DIRHOP_Z_NAME-}"
_dirhop_define "${DIRHOP_Y_NAME:-y}" y dy "${DIRHOP_Y_NAME-}"
unset _dirhop_again _dirhop_keep
