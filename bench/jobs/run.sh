#!/usr/bin/env bash
# Times the everyday jobs (j1 Pivot, j2 Calculate + Concat Cols, j3 Lookup, j4 Replace with a
# regular expression + Count, j5 Sort + Sample Top 1000, j6 Stack of two files + Copy Cols +
# Unique + Remove Cols + Rename Cols + Sort, j7 the same with the largest, the sum and the smallest
# per country, j8 Lookup of the first email of each id of a second file of people, the top read
# first, j9 the same with the bottom read first and the top streamed) in the program and in the
# Polars and DuckDB runners, then checks that every tool wrote the same rows (compare.py), and that
# the program and BASE_CMD wrote the same bytes where both ran. j6 to j9 take people-N.csv twice
# (a second link to it).
#
# usage: bench/jobs/run.sh N                N = rows of DATA/people-N.csv (1000000, 10000000)
#
# environment (all optional):
#   DATA=/work/data-1m        folder holding people-N.csv and countries.csv (the peer bench's
#                             data: python3 <shared>/bench/gen_data.py N --out DATA)
#   OUT=/tmp/jobs-out         outputs and logs; every output is deleted once checked
#   RUNS=3                    runs per job and tool; the median is reported
#   JOBS="j1 j2 j3 j4 j5 j6 j7 j8 j9"   TOOLS="mirovane polars duckdb"
#   MIROVANE_CMD=mirovane     the program; run as QT_QPA_PLATFORM=offscreen $MIROVANE_CMD -cli DOC
#   BASE_CMD                  another build of the program (say main's before a change), timed as the
#                             tool "base" when TOOLS names it; it is not a peer in the ratio
#   PEERS_DIR                 folder whose node_modules holds nodejs-polars and @duckdb/node-api
#                             (default: the peer bench's)
#   LOCK=/tmp/tenm.lock       from five million rows up every run holds this lock (flock),
#                             so only one such run uses the machine's memory at a time
#   XDG_CONFIG_HOME           the program's settings folder (default $OUT/cfg: a clean one)
# Timed with /usr/bin/time -v: wall, user + system, peak resident memory.
# writes $OUT/jobs-N.tsv (every run) and prints the table (median of the runs).
set -u
HERE=$(cd "$(dirname "$0")" && pwd)
N=${1:?usage: run.sh N}
DATA=${DATA:-/work/data-1m}
OUT=${OUT:-/tmp/jobs-out}
RUNS=${RUNS:-3}
JOBS=${JOBS:-"j1 j2 j3 j4 j5 j6 j7 j8 j9"}
TOOLS=${TOOLS:-"mirovane polars duckdb"}
MIROVANE_CMD=${MIROVANE_CMD:-mirovane}
BASE_CMD=${BASE_CMD:-}
PEERS_DIR=${PEERS_DIR:-/work/shared/bench/peers}
LOCK=${LOCK:-/tmp/tenm.lock}
export XDG_CONFIG_HOME=${XDG_CONFIG_HOME:-$OUT/cfg}
export NODE_PATH=$PEERS_DIR/node_modules
PEOPLE=$DATA/people-$N.csv
COUNTRIES=$DATA/countries.csv
[ -s "$PEOPLE" ] && [ -s "$COUNTRIES" ] || { echo "no $PEOPLE or $COUNTRIES"; exit 1; }
mkdir -p "$OUT/links" "$OUT/logs" "$XDG_CONFIG_HOME"
ln -sf "$(readlink -f "$PEOPLE")" "$OUT/links/people.csv"
ln -sf "$(readlink -f "$COUNTRIES")" "$OUT/links/countries.csv"
ln -sf "$(readlink -f "$PEOPLE")" "$OUT/links/people2.csv"
RAW=$OUT/jobs-$N.tsv
printf 'job\ttool\trun\trc\twall_s\tcpu_s\tpeak_mb\n' > "$RAW"

pct() { python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe=""))' "$1"; }
locked=()
[ "$N" -ge 5000000 ] && locked=(flock "$LOCK")

