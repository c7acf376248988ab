#!/usr/bin/env bash
# Prints a commit of the tree's tracked files as they are now (git stash create, which changes
# nothing in the tree), or HEAD where they are as committed: what the packages' and the
# reproducibility test's builds unpack with git archive. The commit is made under a fixed name,
# so that a clone without a configured identity can make it; the archive holds only the files.
# Usage: tree_snapshot.sh SOURCE_DIR
set -euo pipefail
snapshot=$(GIT_AUTHOR_NAME=snapshot GIT_AUTHOR_EMAIL=snapshot@invalid GIT_COMMITTER_NAME=snapshot \
  GIT_COMMITTER_EMAIL=snapshot@invalid git -C "$1" stash create)
echo "${snapshot:-HEAD}"
