#!/usr/bin/env bash
# The example plan split over GNU parallel as docs/experiments.md shows it, summarized, equals
# the straight sweep.  Usage: sweep_parallel_test.sh VELDMOOR_CLI SOURCE_DIR
set -uo pipefail
CLI=$1
SOURCE=$2
. "$SOURCE/tests/cluster/cluster_common.sh"
trap 'rm -rf "$WORK"' EXIT

command -v parallel >/dev/null 2>&1 || skip "GNU parallel is not installed (Debian package parallel)"
parallel --version 2>/dev/null | grep -q "GNU parallel" || skip "parallel here is not GNU parallel"

work_prepare
straight_make
split=$(doc_line "parallel --will-cite")
summarize=$(doc_line "veldmoor-cli sweep examples/four-seeds.plan --summarize")
[ -n "$split" ] && [ -n "$summarize" ] || fail "docs/experiments.md has no GNU parallel commands"
(cd "$WORK" && bash -c "$split") || fail "the split over GNU parallel failed: $split"
(cd "$WORK" && bash -c "$summarize --quiet") || fail "the summary failed: $summarize"
tables_compare
echo "GNU parallel: 4 tasks, runs.csv equals the straight sweep's"
