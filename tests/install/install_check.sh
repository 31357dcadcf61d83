#!/bin/sh
# Installs the build into a staging folder (DESTDIR) and runs the installed
# programs from there: almanor-cli makes a sample data directory, a report and
# a label as PDFs with the installed layouts; almanor shows its options and
# finds the installed manual.
#   install_check.sh CMAKE BUILD_DIR PREFIX WITH_GUI(0|1)
set -eu
cmake="$1"
build="$2"
prefix="$3"
with_gui="$4"
stage="$(mktemp -d "${TMPDIR:-/tmp}/almanor-install.XXXXXX")"
trap 'rm -rf "$stage"' EXIT
fail() {
  echo "install_check: $*" >&2
  exit 1
}

DESTDIR="$stage" "$cmake" --install "$build" >"$stage/install.log" || {
  cat "$stage/install.log" >&2
  fail "cmake --install failed"
}
root="$stage$prefix"
bin="$root/bin"
share="$root/share/almanor"
files="bin/almanor-cli bin/almanor-report
share/almanor/sample-book.json
share/almanor/reports/RECIPEEDIT.html share/almanor/reports/FULLREPORT.html
share/almanor/reports/nutridat.html share/almanor/reports/LABEL.html
share/almanor/reference/maps/cofid.json
share/almanor/reference/sample/sample-reference-table.csv"
if [ "$with_gui" = 1 ]; then
  files="$files bin/almanor share/almanor/help/index.html
share/applications/almanor.desktop share/icons/hicolor/scalable/apps/almanor.svg"
fi
for file in $files; do
  [ -f "$root/$file" ] || fail "the installation lacks $file"
done
# Everything the build put in its manual folder is installed.
if [ "$with_gui" = 1 ]; then
  (cd "$build/src/shell/help" && find . -type f) | while read -r page; do
    [ -f "$share/help/$page" ] || fail "the installed manual lacks $page"
  done
fi

# The installed almanor-cli: the sample book, then a report and a label with
# the installed layouts (nothing beside the program in bin).
data="$stage/data"
"$bin/almanor-cli" init "$data" --sample >/dev/null || fail "almanor-cli init --sample failed"
"$bin/almanor-cli" report "$data" 211 --full --pdf "$stage/report.pdf" ||
  fail "almanor-cli report failed"
"$bin/almanor-cli" label "$data" 211 --pdf "$stage/label.pdf" >"$stage/label.json" ||
  fail "almanor-cli label failed"
for pdf in report.pdf label.pdf; do
  head -c 5 "$stage/$pdf" | grep -q '%PDF-' || fail "$pdf is not a PDF"
done
# Without the installed layouts the report is refused: they were the ones used.
mv "$share/reports" "$share/reports-away"
if "$bin/almanor-cli" report "$data" 211 --pdf "$stage/none.pdf" 2>"$stage/none.err"; then
  fail "almanor-cli report printed without its layouts"
fi
grep -q "reports" "$stage/none.err" || fail "the missing layout was not named: $(cat "$stage/none.err")"
mv "$share/reports-away" "$share/reports"

if [ "$with_gui" = 1 ]; then
  "$bin/almanor" --help >"$stage/help.txt" || fail "almanor --help failed"
  grep -q -- "--data-directory" "$stage/help.txt" || fail "almanor --help lists no options"
  page="$("$bin/almanor" --manual-page)" || fail "the installed almanor finds no manual: $page"
  [ "$(cd "$(dirname "$page")" && pwd -P)" = "$(cd "$share/help" && pwd -P)" ] ||
    fail "the installed almanor's manual is $page, not in $share/help"
fi
echo "install_check: the installed programs found their layouts and manual in $share"
