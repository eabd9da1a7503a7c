#!/usr/bin/env bash
# Times `korvala-cli shrink` against ImageMagick, libvips and Pillow doing the same work
# on a 6000 x 4000 photo, side by side in one run:
#   (a) precise 4:1 shrink, no sharpening, true colour, written uncompressed
#       (BMP; libvips writes PPM, as it has no BMP writer);
#   (b) the same mapped to an optimized 256-colour palette with Floyd-Steinberg
#       dithering, written as 8-bit BMP (libvips: palette PNG without compression);
# each once from a JPEG source and once from PPM in and out, so the processing is also
# compared without the JPEG codec. Every peer does the full work: the JPEG is decoded
# at full size (no shrink-on-load), and the 4:1 shrink is each tool's box average.
# Korvala's job (b) runs twice: with the optimized palette as chosen, and refined
# (--refine-palette on).
# Prints per tool the median wall time, the median CPU time (user + system; libvips
# uses every core), the peak memory (/usr/bin/time -v), and the PSNR of the result
# against Korvala's exact true-colour result of the same source: plain, and after a
# Gaussian blur of sigma 1 of both, which forgives the dither noise the eye averages
# out. Then Korvala's wall time as a ratio to the fastest peer, and the peak memory of
# Korvala and libvips shrinking a 100-megapixel JPEG. Not part of `make test`.
# Usage: bench/peers.sh [RUNS]   (default 5 runs per tool and job)
set -euo pipefail

runs=${1:-5}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/install-deps.sh --bench

build=build/bench
cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Release -DKORVALA_BENCH=ON -DKORVALA_TESTS=OFF >/dev/null
cmake --build $build --target korvala-cli >/dev/null
kv=$root/$build/cli/korvala-cli
im=convert-im6.q16
py=/usr/bin/python3  # the system one: it is the one with Pillow

work=$root/build/peers
mkdir -p "$work"
scripts/fetch-photos.sh "$work/src" coffee
src_jpg=$work/source.jpg
src_ppm=$work/source.ppm
if [ ! -f "$src_jpg" ] || [ ! -f "$src_ppm" ]; then
  $im "$work/src/coffee.png" -filter Lanczos -resize '6000x4000!' -quality 92 "$src_jpg"
  $im "$src_jpg" "$src_ppm"
fi

pillow_a='import sys
from PIL import Image
Image.open(sys.argv[1]).reduce(4).save(sys.argv[2])'
pillow_b='import sys
from PIL import Image
im = Image.open(sys.argv[1]).reduce(4).quantize(256, dither=Image.Dither.FLOYDSTEINBERG)
im.save(sys.argv[2]) if sys.argv[2].endswith(".bmp") else im.convert("RGB").save(sys.argv[2])'

kv_common=(-q --width 25% --precision precise --sharpen 0 --border none)

# Command of TOOL for JOB (a or b) from IN to OUT_BASE.<ext> in cmd, the file it writes
# in out_file; prints nothing and fails when the tool cannot do the job.
command_of() {
  local tool=$1 job=$2 in=$3 out=$4 ext=$5
  # Uncompressed BMP of the classic kind, binary PPM.
  local kv_out=(-o "$out.$ext" --pxm-binary on) im_out=("$out.$ext")
  out_file=$out.$ext
  [ "$ext" = bmp ] && im_out=(-type "$([ "$job" = a ] && echo TrueColor || echo Palette)" -compress none "bmp3:$out.$ext")
  case "$tool/$job" in
    korvala/a) cmd=("$kv" shrink "$in" "${kv_out[@]}" "${kv_common[@]}" --colors truecolor) ;;
    korvala/b) cmd=("$kv" shrink "$in" "${kv_out[@]}" "${kv_common[@]}" --colors optimized8 --optimized-size 256
                    --optimized-include-sys off --dither on) ;;
    korvala-refined/b) cmd=("$kv" shrink "$in" "${kv_out[@]}" "${kv_common[@]}" --colors optimized8 --optimized-size 256
                            --optimized-include-sys off --dither on --refine-palette on) ;;
    korvala-refined/a) return 1 ;;
    imagemagick/a) cmd=($im "$in" -scale 25% "${im_out[@]}") ;;
    imagemagick/b) cmd=($im "$in" -scale 25% -dither FloydSteinberg -colors 256 "${im_out[@]}") ;;
    libvips/a) cmd=(vips shrink "$in" "$out.ppm" 4 4); out_file=$out.ppm ;;
    libvips/b) [ "$ext" = bmp ] || return 1
               out_file=$out.png
               cmd=(vips shrink "$in" "$out.png[palette,Q=100,dither=1,compression=0]" 4 4) ;;
    pillow/a) cmd=("$py" -c "$pillow_a" "$in" "$out.$ext") ;;
    pillow/b) cmd=("$py" -c "$pillow_b" "$in" "$out.$ext") ;;
  esac
}

# PSNR in dB of OUT against REF, plain and after a sigma 1 blur of both: "plain blurred".
psnr() {
  local ref=$1 out=$2 plain blurred
  plain=$(compare-im6.q16 -metric PSNR "$ref" "$out" null: 2>&1 || true)
  $im "$out" -gaussian-blur 0x1 "$work/blur-out.ppm"
  [ "$ref.blur.ppm" -nt "$ref" ] || $im "$ref" -gaussian-blur 0x1 "$ref.blur.ppm"
  blurred=$(compare-im6.q16 -metric PSNR "$ref.blur.ppm" "$work/blur-out.ppm" null: 2>&1 || true)
  printf '%.2f %.2f' "${plain%% *}" "${blurred%% *}"
}

