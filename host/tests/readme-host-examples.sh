#!/bin/sh
# Runs the host examples of README.md as written, in a new home folder: every
# command of the sections on the payroll library and its host and on the forms
# (the forms that open a window are left out; the drawn one runs offscreen).
# The commands run from a folder where build/run is the build folder and
# examples/ the source tree's, as they would from the top of a checkout.
#
#   readme-host-examples.sh SOURCE_DIR BUILD_DIR
set -eu
source=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/top/build" "$work/home"
ln -s "$build" "$work/top/build/run"
ln -s "$source/examples" "$work/top/examples"

# The indented lines of the two sections, continuation lines joined; comment
# lines and the forms shown in a window left out.
awk '
    /^## The payroll library and its host/ { inside = 1; next }
    /^## / { inside = 0 }
    !inside || !/^    / { next }
    {
        line = substr($0, 5)
        if (pending != "") { line = pending " " line; pending = "" }
        if (line ~ /\\$/) { pending = substr(line, 1, length(line) - 1); next }
        if (line ~ /^#/) next
        if (line ~ /vantrel-forms / && line !~ /--grab/) next
        print line
    }' "$source/README.md" >"$work/commands.sh"
[ -s "$work/commands.sh" ] || { echo "FAILED: no commands found in README.md"; exit 1; }

cd "$work/top"
readme_env() { env -u VANTREL_CONFIG -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$work/home" "$@"; }
if ! readme_env sh -e -x "$work/commands.sh" >"$work/output" 2>&1; then
    cat "$work/output"
    echo "FAILED: a README command failed (the last one above)"
    exit 1
fi
fail() { cat "$work/output"; echo "FAILED: $*"; exit 1; }
demo=$work/home/korvane-demo
grep -q "^Connection succesful$" "$work/output" || fail "the login says Connection succesful"
[ "$(stat -c %a "$demo")" = 700 ] || fail "the demonstration folder is its owner's only"
for file in korvane.ini dremsal.ini; do
    [ "$(stat -c %a "$demo/$file")" = 600 ] || fail "$file is readable by its owner only"
done
for pdf in werknemers twee loonstrook alle a b overview.png; do
    case $pdf in *.png) file=$demo/$pdf ;; *) file=$demo/$pdf.pdf ;; esac
    [ -s "$file" ] || fail "$file was written"
done
grep -q 'the filter "wnm"' "$work/home/.local/share/korvane/reportlog.txt" || fail "the report log names the misspelt filter"
grep -q '^refused, exit code 1$' "$work/output" || fail "the fraction is refused with exit code 1"
grep -q 'value 0 "nr" is 1001.5: a number with a fraction is no key' "$work/home/.local/share/korvane/reportlog.txt" \
    || fail "the report log names the refused value"
[ ! -e "$demo/geen.pdf" ] || fail "a refused export writes no file"
# The example that gives a right works on the demonstration and gives it once,
# also when its script runs again: one user KLERK, holding right 21480 once.
readme_env VANTREL_CONFIG="$demo/korvane.ini" "$build/host/vantrel-host" script "$demo/demo.fdb" "$demo/rights.sql" \
    >>"$work/output" 2>&1 || fail "the rights example runs again"
if command -v isql-fb >/dev/null 2>&1; then
    printf "select 'KLERK users: ' || count(*) from TBL_USERS where US_IDENT = 'KLERK';
select 'KLERK rights 21480: ' || count(*) from TBL_PROGRAM_RIGHTS r inner join TBL_USERS u on u.US_ID = r.PRG_USER_ID
  where u.US_IDENT = 'KLERK' and r.PRG_ACT_ID = 21480;\n" | isql-fb -q -user SYSDBA "$demo/demo.fdb" >"$work/rights" 2>&1
    { grep -q "KLERK users: 1 *$" "$work/rights" && grep -q "KLERK rights 21480: 1 *$" "$work/rights"; } \
        || fail "the rights example gives user KLERK right 21480 once: $(cat "$work/rights")"
else
    echo "note: isql-fb (firebird3.0-utils) is not installed: the rows the rights example writes are not counted"
fi
# The road to the shipped reports: the copy's login brings the 32 reports into
# its catalogue, 23 in report group 1 and the nine wage reports in group 60
# (each beside the demonstration's own), and the two overviews that the README
# opens on them (which open a window, so not run above) open, drawn offscreen.
command -v isql-fb >/dev/null 2>&1 \
    || fail "isql-fb (firebird3.0-utils, which make test installs) counts the shipped reports"
count_reports() {
    printf "select 'reports: ' || count(*) from TBL_WORKFLOW_DESC where WFD_KIND = %s;\n" "$2" \
        | isql-fb -q -user SYSDBA "$1" 2>&1 | sed -n 's/^reports: \([0-9]*\) *$/\1/p'
}
for group in 1:23 60:9; do
    kind=${group%:*}
    before=$(count_reports "$demo/demo.fdb" "$kind")
    after=$(count_reports "$demo/shipped.fdb" "$kind")
    { [ -n "$before" ] && [ -n "$after" ] && [ $((after - before)) = "${group#*:}" ]; } \
        || fail "the shipped copy's report group $kind holds ${group#*:} shipped reports (demo: $before, copy: $after)"
done
overviews=$(sed -n 's|^    \(build/run/host/vantrel-forms shipped\.fdb overview [0-9]*\) .*|\1|p' "$source/README.md")
[ "$(echo $overviews | sed 's/[^ ]* [^ ]* overview //g')" = "1 60" ] \
    || fail "the README opens the overviews of report groups 1 and 60 on the shipped copy: $overviews"
for kind in 1 60; do
    png=$work/shipped-overview-$kind.png
    command=$(echo "$overviews" | grep " overview $kind\$" | sed "s|vantrel-forms |vantrel-forms --grab $png |")
    (cd "$work/top" && readme_env VANTREL_CONFIG="$demo/korvane.ini" QT_QPA_PLATFORM=offscreen sh -e -x -c "$command") \
        >>"$work/output" 2>&1 || fail "the overview of report group $kind opens on the shipped copy"
    [ -s "$png" ] || fail "the overview of report group $kind was drawn"
done
# Nothing is written into the checkout.
[ "$(ls -A "$work/top" | tr '\n' ' ')" = "build examples " ] || fail "files written into the checkout: $(ls -A "$work/top")"
echo "README host examples: $(wc -l <"$work/commands.sh") commands ok"
