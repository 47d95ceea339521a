#!/bin/sh
# Runs a test program in an X server of its own. FB_TEST_SCALE runs it on a scaled screen
# instead: a 1600x1000 screen with QT_SCALE_FACTOR set to that value. Qt's X11 keyboard setup
# (libxkbcommon-x11) copies a keymap name with strndup from a buffer that has no terminating
# zero, which strndup allows; AddressSanitizer's strict string checks report it all the same,
# so that one check is left out for these programs. Every other option the caller gave stays.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export ASAN_OPTIONS
screen=1600x1200x24
if [ -n "$FB_TEST_SCALE" ]; then
  QT_SCALE_FACTOR="$FB_TEST_SCALE"
  export QT_SCALE_FACTOR
  screen=1600x1000x24
fi
exec xvfb-run -a -s "-screen 0 $screen" "$@"
