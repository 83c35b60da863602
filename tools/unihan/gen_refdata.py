#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
"""Generates the shipped reference files: the pronunciation dictionary chinaword.txt, the author
number table author_table.tsv in the human form that `zzh table build` reads (which the build
checks and packs into wincon.dll as that command does) and the usual readings of the surnames read
two ways, usual_readings.txt.

Usage: gen_refdata.py [--iso-codes DIR] [--opencc PATH] [UNIHAN_DIR [LISTS_DIR [OUT_DIR]]]
  (defaults: /usr/share, opencc, /usr/share/unicode, the project's refdata/, and LISTS_DIR)

Inputs
  UNIHAN_DIR  Unicode's Unihan database (Debian package unicode-data: /usr/share/unicode), the files
              Unihan_Readings.txt, Unihan_IRGSources.txt, Unihan_OtherMappings.txt and
              Unihan_Variants.txt, each plain or bz2-compressed (.txt.bz2). Fields used: kMandarin,
              kTGHZ2013, kHanyuPinlu, kXHC1983, kHanyuPinyin (readings), kTotalStrokes (stroke
              counts), kTGH (the 2013 general-standard list; serial numbers 1..3500 are its level 1),
              kTraditionalVariant and kSimplifiedVariant (traditional forms).
  --iso-codes the folder holding iso-codes/json/iso_3166-2.json and
              locale/zh_CN/LC_MESSAGES/iso_3166-2.mo (Debian package iso-codes): the province-level
              regions CN-.. and their Chinese names.
  --opencc    OpenCC's command-line tool (Debian packages opencc, libopencc-data), run with s2t.json
              for the traditional spelling of compound surnames, heads and places, and with s2t.json,
              s2hk.json and s2tw.json for the other traditional spellings of every entry.
  LISTS_DIR   the curated lists (first line of each says where its facts come from; lines starting
              with # are comments): hundred_surnames.txt, modern_surnames.txt (most frequent first),
              compound_surnames.txt (word TAB reading), corporate_heads.txt (word TAB reading TAB
              segments: a count, or their names from A), surname_readings.txt (character TAB one or
              two readings), given_name_readings.txt (character TAB reading), given_names.txt (most
              frequent first), places.txt (word TAB its syllables, space-separated, tone optional),
              surname_variants.txt (variant TAB surname: the variant shares the surname's rows),
              name_readings.txt (whole name TAB one toned syllable per character, space-separated).

Method
  chinaword.txt: every character U+4E00..U+9FA5 with a Mandarin reading, one row per reading:
  kMandarin first, then kTGHZ2013, kHanyuPinlu, kXHC1983, kHanyuPinyin, without repeats. Tone marks
  become a trailing digit 1-4 (neutral tone: none), u with diaeresis becomes v, e with circumflex e.
  Then the reading of given_name_readings.txt moves first, and a traditional character outside
  level 1 with one simplified form takes that form's order of the readings they share.

  usual_readings.txt: for each surname of surname_readings.txt read two ways, and its traditional
  forms, the first reading listed, as SURNAME=READING lines after one comment line; then, after
  another, the whole names of name_readings.txt and their traditional spellings, NAME=SYLLABLES.

  author_table.tsv: the entries are the level-1 characters of the 2013 list (everyday reading),
  the single and compound surnames (surname reading; a set of rows under each reading for surnames
  read two ways), the corporate heads and the places (regions and the list's capitals, read as their
  romanisation spells them). Rows are in ascending order of reading (UTF-16 code units), then stroke
  count, then code point; each traditional form's rows repeat its simplified form's right after
  them (see build_entries). Each initial letter owns the main numbers 1..999 and every number
  allotted to a row is reachable (see segment_counts and table_rows). Segments split the
  given-name syllables, weighted by level-1 characters and the given-name list, heaviest segment
  first (see Segmenter); a segment is named after its first syllable: its initial letter (or CH,
  SH, ZH) where that is enough, else the whole syllable; the first segment is always "A". The
  file has the header line of `zzh table export` and the main numbers in plain decimal; the
  packer stores them encoded. All arithmetic is exact (integers and fractions), so the same inputs
  always give byte-identical files.

Licence: this script is MIT. The Unihan data is (c) Unicode, Inc., used under the Unicode License
(https://www.unicode.org/license.txt); the generated files carry that data and its licence. OpenCC's
data is under the Apache License 2.0, iso-codes under LGPL-2.1-or-later; the table keeps only the
words they give.
"""

