#!/usr/bin/env bash
# Writes the Portuguese documents again from their English originals and
# translations/pt_BR.po, as translations/po4a.cfg says, in a copy of the
# source tree, and fails where they are not the committed ones:
#
#   tests/translations.sh SOURCE_DIR BUILD_DIR
#
# BUILD_DIR is the build folder the test runs in, which is never copied.
# So an English sentence changed without its translation fails here: po4a
# marks it fuzzy or untranslated, and writes the English in its place. Every
# string must be translated, none fuzzy, and each translated Markdown
# document (README.pt-BR.md, INSTALL.pt-BR.md) must show its original's
# commands, samples and code exactly as they are, with the same notes to the
# README test before them; of a transcript marked as answering in the
# reader's language, its commands (which the README test runs in each
# language).
#
# What it assumes of the machine: a writable temporary folder ($TMPDIR, or
# /tmp where $TMPDIR's path is not plain), none of root, a locale, a umask,
# the source's modes or path, the build folder's name or place.
set -euo pipefail

# shellcheck source=tests/scratch_copy.sh
. "$(dirname "$0")/scratch_copy.sh"
in_own_process_group "$0" "$@"

source=$(realpath "$1")
build=$2

# po4a hands msgmerge and diff the documents' paths unquoted, which a blank,
# '#' or '$' in the source's path breaks: so it works in a plain folder.
work=$(plain_folder translations)
trap 'remove_copy "$work"' EXIT
copy_source "$source" "$build" "$work"

faults=0
fault() {
  echo "$*" >&2
  faults=$((faults + 1))
}

# The documents po4a writes: the paths after "pt_BR:" in its configuration.
# (Not "add_pt_BR:", an addendum po4a reads.)
mapfile -t translated < <(grep -oE '(^| )pt_BR:[^ ]+' "$source/translations/po4a.cfg" | sed -E 's/^ ?pt_BR://' |
  grep -v '[.]po$')
for file in "${translated[@]}"; do
  rm -f "$work/$file"
done
# --keep 0: write each document however little of it is translated, so that
# what is missing shows in the comparison below. In the C locale, as CI ran
# the po4a that wrote the committed files, whatever the caller's locale.
if ! (cd "$work" && LC_ALL=C po4a --keep 0 translations/po4a.cfg) >"$work/po4a.log" 2>&1; then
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

# what_runs DOCUMENT: a Markdown document's fenced blocks but its pictures,
# and the notes before them, which are the same in every language.
what_runs() {
  awk '/^```/ && !open { open = 1; keep = ($0 != "```text"); if (keep) print; next }
       /^```$/ && open { if (keep) print; open = 0; answers = 0; next }
       open && keep && answers { if (index($0, "$ ")) print; next }
       open && keep { print; next }
       !open && /^<!-- .* -->$/ { print; if ($0 == "<!-- in the reader'"'"'s language -->") answers = 1; next }
       !open && NF { answers = 0 }' "$1"
}
# Each Markdown original and its translation, as po4a.cfg pairs them.
while read -r original translation; do
  if ! diff -u <(what_runs "$source/$original") <(what_runs "$source/$translation") >"$work/blocks.diff"; then
    fault "$translation does not show $original's commands, samples and code as they are:"
    cat "$work/blocks.diff" >&2
  fi
done < <(sed -nE 's/^\[type: text\] ([^ ]+) pt_BR:([^ ]+) .*markdown.*/\1 \2/p' "$source/translations/po4a.cfg")

if ((faults > 0)); then
  echo "$faults faults in the translations" >&2
  exit 1
fi
echo "The translations are in step with the English"
