#!/usr/bin/env bash
# 1,000 EAN-13 labels on A4 sheets of 3 x 8 (70 x 37.125 mm), the factory
# design, printed to one PDF at 300 dpi by barcode-cli; and the same job done
# by a vector label program, glabels-3-batch, on a design of the same
# geometry written here. Both run in turns in one go; the medians of each and
# their ratios are printed.
#
#   bench/sheet_vs_peer.sh [BUILD_DIR] [ROUNDS]      (default: build, 5)
#
# Needs a build with the targets barcode-cli and make_sheet_settings. Installs
# the Debian package glabels for itself when it is missing (root, or sudo);
# nothing else uses it.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
rounds=${2:-5}
cli="$build/program/barcode-cli"
make_settings="$build/bench/make_sheet_settings"
qty=1000
for tool in "$cli" "$make_settings"; do
  [ -x "$tool" ] || { echo "sheet_vs_peer: $tool is missing; build barcode-cli and make_sheet_settings" >&2; exit 2; }
done
[ -x /usr/bin/time ] || { echo "sheet_vs_peer: /usr/bin/time is missing (package time)" >&2; exit 2; }

if ! command -v glabels-3-batch >/dev/null; then
  echo "sheet_vs_peer: installing glabels for the comparison" >&2
  sudo=""; [ "$(id -u)" -ne 0 ] && sudo=sudo
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends glabels >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# glabels files the templates of the designs it opens among the user's own.
export XDG_CONFIG_HOME="$work/config"

"$make_settings" "$work/sheet.mdb" 8 3
# The codes barcode-cli's sequence makes: 697123400001 counting up.
for ((i = 1; i <= qty; i++)); do printf '6971234%05d\n' "$i"; done >"$work/codes.csv"

# The peer's design: the factory label's parts (a title line above an EAN-13
# with its digits) in cells of the same size on A4.
affine='a0="1" a1="0" a2="0" a3="1" a4="0" a5="0"'
cat >"$work/sheet.glabels" <<EOF
<?xml version="1.0"?>
<Glabels-document xmlns="http://glabels.org/xmlns/3.0/">
  <Template brand="BarcodeBench" part="EAN-3x8" size="A4" description="70 x 37.125 mm, 3 x 8">
    <Meta category="label"/>
    <Label-rectangle id="0" width="70mm" height="37.125mm" round="0mm" x_waste="0mm" y_waste="0mm">
      <Markup-margin size="0mm"/>
      <Layout nx="3" ny="8" x0="0mm" y0="0mm" dx="70mm" dy="37.125mm"/>
    </Label-rectangle>
  </Template>
  <Objects id="0" rotate="False">
    <Object-text x="2mm" y="0.5mm" w="66mm" h="4mm" justify="Center" valign="Top" auto_shrink="False" $affine>
      <Span font_family="WenQuanYi Zen Hei" font_size="7" font_weight="Regular" font_italic="False" color="0x000000ff" line_spacing="1">商品名称：示例商品</Span>
    </Object-text>
    <Object-barcode x="1mm" y="4.5mm" w="68mm" h="32mm" backend="gnu-barcode" style="EAN-13" text="True" checksum="True" color="0x000000ff" field="1" $affine/>
  </Objects>
  <Merge type="Text/Comma" src="$work/codes.csv"/>
</Glabels-document>
EOF

# One timed run: "wall user sys peak_kb" into $work/$1.time, output in $work/$1.pdf.
run_ours() {
  rm -f "$work/ours.pdf"
  /usr/bin/time -f '%e %U %S %M' -o "$work/ours.time" \
    "$cli" print --settings "$work/sheet.mdb" --sequence 697123400001 --qty "$qty" --pdf "$work/ours.pdf" --dpi 300 \
    >/dev/null 2>"$work/ours.log" || { cat "$work/ours.log" >&2; exit 1; }
}
run_peer() {
  rm -f "$work/peer.pdf"
  /usr/bin/time -f '%e %U %S %M' -o "$work/peer.time" \
    glabels-3-batch -o "$work/peer.pdf" -i "$work/codes.csv" "$work/sheet.glabels" >/dev/null 2>"$work/peer.log" \
    || { cat "$work/peer.log" >&2; exit 1; }
}

: >"$work/ours.all"; : >"$work/peer.all"
for ((r = 1; r <= rounds; r++)); do
  # Turns alternate which goes first, so that neither always meets a
  # busier machine.
  if ((r % 2)); then run_ours; run_peer; else run_peer; run_ours; fi
  for who in ours peer; do
    read -r wall user sys kb <"$work/$who.time"
    echo "$wall $(awk -v u="$user" -v s="$sys" 'BEGIN {print u + s}') $kb $(stat -c %s "$work/$who.pdf")" >>"$work/$who.all"
  done
  echo "round $r: ours $(cat "$work/ours.time"), peer $(cat "$work/peer.time") (wall user sys KiB)" >&2
done

pages() { pdfinfo "$1" | awk '/^Pages:/ {print $2}'; }
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
column_median() { awk -v c="$2" '{print $c}' "$1" | median; }

ours_pages=$(pages "$work/ours.pdf"); peer_pages=$(pages "$work/peer.pdf")
printf '%-14s %9s %9s %10s %12s %7s %11s\n' "" "wall s" "cpu s" "peak MiB" "pdf bytes" "pages" "bytes/page"
for who in ours peer; do
  wall=$(column_median "$work/$who.all" 1); cpu=$(column_median "$work/$who.all" 2)
  kb=$(column_median "$work/$who.all" 3); bytes=$(column_median "$work/$who.all" 4)
  n=$([ $who = ours ] && echo "$ours_pages" || echo "$peer_pages")
  name=$([ $who = ours ] && echo barcode-cli || echo glabels-3-batch)
  printf '%-14s %9.2f %9.2f %10.1f %12d %7d %11d\n' "$name" "$wall" "$cpu" "$(awk -v k="$kb" 'BEGIN {print k / 1024}')" \
    "$bytes" "$n" "$((bytes / n))"
  eval "${who}_wall=$wall ${who}_cpu=$cpu ${who}_kb=$kb"
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'; }
printf 'ratio barcode-cli / glabels (medians of %d rounds): wall %.2f, cpu %.2f, peak memory %.2f\n' "$rounds" \
  "$(ratio "$ours_wall" "$peer_wall")" "$(ratio "$ours_cpu" "$peer_cpu")" "$(ratio "$ours_kb" "$peer_kb")"