import argparse
import bz2
import gettext
import json
import math
import os
import re
import subprocess
import sys
import unicodedata
from fractions import Fraction

FIRST_CJK = 0x4E00
LAST_CJK = 0x9FA5
READING_FIELDS = ("kMandarin", "kTGHZ2013", "kHanyuPinlu", "kXHC1983", "kHanyuPinyin")
LEVEL1_LAST_SERIAL = 3500
LETTER_TOP = 999  # main numbers stay within three digits
TABLE_HEADER = "surname\treading\tsegment\tnumber\tsubtable"  # as zzh table export writes it
SUB_TABLES = (10, 5, 3, 2)

# Weights of entries that have no rank among the modern surnames: the order in which they get
# numbers beyond their first when a letter has numbers left.
WEIGHT_PLAIN = Fraction(1)
WEIGHT_SURNAME = Fraction(8)
WEIGHT_COMPOUND = Fraction(12)
WEIGHT_CORPORATE = Fraction(20)
RANK_WEIGHT = 10000
SEGMENTED_RANKS = 300
COMMON_RANKS = 400  # each of these surnames holds more than one number: at least COMMON_FLOOR
COMMON_FLOOR = 2
SPLIT_RANKS = 100  # these always get at least SPLIT_FLOOR segments of ten numbers
SPLIT_FLOOR = 2
MOST_SEGMENTS = 40
RANK_OFFSET = 3  # a surname of rank r has a share of names in proportion to 1 / (r + 3)
AMPLE = 500  # segments x (rank + 3): about four numbers for each name of a list of 5,000
MOST_SPELLINGS = 8  # traditional spellings of a longer word from its characters' forms
SEGMENT_NUMBERS = 10  # a segment with sub-division table 10 reaches all of its ten numbers
# The province-level regions: ISO 3166-2 codes CN-.., their Chinese names from the zh_CN translation.
ISO_REGIONS = os.path.join("iso-codes", "json", "iso_3166-2.json")
ISO_CHINESE = os.path.join("locale", "zh_CN", "LC_MESSAGES", "iso_3166-2.mo")
REGION_SUFFIXES = ("特别行政区", "壮族自治区", "回族自治区", "维吾尔自治区", "自治区", "省", "市")
ROMANISATION_SUFFIXES = (" SAR", " Zizhiqu", " Sheng", " Shi", " Zhuangzu", " Huizi", " Uygur")

WHOLE_NAMES_COMMENT = ("# Whole names read by tradition: NAME=one syllable per character; the given name is "
                       "read so.")
USUAL_READINGS_COMMENT = ("# The usual reading of each surname read two ways: the chooser preselects it and a "
                          "batch takes it when no hint names one. SURNAME=READING, as zzh --readings takes them.")
TONE_MARKS = {"\u0304": "1", "\u0301": "2", "\u030c": "3", "\u0300": "4"}
SYLLABLE = re.compile(r"[a-z]+[1-4]?")
TONED_SYLLABLE = re.compile(r"[a-z]+[1-4]")


class InputError(Exception):
    """A malformed input line, reported as file:line: reason."""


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
    """Cuts the given-name syllables into segments: the heaviest segment is split in two, as evenly
    as a syllable boundary allows, until there are as many as wanted."""

    def __init__(self, syllable_weights):
        self.syllables = sorted(syllable_weights)
        self.cumulative = [0]
        for s in self.syllables:
            self.cumulative.append(self.cumulative[-1] + syllable_weights[s])
        self.labels = ["A"] + [
            segment_label(self.syllables[j - 1], self.syllables[j]) for j in range(1, len(self.syllables))
        ]
        self.cache = {1: [0, len(self.syllables)]}

    def weight(self, low, high):
        return self.cumulative[high] - self.cumulative[low]

    def bounds(self, count):
        count = max(1, min(count, len(self.syllables)))
        if count not in self.cache:
            bounds = list(self.bounds(count - 1))
            # The heaviest segment of more than one syllable (the first of equal ones), cut where
            # its two halves weigh most nearly the same.
            i = max((i for i in range(len(bounds) - 1) if bounds[i + 1] - bounds[i] > 1),
                    key=lambda i: (self.weight(bounds[i], bounds[i + 1]), -i))
            low, high = bounds[i], bounds[i + 1]
            cut = min(range(low + 1, high),
                      key=lambda j: (abs(2 * self.cumulative[j] - self.cumulative[low] - self.cumulative[high]), j))
            bounds.insert(i + 1, cut)
            self.cache[count] = bounds
        return self.cache[count]

    def split(self, count):
        """[(label, weight)] for `count` segments (at most one per syllable), the first labelled "A"."""
        bounds = self.bounds(count)
        return [("A" if i == 0 else self.labels[bounds[i]], self.weight(bounds[i], bounds[i + 1]))
                for i in range(len(bounds) - 1)]


