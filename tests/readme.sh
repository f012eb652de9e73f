#!/usr/bin/env bash
# Reads the project's documents as a reader does, in a fresh copy of the
# source tree, and fails where a page and the project disagree:
#
#   tests/readme.sh SOURCE_DIR BUILD_DIR WORK_DIR DOCUMENT...
#
# DOCUMENTs (README.md, INSTALL.md) are read from SOURCE_DIR in the order
# given, all in the one copy, as a reader who goes on from one to the next.
# BUILD_DIR is the build folder the test runs in, which is never copied.
# It goes through each document's fenced blocks in order:
#
#   sh       commands a reader runs: each block runs in bash -e, in the copy,
#            with a HOME of its own; a line that starts with apt-get needs
#            root, and is left out.
#   console  a terminal's transcript: each "$ command" runs on a terminal of
#            its own (script), and what it writes must be what the page
#            shows. Address digits may differ, but within one command's
#            output the addresses keep their distances from each other. A
#            line "..." stands for any lines.
#   cpp      lines quoted from a lesson, which must stand there, in order.
#   c        lines quoted from an example of memory_page/, likewise.
#   text     a picture, whose addresses must be those of the transcripts
#            before it; it rests on the transcript right before it, and is
#            left out with it.
#
# HTML comments right before a fence, one a line and as many as it takes,
# say more of it:
#
#   <!-- needs: PROGRAM... -->  left out where one of them is not on PATH (a
#                               reader would install it first);
#   <!-- on Debian 12 -->       left out but on that release (/etc/os-release),
#                               for a sample that only it prints, such as a
#                               package's dependency on its C library;
#   <!-- .ci/run runs this -->  left out: a command that CI runs itself, word
#                               for word, such as the one that runs this test;
#   <!-- in the reader's language -->
#                               a transcript whose commands answer in the
#                               reader's language: each translation of the
#                               document (translations/po4a.cfg) shows that
#                               language's answer, so the translation's block
#                               at the same place runs too, in that language's
#                               UTF-8 locale, and must be what it shows.
#
# Whatever is left out is said so on the output.
#
# What it assumes of the machine: a writable temporary folder ($TMPDIR, or
# /tmp where $TMPDIR's path is not plain); none of root, a locale, a umask,
# the source's modes or path, the build folder's name or place. The pages show
# the tools' English, so their commands run in the C locale whatever the
# reader's (the lessons themselves print the same in every locale, which the
# driver's tests hold in whatever locale they run).
set -euo pipefail

# shellcheck source=tests/scratch_copy.sh
. "$(dirname "$0")/scratch_copy.sh"
in_own_process_group "$0" "$@"

source=$(realpath "$1")
build=$2
work=$3
shift 3
documents=("$@")

# Run by the README's own test command, which this runs in the copy.
if [[ -n ${POINTER_DEMOS_README_TEST:-} ]]; then
  echo "left out: the README test, inside the README test"
  exit 0
fi

# WORK_DIR keeps what the test read and ran, for a look after it. The reader's
# copy and home are in a plain folder, as a reader who meets the limits of
# their tools (plain_folder) works in one; the build folder's own path is
# what the other tests are held to.
remove_copy "$work"
mkdir -p "$work"
work=$(realpath "$work")
reader=$(plain_folder readme)
trap 'remove_copy "$reader"' EXIT
tree=$reader/tree
mkdir "$reader/home"
copy_source "$source" "$build" "$tree"

export HOME=$reader/home POINTER_DEMOS_README_TEST=1 TERM=dumb SHELL=/bin/bash LANG=C
unset MANPATH LC_ALL LANGUAGE "${!LC_@}"

# The release this machine runs, as "ID VERSION_ID" (debian 12).
# shellcheck source=/dev/null
release=$( (. /etc/os-release 2>/dev/null && echo "${ID:-} ${VERSION_ID:-}") || true)

faults=0
fault() {
  echo "$document:$block_line: $*" >&2
  faults=$((faults + 1))
}

