# A one-node Slurm cluster of Debian's own daemons (munged, slurmctld, slurmd, and slurmdbd with
# a MariaDB server of its own for the accounting that sacct reads) for the tests,
# sourced by a test that runs as root inside a network and PID namespace of its own
# (unshare --net --pid --fork --mount-proc): slurmctld listens on every address whatever it
# is told, so the namespace keeps it to a loopback no one else sees, and nothing the cluster
# starts outlives the namespace. Every file is in the folder given to cluster_start.
#
# cluster_start FOLDER     starts the daemons, sets SLURM_CONF, waits until the node is idle
# cluster_stop_controller  stops slurmctld alone, as when the controller is out of reach
# cluster_stop             cancels what is left, stops each daemon by its PID, then any other
#                          process of the namespace (slurmstepd outlives slurmd by design)
# slurm CMD ARGS...        a Slurm client, bounded in time (clients retry a dead controller)

CLUSTER_PIDS=()

cluster_log() { printf '%s: %s\n' "${0##*/}" "$*" >&2; }

slurm() { timeout 30 "$@"; }

# Waits up to $1 seconds for the command after it to succeed.
cluster_wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    if [ $SECONDS -ge $deadline ]; then return 1; fi
    sleep 0.1
  done
}

# Whether the process runs: a child that has exited but not been waited for (a zombie) does not.
cluster_running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [ "${stat:0:1}" != Z ]
}

cluster_daemons_alive() {
  local pid
  for pid in "${CLUSTER_PIDS[@]}"; do
    cluster_running "$pid" || return 1
  done
}

# Asked again on every call (a "$(squeue)" in cluster_wait_for's arguments would be asked once).
cluster_queue_empty() { [ -z "$(slurm squeue -h 2>/dev/null)" ]; }

cluster_node_idle() {
  cluster_daemons_alive || return 1
  [ "$(slurm sinfo -h -o %T 2>/dev/null)" = idle ]
}