class Entry:
    def __init__(self, word, py, weight, strokes, rank=None, segments=1):
        self.word, self.py, self.weight, self.strokes, self.rank = word, py, weight, strokes, rank
        self.segments = segments  # wanted by a corporate head; ranked surnames get theirs by rank
        self.surname = False
        self.head = False  # a corporate head of the curated list
        self.labels = None  # the head's segments as the list names them (else the given-name split)
        self.copies = []  # traditional forms that share this entry's rows
        self.readings, self.reading_index = 1, 0  # a surname read two ways: which of its readings

    def key(self):
        return (utf16_key(self.py), self.strokes, [ord(c) for c in self.word])


def read_variants(path):
    """(traditional, simplified, simplified's reverse): Unihan's kTraditionalVariant and
    kSimplifiedVariant, {char: [chars]}, and for each simplified form the characters that name it."""
    fields = read_unihan(path, {"kTraditionalVariant", "kSimplifiedVariant"})
    out = ({}, {}, {})
    for cp, values in fields.items():
        for i, field in enumerate(("kTraditionalVariant", "kSimplifiedVariant")):
            if field in values:
                value, where = values[field]
                if not re.fullmatch(r"U\+[0-9A-F]{4,6}( U\+[0-9A-F]{4,6})*", value):
                    raise InputError(f"{where}: bad {field} '{value}'")
                out[i][chr(cp)] = [chr(int(v[2:], 16)) for v in value.split()]
    for t, ss in out[1].items():
        for s in ss:
            out[2].setdefault(s, []).append(t)
    return out


def traditional_forms(char, variants):
    """The traditional forms of a simplified character other than itself, in code point order."""
    traditional, _, naming = variants
    forms = {t for t in traditional.get(char, []) + naming.get(char, []) if t != char}
    return sorted(f for f in forms if FIRST_CJK <= ord(f) <= LAST_CJK)


def spelt_forms(word, variants, most=MOST_SPELLINGS):
    """The spellings of a word with each character in itself or one of its traditional forms, the
    word itself first, at most `most` of them (a word of many variant characters keeps the first)."""
    out = [""]
    for ch in word:
        out = [w + c for w in out for c in [ch] + traditional_forms(ch, variants)][:most]
    return out


# OpenCC's conversions to the traditional spellings that catalogues hold: its own standard forms
# (峯, 衆), Hong Kong's (衞 for the surname 卫) and Taiwan's (裡).
OPENCC_CONFIGS = ("s2t.json", "s2hk.json", "s2tw.json")


def opencc_traditional(words, opencc, config="s2t.json"):
    """The traditional spelling of each word by OpenCC's simplified-to-traditional conversion
    `config` (phrases first, so 谷梁 becomes 穀梁 while 淳于 stays)."""
    if not words:
        return []
    try:
        run = subprocess.run([opencc, "-c", config], input="".join(w + "\n" for w in words),
                             capture_output=True, text=True, encoding="utf-8", check=False)
    except OSError as e:
        raise InputError(f"{opencc}: cannot run ({e.strerror}; Debian package opencc)")
    out = run.stdout.split("\n")[:len(words)]
    if run.returncode != 0 or len(out) != len(words) or any(len(a) != len(b) for a, b in zip(out, words)):
        raise InputError(f"{opencc}: unexpected output ({run.stderr.strip() or 'length differs'})")
    return out


