#!/usr/bin/env bash
# Times the text writers in encodings short of Unicode, where every character beyond ASCII (and
# in Shift_JIS every character) is looked up among those the encoding writes as themselves: the
# people table of gen_data.py read and written as Markdown, CSV and YAML in Shift_JIS and as XML
# and HTML in ISO-8859-1, by the program on the console, under /usr/bin/time -v (wall seconds,
# user + system seconds, peak resident memory), once per output and binary.
#
# usage: bench/encoded_writers.sh MIROVANE [OTHER_MIROVANE ...] -- people-N.csv [people-M.csv ...]
# environment: OUT=/tmp/encoded-writers (files and logs)
set -u
OUT=${OUT:-/tmp/encoded-writers}
. "$(dirname "$0")/console_runs.sh"
read_binaries "$@"
set -- "${rest[@]}"
mkdir -p "$OUT/cfg"
export XDG_CONFIG_HOME=$OUT/cfg QT_QPA_PLATFORM=offscreen
printf 'input\toutput\tbinary\trc\twall_s\tcpu_s\tpeak_mib\tbytes\n'
for csv in "$@"; do
  csv=$(readlink -f "$csv")
  for writer in md:9:Shift_JIS csv:0:Shift_JIS yaml:7:Shift_JIS xml:5:ISO-8859-1 html:8:ISO-8859-1; do
    IFS=: read -r ext type enc <<< "$writer"
    out=$OUT/out.$ext
    doc=$OUT/$ext.transform
    cat > "$doc" <<DOC
<!DOCTYPE Mirovane>
<root><meta><version value="83"/><locale value="en_US"/><auto_run_on value="1"/></meta>
<inputs><input id="1" medium="0" header="1" path="$csv" file_type="0" alias="people" delimiter="1" quote="2" encoding="UTF-8" trim="0" simplify="0" ignore_empty="1" pos_v12="00"/></inputs>
<transforms/><outputs><output id="2" path="$out" file_type="$type" alias="out" line_endings="2" bom="0" write_header="1" enable_output="1" encoding="$enc" pos_v12="20050"/></outputs>
<charts/><notes/><connections><connection start_id="1" end_id="2"/></connections></root>
DOC
    for bin in "${bins[@]}"; do
      rm -f "$out"
      log=$OUT/time-$ext-$(basename "$csv")-$(echo "$bin" | md5sum | cut -c1-8).log
      printf '%s\t%s %s\t%s\t%s\t%s\n' "$(basename "$csv")" "$ext" "$enc" "$bin" "$(timed_run "$log" "$bin" -cli "$doc")" \
        "$(stat -c %s "$out" 2>/dev/null || echo -)"
      cp "$out" "$out.$(echo "$bin" | md5sum | cut -c1-8)" 2>/dev/null
    done
  done
done
