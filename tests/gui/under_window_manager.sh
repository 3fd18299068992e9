#!/bin/sh
# Runs COMMAND on the X display of DISPLAY under the window manager openbox:
# starts it with a settings and cache folder of its own (so that neither the
# user's openbox settings nor its log in the home folder come into play),
# waits until it manages the display, runs COMMAND and ends openbox again.
# The exit status is COMMAND's.
#
#     sh under_window_manager.sh COMMAND [ARGUMENT...]
set -u
home=$(mktemp -d) || exit 1
XDG_CONFIG_HOME=$home/config XDG_CACHE_HOME=$home/cache openbox --sm-disable >"$home/openbox.log" 2>&1 &
wm=$!
finish() {
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    rm -rf "$home"
}

# The window manager announces itself on the root window once it manages the
# display; wait for that, at most 60 seconds.
tries=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    if ! kill -0 "$wm" 2>/dev/null || [ "$tries" -ge 600 ]; then
        echo "$0: openbox did not start:" >&2
        cat "$home/openbox.log" >&2
        finish
        exit 1
    fi
    tries=$((tries + 1))
    sleep 0.1
done

"$@"
status=$?
finish
exit "$status"
