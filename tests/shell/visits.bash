# Shared by the shell tables: how many visits of a directory the memory file holds.

# visits PATH: the visits of PATH that the memory file holds, summed over its records (+ appended,
# = rewritten, @ a jump with its words).
visits() {
  local file=$XDG_STATE_HOME/dirhop/memory
  [ -f "$file" ] || { echo 0; return; }
  tr '\0' '\n' <"$file" | awk -v p="$1" '
    match($0, /^[+=][0-9]+ [0-9]* /) && substr($0, RLENGTH + 1) == p { n += substr($1, 2) }
    /^@/ {
      rest = $0; sub(/^@[0-9]* \^?\.?/, "", rest); k = rest + 0; sub(/^[0-9]+ /, "", rest)
      for (i = 0; i < k; i++) sub(/^[^\/]*\//, "", rest)
      if (rest == p) n++
    }
    END { print n + 0 }'
}
