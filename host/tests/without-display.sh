#!/bin/sh
# The programs on a machine without a screen: the usage needs no display, and
# a program that needs one says so in one line and ends with exit code 1.
#
#   without-display.sh VANTREL_FORMS [VERBATIX]
set -u
forms=$1
verbatix=${2:-}
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=0

# check EXIT_CODE FIRST_LINE_PATTERN LINES COMMAND...: runs COMMAND without a
# display and compares its exit code, the start of its output and its number
# of lines (0: any).
check() {
    expected=$1 pattern=$2 lines=$3
    shift 3
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$out" 2>&1
    code=$?
    first=$(head -n 1 "$out")
    count=$(wc -l <"$out")
    case $first in
    $pattern) ;;
    *) echo "FAILED: $*: the output starts with \"$first\""; failed=1 ;;
    esac
    if [ "$code" != "$expected" ]; then
        echo "FAILED: $*: exit code $code, not $expected"; cat "$out"; failed=1
    fi
    if [ "$lines" != 0 ] && [ "$count" != "$lines" ]; then
        echo "FAILED: $*: $count lines, not $lines"; cat "$out"; failed=1
    fi
}

check 2 "usage: vantrel-forms *" 3 "$forms"
check 0 "usage: vantrel-forms *" 3 "$forms" --help
check 1 "vantrel-forms: no display to show the form on *" 1 "$forms" demo.fdb overview 60
if [ -n "$verbatix" ]; then
    check 0 "usage: verbatix *" 0 "$verbatix" --help
    check 1 "verbatix: no display to show the editor on *" 1 "$verbatix"
fi
[ $failed = 0 ] && echo "without a display: ok"
exit $failed
