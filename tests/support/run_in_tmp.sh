#!/bin/sh
# Runs a test program with TMPDIR set to a fresh folder inside the folder
# given first, so that the test binaries of two builds, and two cases of one
# binary run side by side, never share a temporary file (the log file of a
# test program is one). The user's cache folder is one inside it too, so
# that nothing a test keeps (the font matches) is read from or left in the
# user's own. The folder is removed when the run passes and kept for a look
# when it fails.
base=$1
shift
mkdir -p "$base"
TMPDIR=$(mktemp -d "$base/run-XXXXXX") || exit 1
export TMPDIR
XDG_CACHE_HOME=$TMPDIR/cache
export XDG_CACHE_HOME
"$@"
status=$?
[ "$status" -eq 0 ] && rm -rf "$TMPDIR"
exit "$status"
