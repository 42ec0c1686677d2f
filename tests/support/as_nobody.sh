#!/bin/sh
# Runs a test binary as the user nobody (uid and gid 65534, no other groups) from a fresh
# folder of its own that nobody owns, and removes that folder after. The build folder may sit
# in a home nobody cannot enter (root's /root is mode 700): the test must never need to go
# back into it. setpriv keeps root's rights until it starts the binary, so the binary itself
# may lie anywhere.
dir=$(mktemp -d /tmp/varlo-as-nobody-XXXXXX) || exit 1
chown 65534:65534 "$dir" || { rmdir "$dir"; exit 1; }
cd "$dir" || exit 1
setpriv --reuid=65534 --regid=65534 --clear-groups "$@"
status=$?
cd / && rm -rf "$dir"
exit "$status"
