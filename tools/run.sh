#!/usr/bin/env bash
# Starts the desktop program when it has been built; otherwise lists what the build produced.
build=${1:-build}
if [ -x "$build/bin/Quenra" ]; then
  exec "$build/bin/Quenra"
fi
echo "The desktop program is not part of this build yet. Built so far:"
ls -1 "$build/bin" "$build/lib" 2>/dev/null | sed 's/^/  /'
if [ -x "$build/bin/quenra-cli" ]; then
  echo "Try: $build/bin/quenra-cli --help"
fi
