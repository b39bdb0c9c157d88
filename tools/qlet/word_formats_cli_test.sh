#!/usr/bin/env bash
# The word formats of qlet recognize (tsv, hocr, json) and qlet find on pictures drawn with qlet
# render: the boxes are where render drew the words, the documents parse, the statuses are grep's.
# The Windows tool (QLET.exe) runs under Wine, inside a session or in one per call.
set -euo pipefail
qlet_program=$1
here=$(cd "$(dirname "$0")" && pwd)
# The tool, its output lines without the CR of the Windows build.
qlet() {
  if [[ $qlet_program == *.exe ]]; then
    "$here/../../scripts/wine-run" "$qlet_program" "$@"
  else
    "$qlet_program" "$@"
  fi | tr -d '\r'
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '[Options]\nLanguage=|%%s|%%s|%%s\n\n[Recognition]\nInclude1=DejaVu Sans\nSizes=10\n' > "$work/test.Ini"
db=(--ini "$work/test.Ini" --db "$work/test.Pat")
fail() { echo "FAIL: $*"; exit 1; }

qlet build "${db[@]}" > /dev/null
qlet render --font "DejaVu Sans" --size 10 "Hello, world" "  second line 42" -o "$work/text.bmp"
# The cells of the characters as the records give them: "CODE LEFT TOP RIGHT BOTTOM".
qlet recognize "$work/text.bmp" "${db[@]}" --format records |
  awk '$5 > 32 { print $5, $1, $2, $1 + $3, $2 + $4 }' > "$work/cells"
cell() { awk -v code="$1" -v n="$2" '$1 == code && ++seen == n { print $2, $3, $4, $5 }' "$work/cells"; }
read -r w_left w_top _ _ <<< "$(cell 119 1)"    # the w of world
read -r _ _ d_right d_bottom <<< "$(cell 100 1)"  # its d

# TSV: Tesseract's header and levels, the word's box from its cells; the second row, drawn one
# line height lower, is indented and so a paragraph of its own.
tsv=$(qlet recognize "$work/text.bmp" "${db[@]}" --format tsv)
header=$'level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\ttext\tfont\tsize\tcolour'
[ "$(head -n 1 <<< "$tsv")" = "$header" ] || fail "TSV header: $(head -n 1 <<< "$tsv")"
read -r width height < <(awk -F'\t' '$1 == 1 { print $9, $10 }' <<< "$tsv")
want=$(printf '5\t1\t1\t1\t1\t2\t%d\t%d\t%d\t%d\t100\tworld\tDejaVu Sans\t10\t#000000' \
  "$w_left" "$w_top" $((d_right - w_left)) $((d_bottom - w_top)))
grep -qxF "$want" <<< "$tsv" || fail "no TSV row '$want' in: $tsv"
[ "$w_top" -eq 0 ] || fail "world drawn at the top, read at $w_top"
grep -qxP "5\t1\t1\t2\t1\t3\t\d+\t$((height / 2))\t\d+\t\d+\t100\t42\tDejaVu Sans\t10\t#000000" <<< "$tsv" ||
  fail "the second row's 42: $tsv"
[ "$(awk -F'\t' '$1 < 5 && ($11 != -1 || $12$13$14$15 != "")' <<< "$tsv")" = "" ] || fail "levels 1..4: $tsv"

# qlet find: the box of the words, every occurrence, grep's statuses.
expect_find() {
  local want_status=$1 want_out=$2 status=0
  shift 2
  qlet find "$@" "${db[@]}" > "$work/out" 2> "$work/err" || status=$?
  [ "$status" -eq "$want_status" ] && [ "$(cat "$work/out")" = "$want_out" ] ||
    fail "find $* ended with status $status (want $want_status), printed '$(cat "$work/out")' (want '$want_out'), said: $(cat "$work/err")"
}
world="$w_left $w_top $((d_right - w_left)) $((d_bottom - w_top))"
expect_find 0 "$work/text.bmp $world" world "$work/text.bmp"
expect_find 0 "$work/text.bmp $world
$work/text.bmp $world" "  world " "$work/text.bmp" "$work/text.bmp"
read -r h_left _ _ _ <<< "$(cell 72 1)"
expect_find 0 "$work/text.bmp $h_left 0 $((d_right - h_left)) $((d_bottom - w_top))" "hello, WORLD" "$work/text.bmp" --ignore-case
expect_find 1 "" "hello, world" "$work/text.bmp"
expect_find 1 "" "Hello world" "$work/text.bmp"  # the comma stands between
expect_find 1 "" "worl" "$work/text.bmp"
expect_find 2 "" world "$work/none.bmp"
expect_find 2 "" world
expect_find 2 "" " " "$work/text.bmp"
grep -qF "usage: qlet find WORDS IMAGE" "$work/err" || fail "no usage: $(cat "$work/err")"
status=0
qlet find world "$work/text.bmp" --ini "$work/test.Ini" --db "$work/missing.Pat" > /dev/null 2> "$work/err" || status=$?
[ "$status" -eq 2 ] && grep -qF "there is no font database" "$work/err" || fail "no database: status $status"

# A batch: one document for all pictures, the unreadable one reported and its number unused.
mkdir "$work/batch"
qlet render --font "DejaVu Sans" --size 10 "First <picture> & 'quotes'" -o "$work/batch/a.bmp"
echo "not a picture" > "$work/batch/b.png"
qlet render --font "DejaVu Sans" --size 10 "Third one 42" -o "$work/batch/c.bmp"
for format in tsv hocr json; do
  status=0
  qlet recognize "$work/batch" "${db[@]}" --format "$format" > "$work/batch.$format" 2> "$work/err" || status=$?
  [ "$status" -eq 1 ] || fail "$format: a batch with a damaged picture ended with status $status"
  grep -qF "b.png: File format is not supported" "$work/err" || fail "$format: $(cat "$work/err")"
done
# A single picture that cannot be read prints no document at all.
for format in tsv hocr json; do
  status=0
  qlet recognize "$work/none.bmp" "${db[@]}" --format "$format" > "$work/out" 2> /dev/null || status=$?
  [ "$status" -eq 1 ] && [ ! -s "$work/out" ] || fail "$format of a missing picture: status $status, $(cat "$work/out")"
done
[ "$(grep -c '^level' "$work/batch.tsv")" -eq 1 ] || fail "TSV batch headers: $(cat "$work/batch.tsv")"
[ "$(awk -F'\t' '$1 == 1 { printf "%s ", $2 }' "$work/batch.tsv")" = "1 3 " ] || fail "TSV pages: $(cat "$work/batch.tsv")"
qlet recognize "$work/text.bmp" "${db[@]}" --format hocr > "$work/one.hocr"
qlet recognize "$work/text.bmp" "${db[@]}" --format json > "$work/one.json"

# The documents parse, and hold the words with their boxes, faces and sizes.
python3 - "$work" "$world" <<'PY'
import json, sys, xml.etree.ElementTree as ET
work, world = sys.argv[1], [int(v) for v in sys.argv[2].split()]
ns = {"h": "http://www.w3.org/1999/xhtml"}

def hocr_words(path):
    root = ET.parse(path).getroot()
    caps = root.find(".//h:meta[@name='ocr-capabilities']", ns).get("content").split()
    assert caps[:5] == ["ocr_page", "ocr_carea", "ocr_par", "ocr_line", "ocrx_word"], caps
    pages = root.findall(".//h:div[@class='ocr_page']", ns)
    words = [(page.get("id"), page.get("title"), w.get("id"), w.get("title"), w.text)
             for page in pages for w in page.findall(".//h:span[@class='ocrx_word']", ns)]
    return pages, words

pages, words = hocr_words(f"{work}/one.hocr")
assert len(pages) == 1 and pages[0].get("title").startswith(f'image "{work}/text.bmp"; bbox 0 0 '), pages[0].get("title")
box = "bbox %d %d %d %d" % (world[0], world[1], world[0] + world[2], world[1] + world[3])
assert ("word_1_2", box + '; x_wconf 100; x_font "DejaVu Sans"; x_fsize 10', "world") in \
    [(w[2], w[3], w[4]) for w in words], words
pages, words = hocr_words(f"{work}/batch.hocr")
assert [p.get("id") for p in pages] == ["page_1", "page_3"], [p.get("id") for p in pages]
texts = [w[4] for w in words]
assert texts[:4] == ["First", "<picture>", "&", "'quotes'"] and texts[-1] == "42", texts

one = json.load(open(f"{work}/one.json"))
assert (one["image"], one["page_num"]) == (f"{work}/text.bmp", 1), one
line = one["blocks"][0]["paragraphs"][0]["lines"][0]
word = line["words"][1]
assert [word[k] for k in ("word_num", "left", "top", "width", "height", "conf", "text", "font", "size", "colour")] == \
    [2] + world + [100, "world", "DejaVu Sans", "10", "#000000"], word
batch = json.load(open(f"{work}/batch.json"))
assert [p["page_num"] for p in batch] == [1, 3], batch
assert batch[0]["blocks"][0]["paragraphs"][0]["lines"][0]["words"][1]["text"] == "<picture>"
PY
echo "word formats CLI: ok"
