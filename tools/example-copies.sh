#!/bin/sh
# Copies example databases into a working folder, so that a program opened on
# them (make run) saves into the copies and the repository's files stay as
# they are.
#
#   example-copies.sh FROM TO FILE...
#
# A copy that is missing is made. A copy that still holds what was copied
# (TO/.examples keeps that) follows a newer example. A copy that was changed
# is never replaced: when its example differs, a line says that the copy is
# kept and how to start again from the example.
set -eu
from=$1
to=$2
shift 2
mkdir -p "$to/.examples"
for file in "$@"; do
    example=$from/$file
    copy=$to/$file
    copied=$to/.examples/$file
    if [ ! -e "$copy" ]; then
        cp "$example" "$copy"
        cp "$example" "$copied"
    elif cmp -s "$example" "$copy"; then
        cp "$example" "$copied"
    elif [ -e "$copied" ] && cmp -s "$copy" "$copied"; then
        cp "$example" "$copy"
        cp "$example" "$copied"
        echo "$copy: updated from $example"
    else
        echo "$copy: kept with your changes ($example differs; remove the copy to start again from it)"
    fi
done
