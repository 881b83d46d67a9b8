# Directory names that break careless quoting, globbing, splitting or decoding: hostile_names sets
# NAMES. Every test of hostile names reads this one table. A name that would run something
# creates a file "marker" in the current directory; the last name is 255 bytes long.
hostile_names() {
  local all_high='' i hex byte long
  for ((i = 128; i <= 255; i++)); do
    printf -v hex %x "$i"
    printf -v byte "\\x$hex"
    all_high+=$byte
  done
  printf -v long 'x%.0s' {1..250}
  NAMES=(
    'sp ace' $'tab\there' "it's" "'" 'say "hi"' '$HOME' '$(touch marker)' '`touch marker`'
    "'\$(touch marker)'" '"; touch marker; "' '(touch marker)' 'back\slash' 'back\' '!touch marker'
    'bang!' '!!' '*' 'a*' 'a?' '?' '[ab]' '[x' '[' 'x;touch marker' 'x&touch marker'
    'x|touch marker' 'x<marker' 'x>marker' '-x' '-P' '--' '-' $'new\nline' $'newline\n' $'\n'
    $'cr\rhere' $'\x80\xfe\xff' $'bad\xc3(utf\xe2\x82' $'caf\xe9' "$all_high" '~' '~root'
    '{a,b}' '#x' '%self' 'a=b' '=ls' "\$'\\n'"
    "$long'\$(a)"
  )
}
