#!/bin/sh
# Runs a test program in an X server of its own, with a screen of FB_XVFB_SCREEN (1600x1200x24
# unless the test asks for another). Qt's X11 keyboard setup (libxkbcommon-x11) copies a keymap
# name with strndup from a buffer that has no terminating zero, which strndup allows;
# AddressSanitizer's strict string checks report it all the same, so that one check is left out
# for these programs. Every other option the caller gave stays.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}strict_string_checks=0"
export ASAN_OPTIONS
exec xvfb-run -a -s "-screen 0 ${FB_XVFB_SCREEN:-1600x1200x24}" "$@"
