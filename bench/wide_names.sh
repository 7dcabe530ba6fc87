#!/usr/bin/env bash
# Times a CSV of N columns all named "1", one row, written as XML by the program on the console:
# every column's element name is made an XML name ("_1") and numbered apart from the others
# ("_1_2", "_1_3" ...). With NAMES=nested the columns are named c1.v, c2.v ... instead: N elements
# of one child each, found by their names as the columns' paths are laid out. Each size is run by
# every binary given, under /usr/bin/time -v: wall seconds, user + system seconds, peak resident
# memory, and the bytes written.
#
# usage: bench/wide_names.sh MIROVANE [OTHER_MIROVANE ...] -- N [N ...]
#   e.g. bench/wide_names.sh old/build/mirovane build/mirovane -- 5000 20000 435761
# environment: OUT=/tmp/wide-names (files and logs), TIMEOUT=600 (seconds a run may take),
#   NAMES=one (every column "1") or nested (c1.v, c2.v ...), FORMAT=xml or json
set -u
OUT=${OUT:-/tmp/wide-names}
TIMEOUT=${TIMEOUT:-600}
. "$(dirname "$0")/console_runs.sh"
read_binaries "$@"
set -- "${rest[@]}"
mkdir -p "$OUT/cfg"
export XDG_CONFIG_HOME=$OUT/cfg QT_QPA_PLATFORM=offscreen
printf 'columns\tbinary\trc\twall_s\tcpu_s\tpeak_mib\tbytes\n'
for n in "$@"; do
  csv=$OUT/wide-$n.csv
  python3 - "$n" "$csv" "${NAMES:-one}" <<'PY'
import sys
n, path, names = int(sys.argv[1]), sys.argv[2], sys.argv[3]
with open(path, "w") as f:
    f.write(",".join(["1"] * n if names == "one" else ["c%d.v" % i for i in range(n)]) + "\n")
    f.write(",".join(str(i % 10) for i in range(n)) + "\n")
PY
  doc=$OUT/wide-$n.transform
  type=5
  [ "${FORMAT:-xml}" = json ] && type=4
  out=$OUT/wide-$n.${FORMAT:-xml}
  sed -e "s|@CSV@|$csv|" -e "s|@OUTPUT@|$out|" -e "s|@TYPE@|$type|" "$(dirname "$0")/wide_names.transform" > "$doc"
  for bin in "${bins[@]}"; do
    rm -f "$out"
    log=$OUT/time-$n-$(echo "$bin" | md5sum | cut -c1-8).log
    printf '%s\t%s\t%s\t%s\n' "$n" "$bin" "$(timed_run "$log" timeout "$TIMEOUT" "$bin" -cli "$doc")" \
      "$(stat -c %s "$out" 2>/dev/null || echo -)"
  done
done
