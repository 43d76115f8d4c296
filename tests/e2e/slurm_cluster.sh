#!/usr/bin/env bash
# A real one-node Slurm cluster: the test starts munged, slurmctld and slurmd of its own in a
# temporary folder (a generated munge key, ports of its own, the node's CPUs from nproc),
# submits the README's job arrays for a sweep and a tolerance study with the merge of each
# after them (--dependency=afterok), waits for them, and checks that each merged CSV is byte
# for byte what the unsharded run gives. It stops every daemon it started. The daemons run as
# root, as CI runs the tests; elsewhere the test is skipped (exit status 77).
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "$2")
source "$src/tests/e2e/lib.sh.inc"
if [[ $(id -u) != 0 ]]; then
  echo "skipped: a Slurm cluster of the test's own needs root"
  exit 77
fi
for tool in munged slurmctld slurmd sbatch squeue sinfo scontrol; do
  command -v "$tool" >/dev/null ||
    { echo "e2e: $tool is missing (scripts/deps.sh installs slurm-wlm and munge)"; exit 1; }
done

e2e_workspace "$bin"
ws=$E2E_WS
run=$(mktemp -d)
chmod 700 "$run"
pids=()
stop_daemons() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  done
}
# Before the daemons: cancel every job of the cluster and wait (a few seconds) until none is
# left, then end any job step still running (slurmstepd, with what it started), which would
# otherwise outlive slurmd. The cluster's steps are told from those of another cluster on the
# machine by the configuration file in their environment, which they have from slurmd.
stop_jobs() {
  [[ -n ${SLURM_CONF:-} ]] || return 0
  timeout 5 scancel --partition=test 2>/dev/null || true
  e2e_poll 10 no_jobs || true
  local stepd
  for stepd in $(pgrep -x slurmstepd); do
    if tr '\0' '\n' 2>/dev/null <"/proc/$stepd/environ" | grep -qxF "SLURM_CONF=$SLURM_CONF"; then
      kill_tree "$stepd"
    fi
  done
}
no_jobs() { [[ -z $(timeout 5 squeue -h -o %i 2>/dev/null) ]]; }
kill_tree() {
  local child
  for child in $(pgrep -P "$1"); do kill_tree "$child"; done
  kill -9 "$1" 2>/dev/null || true
}
show_logs() {
  local log
  for log in "$run"/*.log; do echo "--- $log"; tail -n 20 "$log"; done
}
trap 'stop_jobs; stop_daemons; rm -rf "$ws" "$run"' EXIT

# munge: a key of the test's own and its socket in the temporary folder.
dd if=/dev/urandom of="$run/munge.key" bs=1024 count=1 status=none
chmod 400 "$run/munge.key"
munged --foreground --force --key-file="$run/munge.key" --socket="$run/munge.socket" \
  --pid-file="$run/munged.pid" --log-file="$run/munged.log" --seed-file="$run/munge.seed" >"$run/munged.out" 2>&1 &
pids+=($!)
e2e_poll 10 test -S "$run/munge.socket" || { echo "munged did not start"; show_logs; exit 1; }

# Two free ports for the controller and the node.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    (echo >"/dev/tcp/127.0.0.1/$port") 2>/dev/null || { echo "$port"; return; }
  done
  return 1
}
ctld_port=$(free_port)
node_port=$(free_port)
[[ $ctld_port != "$node_port" ]] || node_port=$((ctld_port + 1))
host=$(hostname -s)
# The node's CPUs from nproc; at least the two a job of the README's arrays asks for, which
# slurmd takes as configured (config_overrides) on a machine of one core.
cpus=$(nproc)
((cpus >= 2)) || cpus=2
mkdir -p "$run/state" "$run/spool"
cat >"$run/slurm.conf" <<EOF
ClusterName=vortanx-test
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$node_port
AuthType=auth/munge
AuthInfo=socket=$run/munge.socket
CredType=cred/munge
StateSaveLocation=$run/state
SlurmdSpoolDir=$run/spool
SlurmctldPidFile=$run/slurmctld.pid
SlurmdPidFile=$run/slurmd.pid
SlurmctldLogFile=$run/slurmctld.log
SlurmdLogFile=$run/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
EOF
export SLURM_CONF=$run/slurm.conf
slurmctld -D -f "$SLURM_CONF" >"$run/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D -f "$SLURM_CONF" -N "$host" >"$run/slurmd.out" 2>&1 &
pids+=($!)
node_idle() { [[ $(sinfo -h -n "$host" -o %T 2>/dev/null) == idle ]]; }
e2e_poll 45 node_idle || { echo "the node did not come up"; sinfo 2>&1 || true; show_logs; exit 1; }

mkdir "$run/bin"
ln -s "$bin" "$run/bin/vortanx"
export PATH="$run/bin:$PATH"

# The README's scripts and submissions, run in the workspace.
cd "$ws"
e2e_readme_block "$src" '#SBATCH --job-name=vortanx-sweep' >sweep.sh
e2e_readme_block "$src" '#SBATCH --job-name=vortanx-tolerance' >tolerance.sh
merges=()
for study in sweep tolerance; do
  e2e_readme_block "$src" "sbatch --parsable $study.sh" >"submit-$study.sh"
  merges+=("$(bash "submit-$study.sh" | tail -n 1)")
done

# Waits until no job of the test is left; a merge whose shards failed never becomes eligible.
jobs_done() {
  local left
  left=$(squeue -h -o '%i %r' 2>/dev/null) || return 1
  if grep -q DependencyNeverSatisfied <<<"$left"; then
    echo "a shard failed:"; cat slurm-*.out 2>/dev/null; exit 1
  fi
  [[ -z $left ]]
}
e2e_poll 60 jobs_done || { echo "jobs still queued:"; squeue; show_logs; exit 1; }

# Each merge ended well, and its CSV is the whole run's: the script's command without the
# shard, the job count and the redirect.
for id in "${merges[@]}"; do
  scontrol show job "$id" | grep -q 'JobState=COMPLETED' ||
    { echo "merge job $id:"; scontrol show job "$id"; cat slurm-*.out; exit 1; }
done
whole_command() {
  sed -n '/^vortanx/,/[^\\]$/p' "$1" | sed 's/\\$//' | tr -d '\n' |
    sed -E 's/ +/ /g; s/--jobs "[^"]*"//; s/--shard "[^"]*"//; s/>.*$//'
}
eval "$(whole_command sweep.sh)" >whole-sweep.csv
cmp ALL.CSV whole-sweep.csv || { echo "the merged sweep differs from the whole"; exit 1; }
eval "$(whole_command tolerance.sh) --csv WHOLE.CSV" >/dev/null
cmp TOL.CSV WHOLE.CSV || { echo "the merged tolerance study differs from the whole"; exit 1; }
[[ $(wc -l <ALL.CSV) -gt 100 && $(wc -l <TOL.CSV) -gt 100 ]]
echo ok
