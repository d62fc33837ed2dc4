#!/usr/bin/env bash
# A real cluster, small: a one-node Slurm started here (munge, slurmctld and slurmd configured
# for this machine in a temporary folder, on loopback, stopped at the end by their own pids)
# runs the job script of docs/experiments.md on the example plan; summarized, its runs.csv
# equals the straight sweep's.  Usage: sweep_slurm_test.sh VELDMOOR_CLI SOURCE_DIR
set -uo pipefail
CLI=$1
SOURCE=$2
. "$SOURCE/tests/cluster/cluster_common.sh"

D="$WORK/slurm"
daemons_stop() {
  local pidfile pid
  for pidfile in "$D/slurmd.pid" "$D/slurmctld.pid" "$D/munge/munged.pid"; do
    [ -f "$pidfile" ] || continue
    pid=$(cat "$pidfile")
    [ -n "$pid" ] || continue
    kill "$pid" 2>/dev/null
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  done
}
trap 'daemons_stop; rm -rf "$WORK"' EXIT

for program in munged slurmctld slurmd sbatch sinfo; do
  command -v "$program" >/dev/null 2>&1 ||
    skip "Slurm cannot start here: $program is missing (Debian: slurmctld slurmd slurm-client munge)"
done
[ "$(id -u)" -eq 0 ] || skip "Slurm cannot start here: its daemons need root"

# Two free loopback ports, so that another Slurm on this machine is left alone.
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
ports=()
for port in $(seq $((20000 + RANDOM % 20000)) 1 $((45000 + RANDOM % 10000))); do
  port_free "$port" && ports+=("$port")
  [ ${#ports[@]} -eq 2 ] && break
done
[ ${#ports[@]} -eq 2 ] || skip "Slurm cannot start here: no free loopback port"

mkdir -p "$D/state" "$D/spool" "$D/log" "$D/munge"
chmod 755 "$D" "$D/munge"
dd if=/dev/urandom of="$D/munge/munge.key" bs=1024 count=1 status=none
chmod 600 "$D/munge/munge.key"
munged --key-file="$D/munge/munge.key" --socket="$D/munge/munge.socket" \
  --pid-file="$D/munge/munged.pid" --log-file="$D/munge/munged.log" \
  --seed-file="$D/munge/seed" >"$D/log/munged.out" 2>&1 ||
  skip "Slurm cannot start here: munged did not start ($(tail -1 "$D/log/munged.out"))"

HOST=$(hostname -s)
CPUS=$(nproc)
cat >"$D/slurm.conf" <<CONF
ClusterName=veldmoortest
SlurmctldHost=$HOST(127.0.0.1)
AuthType=auth/munge
AuthInfo=socket=$D/munge/munge.socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
SlurmctldPort=${ports[0]}
SlurmdPort=${ports[1]}
StateSaveLocation=$D/state
SlurmdSpoolDir=$D/spool
SlurmctldPidFile=$D/slurmctld.pid
SlurmdPidFile=$D/slurmd.pid
SlurmctldLogFile=$D/log/slurmctld.log
SlurmdLogFile=$D/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
MpiDefault=none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
NodeName=$HOST NodeAddr=127.0.0.1 CPUs=$CPUS State=UNKNOWN
PartitionName=debug Nodes=$HOST Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$D/slurm.conf"
slurmctld -i >"$D/log/slurmctld.out" 2>&1 ||
  skip "Slurm cannot start here: slurmctld did not start ($(tail -1 "$D/log/slurmctld.out"))"
slurmd >"$D/log/slurmd.out" 2>&1 ||
  skip "Slurm cannot start here: slurmd did not start ($(tail -1 "$D/log/slurmd.out"))"
ready=no
for _ in $(seq 60); do
  if [ "$(sinfo -h -o %T 2>/dev/null)" = idle ]; then ready=yes; break; fi
  sleep 0.5
done
[ $ready = yes ] || skip "Slurm cannot start here: the node did not come up ($(tail -1 "$D/log/slurmd.log" 2>/dev/null))"

work_prepare
straight_make
doc_job_script >"$WORK/four-seeds.sbatch"
grep -q '^#SBATCH --array' "$WORK/four-seeds.sbatch" || fail "docs/experiments.md has no job script"
summarize=$(doc_line "veldmoor-cli sweep examples/four-seeds.plan --summarize")
[ -n "$summarize" ] || fail "docs/experiments.md has no --summarize command"

(cd "$WORK" && timeout 600 sbatch --wait --quiet four-seeds.sbatch) || {
  cat "$WORK"/four-seeds-*.log >&2 2>/dev/null
  fail "the array job failed"
}
logs=$(ls "$WORK"/four-seeds-*.log 2>/dev/null | wc -l)
[ "$logs" -eq 4 ] || fail "$logs task logs, not 4"
(cd "$WORK" && bash -c "$summarize --quiet") || fail "the summary failed: $summarize"
tables_compare
echo "Slurm: an array of 4 tasks on a one-node cluster, runs.csv equals the straight sweep's"
