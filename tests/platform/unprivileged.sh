#!/bin/sh
# Runs a command without the file-permission capabilities when root, so that modes are obeyed.
if [ "$(id -u)" -eq 0 ]; then
  exec setpriv --inh-caps=-all --bounding-set=-dac_override,-dac_read_search,-fowner -- "$@"
fi
exec "$@"
