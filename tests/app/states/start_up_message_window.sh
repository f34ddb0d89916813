#!/usr/bin/env bash
# A game that cannot start says why in a desktop window of its own, for a player who started it from a desktop and
# sees no terminal, as well as on standard error, and exits with 1 once the window is closed: without its
# configuration, and with a boot scene that cannot be read. The window's lines fit on the screen. Runs under a virtual
# X server.
# Arguments: the game program, its baked content, and a folder to work in.
set -uo pipefail
game=$1
content=$2
work=$3
status=0

# The game reads the content beside the folder of its program, so each case gets a copy of the program of its own.
prepare() { # case name
    rm -rf "$work/$1"
    mkdir -p "$work/$1/bin" "$work/$1/content" "$work/$1/data"
    cp "$game" "$work/$1/bin/holdvane"
}

expect_window() { # case name, what standard error must say
    local name=$1 says=$2
    env -u SDL_VIDEODRIVER "$work/$name/bin/holdvane" --data-dir "$work/$name/data" >"$work/$name/out.txt" \
        2>"$work/$name/err.txt" &
    local pid=$! window=""
    for _ in $(seq 1 300); do
        # SDL names its windows in UTF-8, which a search by name does not read.
        for id in $(xdotool search --class '' 2>/dev/null); do
            [[ $(xdotool getwindowname "$id" 2>/dev/null) == "Holdvane cannot start" ]] && window=$id
        done
        [[ -n $window ]] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if [[ -z $window ]]; then
        printf '%s: no window told the player why the game did not start; the game said:\n' "$name" >&2
        sed 's/^/    /' "$work/$name/err.txt" >&2
        status=1
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        return
    fi
    # Its lines fit on the screen, however long the reason: the virtual screen is 1280 pixels wide.
    local width
    width=$(xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
    if [[ -z $width || $width -gt 1280 ]]; then
        printf '%s: the message window is %s pixels wide, more than the screen\n' "$name" "${width:-?}" >&2
        status=1
    fi
    # The game waits for the player to close the window before it ends.
    sleep 0.5
    if ! kill -0 "$pid" 2>/dev/null; then
        printf '%s: the game ended while its message was still up\n' "$name" >&2
        status=1
    fi
    # Closed as a player does, with the key that dismisses it.
    xdotool key --window "$window" Escape 2>/dev/null
    local code=0
    for _ in $(seq 1 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        printf '%s: the game did not end once its message window was closed\n' "$name" >&2
        kill "$pid"
        status=1
    fi
    wait "$pid"
    code=$?
    if [[ $code != 1 ]] || ! grep -q -- "$says" "$work/$name/err.txt" || grep -q "X Error" "$work/$name/err.txt"; then
        printf '%s: exit code %s (wanted 1), standard error:\n%s\n' "$name" "$code" "$(cat "$work/$name/err.txt")" >&2
        status=1
    fi
}

# Content that lacks the configuration.
prepare no_config
expect_window no_config "Core/config.json is missing"

# The shipped content with its boot scene cut in half.
prepare damaged_boot
cp -r "$content/." "$work/damaged_boot/content/"
boot="$work/damaged_boot/content/Scenes/boot.scene"
head -c "$(($(wc -c <"$boot") / 2))" "$boot" >"$boot.cut" && mv "$boot.cut" "$boot"
expect_window damaged_boot "Scenes/boot.scene: line 1, column"

exit $status
