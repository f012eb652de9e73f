#!/usr/bin/env bash
# What copy_source (scratch_copy.sh) copies of a source tree, for the tests
# that work in a copy (readme.sh, translations.sh), on small trees made here:
#
#   tests/scratch_copy_cases.sh
#
# Without git, as unpacked from a downloaded archive: every file but .git,
# every CMake build folder (one that holds a CMakeCache.txt, at any depth,
# whatever its name), any build* folder (.gitignore's), and the test's own
# build folder. In a git checkout, where git is found: what git has, tracked
# or new and not ignored, less a file deleted from the work tree and the
# test's own build folder. Each case fails on the first file too many or too
# few, by name.
#
# What it assumes of the machine: a writable temporary folder ($TMPDIR, or
# /tmp where $TMPDIR's path is not plain).
set -euo pipefail

# shellcheck source=tests/scratch_copy.sh
. "$(dirname "$0")/scratch_copy.sh"

work=$(plain_folder scratch-copy)
trap 'remove_copy "$work"' EXIT
# No checkout that holds the temporary folder is taken for the trees'.
export GIT_CEILING_DIRECTORIES=$work

faults=0

# put TREE FILE...: each FILE, made with its folders, holding its own name.
put() {
  local tree=$1 file
  shift
  for file in "$@"; do
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$file" >"$tree/$file"
  done
}

# expect CASE TREE BUILD FILE...: copy_source of TREE, with the test's build
# folder BUILD, copies exactly the FILEs, each as it is in TREE.
expect() {
  local name=$1 tree=$2 build=$3 copy=$work/$1.copy file
  shift 3
  copy_source "$tree" "$build" "$copy"
  local got want
  got=$(cd "$copy" && find . -type f -printf '%P\n' | LC_ALL=C sort)
  want=$(printf '%s\n' "$@" | LC_ALL=C sort)
  if [[ $got != "$want" ]]; then
    echo "$name: copied what it should not, or not what it should (< wanted, > copied):" >&2
    diff <(printf '%s\n' "$want") <(printf '%s\n' "$got") | grep '^[<>]' >&2 || true
    faults=$((faults + 1))
    return
  fi
  for file in "$@"; do
    if ! cmp -s "$tree/$file" "$copy/$file"; then
      echo "$name: $file is not copied as it is" >&2
      faults=$((faults + 1))
    fi
  done
}

# The project's files, as an archive or a checkout holds them; names with a
# blank, a leading dash and a glob's characters among them.
sources=(CMakeLists.txt README.md src/main.cpp 'odd folder/a b.txt' -dash.txt '[ab]*?.txt'
  memory_page/swap.c memory_page/page.html deep/er/kept.txt notes/CMakeCache.txt.orig)

# Without git. Its leftovers: a .git (whose files, if any, are not a
# checkout's), the README's build-debug, CLion's cmake-build-debug, a build
# deep in the tree under a name of its own, a build* folder whose configure
# never wrote its cache, and the folder the test builds in, which holds no
# cache yet.
plain=$work/plain
put "$plain" "${sources[@]}" .git/HEAD build-debug/CMakeCache.txt build-debug/memstep/bin/memstep \
  cmake-build-debug/CMakeCache.txt cmake-build-debug/Makefile deep/er/out/CMakeCache.txt deep/er/out/a.o \
  'odd folder/[x]/CMakeCache.txt' build-empty/CMakeFiles/CMakeOutput.log ours/Testing/Temporary/LastTest.log
expect without_git "$plain" "$plain/ours" "${sources[@]}"

# A build folder outside the tree leaves the tree's own folders as they are.
expect without_git_build_outside "$plain" "$work/elsewhere" "${sources[@]}" ours/Testing/Temporary/LastTest.log

if command -v git >/dev/null; then
  checkout=$work/checkout
  git init -q "$checkout"
  put "$checkout" "${sources[@]}" tracked-then-deleted.txt
  git -C "$checkout" add -- CMakeLists.txt src/main.cpp memory_page/page.html tracked-then-deleted.txt
  # The project's own, which a tracked page.html stands under.
  printf 'build*/\n/memory_page/*.html\n' >"$checkout/.gitignore"
  git -C "$checkout" add -- .gitignore
  rm "$checkout/tracked-then-deleted.txt"
  put "$checkout" build-debug/CMakeCache.txt memory_page/swap.html ours/CMakeCache.txt ours/Makefile
  expect git_checkout "$checkout" "$checkout/ours" "${sources[@]}" .gitignore
else
  echo "git not found: the git checkout's case is left out"
fi

if ((faults > 0)); then
  echo "$faults faults in what copy_source copies" >&2
  exit 1
fi
echo "copy_source: every case copied what it should"
