#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Generates the two shipped reference files: the pronunciation dictionary chinaword.txt and the
plain author number table zzhmk.txt (which the build packs into wincon.dll).

Usage: gen_refdata.py [UNIHAN_DIR [LISTS_DIR [OUT_DIR]]]
  (defaults: /usr/share/unicode, the project's refdata/, and LISTS_DIR)

Inputs
  UNIHAN_DIR  Unicode's Unihan database (Debian package unicode-data: /usr/share/unicode), the files
              Unihan_Readings.txt, Unihan_IRGSources.txt and Unihan_OtherMappings.txt, each plain or
              bz2-compressed (.txt.bz2). Fields used: kMandarin, kTGHZ2013, kHanyuPinlu, kXHC1983,
              kHanyuPinyin (readings), kTotalStrokes (stroke counts), kTGH (the 2013 general-standard
              list; serial numbers 1..3500 are its level 1).
  LISTS_DIR   the curated lists (first line of each says where its facts come from; lines starting
              with # are comments): hundred_surnames.txt, modern_surnames.txt (most frequent first),
              compound_surnames.txt and corporate_heads.txt (word TAB reading), surname_readings.txt
              (character TAB one or two readings).

Method
  chinaword.txt: every character U+4E00..U+9FA5 with a Mandarin reading, one row per reading:
  kMandarin first, then kTGHZ2013, kHanyuPinlu, kXHC1983, kHanyuPinyin, without repeats. Tone marks
  become a trailing digit 1-4 (neutral tone: none), u with diaeresis becomes v, e with circumflex e.

  zzhmk.txt: the entries are the level-1 characters of the 2013 list (everyday reading), the single
  and compound surnames (surname reading; a set of rows under each reading for surnames read two ways) and the
  corporate heads. Rows are in ascending order of s_py (UTF-16 code units), then stroke count, then
  code point. Each initial letter owns the main numbers 1..999: every entry gets one number, and the
  rest of the letter's numbers go to the entries in proportion to a weight (10000/rank for the ranked
  modern surnames, small fixed weights otherwise), by largest remainder. Surnames among the 300 most
  frequent are split into segments by the given name's pinyin: the cut points divide the given-name
  syllables (weighted by their number of level-1 characters) into parts of about equal weight, at
  initial letters (and CH, SH, ZH) when few segments are needed, at any syllable otherwise; a
  segment is named after its first syllable: its initial letter (or CH, SH, ZH) where that is
  enough, else the whole syllable; the first segment is always "A". A segment's sub-division
  table (l_ff) is the largest of 10, 5, 3, 2 that fits its share of numbers, else 0, so the
  sub-numbers never reach the next row's main number. l_no stores the main number encoded as the
  engine decodes it: main + l_ff + len(s_py) + code(first letter) + code(second-to-last letter).
  All arithmetic is exact (integers and fractions), so the same inputs always give byte-identical
  files.

Licence: this script is MIT. The Unihan data is (c) Unicode, Inc., used under the Unicode License
(https://www.unicode.org/license.txt); the generated files carry that data and its licence.
"""

import argparse
import bz2
import os
import re
import sys
import unicodedata
from fractions import Fraction

FIRST_CJK = 0x4E00
LAST_CJK = 0x9FA5
READING_FIELDS = ("kMandarin", "kTGHZ2013", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin")
LEVEL1_LAST_SERIAL = 3500
LETTER_TOP = 999  # main numbers stay within three digits
SUB_TABLES = (10, 5, 3, 2)

# Weights of entries that have no rank among the modern surnames.
WEIGHT_PLAIN = Fraction(1)
WEIGHT_SURNAME = Fraction(8)
WEIGHT_COMPOUND = Fraction(12)
WEIGHT_CORPORATE = Fraction(20)
RANK_WEIGHT = 10000
SEGMENTED_RANKS = 300
SPLIT_RANKS = 100  # these always get at least two segments

TONE_MARKS = {"\u0304": "1", "\u0301": "2", "\u030c": "3", "\u0300": "4"}
SYLLABLE = re.compile(r"[a-z]+[1-4]?")
TONED_SYLLABLE = re.compile(r"[a-z]+[1-4]")


class InputError(Exception):
    """A malformed input line, reported as file:line: reason."""


def segments_target(rank):
    """How many segments a surname of this modern frequency rank is split into, at most."""
    for top, count in ((3, 40), (10, 30), (20, 20), (50, 12), (100, 6), (200, 3), (300, 2)):
        if rank <= top:
            return count
    return 1


def open_text(path):
    if os.path.exists(path):
        return open(path, encoding="utf-8")
    if os.path.exists(path + ".bz2"):
        return bz2.open(path + ".bz2", "rt", encoding="utf-8")
    raise InputError(f"{path}: not found (nor {os.path.basename(path)}.bz2)")


def read_unihan(path, fields):
    """{code point: {field: value}} for the wanted fields of a Unihan file."""
    out = {}
    with open_text(path) as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != 3 or not re.fullmatch(r"U\+[0-9A-F]{4,6}", parts[0]):
                raise InputError(f"{path}:{number}: expected 'U+XXXX<TAB>field<TAB>value'")
            if parts[1] in fields:
                out.setdefault(int(parts[0][2:], 16), {})[parts[1]] = (parts[2], f"{path}:{number}")
    return out


def numbered(reading, where):
    """Tone-marked pinyin -> lower-case letters with a trailing tone digit ('zhāng' -> 'zhang1')."""
    letters, tone = [], ""
    for ch in unicodedata.normalize("NFD", reading.lower()):
        if ch in TONE_MARKS:
            tone = TONE_MARKS[ch]
        elif ch == "\u0308":  # diaeresis: u-umlaut is written v
            if not letters or letters[-1] != "u":
                raise InputError(f"{where}: diaeresis not on u in '{reading}'")
            letters[-1] = "v"
        elif ch == "\u0302":  # circumflex: e-circumflex is written e
            pass
        else:
            letters.append(ch)
    out = "".join(letters) + tone
    if not SYLLABLE.fullmatch(out):
        raise InputError(f"{where}: cannot read the pinyin '{reading}'")
    return out


def field_readings(field, value, where):
    """The readings of one Unihan reading field, in the order it gives them."""
    out = []
    for token in value.split():
        if field == "kMandarin":
            out.append(token)
        elif field == "kHanyuPinlu":
            out.append(re.sub(r"\(\d+\)$", "", token))
        else:  # locations:reading,reading
            if ":" not in token:
                raise InputError(f"{where}: expected 'location:reading' in '{token}'")
            out.extend(token.split(":", 1)[1].split(","))
    return [numbered(r, where) for r in out]


def dictionary_rows(readings):
    """[(code point, [numbered readings])] for every character in range that has a reading."""
    rows = []
    for cp in range(FIRST_CJK, LAST_CJK + 1):
        fields = readings.get(cp, {})
        seen = []
        for field in READING_FIELDS:
            if field in fields:
                value, where = fields[field]
                for r in field_readings(field, value, where):
                    if r not in seen:
                        seen.append(r)
        if seen:
            rows.append((cp, seen))
    return rows


def read_list(path, columns):
    """The data lines of a curated list as tuples of `columns` fields; '#' lines are comments."""
    out = []
    with open(path, encoding="utf-8") as f:
        first = f.readline()
        if not first.startswith("# Source:"):
            raise InputError(f"{path}:1: the first line must say '# Source: ...'")
        for number, line in enumerate(f, 2):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) != columns:
                raise InputError(f"{path}:{number}: expected {columns} columns, got {len(parts)}")
            out.append((tuple(parts), f"{path}:{number}"))
    return out


def check_word(word, reading, where, known):
    if not word or any(not FIRST_CJK <= ord(c) <= LAST_CJK or ord(c) not in known for c in word):
        raise InputError(f"{where}: '{word}' must be Chinese characters with a reading")
    if reading is not None and not re.fullmatch(f"(?:{TONED_SYLLABLE.pattern}){{{len(word)}}}", reading):
        raise InputError(f"{where}: '{reading}' must be one toned syllable per character of '{word}'")


def utf16_key(text):
    return text.encode("utf-16-be")


def toneless_upper(reading):
    return reading.rstrip("1234").upper()


def shares(total, weights, minimums):
    """Integer shares: each its minimum, the rest of total by weight, largest remainder first."""
    rest = total - sum(minimums)
    out = list(minimums)
    if rest <= 0:
        return out
    weight_sum = sum(weights)
    if weight_sum == 0:
        return out
    exact = [Fraction(rest) * w / weight_sum for w in weights]
    floors = [int(e) for e in exact]
    left = rest - sum(floors)
    order = sorted(range(len(weights)), key=lambda i: (-(exact[i] - floors[i]), i))
    for i in order[:left]:
        floors[i] += 1
    return [m + f for m, f in zip(out, floors)]


def sub_table(share):
    """The largest sub-division table whose sub-numbers fit in the share, else 0."""
    for size in SUB_TABLES:
        if share >= size:
            return size
    return 0


def segment_label(previous, syllable):
    """The name of a segment that starts at syllable (previous < syllable): its initial letter, or
    CH, SH, ZH, when that already sorts after previous; otherwise the whole syllable."""
    for prefix in (syllable[:1], syllable[:2]):
        if prefix > previous and (len(prefix) == 1 or prefix in ("CH", "SH", "ZH")):
            return prefix
    return syllable


class Segmenter:
    """Cuts the given-name syllables into segments of about equal weight."""

    def __init__(self, syllable_weights):
        self.syllables = sorted(syllable_weights)
        self.cumulative = [0]
        for s in self.syllables:
            self.cumulative.append(self.cumulative[-1] + syllable_weights[s])
        self.labels = ["A"] + [
            segment_label(self.syllables[j - 1], self.syllables[j]) for j in range(1, len(self.syllables))
        ]
        self.coarse = [j for j in range(1, len(self.syllables))
                       if len(self.labels[j]) == 1 or self.labels[j] in ("CH", "SH", "ZH")]
        self.fine = list(range(1, len(self.syllables)))

    def split(self, count):
        """[(label, weight)] for `count` segments, the first labelled "A"."""
        count = max(1, min(count, len(self.syllables)))
        candidates = self.coarse if count - 1 <= len(self.coarse) else self.fine
        total = self.cumulative[-1]
        cuts, low = [], 0
        for k in range(1, count):
            target = Fraction(total * k, count)
            high = len(candidates) - (count - 1 - k)
            best = min(range(low, high), key=lambda i: (abs(self.cumulative[candidates[i]] - target), i))
            cuts.append(candidates[best])
            low = best + 1
        bounds = [0] + cuts + [len(self.syllables)]
        return [("A" if i == 0 else self.labels[bounds[i]],
                 self.cumulative[bounds[i + 1]] - self.cumulative[bounds[i]]) for i in range(count)]


def encode_mainno(mainno, ff, py):
    """The l_no that the engine decodes to mainno: main + l_ff + length + first + second-to-last."""
    units = py.encode("utf-16-le")
    codes = [int.from_bytes(units[i:i + 2], "little") for i in range(0, len(units), 2)]
    value = mainno + ff + len(codes)
    if codes:
        value += codes[0]
    if len(codes) >= 2:
        value += codes[-2]
    return value


class Entry:
    def __init__(self, word, py, weight, strokes, rank=None):
        self.word, self.py, self.weight, self.strokes, self.rank = word, py, weight, strokes, rank

    def key(self):
        return (utf16_key(self.py), self.strokes, [ord(c) for c in self.word])


def build_entries(lists_dir, first_reading, strokes, level1):
    """The table's entries: {(word, py): Entry}."""
    known = first_reading  # the characters that have a reading
    entries = {}

    def add(word, py, weight, rank=None):
        entry = entries.get((word, py))
        total = sum(strokes[ord(c)] for c in word)
        if entry is None:
            entries[(word, py)] = Entry(word, py, weight, total, rank)
        else:
            entry.weight = max(entry.weight, weight)
            if rank is not None and (entry.rank is None or rank < entry.rank):
                entry.rank = rank

    special = {}
    for (word, readings), where in read_list(os.path.join(lists_dir, "surname_readings.txt"), 2):
        check_word(word, None, where, known)
        pys = readings.split()
        if not 1 <= len(pys) <= 2 or len(word) != 1:
            raise InputError(f"{where}: expected one character and one or two readings")
        for py in pys:
            check_word(word, py, where, known)
        special[word] = pys

    ranks = {}
    for (word,), where in read_list(os.path.join(lists_dir, "modern_surnames.txt"), 1):
        check_word(word, None, where, known)
        if len(word) != 1 or word in ranks:
            raise InputError(f"{where}: expected one new single-character surname")
        ranks[word] = len(ranks) + 1

    singles = list(ranks)
    compounds = {}
    for (word,), where in read_list(os.path.join(lists_dir, "hundred_surnames.txt"), 1):
        check_word(word, None, where, known)
        if len(word) == 1:
            if word not in singles:
                singles.append(word)
        else:
            compounds.setdefault(word, None)
    singles.extend(w for w in special if w not in singles)

    for (word, py), where in read_list(os.path.join(lists_dir, "compound_surnames.txt"), 2):
        check_word(word, py, where, known)
        compounds[word] = py
    missing = [w for w, py in compounds.items() if py is None]
    if missing:
        raise InputError(f"{lists_dir}: no reading in compound_surnames.txt for {' '.join(missing)}")

    for word in singles:
        rank = ranks.get(word)
        weight = Fraction(RANK_WEIGHT, rank) if rank else WEIGHT_SURNAME
        for py in special.get(word, [first_reading[ord(word)]]):
            add(word, py, weight, rank)
    for word, py in compounds.items():
        add(word, py, WEIGHT_COMPOUND)
    for (word, py), where in read_list(os.path.join(lists_dir, "corporate_heads.txt"), 2):
        check_word(word, py, where, known)
        add(word, py, WEIGHT_CORPORATE)

    surnames = {w for w, _ in entries}
    for cp in level1:
        ch = chr(cp)
        if ch not in surnames:
            add(ch, first_reading[cp], WEIGHT_PLAIN)
    return entries


def table_rows(entries, segmenter):
    """The author number table rows (s_word, s_py, s_sc, l_no, l_ff) in file order."""
    ordered = sorted(entries.values(), key=Entry.key)
    by_letter = {}
    for e in ordered:
        by_letter.setdefault(e.py[0], []).append(e)
    rows = []
    for letter in sorted(by_letter):
        group = by_letter[letter]
        minimums = [2 if e.rank is not None and e.rank <= SPLIT_RANKS else 1 for e in group]
        entry_shares = shares(max(LETTER_TOP, sum(minimums)), [e.weight for e in group], minimums)
        position = 1
        for e, share in zip(group, entry_shares):
            count = 1
            if e.rank is not None and e.rank <= SEGMENTED_RANKS:
                count = min(segments_target(e.rank), max(1, share // 10))
                if e.rank <= SPLIT_RANKS:
                    count = max(count, 2)
            segs = segmenter.split(count)
            base = min(10, share // len(segs))
            seg_shares = shares(share, [w for _, w in segs], [base] * len(segs))
            for (label, _), seg_share in zip(segs, seg_shares):
                ff = sub_table(seg_share)
                rows.append((e.word, e.py, label, encode_mainno(position, ff, e.py), ff))
                position += seg_share
    return rows


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")


def generate(unihan_dir, lists_dir, out_dir):
    readings = read_unihan(os.path.join(unihan_dir, "Unihan_Readings.txt"), set(READING_FIELDS))
    irg = read_unihan(os.path.join(unihan_dir, "Unihan_IRGSources.txt"), {"kTotalStrokes"})
    other = read_unihan(os.path.join(unihan_dir, "Unihan_OtherMappings.txt"), {"kTGH"})

    dictionary = dictionary_rows(readings)
    first_reading = {cp: rs[0] for cp, rs in dictionary}
    strokes = {}
    for cp, fields in irg.items():
        value, where = fields["kTotalStrokes"]
        if not re.fullmatch(r"\d+( \d+)*", value):
            raise InputError(f"{where}: bad kTotalStrokes '{value}'")
        strokes[cp] = int(value.split()[0])
    level1 = []
    for cp, fields in sorted(other.items()):
        value, where = fields["kTGH"]
        m = re.fullmatch(r"2013:(\d+)", value)
        if not m:
            raise InputError(f"{where}: bad kTGH '{value}'")
        if int(m.group(1)) <= LEVEL1_LAST_SERIAL:
            if cp not in first_reading:
                raise InputError(f"{where}: level-1 character U+{cp:04X} has no reading in range")
            level1.append(cp)

    entries = build_entries(lists_dir, first_reading, strokes, level1)
    rows = table_rows(entries, Segmenter(syllable_weights(level1, first_reading)))

    os.makedirs(out_dir, exist_ok=True)
    write_lines(os.path.join(out_dir, "chinaword.txt"),
                (f"U+{cp:04X}\t{chr(cp)}\t{r}" for cp, rs in dictionary for r in rs))
    write_lines(os.path.join(out_dir, "zzhmk.txt"), ("\t".join(map(str, row)) for row in rows))
    return len(dictionary), rows


def syllable_weights(level1, first_reading):
    """Given-name syllables (upper case, no tone) weighted by their number of level-1 characters."""
    weights = {}
    for cp in level1:
        s = toneless_upper(first_reading[cp])
        weights[s] = weights.get(s, 0) + 1
    return weights


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Generates chinaword.txt and zzhmk.txt.")
    parser.add_argument("unihan_dir", nargs="?", default="/usr/share/unicode",
                        help="folder of the Unihan files (default: %(default)s)")
    parser.add_argument("lists_dir", nargs="?", default=os.path.join(here, "..", "..", "refdata"),
                        help="folder of the curated lists (default: the project's refdata/)")
    parser.add_argument("out_dir", nargs="?", help="folder to write to (default: LISTS_DIR)")
    args = parser.parse_args(argv[1:])
    try:
        chars, rows = generate(args.unihan_dir, args.lists_dir, args.out_dir or args.lists_dir)
    except InputError as e:
        print(f"gen_refdata: {e}", file=sys.stderr)
        return 1
    print(f"gen_refdata: {chars} characters in chinaword.txt, {len(rows)} rows in zzhmk.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
