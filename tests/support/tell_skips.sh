#!/bin/sh
# Run by ctest once the tests have run (CTEST_CUSTOM_POST_TEST): a line for every test this
# run skipped, with the reason it gave, which ctest's own lines leave out. $1 is ctest's log of
# the run; while ctest runs, that log is still being written under its temporary name.
log=$1
[ -f "$log.tmp" ] && log=$log.tmp
[ -f "$log" ] || exit 0
awk '
/^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, ": ") + 2); reason = ""; taking = 0; next }
/: Skipped$/ { taking = 1; next }
/^\[  SKIPPED \]/ { taking = 0; next }
taking && NF { reason = reason (reason == "" ? "" : " ") $0; next }
/^Skip regular expression found in output/ {
    print "Skipped " name ": " (reason == "" ? "(no reason given)" : reason)
}' "$log"
exit 0
