# Sourced by the benchmarks that time the program on the console (wide_names.sh,
# encoded_writers.sh). read_binaries: the binaries before "--" into the array bins, the rest left in
# rest. timed_run LOG COMMAND...: runs the command under /usr/bin/time -v (its output in LOG.out, the
# timing in LOG) and prints rc, wall seconds, user + system seconds and peak MiB, tab-separated.
read_binaries() {
  bins=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do bins+=("$(readlink -f "$1")"); shift; done
  [ $# -gt 0 ] && shift
  rest=("$@")
}

timed_run() {
  local log=$1 rc wall cpu peak
  shift
  /usr/bin/time -v "$@" > "$log.out" 2> "$log"
  rc=$?
  wall=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, t, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + t[i]; print s}' "$log")
  cpu=$(awk -F': ' '/User time/ {u = $2} /System time/ {s = $2} END {print u + s}' "$log")
  peak=$(awk -F': ' '/Maximum resident/ {printf "%.0f", $2 / 1024}' "$log")
  printf '%s\t%s\t%s\t%s' "$rc" "${wall:-timeout}" "${cpu:--}" "${peak:--}"
}