def read_regions(iso_dir):
    """[(Chinese name without its suffix, ISO romanisation without its suffix)] of the 34
    province-level regions of ISO 3166-2:CN."""
    path, mo = os.path.join(iso_dir, ISO_REGIONS), os.path.join(iso_dir, ISO_CHINESE)
    try:
        with open(path, encoding="utf-8") as f:
            regions = json.load(f)["3166-2"]
        with open(mo, "rb") as f:
            chinese = gettext.GNUTranslations(f)
    except (OSError, ValueError, KeyError) as e:
        raise InputError(f"{path} or {mo}: cannot be read ({e}; Debian package iso-codes)")
    out = []
    for region in regions:
        if not region.get("code", "").startswith("CN-"):
            continue
        name, roman = chinese.gettext(region["name"]), region["name"]
        if name == roman:
            raise InputError(f"{mo}: no Chinese name for '{roman}'")
        for suffix in REGION_SUFFIXES:
            if name.endswith(suffix) and len(name) > len(suffix):
                name = name[:-len(suffix)]
                break
        while any(roman.endswith(x) for x in ROMANISATION_SUFFIXES):
            roman = next(roman[:-len(x)] for x in ROMANISATION_SUFFIXES if roman.endswith(x))
        out.append((name, roman, f"{path}: {region['code']}"))
    return out


def toned(word, romanisation, readings, where):
    """The toned reading of word whose syllables spell romanisation ('Chongqing' or 'chong qing'):
    each character takes the first of its dictionary readings whose letters fit; a syllable with a
    tone digit ('meng3') must be one of its readings as written."""
    parts = romanisation.lower().split()
    if len(parts) == len(word) and any(p[-1].isdigit() for p in parts):
        out = ""
        for ch, p in zip(word, parts):
            found = [r for r in readings.get(ord(ch), []) if r == p or (not p[-1].isdigit() and r.rstrip("1234") == p)]
            if not found:
                raise InputError(f"{where}: '{p}' is not a reading of '{ch}'")
            out += found[0]
        return out
    letters = romanisation.replace(" ", "").replace("'", "").lower()

    def fit(i, rest):
        if i == len(word):
            return "" if not rest else None
        for r in readings.get(ord(word[i]), []):
            bare = r.rstrip("1234")
            if rest.startswith(bare) and r[-1:].isdigit():
                tail = fit(i + 1, rest[len(bare):])
                if tail is not None:
                    return r + tail
        return None

    out = fit(0, letters)
    if out is None:
        raise InputError(f"{where}: the readings of '{word}' do not spell '{romanisation}'")
    return out


