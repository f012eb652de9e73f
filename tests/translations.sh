#!/usr/bin/env bash
# Writes the Portuguese documents again from their English originals and
# translations/pt_BR.po, as translations/po4a.cfg says, in a copy of the
# source tree, and fails where they are not the committed ones:
#
#   tests/translations.sh SOURCE_DIR WORK_DIR
#
# So an English sentence changed without its translation fails here: po4a
# marks it fuzzy or untranslated, and writes the English in its place. Every
# string must be translated, none fuzzy, and README.pt-BR.md must show
# README.md's commands, samples and code exactly as they are, with the same
# notes to the README test before them.
set -euo pipefail

source=$(realpath "$1")
work=$2

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
tar -C "$source" --exclude=./.git --exclude='./build*' -cf - . | tar -C "$work" -xf -

faults=0
fault() {
  echo "$*" >&2
  faults=$((faults + 1))
}

# The documents po4a writes: the paths after "pt_BR:" in its configuration.
mapfile -t translated < <(grep -o 'pt_BR:[^ ]*' "$source/translations/po4a.cfg" | sed 's/^pt_BR://' |
  grep -v '[.]po$')
for file in "${translated[@]}"; do
  rm -f "$work/$file"
done
# --keep 0: write each document however little of it is translated, so that
# what is missing shows in the comparison below.
if ! (cd "$work" && po4a --keep 0 translations/po4a.cfg) >"$work/po4a.log" 2>&1; then
  fault "po4a failed:"
  cat "$work/po4a.log" >&2
fi

for file in "${translated[@]}"; do
  if ! cmp -s "$source/$file" "$work/$file"; then
    fault "$file is not what po4a writes from the English and translations/pt_BR.po:"
    diff -u "$source/$file" "$work/$file" >&2 || true
  fi
done

statistics=$(LC_ALL=C msgfmt --statistics -o /dev/null "$work/translations/pt_BR.po" 2>&1)
if [[ ! $statistics =~ ^[0-9]+\ translated\ messages?\.$ ]]; then
  fault "translations/pt_BR.po, brought up to date with the English: $statistics"
  msgattrib --only-fuzzy --no-obsolete "$work/translations/pt_BR.po" >&2 || true
  msgattrib --untranslated --no-obsolete "$work/translations/pt_BR.po" >&2 || true
fi

# what_runs README: the README's fenced blocks but its pictures, and the notes
# before them, which are the same in every language.
what_runs() {
  awk '/^```/ && !open { open = 1; keep = ($0 != "```text"); if (keep) print; next }
       /^```$/ && open { if (keep) print; open = 0; next }
       open && keep { print; next }
       !open && /^<!-- .* -->$/ { print }' "$1"
}
if ! diff -u <(what_runs "$source/README.md") <(what_runs "$source/README.pt-BR.md") >"$work/blocks.diff"; then
  fault "README.pt-BR.md does not show README.md's commands, samples and code as they are:"
  cat "$work/blocks.diff" >&2
fi

if ((faults > 0)); then
  echo "$faults faults in the translations" >&2
  exit 1
fi
echo "The translations are in step with the English"
