#!/bin/sh
# needs.sh PROGRAM... -- COMMAND...: runs COMMAND when every PROGRAM is installed, else reports
# the missing one and exits 77, which CTest counts as skipped.
while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
    if ! command -v "$1" >/dev/null 2>&1; then
        echo "skipped: $1 is not installed" >&2
        exit 77
    fi
    shift
done
[ "$#" -gt 0 ] && shift
exec "$@"
