# dirhop for nushell: defines z and y, which change to the directory that z_subprg finds, zi and
# yi, which let you choose among every match, and their completion.
# Load it from config.nu:   source /usr/share/dirhop/dirhop.nu
#
#   DIRHOP_Z_DRIVES  drive arguments of z and zi (unset: "h: c:", the home directory, then /)
#   DIRHOP_Y_DRIVES  drive arguments of y and yi (unset: "c:", the whole file system)
#   DIRHOP_Z_SUBPRG  the program to run (unset: z_subprg, found in PATH)
#   DIRHOP_FZF       the chooser of zi and yi (unset: fzf when installed; empty: a numbered menu)
#   DIRHOP_FZF_OPTS  options of its own for fzf, after those of zi
#   DIRHOP_MEMORY    0: no memory of visits (nothing read, nothing written)
#   DIRHOP_LEARN_CD  0: a plain cd is not remembered (read at each change; see below)
# z alone changes to the home directory, y alone to /; z - to the previous directory; one
# argument that is ".", ".." or holds a "/" and names a directory is changed to with cd. Every
# other command line is a search. A failed search leaves the directory and fails as the program
# does (LAST_EXIT_CODE is its exit code; a script stops); nothing picked in zi fails with exit
# code 1. Other names: an alias (alias j = dirhop z), which also keeps dirhop's z beside another
# jumper's (nushell cannot tell which came first: the last definition of z stays). Every change
# of directory is remembered before the next prompt, through $env.config.hooks.env_change.PWD:
# one append, no process (dirhop hook).

# The program to run.
def "dirhop prog" []: nothing -> string {
    let prog = ($env.DIRHOP_Z_SUBPRG? | default "")
    if ($prog | is-empty) { "z_subprg" } else { $prog }
}

# The drive arguments in the variable $name, $default when it is unset.
def "dirhop drives" [name: string, default: string]: nothing -> list<string> {
    $env | get -o $name | default $default | split row -r '\s+' | where {|w| $w != "" }
}

# DIRHOP_MEMORY as the program gets it: 1 unless the user set it.
def "dirhop memory" []: nothing -> string {
    let memory = ($env.DIRHOP_MEMORY? | default "")
    if ($memory | is-empty) { "1" } else { $memory }
}

# The memory of z_subprg (man dirhop, FILES).
def "dirhop memory file" []: nothing -> string {
    let state = ($env.XDG_STATE_HOME? | default "" | into string)
    let state = (if ($state | str starts-with "/") { $state } else { $"($env.HOME? | default '')/.local/state" })
    $"($state)/dirhop/memory"
}

# Whether the variable $name is set to 0.
def "dirhop off" [name: string]: nothing -> bool {
    ($env | get -o $name | default "" | into string) == "0"
}

# The name of the user this shell runs as, as ls shows owners: the owner of its own process's
# folder in /proc, else (a system without /proc) the name USER gives.
def "dirhop me" []: nothing -> string {
    try { ls -lD $"/proc/($nu.pid)" | get 0.user | into string } catch { $env.USER? | default "" | into string }
}

# This shell's own state, which no program gets (a record is no text for the environment): the
# directory it last recorded, by the functions or by the hook below (the one it started in counts
# as recorded), whether the hook has had z_subprg make the memory, and who the user is.
$env._DIRHOP = ($env._DIRHOP? | default { last: $env.PWD, made: false, me: (dirhop me) })

# Appends a visit of the current directory to the memory file, one write, where the shell may
# append itself: the file is a regular file, not a link, and the user's own. Returns false,
# having written nothing, where it may not, or where the record could pass 4,000 bytes (a longer
# write could come in pieces, and another shell's record come between them).
def "dirhop append" [file: string]: nothing -> bool {
    let entry = (try { ls -lD $file | get 0 } catch { null })
    let me = $env._DIRHOP.me
    if $entry == null or $entry.type != "file" or $me == "" or ($entry.user | into string) != $me or ($env.PWD | str length -b) > 3968 {
        return false
    }
    try { $"\u{0}+1 (date now | format date '%s') ($env.PWD)\u{0}" | save --append --raw $file }
    true
}

# Remembers a visit of the current directory in the memory, unless DIRHOP_MEMORY=0: appended by
# nushell itself where it may (dirhop append), else by z_subprg, which makes the file.
def --env "dirhop remember" [] {
    $env._DIRHOP.last = $env.PWD
    if (dirhop off DIRHOP_MEMORY) { return }
    if not (dirhop append (dirhop memory file)) {
        try { ^(dirhop prog) --memory add $env.PWD e>| ignore }
    }
}