def build_entries(lists_dir, first_reading, readings, strokes, level1, variants, regions, opencc):
    """The table's entries: {(word, py): Entry}, traditional forms attached as copies."""
    known = first_reading  # the characters that have a reading
    entries = {}

    def add(word, py, weight, rank=None, segments=1):
        entry = entries.get((word, py))
        total = sum(strokes[ord(c)] for c in word)
        if entry is None:
            entry = entries[(word, py)] = Entry(word, py, weight, total, rank, segments)
        else:
            entry.weight = max(entry.weight, weight)
            entry.segments = max(entry.segments, segments)
            if rank is not None and (entry.rank is None or rank < entry.rank):
                entry.rank = rank
        return entry

    special = {}
    for (word, pys), where in read_list(os.path.join(lists_dir, "surname_readings.txt"), 2):
        check_word(word, None, where, known)
        pys = pys.split()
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
        pys = special.get(word, [first_reading[ord(word)]])
        for i, py in enumerate(pys):
            entry = add(word, py, weight, rank)
            entry.surname, entry.readings, entry.reading_index = True, len(pys), i
    for word, py in compounds.items():
        add(word, py, WEIGHT_COMPOUND).surname = True
    level1_chars = {chr(cp) for cp in level1}
    for (word, py, segments), where in read_list(os.path.join(lists_dir, "corporate_heads.txt"), 3):
        check_word(word, py, where, known)
        # A body is read as words are read, not as the surname: 解放 jie3fang4, 华东 hua2dong1.
        head = word[0]
        if head in level1_chars and head in special and not py.startswith(first_reading[ord(head)]):
            raise InputError(f"{where}: '{word}' must begin with the everyday reading of '{head}', "
                             f"{first_reading[ord(head)]}, not a surname reading")
        labels = segments.split()
        if re.fullmatch(r"[1-9][0-9]?", segments) and int(segments) <= MOST_SEGMENTS:
            entry = add(word, py, WEIGHT_CORPORATE, segments=int(segments))
        elif labels[:1] == ["A"] and all(re.fullmatch(r"[A-Z]+", x) for x in labels) \
                and labels == sorted(set(labels)) and len(labels) <= MOST_SEGMENTS:
            entry = add(word, py, WEIGHT_CORPORATE, segments=len(labels))
            entry.labels = labels
        else:
            raise InputError(f"{where}: expected 1 to {MOST_SEGMENTS} segments, or their names "
                             "in ascending order from A")
        entry.head = True

    # Places: the regions under their ISO romanisation, unless the list spells them (内蒙古, not
    # 'Nei Mongol'), and the list's capitals; the tones come from the dictionary.
    spelt = {}
    for (word, roman), where in read_list(os.path.join(lists_dir, "places.txt"), 2):
        check_word(word, None, where, known)
        if not re.fullmatch(r"[a-z]+[1-4]?( [a-z]+[1-4]?)*", roman) or len(roman.split()) != len(word):
            raise InputError(f"{where}: expected one syllable per character of '{word}'")
        spelt[word] = (roman, where)
    places = [(w, r, where) for w, r, where in regions if w not in spelt]
    places += [(w, r, where) for w, (r, where) in spelt.items()]
    for word, roman, where in places:
        check_word(word, None, where, known)
        add(word, toned(word, roman, readings, where), WEIGHT_CORPORATE)

    surnames = {w for w, _ in entries}
    for cp in level1:
        ch = chr(cp)
        if ch not in surnames:
            add(ch, first_reading[cp], WEIGHT_PLAIN)

    # Traditional forms share their simplified form's rows, unless they are entries of their own
    # (於 is a surname of its own); a form claimed by two entries goes to the more frequent. Every
    # entry has them: a single character its Unihan forms, a longer word OpenCC's spelling and the
    # spellings of its characters' Unihan forms (万俟: 萬俟, which OpenCC keeps as 万俟), then
    # OpenCC's standard, Hong Kong and Taiwan spellings of every entry. The variants of the list
    # (甯 for 宁) come first.
    words = {w for w, _ in entries}
    forms = {}
    for (variant, word), where in read_list(os.path.join(lists_dir, "surname_variants.txt"), 2):
        check_word(variant, None, where, known)
        if len(variant) != 1 or variant in words or not any(w == word for w, _ in entries):
            raise InputError(f"{where}: expected a character that is no entry, then an entry")
        forms.setdefault(word, []).append(variant)
    for w in sorted({w for w, _ in entries}):
        if len(w) == 1:
            found = traditional_forms(w, variants)
        else:
            found = [t for t in spelt_forms(w, variants) if t != w]
        forms.setdefault(w, []).extend(t for t in found if t not in forms[w])
    longer = sorted(w for w in forms if len(w) > 1)
    for w, t in zip(longer, opencc_traditional(longer, opencc)):
        if t != w and t not in forms[w]:
            forms[w].insert(0, t)
    # Then OpenCC's other spellings of every entry, a single character's too (衞, 峯, 裡), after
    # the forms above.
    every = sorted(forms)
    for config in OPENCC_CONFIGS:
        for w, t in zip(every, opencc_traditional(every, opencc, config)):
            if t != w and t not in forms[w]:
                forms[w].append(t)
    owner = {}
    for e in sorted(entries.values(), key=lambda e: (-e.weight, e.key())):
        for t in forms.get(e.word, []):
            if t not in words and owner.setdefault(t, e.word) == e.word and t not in e.copies:
                e.copies.append(t)
    return entries


