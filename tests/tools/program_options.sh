#!/usr/bin/env bash
# The programs answer --help and --version, and refuse bad options with a message and exit code 2.
# Arguments: the folder of the programs, and the version that --version must print.
set -uo pipefail
bin=$1
version=$2
status=0

expect() { # exit code, what the output must contain, program and arguments
    local code=$1 says=$2
    shift 2
    local output
    output=$("$@" 2>&1)
    local got=$?
    if [[ $got != "$code" || $output != *"$says"* ]]; then
        printf '%s: exit code %s (wanted %s), output:\n%s\n\n' "$*" "$got" "$code" "$output" >&2
        status=1
    fi
}

expect 0 "holdvane $version" "$bin/holdvane" --version
expect 0 "--data-dir" "$bin/holdvane" --help
expect 2 "--size" "$bin/holdvane" --size 1280by720
expect 2 "--size" "$bin/holdvane" --size 0x720
expect 2 "--help" "$bin/holdvane" --fly
expect 2 "--output" "$bin/holdvane-bake"
expect 2 "scenario" "$bin/holdvane-drive"
expect 2 "--video" "$bin/holdvane-drive" --video vga some.scenario
expect 2 "--time" "$bin/holdvane-drive" --time fast some.scenario
expect 2 "cannot be read" "$bin/holdvane-drive" /nonexistent.scenario
expect 0 "--db" "$bin/holdvane-async-server" --help
expect 2 "--port" "$bin/holdvane-async-server" --port many
expect 1 "/nonexistent.json: the settings file cannot be read" "$bin/holdvane-async-server" --settings /nonexistent.json

printf 'frames 1\njump\n' >"${TMPDIR:-/tmp}/bad-$$.scenario"
expect 2 "bad-$$.scenario:2: \"jump\" is no statement" "$bin/holdvane-drive" "${TMPDIR:-/tmp}/bad-$$.scenario"
rm -f "${TMPDIR:-/tmp}/bad-$$.scenario"
exit $status