# In $env.config.hooks.env_change.PWD: remembers the current directory when it is not the one
# this shell last recorded (a plain cd), unless DIRHOP_MEMORY=0 or DIRHOP_LEARN_CD=0, read each
# time. No process: only where the shell may append itself; where no file is there yet, z_subprg
# makes it, once in this shell; a link, a file of another user, a FIFO or a long path is not
# recorded. Never fails and prints nothing.
def --env "dirhop hook" [] {
    if (dirhop off DIRHOP_MEMORY) or (dirhop off DIRHOP_LEARN_CD) or $env.PWD == $env._DIRHOP.last {
        return
    }
    $env._DIRHOP.last = $env.PWD
    let file = (dirhop memory file)
    if not (dirhop append $file) and not $env._DIRHOP.made and ($file | path type | is-empty) {
        $env._DIRHOP.made = true
        try { ^(dirhop prog) --memory add $env.PWD o+e>| ignore }
    }
}

# The hook, once however often this file is loaded.
$env.config = ($env.config | upsert hooks.env_change.PWD (
    $env.config.hooks?.env_change?.PWD? | default [] | where {|h|
        ($h | describe) != "closure" or not ((view source $h) | str contains "dirhop hook")
    } | append {|before, after| try { dirhop hook } }
))

# Runs the program with every match or the first one, the drive list and the arguments, and
# gives its standard output; the messages reach the screen. A failure of the program is the
# command's failure.
def "dirhop run" [matches: string, drives: list<string>, args: list<string>] {
    let prog = (dirhop prog)
    with-env {
        DIRHOP_OUTPUT: path, DIRHOP_MATCHES: $matches, DIRHOP_END_LINE: "1",
        DIRHOP_GLOBSTAR: "1", DIRHOP_INTERACTIVE: "1", DIRHOP_MEMORY: (dirhop memory)
    } { ^$prog ...$drives ...$args }
}

# Fails with exit status 1.
def "dirhop fail" [] {
    error make --unspanned { msg: "dirhop: nothing was picked" }
}

# A path that is no text cannot be a directory of nushell: the directory stays.
def "dirhop text" [out: any]: nothing -> string {
    if ($out | describe) == "binary" {
        print -e "dirhop: the shell cannot hold every byte of the name; the directory stays"
        error make --unspanned { msg: "dirhop: the name is no text" }
    }
    $out
}

# The arguments as text. A caller's script may hand on a bare * as a glob (nushell 0.115 reads the
# arguments of a script's main so), which a program's call would expand.
def "dirhop strings" [args: list<any>]: nothing -> list<string> {
    $args | each {|a| $a | into string }
}

# The home directory, as nushell's cd ~ reads it.
def "dirhop home" []: nothing -> string {
    "~" | path expand -n
}

# The absolute path that the argument $a names as nushell's cd reads it: ~ is the home directory,
# and . and .. are taken from $env.PWD as it shows (the parent of a linked directory is the one
# it was entered from, not its target's).
def "dirhop path" [a: string]: nothing -> string {
    let full = if ($a | str starts-with "/") {
        $a
    } else if $a == "~" or ($a | str starts-with "~/") {
        (dirhop home) + ($a | str substring 1..)
    } else {
        $env.PWD + "/" + $a
    }
    mut parts = []
    for c in ($full | split row "/") {
        if $c == ".." { $parts = ($parts | drop 1) } else if $c != "." and $c != "" { $parts = ($parts | append $c) }
    }
    "/" + ($parts | str join "/")
}

# Whether the absolute path $p names a directory, through links.
def "dirhop is dir" [p: string]: nothing -> bool {
    match ($p | path type) {
        "dir" => true,
        "symlink" => (($p | path expand | path type) == "dir"),
        _ => false
    }
}

# The forms that name a place rather than a search: none, "-", "--help", one argument that is
# ".", "..", "~" or holds a "/" and names a directory, or several whose last holds a "/" and names
# a directory (what completion puts in place of a word whose name alone would lead elsewhere).
# Gives where to go (or "--help"), or null for a search.
def "dirhop reflex" [empty: string, args: list<string>]: nothing -> any {
    match ($args | length) {
        0 => (dirhop path $empty),
        1 => {
            let a = $args.0
            if $a == "-" or $a == "--help" {
                $a
            } else if ($a in ["." ".." "~"] or ($a | str contains "/")) and (dirhop is dir (dirhop path $a)) {
                dirhop path $a
            } else {
                null
            }
        }
        _ => {
            let a = ($args | last)
            if ($a | str contains "/") and (dirhop is dir (dirhop path $a)) { dirhop path $a } else { null }
        }
    }
}