# addresses: the addresses on standard input, one a line: runs of five to
# sixteen hex digits with a digit among them, without their 0x.
addresses() {
  perl -ne 'print "$2\n" while /(?<![0-9A-Za-z_])(0x)?((?=[0-9a-f]*[0-9])[0-9a-f]{5,16})(?![0-9A-Za-z_])/g'
}

# normal: standard input with what differs from run to run made alike: the
# addresses, the process number, and where the copy of the tree is.
normal() {
  TREE=$tree perl -pe 's/\Q$ENV{TREE}\E/\/.../g;
    s/process [0-9]+/process N/g;
    s/(?<![0-9A-Za-z_])(0x)?(?=[0-9a-f]*[0-9])[0-9a-f]{5,16}(?![0-9A-Za-z_])/$1ADDRESS/g'
}

# missing NEEDS...: the first program that is not on PATH.
missing() {
  local program
  for program in "$@"; do
    if ! command -v "$program" >/dev/null; then
      echo "$program"
      return
    fi
  done
}

# run_sh FILE: runs one block's commands.
run_sh() {
  local script=$stem.run line
  : >"$script"
  while IFS= read -r line; do
    if [[ $line =~ ^(sudo\ )?apt-get\  ]]; then
      echo "left out (needs root): $line"
    else
      printf '%s\n' "$line" >>"$script"
    fi
  done <"$1"
  if ! (cd "$tree" && bash -e -o pipefail "$script") >"$script.log" 2>&1 </dev/null; then
    fault "these commands failed:"
    cat "$script" "$script.log" >&2
    unmarked "$script.log"
  fi
}

# unmarked LOG: a program that a block runs and that is not on PATH, where
# the block is not marked with it.
unmarked() {
  local program
  while IFS= read -r program; do
    fault "it runs $program, which is not on PATH here: mark the block <!-- needs: $program -->"
  done < <(sed -nE 's/^(.*: )?([^ :]+): (command )?not found$/\2/p' "$1" | sort -u)
}

# on_terminal COMMAND: what COMMAND writes on a terminal, as the reader sees
# it. Each command has a shell of its own, in which $? is the status of the
# one before. The status of this one is left in $status.
status=0
reader_locale=C
on_terminal() {
  local output=$work/terminal
  set +e
  (cd "$tree" && LANG=$reader_locale script -qec "(exit $status); $1" /dev/null </dev/null) >"$output" 2>&1
  status=$?
  set -e
  tr -d '\r' <"$output" | sed -E 's/\x1b\[[0-9;?]*[a-zA-Z]//g'
}

