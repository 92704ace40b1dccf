#!/bin/sh
# Runs a test program with TMPDIR set to a fresh folder inside the folder
# given first, so that the test binaries of two builds, and two cases of one
# binary run side by side, never share a temporary file (the log file of a
# test program is one). The folder is removed when the run passes and kept
# for a look when it fails.
base=$1
shift
mkdir -p "$base"
TMPDIR=$(mktemp -d "$base/run-XXXXXX") || exit 1
export TMPDIR
"$@"
status=$?
[ "$status" -eq 0 ] && rm -rf "$TMPDIR"
exit "$status"