def entry_segments(e, counts):
    """The segments of an entry: a ranked surname's share of its word's count (a surname read two
    ways splits it between its readings, so that it holds no more than its rank gives), else the
    entry's own."""
    if e.word not in counts:
        return e.segments
    k = counts[e.word]
    return max(1, k // e.readings + (1 if e.reading_index < k % e.readings else 0))


def entry_base(e, counts):
    """The numbers of one segment before the letter's rest is shared out: ten for the segments of a
    ranked surname or of a corporate head (whose bodies then spread by the rest of their name),
    two for the other surnames among the COMMON_RANKS most frequent, else one."""
    if e.word in counts or e.head:
        return SEGMENT_NUMBERS
    return COMMON_FLOOR if e.rank is not None and e.rank <= COMMON_RANKS else 1


def segment_counts(groups):
    """{ranked surname: segments}. A surname of rank r is taken to have a share of names in
    proportion to 1 / (r + RANK_OFFSET), as census rankings have them. Every ranked surname up to
    SEGMENTED_RANKS starts with one segment (the first hundred with SPLIT_FLOOR); then, one at a
    time, the surname with the most names per segment gets one more segment (ten numbers), as long
    as its letter has room, it does not pass the next more frequent surname of its letter (so that
    within a letter the numbers a surname holds never grow as its frequency falls) and its numbers
    are not yet ample (segments x (rank + RANK_OFFSET) below AMPLE; the rest of a roomy letter
    then goes to its other entries instead of making a rare surname hold more numbers than a
    frequent one of a crowded letter)."""
    ranked = sorted({(e.rank, e.word) for g in groups.values() for e in g
                     if e.rank is not None and e.rank <= SEGMENTED_RANKS})
    counts = {word: SPLIT_FLOOR if rank <= SPLIT_RANKS else 1 for rank, word in ranked}
    room = {letter: LETTER_TOP - sum(entry_base(e, counts) * entry_segments(e, counts) for e in group)
            for letter, group in groups.items()}
    if any(r < 0 for r in room.values()):
        raise InputError(f"the entries of a letter do not fit in {LETTER_TOP} numbers")
    letters = {}
    for letter, group in groups.items():
        for e in group:
            if e.word in counts:
                letters.setdefault(e.word, []).append(letter)
    above, last = {}, {}
    for _, word in ranked:
        for letter in letters[word]:
            above.setdefault(word, last.get(letter))
            last[letter] = word
    # Surnames read two ways keep their first segments: one more would have to go to both readings.
    growing = [(rank, word) for rank, word in ranked if len(letters[word]) == 1]
    while True:
        best = None
        for rank, word in growing:
            letter, k = letters[word][0], counts[word]
            if k >= MOST_SEGMENTS or room[letter] < SEGMENT_NUMBERS or (rank + RANK_OFFSET) * k >= AMPLE:
                continue
            if above[word] is not None and k >= counts[above[word]]:
                continue
            need = Fraction(1, (rank + RANK_OFFSET) * k)
            if best is None or need > best[0]:
                best = (need, word, letter)
        if best is None:
            return counts
        counts[best[1]] += 1
        room[best[2]] -= SEGMENT_NUMBERS


def table_rows(entries, segmenter):
    """The author number table rows (surname, reading, segment, main number, sub-division table)
    in file order.

    Every number allotted to a row is reachable: a segment of a ranked surname or of a corporate
    head gets ten numbers and table 10; an entry without segments gets 1, 2, 3, 5 or 10
    numbers and the table of that size. The numbers a letter has left after those go, a step at a
    time (to 2, 3, 5, then 10), to the entries of the highest weight first; what is still left
    stays unallotted at the letter's end. A traditional form's rows repeat its simplified form's
    rows right after them."""
    ordered = sorted(entries.values(), key=Entry.key)
    groups = {}
    for e in ordered:
        groups.setdefault(e.py[0], []).append(e)
    counts = segment_counts(groups)
    rows = []
    for letter in sorted(groups):
        group = groups[letter]
        size = {e: entry_base(e, counts) for e in group}
        left = LETTER_TOP - sum(size[e] * entry_segments(e, counts) for e in group)
        by_weight = sorted((e for e in group if size[e] == 1), key=lambda e: (-e.weight, e.key()))
        for step in sorted(SUB_TABLES):
            for e in by_weight:
                if left >= step - size[e]:
                    left -= step - size[e]
                    size[e] = step
        for e in group:
            if e.rank is not None and e.rank <= COMMON_RANKS and size[e] * entry_segments(e, counts) < 2:
                raise InputError(f"the surname {e.word} of rank {e.rank} holds a single number")
        position = 1
        for e in group:
            ff = sub_table(size[e])
            mine = []
            labels = e.labels or [label for label, _ in segmenter.split(entry_segments(e, counts))]
            for label in labels:
                mine.append((label, position, ff))
                position += size[e]
            for word in [e.word] + e.copies:
                rows.extend((word, e.py) + m for m in mine)
    return rows


def curate_dictionary(dictionary, lists_dir, variants, level1):
    """The dictionary with the usual given-name readings first: each listed character's reading
    moves to the front of its rows, and a traditional form (a character outside level 1 with one
    simplified form) takes its simplified form's order of the readings they share, so that 張長發
    reads as 张长发 does and 顧頡剛 as 顾颉刚."""
    rows = dict(dictionary)
    for (word, py), where in read_list(os.path.join(lists_dir, "given_name_readings.txt"), 2):
        check_word(word, py, where, rows)
        if len(word) != 1 or py not in rows[ord(word)]:
            raise InputError(f"{where}: '{py}' is not a reading of '{word}' in the dictionary")
        rows[ord(word)] = [py] + [r for r in rows[ord(word)] if r != py]
    level1 = set(level1)
    simplified = variants[1]
    for t, ss in sorted(simplified.items()):
        cp = ord(t)
        if len(ss) == 1 and cp in rows and cp not in level1 and ord(ss[0]) in rows and ss[0] != t:
            order = [r for r in rows[ord(ss[0])] if r in rows[cp]]
            rows[cp] = order + [r for r in rows[cp] if r not in order]
    return [(cp, rows[cp]) for cp, _ in dictionary]


def given_name_weights(chars):
    """The weight of each character of the given-name list (most frequent first) in realistic
    names: 1000 / (position + 10), the same weights the spread report draws its names with."""
    return [Fraction(1000, i + 10) for i in range(len(chars))]


def syllable_weights(level1, first_reading, given_names):
    """Given-name syllables (upper case, no tone): one for each level-1 character read so, plus the
    weights of the listed given-name characters read so; the segments split this weight evenly."""
    weights = {}
    for cp in level1:
        s = toneless_upper(first_reading[cp])
        weights[s] = weights.get(s, 0) + 1
    for ch, w in zip(given_names, given_name_weights(given_names)):
        s = toneless_upper(first_reading[ord(ch)])
        weights[s] = weights.get(s, 0) + w
    return weights


def read_given_names(lists_dir, known):
    out = []
    for (word,), where in read_list(os.path.join(lists_dir, "given_names.txt"), 1):
        check_word(word, None, where, known)
        if len(word) != 1 or word in out:
            raise InputError(f"{where}: expected one new character")
        out.append(word)
    return out


def text_frequency(readings, variants):
    """{character: its count in Unihan's kHanyuPinlu (the readings' frequencies in a modern
    corpus, which counts some characters under their traditional forms), the larger of its own
    and its traditional forms'}: the second source the surname ranking is checked against."""
    own = {}
    for cp, fields in readings.items():
        if "kHanyuPinlu" in fields:
            own[chr(cp)] = sum(int(n) for n in re.findall(r"\((\d+)\)", fields["kHanyuPinlu"][0]))
    return {c: max([n] + [own.get(t, 0) for t in traditional_forms(c, variants)]) for c, n in
            ((chr(cp), own.get(chr(cp), 0)) for cp in range(FIRST_CJK, LAST_CJK + 1))}


def coverage_report(entries, frequency, defined, shown=16):
    """Lines that check the surname ranking against a second source, Unihan: the unranked
    surnames that are most frequent in modern text (a common surname missing from the ranking
    shows at the top, as 温 did), and the unranked level-1 characters whose Unihan definition
    begins with "surname"."""
    ranked = {e.word for e in entries.values() if e.rank is not None}
    unranked = sorted((e.word for e in entries.values() if e.surname and len(e.word) == 1 and e.word not in ranked),
                      key=lambda w: (-frequency.get(w, 0), w))
    unranked = list(dict.fromkeys(unranked))
    level1 = {e.word for e in entries.values() if len(e.word) == 1 and e.word not in ranked}
    named = sorted((w for w in defined if w in level1), key=lambda w: (-frequency.get(w, 0), w))
    return [
        "unranked surnames most frequent in text (Unihan kHanyuPinlu): "
        + " ".join(f"{w}{frequency.get(w, 0)}" for w in unranked[:shown]),
        f"unranked characters defined first as a surname (Unihan kDefinition, {len(named)}): "
        + " ".join(named[:shown]),
    ]


def usual_reading_lines(entries, names):
    """usual_readings.txt: the first listed reading of each surname read two ways, and of its
    traditional forms, as SURNAME=READING lines (the form of zzh --readings), in table order; then
    the whole names read by tradition and their traditional spellings, NAME=SYLLABLE SYLLABLE ..."""
    lines = [USUAL_READINGS_COMMENT]
    for e in sorted(entries.values(), key=Entry.key):
        if e.readings > 1 and e.reading_index == 0:
            lines += [f"{w}={e.py}" for w in [e.word] + e.copies]
    lines.append(WHOLE_NAMES_COMMENT)
    lines += [f"{w}={' '.join(syllables)}" for w, syllables in names]
    return lines


def read_name_readings(lists_dir, readings, variants):
    """[(name, [syllable per character])] of name_readings.txt, each name followed by its spellings
    in its characters' traditional forms."""
    out, seen = [], set()
    for (name, spelt), where in read_list(os.path.join(lists_dir, "name_readings.txt"), 2):
        check_word(name, None, where, readings)
        syllables = spelt.split(" ")
        if len(name) < 2 or len(syllables) != len(name) or name in seen:
            raise InputError(f"{where}: expected a new name of two or more characters, one syllable each")
        # A traditional reading need not be one of the dictionary's (日 mi4 in 金日磾).
        if not all(TONED_SYLLABLE.fullmatch(x) for x in syllables):
            raise InputError(f"{where}: expected toned pinyin syllables, got '{spelt}'")
        for form in spelt_forms(name, variants):
            if form not in seen:
                seen.add(form)
                out.append((form, syllables))
    return out


def write_lines(path, lines):
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        for line in lines:
            f.write(line + "\n")


def generate(unihan_dir, lists_dir, out_dir, iso_dir="/usr/share", opencc="opencc"):
    readings = read_unihan(os.path.join(unihan_dir, "Unihan_Readings.txt"), {*READING_FIELDS, "kDefinition"})
    irg = read_unihan(os.path.join(unihan_dir, "Unihan_IRGSources.txt"), {"kTotalStrokes"})
    other = read_unihan(os.path.join(unihan_dir, "Unihan_OtherMappings.txt"), {"kTGH"})
    variants = read_variants(os.path.join(unihan_dir, "Unihan_Variants.txt"))

    dictionary = dictionary_rows(readings)
    all_readings = dict(dictionary)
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

    dictionary = curate_dictionary(dictionary, lists_dir, variants, level1)
    given_reading = {cp: rs[0] for cp, rs in dictionary}
    given_names = read_given_names(lists_dir, first_reading)
    entries = build_entries(lists_dir, first_reading, all_readings, strokes, level1, variants,
                            read_regions(iso_dir), opencc)
    rows = table_rows(entries, Segmenter(syllable_weights(level1, given_reading, given_names)))
    defined = {chr(cp) for cp, f in readings.items()
               if f.get("kDefinition", ("",))[0].lower().startswith("surname")}
    report = coverage_report(entries, text_frequency(readings, variants), defined)

    os.makedirs(out_dir, exist_ok=True)
    write_lines(os.path.join(out_dir, "chinaword.txt"),
                (f"U+{cp:04X}\t{chr(cp)}\t{r}" for cp, rs in dictionary for r in rs))
    write_lines(os.path.join(out_dir, "author_table.tsv"),
                [TABLE_HEADER] + ["\t".join(map(str, row)) for row in rows])
    write_lines(os.path.join(out_dir, "usual_readings.txt"),
                usual_reading_lines(entries, read_name_readings(lists_dir, all_readings, variants)))
    return len(dictionary), rows, report


def main(argv):
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description="Generates chinaword.txt and author_table.tsv.")
    parser.add_argument("unihan_dir", nargs="?", default="/usr/share/unicode",
                        help="folder of the Unihan files (default: %(default)s)")
    parser.add_argument("lists_dir", nargs="?", default=os.path.join(here, "..", "..", "refdata"),
                        help="folder of the curated lists (default: the project's refdata/)")
    parser.add_argument("out_dir", nargs="?", help="folder to write to (default: LISTS_DIR)")
    parser.add_argument("--iso-codes", default="/usr/share",
                        help="folder holding iso-codes/json/iso_3166-2.json and "
                             "locale/zh_CN/LC_MESSAGES/iso_3166-2.mo (default: %(default)s)")
    parser.add_argument("--opencc", default="opencc", help="OpenCC's command-line tool (default: %(default)s)")
    args = parser.parse_args(argv[1:])
    try:
        chars, rows, report = generate(args.unihan_dir, args.lists_dir, args.out_dir or args.lists_dir,
                               args.iso_codes, args.opencc)
    except InputError as e:
        print(f"gen_refdata: {e}", file=sys.stderr)
        return 1
    print(f"gen_refdata: {chars} characters in chinaword.txt, {len(rows)} rows in author_table.tsv")
    for line in report:
        print(f"gen_refdata: {line}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