# The jump: the reflexes, or a search whose path changes the directory with nushell's cd.
def --env "dirhop jump" [drives: list<string>, empty: string, args: list<any>] {
    let args = (dirhop strings $args)
    let place = (dirhop reflex $empty $args)
    if $place == "--help" {
        ^(dirhop prog) --help
    } else if $place != null {
        cd $place
        if ($args | length) == 1 { dirhop remember }
    } else {
        # The path ends with "/", and cd trims blanks at the end of a path: "." after it keeps
        # a line feed at the end of a name.
        cd ((dirhop text (dirhop run first $drives $args)) + ".")
        $env._DIRHOP.last = $env.PWD # z_subprg recorded it
    }
}

# Gives the entry of $list that the user picks from a numbered menu, or null.
def "dirhop menu" [list: list<string>]: nothing -> any {
    $list | enumerate | each {|e|
        let shown = ($e.item | str replace -a -r '[\x00-\x1f\x7f]' '?')
        print -e $"(($e.index + 1) | fill -a r -w 3)  ($shown)"
    } | ignore
    let answer = (try { input "number (Enter: 1)? " } catch { null })
    if $answer == null { return null }
    let answer = (if ($answer | is-empty) { "1" } else { $answer })
    if not ($answer =~ '^[0-9]+$') { return null }
    let n = ($answer | into int)
    if $n < 1 or $n > ($list | length) { null } else { $list | get ($n - 1) }
}

# Gives the entry of $list that the user picks through fzf ($fzf), or null. fzf gets
# "number<TAB>path" and shows the path: the number it gives back names the entry, and the
# preview takes the path from the line as data. Only its standard output is taken: it draws on
# standard error, which stays the terminal.
def "dirhop fzf" [fzf: string, list: list<string>]: nothing -> any {
    let opts = $"($env.FZF_DEFAULT_OPTS? | default '') --preview='p={}; exec ls -A -- \"${p#*[[:blank:]]}\"' ($env.DIRHOP_FZF_OPTS? | default '')"
    let lines = ($list | enumerate | each {|e| $"($e.index)\t($e.item)\u{0}" } | str join)
    let picked = (try {
        with-env { SHELL: /bin/sh, FZF_DEFAULT_OPTS: $opts } {
            $lines | ^$fzf --read0 --print0 --select-1 --exit-0 "--delimiter=\t" "--with-nth=2.."
        }
    } catch { "" })
    let line = ($picked | into string | split row "\t" | first)
    if not ($line =~ '^[0-9]+$') { return null }
    let n = ($line | into int)
    if $n >= ($list | length) { null } else { $list | get $n }
}

# The chooser: every match, searched to the end before fzf or the menu opens. One argument that
# names a directory (what completion inserts for a match whose name alone leads elsewhere) is
# gone to at once.
def --env "dirhop choose" [drives: list<string>, args: list<any>] {
    let args = (dirhop strings $args)
    if $args == ["--help"] { ^(dirhop prog) --help; return }
    let place = (dirhop reflex "~" $args)
    if ($args | length) == 1 and $place != null and $place != "-" { cd $place; return }
    let out = (dirhop text (dirhop run all $drives $args))
    let list = ($out | split row (char -u "0000") | where {|p| $p != "" })
    if ($list | is-empty) { dirhop fail }
    let fzf = ($env.DIRHOP_FZF? | default "fzf")
    let dir = if ($fzf | is-empty) or ($env.DIRHOP_FZF? == null and (which fzf | is-empty)) {
        dirhop menu $list
    } else if (which $fzf | where type == external | is-not-empty) {
        dirhop fzf $fzf $list
    } else {
        print -e $"dirhop: DIRHOP_FZF=($fzf) is not a program that can run"
        dirhop fail
    }
    if $dir == null { dirhop fail }
    cd ($dir + "/.")
    dirhop remember
}