median() { sort -g | awk '{ v[NR] = $1 } END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One row per tool: median wall seconds, median CPU seconds, peak resident MB, PSNR
# against REF plain and blurred.
time_job() {
  local job=$1 in=$2 ext=$3 label=$4 ref=$5
  local fastest_peer="" kv_wall=""
  local rows=()
  for tool in korvala korvala-refined imagemagick libvips pillow; do
    if ! command_of "$tool" "$job" "$in" "$work/out-$tool-$job" "$ext"; then
      [ "$tool" = korvala-refined ] || rows+=("| $label | $tool | n/a | | | | |")
      continue
    fi
    local walls=() cpus=() peak=0
    for ((r = 0; r < runs; r++)); do
      /usr/bin/time -v -o "$work/time.txt" "${cmd[@]}" >/dev/null 2>"$work/err.txt" || {
        echo "$tool failed on job $job ($label):" >&2
        cat "$work/err.txt" >&2
        exit 1
      }
      wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
             awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = 60 * s + $i; print s }')
      user=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
      sys=$(sed -n 's/.*System time (seconds): //p' "$work/time.txt")
      rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
      walls+=("$wall")
      cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
      [ "$rss" -gt "$peak" ] && peak=$rss
    done
    local w c
    w=$(printf '%s\n' "${walls[@]}" | median)
    c=$(printf '%s\n' "${cpus[@]}" | median)
    local q
    q=$(psnr "$ref" "$out_file")
    if [ "$tool" = korvala ]; then
      kv_wall=$w
    elif [ "$tool" = korvala-refined ]; then
      :
    elif [ -z "$fastest_peer" ] || awk -v a="$w" -v b="$fastest_peer" 'BEGIN { exit !(a < b) }'; then
      fastest_peer=$w
    fi
    rows+=("| $label | $tool | $w | $c | $((peak / 1024)) | ${q% *} | ${q#* } |")
  done
  printf '%s\n' "${rows[@]}"
  echo "| $label | korvala / fastest peer | $(awk -v a="$kv_wall" -v b="$fastest_peer" 'BEGIN { printf "%.2f", a / b }') | | | | |"
}

# Korvala's exact true-colour result of IN, the reference of every PSNR.
reference_of() {
  local in=$1 ref=$2
  [ "$ref" -nt "$in" ] && [ "$ref" -nt "$kv" ] && return 0
  "$kv" shrink "$in" -o "$ref" --pxm-binary on "${kv_common[@]}" --colors truecolor
}

echo "Source: 6000 x 4000 photo; $runs runs per tool; $(nproc) cores; $(lscpu | sed -n 's/^Model name: *//p')"
echo "Load before the runs: $(uptime | sed 's/.*load average: //')"
echo "Korvala's memory: a JPEG is decoded while it is shrunk (a ring of at most 16 MB of rows),"
echo "so about three 1500 x 1000 results (13.5 MB) + 16 MB; a source without a row decoder is loaded whole (72 MB)"
echo
reference_of "$src_jpg" "$work/ref-jpg.ppm"
reference_of "$src_ppm" "$work/ref-ppm.ppm"
echo "| job | tool | wall s (median) | CPU s (median) | peak MB | PSNR dB | PSNR dB, σ 1 blur |"
echo "|---|---|---|---|---|---|---|"
time_job a "$src_jpg" bmp "(a) JPEG → true colour BMP" "$work/ref-jpg.ppm"
time_job b "$src_jpg" bmp "(b) JPEG → optimized 256 FS BMP" "$work/ref-jpg.ppm"
time_job a "$src_ppm" ppm "(a) PPM → true colour PPM" "$work/ref-ppm.ppm"
time_job b "$src_ppm" ppm "(b) PPM → optimized 256 FS PPM" "$work/ref-ppm.ppm"

# Memory bound by the result, not the source: a 100-megapixel JPEG to 1500 pixels wide.
big_jpg=$work/source-100mp.jpg
[ -f "$big_jpg" ] || "$py" -c 'import sys
from PIL import Image
Image.open(sys.argv[1]).resize((12000, 8400), Image.BILINEAR).save(sys.argv[2], quality=90)' "$src_jpg" "$big_jpg"
echo
echo "| 12000 x 8400 JPEG → 1500 x 1050 true colour | wall s | peak MB |"
echo "|---|---|---|"
for tool in korvala libvips; do
  case $tool in
    korvala) cmd=("$kv" shrink "$big_jpg" -o "$work/out-big.bmp" -q --width 1500 --precision precise --sharpen 0
                  --border none --colors truecolor) ;;
    libvips) cmd=(vips shrink "$big_jpg" "$work/out-big.ppm" 8 8) ;;
  esac
  /usr/bin/time -v -o "$work/time.txt" "${cmd[@]}" >/dev/null 2>&1
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt" |
         awk -F: '{ s = 0; for (i = 1; i <= NF; ++i) s = 60 * s + $i; print s }')
  echo "| $tool | $wall | $(($(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt") / 1024)) |"
done
echo
echo "Load after the runs: $(uptime | sed 's/.*load average: //')"
