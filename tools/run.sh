#!/usr/bin/env bash
# Starts the desktop program Quenra from the build tree. Without a display it
# says how to run it instead of letting Qt abort.
build=${1:-build}
shift || true
program="$build/bin/Quenra"
if [ ! -x "$program" ]; then
  echo "Quenra was not built in $build; run 'make build' first." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "Quenra is a desktop program and no display was found (DISPLAY and WAYLAND_DISPLAY are unset)." >&2
  echo "Run it from a desktop session, or under a virtual display:  xvfb-run make run" >&2
  echo "The command-line converter works anywhere:  $build/bin/quenra-cli --help" >&2
  exit 2
fi
exec "$program" "$@"
