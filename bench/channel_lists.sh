# shellcheck shell=bash
# Sourced by bench/run.sh and tests/bench/floor_calls.sh: the channel lists
# of the benchmarks.
#
#   generate LINES WIDTH > FILE
#
# Realistic lists: 2 m and 70 cm channels in kHz on the 12.5 kHz raster,
# simplex and repeater pairs, right-aligned in columns 1-8 and 11-18, CR LF
# line ends. A width above 18 pads every line with a memo to that many
# characters. The generator is deterministic.
generate() {
  awk -v lines="$1" -v width="$2" '
    function rnd(n) { seed = (seed * 16807) % 2147483647; return seed % n }
    function khz(f) { return (f == int(f)) ? sprintf("%d", f) : sprintf("%.1f", f) }
    BEGIN {
      seed = 20240601
      filler = ""
      if (width > 18) {
        while (length(filler) < width - 18) filler = filler "; channel memo "
        filler = substr(filler, 1, width - 18)
      }
      for (i = 0; i < lines; i++) {
        kind = rnd(10)
        if (kind < 4) {          # 2 m simplex, 144.000-146.000 MHz
          rx = 144000 + 12.5 * rnd(161); tx = rx
        } else if (kind < 6) {   # 2 m repeater, output 145.600-145.800, shift -600
          rx = 145600 + 12.5 * rnd(17); tx = rx - 600
        } else if (kind < 8) {   # 70 cm simplex, 430-440 MHz
          rx = 430000 + 12.5 * rnd(801); tx = rx
        } else {                 # 70 cm repeater, output 438.650-439.425, shift -7600
          rx = 438650 + 12.5 * rnd(63); tx = rx - 7600
        }
        printf "%8s  %8s%s\r\n", khz(rx), khz(tx), filler
      }
    }'
}
