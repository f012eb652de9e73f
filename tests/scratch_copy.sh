# shellcheck shell=bash
# Sourced by the tests that work in a copy of the source tree (readme.sh,
# translations.sh): how they copy it, and how they end all they started.

# in_own_process_group SCRIPT ARG...: runs the rest of SCRIPT as a process
# group of its own, and ends that whole group as soon as this shell is gone,
# however it went: ctest at the test's timeout, a Ctrl-C, or a kill of this
# one process, after which nothing the test started may go on working or
# hold the test's output open. The watcher reads a pipe that only this shell
# holds, so it wakes when this shell dies, even by SIGKILL.
in_own_process_group() {
  if [[ -n ${POINTER_DEMOS_OWN_GROUP:-} ]]; then
    unset POINTER_DEMOS_OWN_GROUP
    return
  fi
  POINTER_DEMOS_OWN_GROUP=1 setsid bash "$@" &
  local worker=$! watcher
  # shellcheck disable=SC2034 # only held open, for the watcher to see it close
  exec {watcher}> >(read -r || true; kill -KILL -- "-$worker" 2>/dev/null)
  local status=0
  wait "$worker" || status=$?
  exit "$status"
}

# copy_source SOURCE BUILD DEST: the project's files into DEST. Where SOURCE
# is a git checkout, those git has (tracked, or new and not ignored), else all
# but .git and what builds left in the tree. Never BUILD, the build folder
# the test runs in, whatever its name and wherever it lies (inside the tree,
# CLion's cmake-build-debug or Visual Studio's out would otherwise be copied
# into itself as it grows, without end). The copy is the test's: writable
# whatever SOURCE's modes (a read-only share) and the umask, so the test
# writes in it and removes it again on the next run.
copy_source() {
  local source=$1 build=$2 dest=$3 inside="" file
  mkdir -p "$dest"
  build=$(realpath -m "$build")
  if [[ $build == "$source"/* ]]; then
    inside=${build#"$source"/}
  fi
  local -a files=()
  # Not git's own files, and nothing of another user's checkout that git
  # refuses to read (safe.directory): then all is copied as from a tarball.
  if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' file; do
      # A file deleted from the work tree but not yet from git's index.
      if [[ -n $inside && ($file == "$inside" || $file == "$inside"/*) ]] || [[ ! -e $source/$file && ! -L $source/$file ]]; then
        continue
      fi
      files+=("$file")
    done < <(git -C "$source" ls-files -z --cached --others --exclude-standard 2>/dev/null)
  fi
  if ((${#files[@]} == 0)); then
    # Without git, a reader's own builds lie in the tree too (the README's
    # build-debug, CLion's cmake-build-debug): a CMake build folder copied
    # with its cache stops the copy's own configure there, as that cache
    # names another source. So every folder that holds a CMakeCache.txt, at
    # any depth and whatever its name, is left out, and so is any build*
    # folder, which .gitignore says is a build's, as git would leave it out.
    # (memory_page's other ignored files, the pages memstep writes beside
    # their source, cannot be told by name from the tracked page.html, and
    # are harmless: memstep writes over its own pages.)
    while IFS= read -r -d '' file; do
      if [[ -n $inside && ($file == ./"$inside" || $file == ./"$inside"/*) ]]; then
        continue
      fi
      files+=("$file")
    done < <(cd "$source" && find . -mindepth 1 \( -name .git -o -type d -name 'build*' \
      -o -type d -exec test -f '{}/CMakeCache.txt' \; \) -prune -o -print0)
  fi
  if ((${#files[@]} > 0)); then
    printf '%s\0' "${files[@]}" | tar -C "$source" --null --no-recursion -T - -cf - | tar -C "$dest" -xf -
  fi
  chmod -R u+w "$dest"
}

# plain_folder NAME: a new folder of its own under $TMPDIR, or under /tmp
# where $TMPDIR's path is not plain, for work whose tools cannot take a
# blank, '#' or '$' in a path, wherever the source and build folders lie:
# po4a hands other programs its paths unquoted, and CMake builds nothing in a
# folder whose path holds a '#' (its Makefiles read the '#' as a comment,
# and it makes no package target there).
plain_folder() {
  local temporary=${TMPDIR:-/tmp}
  if [[ ! $temporary =~ ^[A-Za-z0-9/._-]+$ ]]; then
    temporary=/tmp
  fi
  mktemp -d "$temporary/pointer-demos-$1.XXXXXX"
}

# remove_copy DIR: removes a copy made by copy_source, or one an older run of
# the test left read-only.
remove_copy() {
  if [[ -e $1 ]]; then
    chmod -R u+w "$1"
    rm -rf "$1"
  fi
}