# run_console FILE: runs a transcript's commands, one after the other, and
# compares what they write with the page. A command is what follows the first
# "$ " of a line, up to a line that does not end in "\".
run_console() {
  local sample=$1 actual=$stem.actual line command="" continued=0
  local -a lines
  mapfile -t lines <"$sample"
  : >"$actual"
  for line in "${lines[@]}"; do
    if ((continued)); then
      command+=$'\n'$line
    elif [[ $line == *'$ '* ]]; then
      command=${line#*\$ }
    else
      continue
    fi
    if [[ $line == *\\ ]]; then
      continued=1
      continue
    fi
    continued=0
    printf '$ %s\n' "$command" >>"$actual"
    on_terminal "$command" >>"$actual"
  done
  # The prompt after the last command, where the page shows it.
  local last=${lines[${#lines[@]} - 1]}
  if [[ $last == *'$' && $last != *'$ '* ]]; then
    printf '$' >>"$actual"
  fi
  if [[ -n $(tail -c 1 "$actual") ]]; then
    echo >>"$actual"
  fi
  compare "$sample" "$actual"
  unmarked "$actual"
}

# compare SAMPLE ACTUAL: the page's transcript against this machine's, line by
# line, with "..." for any lines, and the addresses of each command's lines
# at the same distances from each other on both.
compare() {
  local -a want got
  mapfile -t want <"$1"
  mapfile -t got <"$2"
  local i=0 j=0 w g skipping=0
  local -a pairs=()
  while ((i < ${#want[@]})); do
    w=${want[i]}
    if [[ $w == "..." ]]; then
      skipping=1
      i=$((i + 1))
      continue
    fi
    local found=0
    while ((j < ${#got[@]})); do
      g=${got[j]}
      if [[ $(normal <<<"$w") == "$(normal <<<"$g")" ]]; then
        found=1
        break
      fi
      ((skipping)) || break
      j=$((j + 1))
    done
    if ((!found)); then
      fault "the page shows a line that is not there:"
      printf '  %s\n' "$w" >&2
      echo "what the commands wrote:" >&2
      cat "$2" >&2
      return
    fi
    pairs+=("$(printf '%s\n' "$w" | addresses | tr '\n' ' ')|$(printf '%s\n' "$g" | addresses | tr '\n' ' ')|$(command_of_line "$2" "$j")")
    skipping=0
    i=$((i + 1))
    j=$((j + 1))
  done
  if ((j < ${#got[@]})) && ((!skipping)); then
    fault "the commands wrote more than the page shows:"
    cat "$2" >&2
    return
  fi
  distances "${pairs[@]}"
}

# command_of_line FILE INDEX: which command wrote line INDEX of FILE, counting
# the prompts before it.
command_of_line() {
  head -n $(($2 + 1)) "$1" | grep -c '\$ ' || true
}

# distances PAIR...: each "PAGE ADDRESSES|MACHINE ADDRESSES|COMMAND": within a
# command, every address lies as far from the first as on the page.
distances() {
  local pair page machine owner p m
  local -A base_page base_machine
  for pair in "$@"; do
    IFS='|' read -r page machine owner <<<"$pair"
    read -ra p <<<"$page"
    read -ra m <<<"$machine"
    local k
    for ((k = 0; k < ${#p[@]} && k < ${#m[@]}; k++)); do
      if [[ -z ${base_page[$owner]:-} ]]; then
        base_page[$owner]=${p[k]}
        base_machine[$owner]=${m[k]}
      fi
      if (((16#${p[k]} - 16#${base_page[$owner]}) != (16#${m[k]} - 16#${base_machine[$owner]}))); then
        fault "the page puts ${p[k]} $((16#${p[k]} - 16#${base_page[$owner]})) bytes from ${base_page[$owner]}, this machine ${m[k]} $((16#${m[k]} - 16#${base_machine[$owner]})) bytes from ${base_machine[$owner]}"
      fi
    done
  done
}

# check_quote FILE SOURCE...: the lines stand, in this order, in one of the
# sources.
check_quote() {
  local lesson want got
  want=$(sed -E 's/^ +//' "$1")
  shift
  for lesson in "$@"; do
    got=$(sed -E 's/^ +//' "$lesson")
    # As one text: the quote's lines, one after the other, among the lesson's.
    if [[ $'\n'$got$'\n' == *$'\n'"$want"$'\n'* ]]; then
      return
    fi
  done
  fault "these lines stand in none of ${*#"$tree/"}:"
  cat "$1" >&2
}

# check_picture FILE: every address the picture shows is one of a transcript
# before it.
check_picture() {
  local address
  for address in $(addresses <"$1"); do
    if ! grep -q "$address" <<<"$samples"; then
      fault "the picture shows $address, which the transcript before it does not"
    fi
  done
}

# left_out_by_release MARK: why a block marked "on MARK" (Debian 12) is left
# out on this machine, or nothing where it runs here.
left_out_by_release() {
  local id version
  read -r id version <<<"${1,,}"
  if [[ $release != "$id $version" ]]; then
    echo "shows $1 only, and this is ${release:-a system without /etc/os-release}"
  fi
}

# translations_of DOCUMENT: each translation po4a writes of it, as "FILE
# LANGUAGE" (README.pt-BR.md pt_BR).
translations_of() {
  awk -v original="$1" '$1 == "[type:" && $3 == original {
    split($4, to, ":"); print to[2], to[1] }' "$source/translations/po4a.cfg"
}

# block_of FILE N: the Nth fenced block of a Markdown document, and the line
# its fence is on first.
block_of() {
  awk -v wanted="$2" '!open && /^```[a-z]*$/ { open = 1; n++; if (n == wanted) print NR; next }
    open && /^```$/ { open = 0; next }
    open && n == wanted { print }' "$1"
}

# run_translations N: the Nth block of each translation of the document,
# run in its language: a transcript that answers in the reader's language.
run_translations() {
  local translation language original=$document original_line=$block_line stem
  while read -r translation language; do
    document=$translation
    stem=$work/${document//\//_}-$1
    block_of "$source/$translation" "$1" >"$stem.block"
    block_line=$(head -n 1 "$stem.block")
    tail -n +2 "$stem.block" >"$stem.console.page"
    reader_locale=$language.UTF-8
    run_console "$stem.console.page"
    reader_locale=C
  done < <(translations_of "$original")
  document=$original
  block_line=$original_line
}

# read_document DOCUMENT: goes through one document's blocks.
read_document() {
  local line number=0 fence="" body needs="" on="" by_ci=0 lacking command blocks=0
  local in_language=0
  # Whether the transcript last read was left out: a picture rests on it.
  local transcript_left_out=0
  samples=""
  status=0
  while IFS= read -r line || [[ -n $line ]]; do
    number=$((number + 1))
    if [[ -z $fence ]]; then
      if [[ $line =~ ^\`\`\`([a-z]*)$ ]]; then
        fence=${BASH_REMATCH[1]:-none}
        blocks=$((blocks + 1))
        block_line=$number
        stem=$work/${document//\//_}-$block_line
        body=$stem.$fence.page
        : >"$body"
      elif [[ $line =~ ^'<!-- needs: '(.*)' -->'$ ]]; then
        needs+=" ${BASH_REMATCH[1]}"
      elif [[ $line =~ ^'<!-- on '(.*)' -->'$ ]]; then
        on=${BASH_REMATCH[1]}
      elif [[ $line == '<!-- .ci/run runs this -->' ]]; then
        by_ci=1
      elif [[ $line == "<!-- in the reader's language -->" ]]; then
        in_language=1
      elif [[ -n $line ]]; then
        needs=""
        on=""
        by_ci=0
        in_language=0
      fi
      continue
    fi
    if [[ $line != '```' ]]; then
      printf '%s\n' "$line" >>"$body"
      continue
    fi

    # A whole block has been read.
    # shellcheck disable=SC2086 # one program a word
    lacking=$(missing $needs)
    local left_out=""
    if ((by_ci)); then
      while IFS= read -r command; do
        # A line of its own, or one in a subshell of its own.
        if ! grep -qxF -e "$command" -e "($command)" "$source/.ci/run"; then
          fault ".ci/run does not run: $command"
        fi
      done <"$body"
      left_out=".ci/run runs it"
    elif [[ -n $on && -n $(left_out_by_release "$on") ]]; then
      left_out=$(left_out_by_release "$on")
    elif [[ -n $lacking && $fence != cpp && $fence != c && $fence != text ]]; then
      left_out="needs $lacking"
    elif [[ $fence == text ]] && ((transcript_left_out)); then
      left_out="rests on a block left out"
    elif [[ $fence == bat ]]; then
      left_out="a Windows console"
    fi
    if [[ -n $left_out ]]; then
      echo "left out ($left_out): $document:$block_line"
      if [[ $fence == console ]]; then
        transcript_left_out=1
      fi
    else
      case $fence in
        sh) run_sh "$body" ;;
        console)
          run_console "$body"
          samples+=$(cat "$body")$'\n'
          transcript_left_out=0
          if ((in_language)); then
            run_translations "$blocks"
          fi
          ;;
        cpp) check_quote "$body" "$tree"/pointer_*/main.cpp ;;
        c) check_quote "$body" "$tree"/memory_page/*.c ;;
        text) check_picture "$body" ;;
        *) fault "a block of '$fence', which this test cannot read" ;;
      esac
    fi
    fence=""
    needs=""
    on=""
    by_ci=0
    in_language=0
  done <"$source/$document"

  if [[ -n $fence ]]; then
    fault "the block is never closed"
  fi
}

faults=0
for document in "${documents[@]}"; do
  block_line=0
  read_document
done
if ((faults > 0)); then
  echo "$faults faults in ${documents[*]}" >&2
  exit 1
fi
echo "${documents[*]}: as written"
