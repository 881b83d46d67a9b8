#!/usr/bin/env bats
# The manual page: clean roff, and every message of z_subprg word for word.
#   DIRHOP_MANUAL    the page
#   DIRHOP_MESSAGES  the header that holds every text z_subprg shows

@test "the manual page formats without a warning" {
  run groff -man -Tascii -ww -z "$DIRHOP_MANUAL"
  [ "$status" -eq 0 ]
  [ "$output" = "" ]
}

@test "the manual page shows every message byte for byte" {
  # name <TAB> text, the C string literals of each declaration joined.
  local messages
  messages=$(awk '
    /inline constexpr char k/ { buf = ""; collecting = 1 }
    collecting {
      buf = buf $0 "\n"
      if ($0 ~ /;[ \t]*(\/\/.*)?$/) {
        collecting = 0
        name = buf; sub(/.*char /, "", name); sub(/\[\].*/, "", name)
        text = ""; s = buf
        while (match(s, /"([^"\\]|\\.)*"/)) { text = text substr(s, RSTART + 1, RLENGTH - 2); s = substr(s, RSTART + RLENGTH) }
        printf "%s\t%s\n", name, text
      }
    }' "$DIRHOP_MESSAGES")
  [ "$(wc -l <<<"$messages")" -ge 12 ]

  # One long line per paragraph, no hyphenation, no overstriking.
  local page
  page=$(groff -man -Tascii -rLL=5000n -rHY=0 -P-cbou "$DIRHOP_MANUAL")

  local name text missing=0
  while IFS=$'\t' read -r name text; do
    case $name in
      kLineBreak | kDriveLine | kChangeDir) continue ;; # a line end, and the parts of the result
      # Filled in as they are shown (the drive and count, the version): the page shows examples.
      # The help is a summary of this page.
      kProgress | kVersion | kHelp) continue ;;
    esac
    text=${text//\\n/}
    text=${text//\\r/}
    text=${text//\\\\/\\}
    if [[ $page != *"$text"* ]]; then
      echo "not in the manual: $name: $text"
      missing=1
    fi
  done <<<"$messages"
  [ "$missing" -eq 0 ]
}