run_one() {   # job tool run -> one line of $RAW; output $OUT/<tool>-<job>.csv
  local job=$1 tool=$2 run=$3 out=$OUT/$2-$1.csv log=$OUT/logs/$2-$1-$3
  local cmd
  rm -f "$out"
  case $tool in
    mirovane|base)
      local program=$MIROVANE_CMD
      [ "$tool" = base ] && program=${BASE_CMD:?TOOLS names base: set BASE_CMD}
      sed -e "s#@DATA@#$(pct "$OUT/links")#g" -e "s#@OUT@#$(pct "$OUT")#g" \
          -e "s#%2F$job.csv#%2F$tool-$job.csv#" "$HERE/$job.transform" > "$OUT/$tool-$job.transform"
      cmd=(env QT_QPA_PLATFORM=offscreen "$program" -cli "$OUT/$tool-$job.transform") ;;
    *) local second=$OUT/links/countries.csv
       case $job in j6|j7|j8|j9) second=$OUT/links/people2.csv ;; esac
       cmd=(node "$HERE/$tool/$job.js" "$OUT/links/people.csv" "$second" "$out") ;;
  esac
  "${locked[@]}" /usr/bin/time -v -o "$log.time" "${cmd[@]}" > "$log.out" 2> "$log.err"
  local rc=$?
  [ $rc -eq 0 ] && [ ! -s "$out" ] && rc=3   # a console run exits 0 even when an item fails
  python3 - "$log.time" "$job" "$tool" "$run" "$rc" >> "$RAW" <<'PY'
import re, sys
t = open(sys.argv[1]).read()
def num(label):
    m = re.search(re.escape(label) + r": (\S+)", t)
    return m.group(1) if m else "0"
parts = [float(p) for p in num("Elapsed (wall clock) time (h:mm:ss or m:ss)").split(":")]
wall = sum(p * 60 ** i for i, p in enumerate(reversed(parts)))
cpu = float(num("User time (seconds)")) + float(num("System time (seconds)"))
peak = int(num("Maximum resident set size (kbytes)")) / 1024
print("\t".join(sys.argv[2:6] + ["%.2f" % wall, "%.2f" % cpu, "%.0f" % peak]))
PY
}

# The tools take turns run by run, so that a change of load falls on all of them alike.
for job in $JOBS; do
  for run in $(seq "$RUNS"); do
    for tool in $TOOLS; do run_one "$job" "$tool" "$run"; done
  done
  outs=(); for tool in $TOOLS; do [ -s "$OUT/$tool-$job.csv" ] && outs+=("$OUT/$tool-$job.csv"); done
  echo "== $job: $(python3 "$HERE/compare.py" "${outs[@]}" | tr '\n' ' ')"
  if [ -s "$OUT/mirovane-$job.csv" ] && [ -s "$OUT/base-$job.csv" ]; then
    cmp -s "$OUT/mirovane-$job.csv" "$OUT/base-$job.csv" && echo "   $job: the same bytes as base" \
      || echo "   $job: DIFFERS from base"
  fi
  rm -f "${outs[@]}"
done

python3 - "$RAW" "$TOOLS" <<'PY'
import csv, statistics, sys
rows = list(csv.DictReader(open(sys.argv[1]), delimiter="\t"))
tools = sys.argv[2].split()
med = {}
for r in rows:
    med.setdefault((r["job"], r["tool"]), []).append(r)
print("| job | tool | wall s | user+sys s | peak MB | wall / fastest peer |")
print("|---|---|---|---|---|---|")
for job in dict.fromkeys(r["job"] for r in rows):
    walls = {}
    for tool in tools:
        rs = med.get((job, tool), [])
        if not rs or any(r["rc"] != "0" for r in rs):
            continue
        walls[tool] = statistics.median(float(r["wall_s"]) for r in rs)
    peers = [w for t, w in walls.items() if t.split("-")[0] not in ("mirovane", "base")]
    for tool in tools:
        rs = med.get((job, tool), [])
        if not rs:
            continue
        bad = [r["rc"] for r in rs if r["rc"] != "0"]
        if bad:
            print("| %s | %s | error %s | | | |" % (job, tool, bad[0]))
            continue
        cpu = statistics.median(float(r["cpu_s"]) for r in rs)
        peak = statistics.median(float(r["peak_mb"]) for r in rs)
        ratio = "%.2f x" % (walls[tool] / min(peers)) if peers else ""
        print("| %s | %s | %.2f | %.2f | %.0f | %s |" % (job, tool, walls[tool], cpu, peak, ratio))
PY