# The words of a command line up to the cursor as nushell reads them, each with the byte where it
# starts: blanks part them, and quotes ('...', "..." with its escapes, `...`) hold blanks. The
# last is the word being typed, empty after a blank.
def "dirhop words" [line: string]: nothing -> list<record<text: string, start: int>> {
    mut words = []
    mut text = ""
    mut start = -1
    mut quote = ""
    mut escaped = false
    mut at = 0
    for c in ($line | split chars) {
        if $quote == '"' {
            if $escaped {
                $text += (match $c { "n" => "\n", "t" => "\t", "r" => "\r", "e" => "\u{1b}", _ => $c })
                $escaped = false
            } else if $c == "\\" {
                $escaped = true
            } else if $c == '"' {
                $quote = ""
            } else {
                $text += $c
            }
        } else if $quote != "" {
            if $c == $quote { $quote = "" } else { $text += $c }
        } else if $c =~ '^\s$' {
            if $start >= 0 { $words = ($words | append { text: $text, start: $start }) }
            $text = ""
            $start = -1
        } else {
            if $start < 0 { $start = $at }
            if $c in ["'" '"' "`"] { $quote = $c } else { $text += $c }
        }
        $at += ($c | encode utf8 | bytes length)
    }
    $words | append { text: $text, start: (if $start < 0 { $at } else { $start }) }
}

# A name as the screen may show it: control characters (escape sequences among them) as "?".
def "dirhop shown" [s: string]: nothing -> string {
    $s | str replace -a -r '[\x00-\x1f\x7f-\x{9f}]' '?'
}

# A word as the command line must hold it to give the function $s: bare when it can be, else in
# quotes ('...', or "..." with escapes for a ' or a control character).
def "dirhop quoted" [s: string]: nothing -> string {
    if ($s =~ '^(~/)?[A-Za-z0-9_.,+@%:/-]+$') {
        $s
    } else if not ($s =~ "['\\x00-\\x1f\\x7f-\\x{9f}]") {
        $"'($s)'"
    } else {
        let inner = ($s | split chars | each {|c|
            if $c == "\\" or $c == '"' {
                "\\" + $c
            } else if ($c =~ '^[\x00-\x1f\x7f-\x{9f}]$') {
                # One byte, or two from U+0080 on, the second of which is the code.
                let b = ($c | into binary)
                let n = (if ($b | bytes length) == 1 { $b | into int } else { $b | bytes at 1..1 | into int })
                let hex = "0123456789abcdef"
                $"\\u{($hex | str substring ($n // 16)..($n // 16))($hex | str substring ($n mod 16)..($n mod 16))}"
            } else {
                $c
            }
        } | str join)
        $"\"($inner)\""
    }
}

# A directory path with the home directory as ~.
def "dirhop tilde" [p: string, home: string]: nothing -> string {
    if $home != "/" and $home != "" and ($p == $home or ($p | str starts-with $"($home)/")) {
        "~" + ($p | str substring ($home | str length)..)
    } else { $p }
}

# Completion of a path (a word that holds a "/" or starts with "~"), as cd completes one: the
# directories whose names start with what follows the last "/" (hidden ones when that starts
# with "."), each ending with "/".
def "dirhop complete path" [word: string] {
    if $word == "~" { return { options: { sort: false }, completions: [{ value: "~/" }] } }
    if ($word | str starts-with "~") and not ($word | str starts-with "~/") { return [] }
    let cut = ($word | str index-of -e "/")
    let typed = ($word | str substring 0..$cut)
    let base = ($word | str substring ($cut + 1)..)
    let dir = (dirhop path $typed)
    if not (dirhop is dir $dir) { return [] }
    let names = (try { ls -a -s $dir } catch { [] }
        | where {|e| $e.type == "dir" or ($e.type == "symlink" and (dirhop is dir ($dir | path join $e.name))) }
        | get -o name | default []
        | where {|n| ($n | str starts-with -i $base) and (($base | str starts-with ".") or not ($n | str starts-with ".")) }
        | sort)
    let rows = ($names | first 100 | each {|n|
        { value: (dirhop quoted $"($typed)($n)/"), display_override: (dirhop shown $"($n)/"), append_whitespace: false }
    })
    { options: { sort: false, case_sensitive: false, completion_algorithm: substring }, completions: $rows }
}

