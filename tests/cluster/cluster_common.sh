# Shared by the cluster tests: a work folder with the example plan and its scripts, the
# straight sweep to compare with, and the job script and commands of docs/experiments.md.
# Usage in a test: source this file with CLI and SOURCE set.

skip() {
  echo "skipped: $*"
  exit 77
}

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

WORK=$(mktemp -d "${TMPDIR:-/tmp}/veldmoor-cluster-XXXXXX")
# Daemons and job steps look into it under their own users.
chmod 755 "$WORK"
PATH="$(dirname "$CLI"):$PATH"
export PATH

# The example plan and every script it names, in a folder of their own.
work_prepare() {
  mkdir -p "$WORK/examples"
  cp "$SOURCE/examples/four-seeds.plan" "$WORK/examples/"
  local script
  for script in $(sed -n 's/^scripts *= *\[\(.*\)\].*/\1/p' "$SOURCE/examples/four-seeds.plan" |
                  tr -d '",'); do
    [ "$script" = none ] || cp "$SOURCE/examples/$script" "$WORK/examples/"
  done
}

# The straight sweep's runs.csv, for the split ones to equal.
straight_make() {
  (cd "$WORK" && veldmoor-cli sweep examples/four-seeds.plan --out straight --jobs 4 --quiet) ||
    fail "the straight sweep failed"
}

# The fenced block of docs/experiments.md that starts with "#!/bin/bash": the job script.
doc_job_script() {
  awk '/^```/ { if (inside) exit; fence = !fence; first = fence; next }
       fence && first { first = 0; if ($0 ~ /^#!\/bin\/bash/) inside = 1 }
       inside { print }' "$SOURCE/docs/experiments.md"
}

# The first line of docs/experiments.md that starts with the given words (or is just them).
doc_line() {
  grep -m1 -x -e "$1" -e "$1 .*" "$SOURCE/docs/experiments.md" | sed "s/ *#.*//"
}

tables_compare() {
  local split="$WORK/examples/four-seeds-out/runs.csv"
  [ -f "$split" ] || fail "no runs.csv after the split sweep"
  if ! cmp -s "$WORK/straight/runs.csv" "$split"; then
    diff "$WORK/straight/runs.csv" "$split" >&2
    fail "the split sweep's runs.csv differs from the straight sweep's"
  fi
  [ "$(wc -l < "$split")" -gt 1 ] || fail "runs.csv lists no run"
}
