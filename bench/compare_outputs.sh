#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# Runs two builds of zzh (their bin folders, BEFORE and AFTER) over the same generated inputs and
# compares everything each run leaves byte for byte: standard output, standard error, the exit
# status of every command and every file written. The inputs are made into a temporary folder from
# the generators in bench/, the reference data in refdata/ and the names in the tests' sources:
#   names    zzh over name lists (catalogue names, the tests' names, every surname of the table,
#            polyphonic and rare surnames, traditional forms, annotations, Latin letters, digits,
#            bodies, statements of responsibility with --statements), --format tsv and jsonl, on
#            standard input and as arguments, --readings and --reading hints, GB18030, --jobs,
#            control characters, a line far too long, argument and option syntax
#   tables   zzh info, table export, build, install, pack and unpack, and the shipped data files
#   marc     zzh marc over CNMARC and MARC21 records in ISO 2709 and MARCXML (made with
#            yaz-marcdump, as bench/marc.sh makes them), UTF-8 and GB18030, damaged records,
#            records in two encodings, inside OAI-PMH and SRU responses; --check, conversions with
#            --to-format and --to-encoding, an output that is the input
#   sheet    zzh sheet over CSV (UTF-8, a byte-order mark, GB18030, quoted cells) and XLSX (the
#            workbooks of bench/hostile_sheets.py and one with shared strings, formulas, two sheets,
#            cells that hold no text, in UTF-8, UTF-16 and ISO-8859-1)
#   learn    zzh table learn over the catalogue of bench/learn.sh (learn_catalogue), as CSV, XLSX,
#            GB18030 CSV and MARC: the learned table, the report, the summary, and names numbered
#            with the learned table
#   serve    zzh-serve and zzh serve, each build on its own loopback port, asked the same GET and
#            POST requests (numbers, batches, health, info, the API description, errors, limits)
#   help     every command's --help and --version
# Paths of the bin folders, the port and the time a service loaded its tables are written as
# @BIN@, @TOP@ (the bin folder's parent), @PORT@ and @TIME@ in standard output and error before
# they are compared, and the time of writing in an XLSX workbook's zip entries as zero. The browser
# page is compared with zzh by its own tests (tests/web).
# Prints one line per comparison and a sample of each difference; exit status 0 when every output
# is the same, 1 when one differs, 2 on a usage error.
# Usage: bench/compare_outputs.sh BEFORE_BIN AFTER_BIN
#   LEARN_CATALOGUE  the learn_catalogue program (a build with -DZZH_BUILD_BENCHMARKS=ON) that makes
#                    the catalogue; default: the one in BEFORE_BIN, else AFTER_BIN, else none (then
#                    only the catalogue made here from BEFORE's numbers is learned)
#   RECORDS          records of that catalogue (default 20000)
#   ONLY=REGEX       only the comparisons whose GROUP/NAME matches (a bash regular expression)
#   KEEP=1           keep the work folder (its path is printed)
# Not part of the test suite.
set -euo pipefail