# Completion: a path as cd completes it; else the last components of every match of the words up
# to the cursor, in search order, at most 100, each described by its parent directory (~ for the
# home directory). A name that the jump would take to that very place is inserted as the word
# (a first word that starts a relative search keeps its "."); one that would lead elsewhere (an
# earlier match's name holds it) is inserted as its path: in place of all the words where
# nushell lets a completion replace more than the word (0.109 and later), else of the word, and a
# jump whose last word is a directory's path goes there. Nothing for a drive argument.
def "dirhop complete" [variable: string, default: string, context: string] {
    let words = (dirhop words $context | skip 1)
    if ($words | is-empty) { return [] }
    let word = ($words | last | get text)
    if $word =~ '^[A-Za-z]:' { return [] }
    if ($word | str contains "/") or ($word | str starts-with "~") { return (dirhop complete path $word) }
    let typed = ($words | get text)
    let out = (try {
        with-env { DIRHOP_QUIET: "1" } { dirhop run all (dirhop drives $variable $default) $typed } | complete
    } catch { { stdout: "" } })
    if ($out.stdout | describe) == "binary" { return [] }
    let dot = (if ($typed | length) == 1 and ($word | str starts-with ".") { "." } else { "" })
    let home = (dirhop home)
    let version = (version)
    let spans = ($version.major > 0 or $version.minor >= 109)
    let end = ($context | encode utf8 | bytes length)
    let from = ($words | first | get start)
    let found = ($out.stdout | split row (char -u "0000") | where {|p| $p != "" and not ($p | str ends-with "/") }
        | first 100)
    let names = ($found | each {|p| $p | path basename })
    let rows = ($found | enumerate | each {|e|
        let name = ($e.item | path basename)
        let parent = (dirhop shown (dirhop tilde ($e.item | path dirname) $home))
        let earlier = ($names | first $e.index | any {|n| $n | str contains -i $name })
        # A name that the function reads as a place, or with a backslash, which no abbreviation
        # holds, is inserted as its path too.
        if not $earlier and not ($name in ["-" "--help" "~"]) and not ($name | str contains "\\") {
            { value: (dirhop quoted ($dot + $name)), display_override: (dirhop shown ($dot + $name)), description: $parent }
        } else if $spans {
            { value: (dirhop quoted (dirhop tilde $e.item $home)), display_override: (dirhop shown $name),
              description: $parent, span: { start: $from, end: $end } }
        } else {
            { value: (dirhop quoted (dirhop tilde $e.item $home)), description: $parent }
        }
    })
    { options: { sort: false, case_sensitive: false, completion_algorithm: substring, filter: false }, completions: $rows }
}
def "dirhop complete z" [context: string] { dirhop complete DIRHOP_Z_DRIVES "h: c:" $context }
def "dirhop complete y" [context: string] { dirhop complete DIRHOP_Y_DRIVES "c:" $context }

# The commands under names no other file takes ("alias j = dirhop z" keeps dirhop's z beside
# another jumper's, which nushell cannot tell: the last definition of z is the one that stays).
# Changes to the directory that the abbreviations name: home directory first, then /.
def --env --wrapped "dirhop z" [...args: string@"dirhop complete z"] {
    dirhop jump (dirhop drives DIRHOP_Z_DRIVES "h: c:") "~" $args
}
# Changes to the directory that the abbreviations name, searched from /.
def --env --wrapped "dirhop y" [...args: string@"dirhop complete y"] {
    dirhop jump (dirhop drives DIRHOP_Y_DRIVES "c:") "/" $args
}
# Lets you choose among the directories that the abbreviations name (as z).
def --env --wrapped "dirhop zi" [...args: string@"dirhop complete z"] {
    dirhop choose (dirhop drives DIRHOP_Z_DRIVES "h: c:") $args
}
# Lets you choose among the directories that the abbreviations name (as y).
def --env --wrapped "dirhop yi" [...args: string@"dirhop complete y"] {
    dirhop choose (dirhop drives DIRHOP_Y_DRIVES "c:") $args
}

# Changes to the directory that the abbreviations name: home directory first, then /.
def --env --wrapped z [...args: string@"dirhop complete z"] { dirhop z ...$args }
# Changes to the directory that the abbreviations name, searched from /.
def --env --wrapped y [...args: string@"dirhop complete y"] { dirhop y ...$args }
# Lets you choose among the directories that the abbreviations name (as z).
def --env --wrapped zi [...args: string@"dirhop complete z"] { dirhop zi ...$args }
# Lets you choose among the directories that the abbreviations name (as y).
def --env --wrapped yi [...args: string@"dirhop complete y"] { dirhop yi ...$args }