cluster_start() {
  local root=$1
  CLUSTER_ROOT=$root
  mkdir -p "$root/munge-key" "$root/munge-run" "$root/slurm/state" "$root/slurm/spool" "$root/slurm/log"
  chmod 0700 "$root/munge-key"
  chmod 0755 "$root" "$root/munge-run"

  # The loopback, and a second address on it: with 127.0.0.1 alone Slurm's name lookups fail.
  ip link set lo up
  ip addr add 127.0.0.2/8 dev lo

  mungekey --create --keyfile="$root/munge-key/munge.key"
  munged --foreground --force --key-file="$root/munge-key/munge.key" --socket="$root/munge-run/munge.socket" \
    --pid-file="$root/munge-run/munged.pid" --log-file="$root/munge-run/munged.log" \
    --seed-file="$root/munge-run/munged.seed" >"$root/munge-run/munged.out" 2>&1 &
  CLUSTER_PIDS+=($!)
  cluster_wait_for 10 test -S "$root/munge-run/munge.socket" || { cluster_log "munged did not start"; return 1; }

  local node
  node=$(hostname -s)

  # Accounting: a MariaDB server of the cluster's own on the namespace's loopback (an empty data
  # folder, no privilege tables: nothing but slurmdbd can reach it), and slurmdbd, which keeps the
  # jobs' records there for sacct.
  mkdir -p "$root/accounting/db" "$root/accounting/dbd"
  mariadbd --no-defaults --user=root --datadir="$root/accounting/db" --socket="$root/accounting/db/mariadb.socket" \
    --bind-address=127.0.0.1 --port=3306 --skip-grant-tables --skip-log-bin --innodb-buffer-pool-size=32M \
    --log-error="$root/accounting/db/mariadb.log" --pid-file="$root/accounting/db/mariadb.pid" \
    >"$root/accounting/db/mariadb.out" 2>&1 &
  CLUSTER_PIDS+=($!)
  cluster_wait_for 60 eval "cluster_daemons_alive && test -S '$root/accounting/db/mariadb.socket'" ||
    { cluster_log "mariadbd did not start: $(tail -n 5 "$root/accounting/db/mariadb.log")"; return 1; }
  # slurmdbd reads slurmdbd.conf from SLURM_CONF's folder, and only one its user alone may read.
  cat >"$root/accounting/dbd/slurmdbd.conf" <<CONF
AuthType=auth/munge
AuthInfo=socket=$root/munge-run/munge.socket
DbdHost=$node
DbdAddr=127.0.0.1
DbdPort=6819
SlurmUser=root
StorageType=accounting_storage/mysql
StorageHost=127.0.0.1
StoragePort=3306
StorageUser=root
StorageLoc=slurm_accounting
PidFile=$root/accounting/dbd/slurmdbd.pid
LogFile=$root/accounting/dbd/slurmdbd.log
CONF
  chmod 0600 "$root/accounting/dbd/slurmdbd.conf"
  SLURM_CONF=$root/accounting/dbd/slurm.conf slurmdbd -D >"$root/accounting/dbd/slurmdbd.out" 2>&1 &
  CLUSTER_PIDS+=($!)
  cluster_wait_for 60 eval "cluster_daemons_alive && grep -q 'slurmdbd version .* started' '$root/accounting/dbd/slurmdbd.log'" ||
    { cluster_log "slurmdbd did not start: $(tail -n 5 "$root/accounting/dbd/slurmdbd.log")"; return 1; }

  export SLURM_CONF=$root/slurm/slurm.conf
  # Credentials live 10 s (cred_expire, 120 by default): Slurm holds a requeued job back that long,
  # until the node has let go of its first run's credential. The scheduler looks at pending jobs
  # every second (sched_interval, 60 by default), so a job whose hold has passed starts then.
  cat >"$SLURM_CONF" <<CONF
ClusterName=tesselon-test
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=6817
SlurmdPort=6818
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$root/munge-run/munge.socket,cred_expire=10
StateSaveLocation=$root/slurm/state
SlurmdSpoolDir=$root/slurm/spool
SlurmctldPidFile=$root/slurm/slurmctld.pid
SlurmdPidFile=$root/slurm/slurmd.pid
SlurmctldLogFile=$root/slurm/log/slurmctld.log
SlurmdLogFile=$root/slurm/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
AccountingStorageType=accounting_storage/slurmdbd
AccountingStorageHost=127.0.0.1
AccountingStoragePort=6819
AccountingStoragePass=$root/munge-run/munge.socket
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MailProg=/bin/true
MpiDefault=none
PlugStackConfig=$root/slurm/plugstack.conf
ReturnToService=2
SchedulerParameters=batch_sched_delay=0,sched_interval=1
MaxArraySize=1001
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=render Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
  : >"$root/slurm/plugstack.conf"

  slurmctld -D -f "$SLURM_CONF" >"$root/slurm/log/slurmctld.out" 2>&1 &
  CLUSTER_PIDS+=($!)
  CLUSTER_CONTROLLER=$!
  slurmd -D -f "$SLURM_CONF" >"$root/slurm/log/slurmd.out" 2>&1 &
  CLUSTER_PIDS+=($!)
  if ! cluster_wait_for 30 cluster_node_idle; then
    cluster_log "the node did not become idle; the daemons' logs:"
    tail -n 20 "$root"/slurm/log/* >&2
    return 1
  fi
}

# The node, its tasks and the accounting go on without slurmctld.
cluster_stop_controller() {
  kill -TERM "$CLUSTER_CONTROLLER"
  cluster_wait_for 30 eval "! cluster_running $CLUSTER_CONTROLLER" || kill -KILL "$CLUSTER_CONTROLLER" || true
  wait "$CLUSTER_CONTROLLER" 2>/dev/null || true
  local pids=() pid
  for pid in "${CLUSTER_PIDS[@]}"; do [ "$pid" = "$CLUSTER_CONTROLLER" ] || pids+=("$pid"); done
  CLUSTER_PIDS=("${pids[@]}")
  CLUSTER_CONTROLLER=
}

# Processes of this PID namespace other than this shell and its own children being reaped.
cluster_other_processes() {
  local entry pid
  for entry in /proc/[0-9]*; do
    pid=${entry#/proc/}
    [ "$pid" = "$$" ] || [ "$pid" = "$BASHPID" ] && continue
    [ -r "$entry/stat" ] && echo "$pid"
  done
}

cluster_stop() {
  local pid
  if [ -n "${SLURM_CONF:-}" ] && [ -n "${CLUSTER_CONTROLLER:-}" ] && cluster_daemons_alive; then
    slurm scancel --user=root >/dev/null 2>&1 || true
    cluster_wait_for 20 cluster_queue_empty || true
  fi
  # Reversed: slurmd, slurmctld, slurmdbd, mariadbd, then munged, whom the others ask to the end.
  for ((i = ${#CLUSTER_PIDS[@]} - 1; i >= 0; i--)); do
    pid=${CLUSTER_PIDS[i]}
    kill -TERM "$pid" 2>/dev/null || continue
    cluster_wait_for 10 eval "! cluster_running $pid" || kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  CLUSTER_PIDS=()
  for pid in $(cluster_other_processes); do
    cluster_log "stopping a left-over process $pid: $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    kill -KILL "$pid" 2>/dev/null || true
  done
}