if [ $# -ne 2 ] || [ ! -x "$1/zzh" ] || [ ! -x "$2/zzh" ]; then
  echo "usage: bench/compare_outputs.sh BEFORE_BIN AFTER_BIN (two folders holding a built zzh)" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
before_bin=$(cd "$1" && pwd)
after_bin=$(cd "$2" && pwd)
records=${RECORDS:-20000}
learn_catalogue=${LEARN_CATALOGUE:-}
[ -z "$learn_catalogue" ] && [ -x "$before_bin/learn_catalogue" ] && learn_catalogue=$before_bin/learn_catalogue
[ -z "$learn_catalogue" ] && [ -x "$after_bin/learn_catalogue" ] && learn_catalogue=$after_bin/learn_catalogue

work=$(mktemp -d)
servers=()
cleanup() {
  local pid
  for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
  if [ "${KEEP:-}" = 1 ]; then echo "work folder kept: $work"; else rm -rf "$work"; fi
}
trap cleanup EXIT
in=$work/in
mkdir -p "$in" "$work/before" "$work/after" "$work/home" "$work/no-data-dirs"
# Nothing of this machine's user data folders or installed tables: both builds see the same empty ones.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config
export XDG_DATA_DIRS=$work/no-data-dirs LC_ALL=C.UTF-8 PYTHONDONTWRITEBYTECODE=1 TZ=UTC

# ---------------------------------------------------------------------------------------------
# The inputs, made once for both builds.

echo "making the inputs in $work/in" >&2
python3 "$top/bench/catalogue_names.py" "$top/refdata" 20000 "$in/catalogue.txt"

python3 - "$top" "$in" <<'PY'
import os, random, re, sys
top, out = sys.argv[1], sys.argv[2]
refdata = os.path.join(top, "refdata")
rnd = random.Random(26)

def lines(name):
    return [l for l in open(os.path.join(refdata, name), encoding="utf-8").read().splitlines()
            if l and not l.startswith("#")]

def write(name, names):
    with open(os.path.join(out, name), "w", encoding="utf-8") as f:
        for n in names:
            f.write(n + "\n")

rows = [l.split("\t") for l in lines("author_table.tsv")[1:]]
words = list(dict.fromkeys(r[0] for r in rows))
given = lines("given_names.txt")
def g(k=2):
    return "".join(rnd.choice(given) for _ in range(k))

# Every word of the table alone, with a single and with a double given name.
write("table.txt", [n for w in words for n in (w, w + g(1), w + g(2))])

# Surnames read more than one way, as the table, the surname readings and the usual readings give them.
readings = {}
for r in rows:
    readings.setdefault(r[0], set()).add(r[1])
poly = sorted(w for w, rs in readings.items() if len(rs) > 1)
poly += [l.split("\t")[0] for l in lines("surname_readings.txt")]
poly += [l.split("=")[0] for l in lines("usual_readings.txt")]
poly = list(dict.fromkeys(poly))
write("polyphonic.txt", [n for w in poly for n in (w, w + g(1), w + g(2), w + "小明", w + "长春")])
# A hint for each polyphonic surname, its readings in turn, and one that names no reading.
with open(os.path.join(out, "readings.txt"), "w", encoding="utf-8") as f:
    for k, w in enumerate(poly):
        rs = sorted(readings.get(w, {"zzz"}))
        f.write("%s=%s\n" % (w, rs[k % len(rs)]))
    f.write("张=qqq9\n")

# Rare surnames: characters of the dictionary that head no row of the table.
single = {w for w in words if len(w) == 1}
chars = sorted({l.split("\t")[1] for l in lines("chinaword.txt")
                if len(l.split("\t")[1]) == 1 and "\u4e00" <= l.split("\t")[1] <= "\u9fa5"} - single)
write("rare.txt", [c + g(rnd.choice((1, 2))) for c in chars[::7]])

# Whole names read by tradition, compound surnames, corporate heads and places.
special = [l.split("\t")[0] for l in lines("name_readings.txt")]
special += [l.split("\t")[0] + g(1) for l in lines("compound_surnames.txt")]
heads = [l.split("\t")[0] for l in lines("corporate_heads.txt")]
places = [l.split("\t")[0] for l in lines("places.txt")]
bodies = [h + s for h in heads for s in ("", "中央委员会", "出版社", "研究所")]
bodies += [p + s for p in places for s in ("图书馆", "大学", "市人民政府")]
bodies += ["中国共产党中央委员会", "中国人民解放军总政治部", "中华人民共和国教育部", "北京大学出版社",
           "中国科学院物理研究所", "上海市图书馆学会", "国务院", "全国人民代表大会常务委员会"]
write("bodies.txt", special + bodies)

# Traditional forms (more are made with OpenCC below when it is there), variants, annotations,
# Latin letters, digits and other characters outside the common range.
traditional = ["張三", "陳明", "歐陽修", "劉備", "諸葛亮", "東方朔", "趙雲", "錢鍾書", "魯迅", "蕭紅", "龔自珍",
               "顧炎武", "鄭板橋", "謝冰心", "馮友蘭", "諶容", "甯采臣", "單田芳", "區志堅", "曾國藩", "蓋叫天"]
marks = ["(明)", "（清）", "〔美〕", "[英]", "［日］", "(宋)", "【唐】", "<元>"]
mixed = []
for k in range(600):
    n = rnd.choice(words) + g(rnd.choice((1, 2)))
    form = k % 12
    if form == 0: n = rnd.choice(marks) + n
    elif form == 1: n = n + rnd.choice(("(1901-1980)", "（主编）", "[等]", "（女）"))
    elif form == 2: n = n + str(rnd.randint(0, 3000))
    elif form == 3: n = n[:1] + "·" + n[1:]
    elif form == 4: n = "Ｚｈａｎｇ" + n
    elif form == 5: n = n + "１２３"
    elif form == 6: n = " " + n + "　"
    elif form == 7: n = n[:1] + " " + n[1:]
    elif form == 8: n = rnd.choice(("abc", "John ", "Dr. ", "ÅÉ")) + n
    elif form == 9: n = n + rnd.choice(("二〇〇七", "一二三", "三十", "第一"))
    elif form == 10: n = n[:1] + "𠮷" + n[1:]
    mixed.append(n)
mixed += ["", " ", "张", "〇", "〇〇七", "007", "1984", "John Smith", "Zhang San", "卡尔·马克思",
          "马克·吐温", "(佚名)", "佚名", "abc", "张三" * 40, "𠮷野家", "㐀㐁", "ㄅㄆ", "가나", "あい",
          "张\t三", "张三;李四", "张三,李四", "张三、李四", "张三等", '张"三', "张“三”", "张'三", '"张三"',
          "“张三”", "《张三》", "张三\\", "张三\x1f李四", "张三\x1e", "张三\x0b", "张\u200b三", "\ufeff张三"]
write("mixed.txt", traditional + mixed)

# Statements of responsibility as catalogue records hold them.
roles = ["著", "主编", "编著", "译", "编", "校注", "撰", "辑", "点校", "等著", "口述", "整理", "绘", "编译"]
stmts = []
for k in range(1500):
    a = rnd.choice(words) + g(rnd.choice((1, 2)))
    b = rnd.choice(words) + g(rnd.choice((1, 2)))
    form = k % 10
    if form == 0: s = rnd.choice(marks) + a + rnd.choice(roles) + "；" + rnd.choice(marks) + b + rnd.choice(roles)
    elif form == 1: s = a + "，" + b + rnd.choice(roles)
    elif form == 2: s = a + "、" + b + "等" + rnd.choice(roles)
    elif form == 3: s = rnd.choice(("〔美〕", "(英)", "［法］")) + rnd.choice(("马克·吐温", "卡尔·马克思", "列夫·托尔斯泰")) + rnd.choice(roles) + "；" + b + "译"
    elif form == 4: s = rnd.choice(bodies) + rnd.choice(("编", "编著", "主办"))
    elif form == 5: s = a + rnd.choice(roles) + " ; " + b + rnd.choice(roles)
    elif form == 6: s = "(" + rnd.choice(("明", "清", "宋")) + ")" + a + "撰 (" + rnd.choice(("明", "清")) + ")" + b + "注"
    elif form == 7: s = a + "主编；" + b + "，" + rnd.choice(words) + g(1) + "副主编"
    elif form == 8: s = rnd.choice(roles)
    else: s = a + rnd.choice(roles)
    stmts.append(s)
stmts += ["(明)吴承恩著；李卓吾评", "〔美〕马克·吐温著", "张三主编", "著", "", "；张三", "（清）曹雪芹，高鹗著",
          "鲁迅等著", "中国科学院编", "John Smith著", "[唐]李白撰；[宋]杨齐贤集注", "“张三”著；李四译", '张"三"主编',
          "(明)吴承恩著\t；李卓吾评", "(明)吴承恩著\x1f；李卓吾评", "(明)吴承恩\r著"]
write("statements.txt", stmts)

# Every Chinese text of the tests' sources that reads as a name or a statement: the string
# literals with a character of the common range, without escapes, cut at tabs.
found = []
for root, _, files in os.walk(os.path.join(top, "tests")):
    for f in sorted(files):
        if not f.endswith((".cpp", ".h", ".py", ".js", ".cmake", ".txt", ".sh")): continue
        text = open(os.path.join(root, f), encoding="utf-8", errors="replace").read()
        for m in re.finditer(r'"([^"\\\n]{1,60})"', text):
            for piece in m.group(1).split("\t"):
                if re.search("[\u4e00-\u9fa5]", piece): found.append(piece)
fixture_rows = [l.split("\t") for l in open(os.path.join(top, "tests", "fixtures", "authors.txt"),
                                             encoding="utf-8").read().splitlines() if l]
found += [r[0] + s for r in fixture_rows for s in ("", "三", "明修", "三三")]
write("fixtures.txt", sorted(set(found)))
PY
if command -v opencc >/dev/null; then
  head -3000 "$in/catalogue.txt" | opencc -c s2t.json >>"$in/mixed.txt"
fi
cat "$in"/{catalogue,table,polyphonic,rare,bodies,mixed,fixtures}.txt >"$in/all.txt"
# The same names in GB18030 (those it can hold), with CR LF line ends, and a file with one line
# that is not valid UTF-8.
iconv -f UTF-8 -t GB18030 -c "$in/mixed.txt" >"$in/mixed.gb18030.txt" || true
sed 's/$/\r/' "$in/polyphonic.txt" >"$in/polyphonic.crlf.txt"
# One line far longer than any name: 1,200,000 Latin letters before a name.
{ head -3 "$in/catalogue.txt"; head -c 1200000 /dev/zero | tr '\0' a; echo 张三; head -3 "$in/table.txt"; } >"$in/long-line.txt"
{ head -20 "$in/catalogue.txt"; printf '\xff\xfe张三\n'; printf '\xe5\xbc\xa0\n'; head -5 "$in/table.txt"; printf '张三'; } >"$in/invalid.txt"

# The fixture tables of the tests, packed by BEFORE's zzh (as tests/cli/run_cli.cmake packs them).
mkdir "$in/fixture-data"
cp "$top/tests/fixtures/"{chinaword.txt,dbctrs7.txt,authors.txt} "$in/fixture-data/"
(cd "$in/fixture-data" && "$before_bin/zzh" pack authors.txt wincon.dll >/dev/null)

# MARC records in YAZ's line form, turned into ISO 2709 and MARCXML by yaz-marcdump.
python3 - "$in" <<'PY'
import random, sys
out = sys.argv[1]
rnd = random.Random(2709)
names = [l for l in open(out + "/catalogue.txt", encoding="utf-8").read().splitlines() if l][:1500]
stmts = [l for l in open(out + "/statements.txt", encoding="utf-8").read().splitlines() if l][:400]
pinyin = {"张": "zhang", "翟": "zhai", "曾": "zeng", "单": "shan", "欧阳": "ou yang", "解": "xie", "仇": "qiu", "区": "ou"}
with open(out + "/cnmarc.line", "w", encoding="utf-8") as f:
    for i in range(len(names) + 40):
        f.write("00000nam0 2200000   450 \n")
        f.write("001 CN%08d\n" % i)
        f.write("100    $a20260101d2026    em y0chiy0110    ea\n")
        form = i % 8
        name = names[i % len(names)]
        stmt = stmts[i % len(stmts)]
        if form == 0:
            f.write("200 1  $a书名%d$f%s\n" % (i, stmt))
        else:
            f.write("200 1  $a书名%d$f%s著\n" % (i, name))
        if form in (1, 2, 3, 4):
            s = rnd.choice(list(pinyin))
            hint = "$9%s xiao ming" % pinyin[s] if form != 4 else "$9bogus"
            f.write("701  0 $a%s小明%s\n" % (s, hint))
        elif form == 5:
            f.write("701  0 $aOuyang Xiu\n")
        elif form == 6:
            f.write("711 02 $a%s\n" % rnd.choice(("北京大学出版社", "中国科学院物理研究所", "国务院")))
        elif form == 7:
            f.write("701  0 $a%s\n" % name)
            f.write("702  1 $a%s$4730\n" % names[(i + 7) % len(names)])
        if i % 5 == 0:
            f.write("905    $aLIB$b%08d$dI247$eOLD%d\n" % (i, i))
        elif i % 5 == 1:
            f.write("905    $aLIB$b%08d$dI247\n" % i)
            f.write("905    $aLIB$b%08dc2\n" % i)
        f.write("\n")
with open(out + "/marc21.line", "w", encoding="utf-8") as f:
    for i in range(600):
        f.write("00000cam a2200000 a 4500\n")
        f.write("001 US%08d\n" % i)
        f.write("008 260101s2026    ch            000 0 chi d\n")
        name = names[(i * 3) % len(names)]
        if i % 4 == 0:
            f.write("110 2  $a%s\n" % rnd.choice(("北京大学出版社", "国务院")))
        elif i % 4 != 1:
            f.write("100 1  $a%s\n" % name)
        f.write("245 10 $a题名%d /$c%s\n" % (i, stmts[i % len(stmts)]))
        if i % 6 == 0:
            f.write("090    $aI247$bOLD\n")
        f.write("\n")
PY
for set in cnmarc marc21; do
  yaz-marcdump -i line -o marc "$in/$set.line" >"$in/$set.mrc"
  yaz-marcdump -i line -o marcxml "$in/$set.line" >"$in/$set.xml"
done
yaz-marcdump -i line -o marc -f utf-8 -t gb18030 "$in/cnmarc.line" >"$in/cnmarc.gb18030.mrc"
# MARCXML records inside an OAI-PMH and an SRU response.
python3 - "$in" <<'PY'
import re, sys
out = sys.argv[1]
records = re.findall(r"<record[ >].*?</record>", open(out + "/cnmarc.xml", encoding="utf-8").read(), re.S)[:40]
slim = [re.sub(r"^<record", '<record xmlns="http://www.loc.gov/MARC21/slim"', r.replace(' xmlns="http://www.loc.gov/MARC21/slim"', "")) for r in records]
with open(out + "/oai.xml", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<OAI-PMH xmlns="http://www.openarchives.org/OAI/2.0/"><ListRecords>')
    for k, r in enumerate(slim):
        f.write("<record><header><identifier>oai:lib:%d</identifier></header><metadata>%s</metadata></record>" % (k, r))
    f.write("</ListRecords></OAI-PMH>\n")
with open(out + "/sru.xml", "w", encoding="utf-8") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<searchRetrieveResponse xmlns="http://www.loc.gov/zing/srw/"><numberOfRecords>%d</numberOfRecords><records>' % len(slim))
    for k, r in enumerate(slim):
        f.write("<record><recordSchema>marcxml</recordSchema><recordPacking>xml</recordPacking><recordData>%s</recordData><recordPosition>%d</recordPosition></record>" % (r, k + 1))
    f.write("</records></searchRetrieveResponse>\n")
PY
yaz-marcdump -i line -o marc -f utf-8 -t gbk "$in/cnmarc.line" >"$in/cnmarc.gbk.mrc"
# Records in two encodings in one file: UTF-8 records, then GBK ones.
python3 - "$in" <<'PY'
import sys
out = sys.argv[1]
utf8 = open(out + "/cnmarc.mrc", "rb").read().split(b"\x1d")[:-1]
gbk = open(out + "/cnmarc.gbk.mrc", "rb").read().split(b"\x1d")[:-1]
open(out + "/two-encodings.mrc", "wb").write(b"".join(r + b"\x1d" for r in utf8[:20] + gbk[20:40]))
# UTF-8 records whose text reads as GB18030 too (runs of two characters: six bytes, three GB18030
# pairs), then GBK ones: a file that reads whole as GB18030.
with open(out + "/even.line", "w", encoding="utf-8") as f:
    for i, name in enumerate(["张三", "李四", "王五", "赵六", "欧阳", "司马"] * 4):
        f.write("00000nam0 2200000   450 \n001 EV%04d\n200 1  $a书名\n701  0 $a%s\n\n" % (i, name))
PY
yaz-marcdump -i line -o marc "$in/even.line" >"$in/even.mrc"
yaz-marcdump -i line -o marc -f utf-8 -t gbk "$in/even.line" >"$in/even.gbk.mrc"
cat "$in/even.mrc" "$in/even.gbk.mrc" >"$in/two-encodings-even.mrc"
# Damaged records: a record length that runs past the file, a directory entry that points outside
# its record, a field without its terminator, and a file cut off inside a record.
python3 - "$in" <<'PY'
import sys
out = sys.argv[1]
data = open(out + "/cnmarc.mrc", "rb").read()
recs = data.split(b"\x1d")[:-1]
recs = [r + b"\x1d" for r in recs][:60]
def spoil(k, how):
    r = bytearray(recs[k])
    if how == 0: r[0:5] = b"99999"
    elif how == 1: r[24 + 3:24 + 7] = b"9999"
    elif how == 2: r[-2:-1] = b"X"
    elif how == 3: r[0:5] = b"abcde"
    elif how == 4: r[12:17] = b"00010"
    elif how == 5: r[24:27] = b"\x1e\x1f\x1d"
    return bytes(r)
for how in range(6):
    bad = list(recs)
    bad[3 + how] = spoil(3 + how, how)
    open(out + "/damaged-%d.mrc" % how, "wb").write(b"".join(bad))
open(out + "/damaged.mrc", "wb").write(b"".join(recs) + recs[20][: len(recs[20]) // 2])
xml = open(out + "/cnmarc.xml", "rb").read()
open(out + "/damaged.xml", "wb").write(xml[: len(xml) * 2 // 3])
PY

# Sheets: CSV files and workbooks.
python3 - "$in" <<'PY'
import sys, zipfile
out = sys.argv[1]
names = [l for l in open(out + "/catalogue.txt", encoding="utf-8").read().splitlines()][:800]
stmts = [l for l in open(out + "/statements.txt", encoding="utf-8").read().splitlines()][:800]
def csv_cell(s):
    return '"' + s.replace('"', '""') + '"' if any(c in s for c in ',"\r\n') else s
rows = [["著者", "拼音", "责任说明", "备注", "著者号"]]
for i, n in enumerate(names):
    pin = {0: "zhang san", 1: "zhai xiao", 2: "shan ming"}.get(i % 9, "")
    note = {3: "a,b", 4: 'say "hi"', 5: "line\r\nbreak"}.get(i % 11, "")
    number = "OLD%d" % i if i % 13 == 0 else ""
    name = "" if i % 17 == 0 else n
    rows.append([name, pin, stmts[i % len(stmts)], note, number])
rows.append(["", "", "", "", ""])
rows.append(["张三"])
rows.append(["欧阳修", "", "", "", "", "extra"])
text = "".join(",".join(csv_cell(c) for c in r) + ("\r\n" if i % 3 else "\n") for i, r in enumerate(rows))
open(out + "/sheet.csv", "w", encoding="utf-8", newline="").write(text)
open(out + "/sheet.bom.csv", "w", encoding="utf-8-sig", newline="").write(text)
open(out + "/sheet.gb18030.csv", "wb").write(text.encode("gb18030"))
open(out + "/sheet.bad.csv", "wb").write(text.encode("gb18030") + b"\xff\xff\r\n")
plain = "".join(",".join(csv_cell(c) for c in (r[0], r[2])) + "\n" for r in rows[:300])
open(out + "/names.csv", "w", encoding="utf-8", newline="").write(plain.replace("著者,责任说明", "name,statement", 1))
open(out + "/empty.csv", "w").write("")
open(out + "/header.csv", "w").write("作者,著者号\n")

# A workbook with shared and inline strings, rich text, a formula, styles, numbers and two sheets.
NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
RNS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
def esc(s):
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
strings = []
def shared(s):
    strings.append(s)
    return len(strings) - 1
def col(k):
    return "ABCDEFG"[k]
def sheet_xml(rows, inline):
    out = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<worksheet xmlns="%s" xmlns:r="%s">'
           '<dimension ref="A1:E%d"/><sheetData>' % (NS, RNS, len(rows))]
    for r, row in enumerate(rows, 1):
        out.append('<row r="%d" spans="1:5">' % r)
        for k, v in enumerate(row):
            ref = "%s%d" % (col(k), r)
            if v is None: continue
            if isinstance(v, tuple):
                out.append('<c r="%s"><f>%s</f><v>%s</v></c>' % (ref, esc(v[0]), esc(v[1])))
            elif isinstance(v, dict):
                out.append('<c r="%s" t="%s"><v>%s</v></c>' % (ref, v["t"], esc(v["v"])))
            elif isinstance(v, int):
                out.append('<c r="%s" s="1"><v>%d</v></c>' % (ref, v))
            elif inline and r % 2:
                out.append('<c r="%s" t="inlineStr"><is><r><t>%s</t></r><r><t>%s</t></r></is></c>'
                           % (ref, esc(v[:1]), esc(v[1:])))
            else:
                out.append('<c r="%s" t="s"><v>%d</v></c>' % (ref, shared(v)))
        out.append("</row>")
    out.append('</sheetData><pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/></worksheet>')
    return "".join(out)
first = [["著者", "拼音", "题名", "著者号", "年"]]
for i, n in enumerate(names[:400]):
    number = "OLD%d" % i if i % 10 == 0 else (("A1", "x") if i % 10 == 1 else None)
    first.append([n if i % 19 else "", {0: "zhai san"}.get(i % 7, None), "书名%d" % i, number, 2000 + i % 30])
# Name cells that hold no text: a boolean, a number, an error, a date-styled number, an empty string.
first += [[{"t": "b", "v": "1"}, None, "布尔", None, 1], [42, None, "数", None, 2], [{"t": "e", "v": "#N/A"}, None, "错", None, 3],
          [{"t": "n", "v": "45000"}, None, "日期", None, 4], [{"t": "str", "v": "张三"}, None, "公式串", None, 5]]
second = [["作者", "著者号"]] + [[n, None] for n in names[400:600]]
sheets = {"xl/worksheets/sheet1.xml": sheet_xml(first, True), "xl/worksheets/sheet2.xml": sheet_xml(second, False)}
sst = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="%s" count="%d" uniqueCount="%d">' % (NS, len(strings), len(strings))
sst += "".join('<si><t xml:space="preserve">%s</t></si>' % esc(s) for s in strings) + "</sst>"
parts = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<workbook xmlns="%s" xmlns:r="%s"><sheets><sheet name="书目" sheetId="1" r:id="rId1"/><sheet name="其他" sheetId="2" r:id="rId2"/></sheets></workbook>' % (NS, RNS),
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet2.xml"/><Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/><Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>',
    "xl/styles.xml": '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<styleSheet xmlns="%s"><numFmts count="0"/><fonts count="1"><font><sz val="11"/></font></fonts><fills count="1"><fill/></fills><borders count="1"><border/></borders><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="1"/></cellXfs></styleSheet>' % NS,
}
with zipfile.ZipFile(out + "/book.xlsx", "w", zipfile.ZIP_DEFLATED) as z:
    for name, text in parts.items():
        z.writestr(zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)
    for name, text in list(sheets.items()) + [("xl/sharedStrings.xml", sst)]:
        z.writestr(zipfile.ZipInfo(name, (2026, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)
open(out + "/not-a-book.xlsx", "wb").write(b"PK\x03\x04 not really a workbook")
# The same workbook with its sheet and shared strings in UTF-16 and in ISO-8859-1 (the Chinese text as
# character references), as their XML declarations say.
def declared(text, encoding):
    return text.replace('encoding="UTF-8"', 'encoding="%s"' % encoding, 1)
def latin1(text):
    return "".join(c if ord(c) < 128 else "&#%d;" % ord(c) for c in text).encode("iso-8859-1")
for name, encode in (("utf16", lambda t: declared(t, "UTF-16").encode("utf-16")),
                     ("latin1", lambda t: latin1(declared(t, "ISO-8859-1")))):
    with zipfile.ZipFile(out + "/book-%s.xlsx" % name, "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts.items():
            z.writestr(zipfile.ZipInfo(part, (2026, 1, 1, 0, 0, 0)), text, zipfile.ZIP_DEFLATED)
        for part, text in list(sheets.items()) + [("xl/sharedStrings.xml", sst)]:
            z.writestr(zipfile.ZipInfo(part, (2026, 1, 1, 0, 0, 0)), encode(text), zipfile.ZIP_DEFLATED)
PY
mkdir "$in/hostile" "$in/hostile-under"
python3 "$top/bench/hostile_sheets.py" "$in/hostile" 300 130
python3 "$top/bench/hostile_sheets.py" "$in/hostile-under" 300 2

# The catalogues that zzh table learn learns from: the one bench/learn.sh makes, as CSV, XLSX and
# GB18030 CSV, and one made here of catalogue names with BEFORE's numbers, some of them altered.
if [ -n "$learn_catalogue" ]; then
  mkdir "$in/learn"
  "$learn_catalogue" make "$before_bin" "$in/learn" "$records" 19 1.3 >/dev/null
fi
python3 - "$in" "$before_bin/zzh" <<'PY'
import os, random, subprocess, sys, zipfile
out, zzh = sys.argv[1], sys.argv[2]
rnd = random.Random(914)
names = [l for l in open(out + "/catalogue.txt", encoding="utf-8").read().splitlines() if l][:6000]
numbered = subprocess.run([zzh, "--data", os.path.dirname(zzh), "--jobs", "1"], input="\n".join(names) + "\n",
                          capture_output=True, text=True).stdout.splitlines()
with open(out + "/own-catalogue.csv", "w", encoding="utf-8", newline="") as f:
    f.write("责任者,索书号,著者号\n")
    for k, line in enumerate(numbered):
        name, number = line.split("\t")
        if k % 50 == 0 and number: number = number[:-1] + str((int(number[-1]) + 1) % 10) if number[-1].isdigit() else number
        if k % 70 == 0: number = str(k)
        if k % 90 == 0: number += "-2"
        f.write('"%s",I247/%s,%s\n' % (name.replace('"', '""'), number, number))
def xlsx(csv_path, path):
    import csv
    rows = list(csv.reader(open(csv_path, encoding="utf-8-sig", newline="")))
    NS = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    def esc(s): return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    cells = []
    rows = rows + [["TRUE", "", "Z222"], ["42", "", "Z222"], ["#N/A", "", "Z222"]]
    kinds = {"TRUE": ' t="b"><v>1</v>', "42": '><v>42</v>', "#N/A": ' t="e"><v>#N/A</v>'}
    for r, row in enumerate(rows, 1):
        if row[0] in kinds:
            cells.append('<row r="%d"><c r="A%d"%s</c><c r="C%d" t="inlineStr"><is><t>%s</t></is></c></row>'
                         % (r, r, kinds[row[0]], r, row[2]))
            continue
        cells.append('<row r="%d">' % r + "".join('<c r="%s%d" t="inlineStr"><is><t>%s</t></is></c>' % ("ABCDEFGHIJ"[k], r, esc(v))
                                                   for k, v in enumerate(row) if v) + "</row>")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("[Content_Types].xml", '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/></Types>')
        z.writestr("_rels/.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        z.writestr("xl/workbook.xml", '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="%s" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="目录" sheetId="1" r:id="rId1"/></sheets></workbook>' % NS)
        z.writestr("xl/_rels/workbook.xml.rels", '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/></Relationships>')
        z.writestr("xl/worksheets/sheet1.xml", '<?xml version="1.0" encoding="UTF-8"?><worksheet xmlns="%s"><sheetData>%s</sheetData></worksheet>' % (NS, "".join(cells)))
for base in ("own-catalogue", "learn/catalogue"):
    csv_path = os.path.join(out, base + ".csv")
    if not os.path.exists(csv_path): continue
    text = open(csv_path, encoding="utf-8").read()
    open(os.path.join(out, base + ".gb18030.csv"), "wb").write(text.encode("gb18030", "replace"))
    xlsx(csv_path, os.path.join(out, base + ".xlsx"))
PY
# A MARC catalogue: the CNMARC records numbered by BEFORE's zzh marc, their 905$e the numbers.
"$before_bin/zzh" marc --jobs 1 --overwrite "$in/cnmarc.mrc" "$in/numbered.mrc" 2>/dev/null || true
yaz-marcdump -i marc -o marc -f utf-8 -t gb18030 "$in/numbered.mrc" >"$in/numbered.gb18030.mrc"

# ---------------------------------------------------------------------------------------------
# Running and comparing.

# The commands a case runs, each one's exit status kept in the case's .status file.
zzh() { local s=0; timeout 600 "$BIN/zzh" "$@" || s=$?; echo "zzh $* -> $s" >>.status; }
zzh_records() { local s=0; timeout 600 "$BIN/zzh-records" "$@" || s=$?; echo "zzh-records $* -> $s" >>.status; }
# Names of a file as arguments (the first COUNT lines).
args_of() { head -"$2" "$1"; }

# The time of writing that an XLSX workbook's zip entries carry (whatever the file's name), written as zero (in each entry's
# local header and in the central directory), so that runs a second apart compare equal.
zip_times() {
  python3 - "$@" <<'PY'
import struct, sys
for path in sys.argv[1:]:
    data = bytearray(open(path, "rb").read())
    if not data.startswith(b"PK\x03\x04"): continue
    end = data.rfind(b"PK\x05\x06")
    if end < 0: continue
    count, size, start = struct.unpack_from("<HII", data, end + 10)
    at = start
    for _ in range(count):
        if data[at:at + 4] != b"PK\x01\x02": break
        local = struct.unpack_from("<I", data, at + 42)[0]
        data[at + 12:at + 16] = bytes(4)
        if data[local:local + 4] == b"PK\x03\x04": data[local + 10:local + 14] = bytes(4)
        name, extra, comment = struct.unpack_from("<HHH", data, at + 28)
        at += 46 + name + extra + comment
    open(path, "wb").write(data)
PY
}

normalize() {  # FILE BIN: the build's own paths written as @BIN@ and @TOP@
  BIN_DIR=$2 TOP_DIR=$(dirname "$2") perl -pi -e 's/\Q$ENV{BIN_DIR}\E/\@BIN\@/g; s/\Q$ENV{TOP_DIR}\E/\@TOP\@/g;
    s/127\.0\.0\.1:\d+/127.0.0.1:\@PORT\@/g; s/"loaded_at":"[^"]*"/"loaded_at":"\@TIME\@"/g' "$1"
}

results=$work/results.tsv
samples=$work/samples.txt
: >"$results"
: >"$samples"

# compare GROUP ID NOTE: the case's folders of both builds, file by file.
compare() {
  local group=$1 id=$2 note=$3 a=$work/before/$2 b=$work/after/$2 files differing=()
  files=$( (cd "$a" && find . -type f; cd "$b" && find . -type f) | sort -u)
  local count=0 f
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    count=$((count + 1))
    if ! cmp -s "$a/$f" "$b/$f"; then differing+=("${f#./}"); fi
  done <<<"$files"
  if [ ${#differing[@]} -eq 0 ]; then
    printf '%s\t%s\t%d\tsame\t%s\n' "$group" "$id" "$count" "$note" >>"$results"
  else
    printf '%s\t%s\t%d\tDIFFERS: %s\t%s\n' "$group" "$id" "$count" "${differing[*]}" "$note" >>"$results"
    {
      echo "== $group/$id${note:+ ($note)}"
      for f in "${differing[@]}"; do
        if [ ! -e "$a/$f" ] || [ ! -e "$b/$f" ]; then
          echo "-- $f: only in $([ -e "$a/$f" ] && echo BEFORE || echo AFTER)"
        elif grep -qI . "$a/$f" 2>/dev/null || [ ! -s "$a/$f" ]; then
          echo "-- $f"
          { diff -u --label BEFORE --label AFTER "$a/$f" "$b/$f" || true; } | head -14 | perl -CSD -pe 's/^(.{0,240}).*$/$1/'
        else
          echo "-- $f (binary): $({ cmp "$a/$f" "$b/$f" 2>&1 || true; } | head -1 | sed "s|$work/||g")"
        fi
      done
    } >>"$samples"
  fi
}

# check GROUP ID SNIPPET [NOTE]: runs the bash SNIPPET in a fresh folder for each build (BIN its
# bin folder, IN the inputs), then compares both folders. NOTE marks a difference that is planned.
check() {
  local group=$1 id=$2 snippet=$3 note=${4:-} side bin
  [[ "$group/$id" =~ ${ONLY:-.} ]] || return 0
  for side in before after; do
    bin=$before_bin
    [ $side = after ] && bin=$after_bin
    mkdir -p "$work/$side/$id"
    (cd "$work/$side/$id" && BIN=$bin IN=$in && : >.status && eval "$snippet") </dev/null \
      >"$work/$side/$id/.stdout" 2>"$work/$side/$id/.stderr" || echo "snippet -> $?" >>"$work/$side/$id/.status"
    normalize "$work/$side/$id/.stdout" "$bin"
    normalize "$work/$side/$id/.stderr" "$bin"
    normalize "$work/$side/$id/.status" "$bin"
    mapfile -t books < <(find "$work/$side/$id" -type f)
    [ ${#books[@]} -eq 0 ] || zip_times "${books[@]}"
  done
  compare "$group" "$id" "$note"
  printf '.' >&2
}

echo "running" >&2

# --- names
for set in catalogue table polyphonic rare bodies mixed fixtures statements; do
  for format in tsv jsonl; do
    check names "$set-$format" "zzh --format $format --summary <\$IN/$set.txt >out"
  done
done
check names statements-as-statements-tsv 'zzh --statements --summary <$IN/statements.txt >out'
check names statements-as-statements-jsonl 'zzh --statements --format jsonl <$IN/statements.txt >out'
check names catalogue-as-statements 'zzh --statements --format jsonl <$IN/catalogue.txt >out'
check names fixtures-as-statements 'zzh --statements --format jsonl <$IN/fixtures.txt >out'
check names mixed-as-statements 'zzh --statements --format jsonl <$IN/mixed.txt >out'
check names arguments-jsonl 'mapfile -t n < <(args_of $IN/all.txt 3000); zzh --format jsonl -- "${n[@]}" >out'
check names arguments-tsv 'mapfile -t n < <(args_of $IN/mixed.txt 900); zzh -- "${n[@]}" >out'
check names arguments-statements 'mapfile -t n < <(args_of $IN/statements.txt 800); zzh --statements --format jsonl -- "${n[@]}" >out'
check names arguments-control-characters "zzh --format jsonl \$'张三\\r' \$'张\\r三' \$'张三\\t李四' \$'\\x1f张三'; zzh --statements --format jsonl \$'张三著\\r' \$'(明)\\t吴承恩著'"
check names one-name-terminal-summary 'zzh 张三; zzh --format jsonl 翟小明; zzh --format jsonl --reading 翟=di2 翟小明; zzh --summary ""'
check names readings-file 'zzh --readings $IN/readings.txt --format jsonl <$IN/polyphonic.txt >out'
check names readings-file-statements 'zzh --statements --readings $IN/readings.txt --format jsonl <$IN/statements.txt >out'
check names reading-options 'zzh --reading 翟=zhai2 --reading 单=dan1 --reading 曾=ceng --reading 区=qu1 --format jsonl <$IN/polyphonic.txt >out1; zzh --reading 翟=xyz --reading 无=wu2 --format jsonl 翟三 无名 >out2; zzh --reading bad 张三; zzh --readings $IN/nothing.txt 张三'
check names crlf-lines 'zzh --format jsonl <$IN/polyphonic.crlf.txt >out'
check names gb18030-stdin 'zzh --encoding gb18030 --format jsonl <$IN/mixed.gb18030.txt >out1; zzh --format jsonl <$IN/mixed.gb18030.txt >out2'
check names invalid-utf8 'zzh --format jsonl --summary <$IN/invalid.txt >out1; zzh --summary <$IN/invalid.txt >out2; zzh --encoding gb18030 <$IN/invalid.txt >out3'
check names long-line 'zzh <$IN/long-line.txt >out1; zzh --format jsonl --statements <$IN/long-line.txt >out2'
check names jobs 'zzh --jobs 1 --format jsonl <$IN/all.txt >out1; zzh --jobs 3 --format jsonl <$IN/all.txt >out3; zzh --jobs 16 <$IN/all.txt >out16'
check names fixture-tables 'zzh --data $IN/fixture-data --format jsonl <$IN/fixtures.txt >out1; zzh --data $IN/fixture-data --statements --format jsonl <$IN/statements.txt >out2; zzh --data $IN/fixture-data info'
check names usage-errors 'zzh --format xml 张三; zzh --jobs 0 张三; zzh --bogus; zzh --data $IN/none 张三; zzh --encoding latin1 张三; zzh -- --format; zzh marc; zzh sheet only-one; zzh table learn'
check names argument-syntax 'zzh "[张,三]"; zzh --format jsonl "[]" "{张三}" "张,三" "[张三]"; for v in 0x4 010 +4 " 4" 4.0 nan -1 1e1 4; do zzh --jobs "$v" 张三; done; for v in 0x10 +10 " 10" 1e1; do zzh table learn --holdout "$v" --output a.tsv $IN/own-catalogue.csv; zzh table learn --min-records "$v" --output b.tsv $IN/own-catalogue.csv; done; for o in "--threads 0x10" "--max-body 010" "--max-names +5" "--timeout 0x3" "--listen 127.0.0.1:0x0" "--listen 127.0.0.1:+0"; do s=0; timeout 3 $BIN/zzh serve --listen 127.0.0.1:0 $o >/dev/null || s=$?; echo "zzh serve $o -> $s" >>.status; done; rm -f a.tsv b.tsv'
check names line-feed-statement "zzh --statements --format jsonl \$'(明)吴承恩著\\n；李卓吾评'; zzh --statements \$'(明)吴承恩著\\n；李卓吾评'; zzh --format jsonl \$'张三\\n李四'; zzh --statements --format jsonl \$'(明)吴承恩著\\r\\n；李卓吾评' \$'张三\\n主编' \$'\\n张三著'" \
  "the mended line-feed statement"

# --- tables and data files
check tables shipped-data 'for f in wincon.dll chinaword.txt usual_readings.txt zzh-guide.html; do [ -e $BIN/$f ] && cp $BIN/$f . ; done; true'
check tables info 'zzh info; zzh info --data $BIN; zzh info --data $IN/fixture-data; zzh info --data $IN/none'
check tables export-build 'zzh table export $BIN/wincon.dll shipped.tsv; zzh table build shipped.tsv rebuilt.dll; zzh unpack rebuilt.dll plain.txt; zzh table export $IN/fixture-data/wincon.dll fixture.tsv; zzh table export $IN/none.dll x.tsv'
check tables build-faults 'zzh table export $BIN/wincon.dll t.tsv; head -200 t.tsv >short.tsv; printf "张\tzhang1\tA\tnot-a-number\t0\n" >>short.tsv; zzh table build short.tsv s.dll; sed "3d" t.tsv | sed "5s/\t[0-9]*\t/\t99999\t/" >broken.tsv; zzh table build broken.tsv b.dll; zzh table build $IN/catalogue.txt c.dll; rm -f t.tsv'
check tables pack-unpack 'cp $IN/fixture-data/authors.txt $IN/fixture-data/dbctrs7.txt .; zzh pack authors.txt packed.dll; zzh unpack packed.dll back.txt; zzh unpack $IN/catalogue.txt x.txt; rm authors.txt dbctrs7.txt'
check tables install-uninstall 'zzh table export $IN/fixture-data/wincon.dll fixture.tsv; zzh table install fixture.tsv; zzh table export $BIN/wincon.dll own.tsv; zzh table install own.tsv; zzh info; zzh --format jsonl <$IN/fixtures.txt >out; zzh table uninstall; zzh table uninstall; zzh info; zzh table install $IN/catalogue.txt; rm -rf "$HOME/.local"'

# --- records
for set in cnmarc marc21; do
  opts=""
  [ $set = marc21 ] && opts="--marc21"
  check marc "$set-iso2709" "zzh marc $opts \$IN/$set.mrc out.mrc"
  check marc "$set-marcxml" "zzh marc $opts \$IN/$set.xml out.xml"
  check marc "$set-to-marcxml" "zzh marc $opts --to-format marcxml \$IN/$set.mrc out.xml"
  check marc "$set-to-iso2709" "zzh marc $opts --to-format iso2709 \$IN/$set.xml out.mrc"
  check marc "$set-check" "zzh marc $opts --check \$IN/$set.mrc; zzh marc $opts --check --format jsonl \$IN/$set.xml"
  check marc "$set-overwrite" "zzh marc $opts --overwrite --jobs 1 \$IN/$set.mrc out.mrc"
done
check marc cnmarc-options 'zzh marc --pinyin none $IN/cnmarc.mrc a.mrc; zzh marc --name 702a,701a --into 690a $IN/cnmarc.mrc b.mrc; zzh marc --pinyin 7019 --into 905f $IN/cnmarc.xml c.xml; zzh marc --reading 翟=di2 --readings $IN/readings.txt $IN/cnmarc.mrc d.mrc; zzh marc --name 200f --check $IN/cnmarc.mrc'
check marc gb18030 'zzh marc $IN/cnmarc.gb18030.mrc auto.mrc; zzh marc --encoding gb18030 $IN/cnmarc.gb18030.mrc given.mrc; zzh marc --to-encoding utf-8 $IN/cnmarc.gb18030.mrc utf8.mrc; zzh marc --encoding gbk --to-format marcxml $IN/cnmarc.gbk.mrc gbk.xml; zzh marc --encoding utf-8 $IN/cnmarc.gb18030.mrc refused.mrc; zzh marc --to-encoding gb18030 $IN/cnmarc.xml gb.xml; zzh marc --check $IN/cnmarc.gb18030.mrc'
check marc damaged 'zzh marc $IN/damaged.mrc out.mrc; zzh marc --to-format marcxml $IN/damaged.mrc out.xml; zzh marc --check $IN/damaged.mrc; zzh marc $IN/damaged.xml out2.xml; zzh marc --from-format marcxml $IN/cnmarc.mrc x.xml; zzh marc --from-format iso2709 $IN/cnmarc.xml x.mrc; zzh marc $IN/none.mrc y.mrc; zzh marc --name 7x1a $IN/cnmarc.mrc z.mrc'
check marc damaged-each 'for k in 0 1 2 3 4 5; do zzh marc $IN/damaged-$k.mrc out-$k.mrc; zzh marc --check --format jsonl $IN/damaged-$k.mrc; zzh marc --to-format marcxml $IN/damaged-$k.mrc out-$k.xml; done'
check marc two-encodings 'zzh marc $IN/two-encodings.mrc out.mrc; zzh marc --check $IN/two-encodings.mrc; zzh marc --encoding gbk $IN/two-encodings.mrc gbk.mrc; zzh table learn --output learned.tsv $IN/two-encodings.mrc; zzh marc $IN/two-encodings-even.mrc even.mrc; zzh marc --check $IN/two-encodings-even.mrc'
check marc protocol-responses 'zzh marc $IN/oai.xml oai.out.xml; zzh marc --check $IN/sru.xml; zzh marc --to-format iso2709 $IN/sru.xml sru.mrc; zzh table learn --output learned.tsv $IN/oai.xml'
check marc output-is-input 'cp $IN/cnmarc.mrc same.mrc; zzh marc same.mrc same.mrc; cp $IN/sheet.csv same.csv; zzh sheet same.csv same.csv; cp $IN/own-catalogue.csv own.csv; zzh table learn --column 责任者 --output own.csv own.csv; cp $BIN/wincon.dll w.dll; zzh table export w.dll w.dll; zzh unpack w.dll w.dll'
check marc records-program 'zzh_records marc --check $IN/cnmarc.mrc; zzh_records sheet $IN/names.csv out.csv; zzh_records --version'

# --- sheets
check sheet csv 'zzh sheet $IN/sheet.csv a.csv; zzh sheet --pinyin-column 拼音 --statement-column 责任说明 $IN/sheet.csv b.csv; zzh sheet --overwrite --column 1 --into 5 $IN/sheet.csv c.csv; zzh sheet --statement-column 3 $IN/sheet.csv d.csv; zzh sheet --into 新号 --jobs 1 $IN/sheet.bom.csv e.csv'
check sheet csv-encodings 'zzh sheet $IN/sheet.gb18030.csv a.csv; zzh sheet --encoding gb18030 $IN/sheet.gb18030.csv b.csv; zzh sheet --encoding utf-8 $IN/sheet.gb18030.csv c.csv; zzh sheet $IN/sheet.bad.csv d.csv; zzh sheet --encoding latin1 $IN/sheet.csv e.csv'
check sheet csv-columns 'zzh sheet $IN/names.csv a.csv; zzh sheet --statement-column statement $IN/names.csv b.csv; zzh sheet --column 题名 $IN/names.csv c.csv; zzh sheet $IN/empty.csv d.csv; zzh sheet $IN/header.csv e.csv; zzh sheet --readings $IN/readings.txt --reading 张=zhang1 $IN/names.csv f.csv'
check sheet xlsx 'zzh sheet $IN/book.xlsx a.xlsx; zzh sheet --sheet 其他 $IN/book.xlsx b.xlsx; zzh sheet --overwrite --pinyin-column 拼音 $IN/book.xlsx c.xlsx; zzh sheet --sheet 无 $IN/book.xlsx d.xlsx; zzh sheet --column 题名 --into 年 $IN/book.xlsx e.xlsx; zzh sheet $IN/not-a-book.xlsx f.xlsx; zzh sheet $IN/book.xlsx g.csv'
check sheet xlsx-encodings 'zzh sheet $IN/book-utf16.xlsx a.xlsx; zzh sheet $IN/book-latin1.xlsx b.xlsx; zzh sheet --sheet 其他 $IN/book-utf16.xlsx c.xlsx; zzh table learn --column 著者 --number-column 著者号 --output learned.tsv $IN/book-utf16.xlsx'
check sheet xlsx-hostile 'for f in plain far long; do zzh sheet $IN/hostile/$f.xlsx $f.xlsx; zzh sheet $IN/hostile-under/$f.xlsx under-$f.xlsx; done'

# --- learning a library's own table
learn_case() {  # ID CATALOGUE [NOTE]
  check learn "$1" "zzh table learn --output learned.tsv --report report.tsv $2 >summary; zzh table learn --holdout 10 --min-records 3 --output held.tsv --report held-report.tsv $2; zzh table build learned.tsv learned.dll && mkdir own && cp learned.dll own/wincon.dll && cp \$BIN/chinaword.txt own/ && zzh --data own --format jsonl <\$IN/catalogue.txt >numbered; rm -rf own" "${3:-}"
}
if [ -n "$learn_catalogue" ]; then
  learn_case bench-catalogue-csv '$IN/learn/catalogue.csv'
  learn_case bench-catalogue-xlsx '$IN/learn/catalogue.xlsx'
  learn_case bench-catalogue-gb18030 '$IN/learn/catalogue.gb18030.csv' "a GB18030 CSV guessed in table learn (planned)"
  check learn bench-catalogue-gb18030-given 'zzh table learn --encoding gb18030 --output learned.tsv --report report.tsv $IN/learn/catalogue.gb18030.csv'
fi
learn_case own-catalogue-csv '--column 责任者 $IN/own-catalogue.csv'
learn_case own-catalogue-xlsx '--column 1 --number-column 著者号 $IN/own-catalogue.xlsx'
learn_case own-catalogue-gb18030 '--column 责任者 $IN/own-catalogue.gb18030.csv' "a GB18030 CSV guessed in table learn (planned)"
learn_case marc-catalogue '$IN/numbered.mrc'
check learn marc-catalogue-gb18030 'zzh table learn --output a.tsv $IN/numbered.gb18030.mrc; zzh table learn --encoding gb18030 --output b.tsv $IN/numbered.gb18030.mrc; zzh table learn --encoding utf-8 --output c.tsv $IN/numbered.gb18030.mrc'
check learn marc-catalogue-options 'zzh table learn --name 701a --number 905e --output a.tsv $IN/numbered.mrc $IN/cnmarc.xml; zzh table learn --marc21 --output b.tsv $IN/marc21.mrc; zzh table learn --output c.tsv $IN/damaged.mrc; zzh table learn --output d.tsv $IN/none.csv; zzh table learn --output e.tsv --holdout 200 $IN/numbered.mrc; zzh table learn --output f.tsv --sheet 无 $IN/own-catalogue.xlsx'

# --- the service: the same requests to each build's server on its own loopback port
serve_case() {  # ID COMMAND...
  local id=$1 side bin dir pid port i
  shift
  [[ "serve/$id" =~ ${ONLY:-.} ]] || return 0
  for side in before after; do
    bin=$before_bin
    [ $side = after ] && bin=$after_bin
    dir=$work/$side/$id
    mkdir -p "$dir"
    "$bin/$1" "${@:2}" --listen 127.0.0.1:0 >"$dir/.stdout" 2>"$dir/.stderr" &
    pid=$!
    servers+=("$pid")
    port=""
    for i in $(seq 100); do
      port=$(cat "$dir/.stdout" "$dir/.stderr" | grep -o '127\.0\.0\.1:[0-9]*' | head -1 | cut -d: -f2) || true
      [ -n "$port" ] && break
      sleep 0.1
    done
    if [ -n "$port" ]; then
      python3 - "$port" "$dir" "$in" <<'PY' || echo "client failed: $?" >>"$dir/.status"
import json, os, socket, sys, time, urllib.parse
port, out, inputs = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def ask(raw, timeout=20):
    s = socket.create_connection(("127.0.0.1", port), timeout=timeout)
    s.sendall(raw)
    data = b""
    try:
        while True:
            chunk = s.recv(65536)
            if not chunk: break
            data += chunk
    except socket.timeout:
        data += b"\n[timed out]"
    s.close()
    return data
def get(path, headers=""):
    return ("GET %s HTTP/1.1\r\nHost: 127.0.0.1\r\n%sConnection: close\r\n\r\n" % (path, headers)).encode()
def post(path, body, headers="Content-Type: application/json\r\n"):
    if isinstance(body, str): body = body.encode()
    return ("POST %s HTTP/1.1\r\nHost: 127.0.0.1\r\n%sContent-Length: %d\r\nConnection: close\r\n\r\n"
            % (path, headers, len(body))).encode() + body
q = urllib.parse.quote
names = [l for l in open(inputs + "/all.txt", encoding="utf-8").read().splitlines()]
poly = [l for l in open(inputs + "/polyphonic.txt", encoding="utf-8").read().splitlines()]
stmts = [l for l in open(inputs + "/statements.txt", encoding="utf-8").read().splitlines()]
requests = []
requests += [get("/api/v1/number?name=" + q(n)) for n in names[::97]]
requests += [get("/api/v1/number?name=%s&reading=%s" % (q(n), r)) for n in poly[:60:3] for r in ("zhai2", "di2", "shan4", "bogus", "")]
requests += [get("/api/v1/number?reading=zhai2&name=" + q("翟小明")), get("/api/v1/number?name=" + q(stmts[0])),
             get("/api/v1/number?name="), get("/api/v1/number"), get("/api/v1/number?name=%FF%FE"),
             get("/api/v1/number?name=%E5%BC"), get("/api/v1/number?name=张三"), get("/api/v1/number?name=a+b%20c"),
             get("/api/v1/number?name=" + q("张三") + "&name=" + q("李四")), get("/api/v1/number?name=" + q("张三" * 3000)),
             get("/api/v1/number?name=%zz"), get("/api/v1/number?name=" + q("翟三") + "&reading=%FF")]
batch = names[::37][:900]
requests += [post("/api/v1/numbers", json.dumps(batch[k:k + 300], ensure_ascii=k % 600 == 0)) for k in range(0, len(batch), 300)]
requests += [post("/api/v1/numbers", json.dumps([{"name": n, "reading": r} for n in poly[:40] for r in ("zhai2", "xyz")], ensure_ascii=False)),
             post("/api/v1/numbers", json.dumps(stmts[:200], ensure_ascii=False)),
             post("/api/v1/numbers", "[]"), post("/api/v1/numbers", "{}"), post("/api/v1/numbers", "[1, 2]"),
             post("/api/v1/numbers", '["张三",'), post("/api/v1/numbers", "not json"), post("/api/v1/numbers", ""),
             post("/api/v1/numbers", '[{"name": 3}]'), post("/api/v1/numbers", '[{"reading": "zhai2"}]'),
             post("/api/v1/numbers", b'["\xff\xfe"]'), post("/api/v1/numbers", json.dumps(["张三"] * 1001)),
             post("/api/v1/numbers", json.dumps(["张三"] * 30)), post("/api/v1/numbers", json.dumps(["张三" * 2000] * 5)),
             post("/api/v1/numbers", '["张三"]', "Content-Type: text/plain\r\n"),
             post("/api/v1/numbers", '  [ "张三" , {"name":"翟三","reading":"di2","other":1} ]  ')]
requests += [get("/api/v1/health"), get("/api/v1/info"), get("/api/v1/openapi.json"), get("/"), get("/index.html"),
             get("/nothing"), get("/api/v1/nothing"), post("/api/v1/number", "x"), get("/api/v1/numbers"),
             post("/api/v1/health", ""), post("/api/v1/reload", ""), get("/api/v1/reload"),
             ("DELETE /api/v1/number HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n").encode(),
             get("/api/v1/health", "Origin: https://lib.example\r\n"), get("/api/v1/number?name=" + q("张三"), "Origin: https://other.example\r\n"),
             ("OPTIONS /api/v1/numbers HTTP/1.1\r\nHost: x\r\nOrigin: https://lib.example\r\nAccess-Control-Request-Method: POST\r\n"
              "Access-Control-Request-Headers: content-type\r\nConnection: close\r\n\r\n").encode(),
             ("OPTIONS /api/v1/numbers HTTP/1.1\r\nHost: x\r\nOrigin: https://evil.example\r\nConnection: close\r\n\r\n").encode(),
             b"GET /api/v1/health HTTP/1.0\r\n\r\n", b"GARBAGE\r\n\r\n", b"GET /api/v1/health HTTP/9.9\r\n\r\n",
             ("GET /api/v1/health HTTP/1.1\r\nHost: x\r\n\r\nGET /api/v1/number?name=%s HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n" % q("张三")).encode(),
             ("POST /api/v1/numbers HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n"
              "5\r\n[\"张\r\n5\r\n三\"]\r\n0\r\n\r\n").encode("utf-8"),
             ("POST /api/v1/numbers HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\nConnection: close\r\n\r\n[]").encode(),
             get("/" + "a" * 20000), get("/api/v1/health", "X-Long: " + "b" * 20000 + "\r\n"),
             b"GET /api/v1/health HTTP/1.1\nHost: x\nConnection: close\n\n",
             b"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nX-Folded: a\r\n b\r\nConnection: close\r\n\r\n",
             b"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nHost: y\r\nConnection: close\r\n\r\n",
             b"GET /api/v1/health HTTP/1.1\r\nConnection: close\r\n\r\n",
             b"GET http://127.0.0.1/api/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
             b"GET /api%2Fv1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
             b"GET /api/v1/%68ealth HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
             b"GET * HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
             b"HEAD /api/v1/health HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n",
             b"PUT /api/v1/numbers HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nConnection: close\r\n\r\n[]",
             b"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nBad Header: y\r\nConnection: close\r\n\r\n",
             b"GET /api/v1/health HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\nContent-Length: 3\r\nConnection: close\r\n\r\nab",
             post("/api/v1/numbers", '["张三"]', "Content-Type: application/json\r\nExpect: 100-continue\r\n"),
             post("/api/v1/reload", "", "Origin: http://evil.example\r\n"), post("/api/v1/reload", "", "X-Forwarded-For: 1.2.3.4\r\n")]
for k, raw in enumerate(requests):
    with open(os.path.join(out, "response-%03d" % k), "wb") as f:
        f.write(raw + b"\n=====\n" + ask(raw))
PY
    else
      echo "no port" >>"$dir/.status"
    fi
    kill -TERM "$pid" 2>/dev/null || true
    local s=0
    wait "$pid" || s=$?
    echo "server exit $s" >>"$dir/.status"
    for f in "$dir"/.stdout "$dir"/.stderr "$dir"/response-*; do [ -e "$f" ] && normalize "$f" "$bin"; done
  done
  compare serve "$id" ""
  printf '.' >&2
}
serve_case zzh-serve zzh-serve
serve_case zzh-serve-options zzh serve --allow-origin https://lib.example --max-names 20 --max-body 4096 --threads 4 --timeout 2 --allow-reload
serve_case zzh-serve-fixture-data zzh-serve --data "$in/fixture-data" --max-names 1000

# --- help
check help help 'zzh --help; zzh --version; for c in table pack unpack serve info marc sheet; do zzh $c --help; done; for c in build export install uninstall; do zzh table $c --help; done; zzh_records --help; zzh_records marc --help; zzh_records sheet --help; s=0; $BIN/zzh-serve --help || s=$?; echo "zzh-serve --help -> $s" >>.status'
check help help-table-learn 'zzh table learn --help; zzh_records table learn --help' \
  "the GB18030 guess of table learn told in its --encoding (planned)"
echo >&2

# ---------------------------------------------------------------------------------------------
# The table.
printf '%-7s %-34s %6s  %s\n' group comparison files result
while IFS=$'\t' read -r group id count result note; do
  printf '%-7s %-34s %6s  %s%s\n' "$group" "$id" "$count" "$result" "${note:+   [$note]}"
done <"$results"
echo "page    (its own tests compare it with zzh: tests/web)"
total=$(wc -l <"$results")
differ=$(grep -c $'\tDIFFERS' "$results" || true)
echo "$total comparisons, $(awk -F'\t' '{s += $3} END {print s}' "$results") files, $differ differing"
if [ "$differ" -gt 0 ]; then
  echo
  echo "Samples of the differences (BEFORE against AFTER):"
  cat "$samples"
  exit 1
fi
