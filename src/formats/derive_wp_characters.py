#!/usr/bin/env python3
"""Derives the WordPerfect 5.x character tables of wp_characters.h.

WordPerfect 5.x writes every character outside ASCII as an extended character
code (C0h number set C0h). Which Unicode character each (set, number) stands for
is read here from wpd2text (Debian libwpd-tools), a WordPerfect reader written
by others: the script writes a WordPerfect 5.1 document that holds every number
of sets 0-14, one to a line between brackets, reads it back with wpd2text and
keeps what it gives. A code that wpd2text reads as a blank (all it gives for a
code it does not know) is unmapped; nothing is filled in by hand.

From the Unicode table it then makes, for each character, the Quillex text
wp2qlx writes for it: the code page 437 byte where code page 437 has the
character (never a control byte, 7Fh, or F6h, FAh and FFh, which Quillex reads
as hard hyphen, hard space and fill space), else the nearest fallback in ASCII
or code page 437 (the rules are below), else the substitute byte. And for
qlx2wp: each code point's WordPerfect character, and each code page 437 byte's.

Run from the repository root: python3 src/formats/derive_wp_characters.py
It rewrites src/formats/wp_characters.h.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile
import unicodedata

SETS = 15  # sets 0-14: wpd2text knows characters of every one but set 12
SET_ORDER = [0, 1, 4, 6, 5, 3, 7, 8, 10, 9, 11, 13, 14, 12, 2]
RESERVED = {0xF6, 0xFA, 0xFF}  # Quillex hard hyphen, hard space, fill space
SUBSTITUTE = 0xA9  # code page 437 reversed not sign, the rarest of its characters
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "wp_characters.h")


def document():
    body = bytearray()
    for s in range(SETS):
        for n in range(256):
            body += b"%d,%d:[" % (s, n) + bytes([0xC0, n, s, 0xC0]) + b"]\n"
    # One empty index block after the 16-byte header; the text follows it.
    block = struct.pack("<HHHI", 0xFFFB, 5, 50, 0) + bytes(40)
    header = b"\xffWPC" + struct.pack("<I", 16 + len(block)) + bytes([1, 10, 0, 1, 0, 0, 0, 0])
    return header + block + body


def read_with_wpd2text():
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, "all.wp")
        with open(path, "wb") as f:
            f.write(document())
        text = subprocess.run(["wpd2text", path], check=True, capture_output=True).stdout
    table = {}
    for line in text.decode("utf-8").split("\n"):
        m = re.fullmatch(r"(\d+),(\d+):\[(.*)\]", line)
        if m:
            table[(int(m[1]), int(m[2]))] = m[3]
    assert len(table) == SETS * 256, len(table)
    for key, chars in table.items():
        if chars == " " and key != (0, 32):
            table[key] = ""  # wpd2text gives a blank for a code it does not know
    return table


CP437 = {}
for b in range(0x20, 0x7F):
    CP437[chr(b)] = b
for b in range(0x80, 0x100):
    if b not in RESERVED:
        CP437.setdefault(bytes([b]).decode("cp437"), b)

# Fallbacks for characters code page 437 lacks: what a reader of plain text
# expects in their place. Letters with diacritics, ligatures and compatibility
# forms are found by decomposition (fallback below); these are the rest.
FALLBACKS = {
    "\u2018": "'", "\u2019": "'", "\u201a": "'", "\u201b": "'", "\u2032": "'", "\u02bc": "'",
    "\u02b9": "'", "\u02bb": "'", "\u00b4": "'", "\u02ca": "'", "\u0060": "`",
    "\u201c": '"', "\u201d": '"', "\u201e": '"', "\u201f": '"', "\u2033": '"', "\u02ba": '"',
    "\u2010": "-", "\u2011": "-", "\u2012": "-", "\u2013": "-", "\u2014": "-", "\u2015": "-",
    "\u2212": "-", "\u2043": "-", "\u00ad": "-", "\u2026": "...", "\u2025": "..",
    "\u2022": "\u2219", "\u25e6": "\u2219", "\u2023": "\u2219", "\u00b7": "\u2219",
    "\u22c5": "\u2219", "\u2027": "\u2219", "\u00f7": "/", "\u2044": "/", "\u2215": "/",
    "\u00a0": " ", "\u2002": " ", "\u2003": " ", "\u2009": " ", "\u200a": " ",
    "\u00a7": "S", "\u00b6": "P", "\u00a9": "(c)", "\u00ae": "(R)", "\u2122": "TM",
    "\u2120": "SM", "\u00d7": "x", "\u2260": "<>", "\u2190": "<-", "\u2192": "->",
    "\u2194": "<->", "\u2191": "^", "\u2193": "v", "\u2039": "<", "\u203a": ">",
    "\u00a4": "$", "\u20ac": "EUR", "\u00b3": "3", "\u00b9": "1", "\u00be": "3/4",
    "\u2030": "%o", "\u2116": "No", "\u2021": "+", "\u2020": "+", "\u2016": "|",
    "\u00f8": "o", "\u00d8": "O", "\u0111": "d", "\u0110": "D", "\u0142": "l", "\u0141": "L",
    "\u0131": "i", "\u0127": "h", "\u0126": "H", "\u0167": "t", "\u0166": "T", "\u0153": "oe",
    "\u0152": "OE", "\u00fe": "th", "\u00de": "Th", "\u00f0": "d", "\u00d0": "D",
    "\u014b": "n", "\u014a": "N", "\u0138": "k", "\u0140": "l", "\u013f": "L",
    "\u03b2": "\u00df", "\u03bc": "\u00b5",
    "\u25cb": "o", "\u25cf": "\u2219", "\u25aa": "\u25a0",
    "\u2713": "v", "\u2714": "v", "\u2717": "x", "\u2718": "x", "\u2217": "*", "\u2223": "|",
    "\u2264": "\u2264", "\u226a": "<<", "\u226b": ">>", "\u2215": "/", "\u2216": "\\",
    "\u2329": "<", "\u232a": ">", "\u27e8": "<", "\u27e9": ">", "\u2227": "^", "\u2228": "v",
}


# The light box-drawing piece of each set of directions a piece reaches.
BOX_PIECES = {
    "LR": "\u2500", "L": "\u2500", "R": "\u2500", "UD": "\u2502", "U": "\u2502", "D": "\u2502",
    "DR": "\u250c", "DL": "\u2510", "UR": "\u2514", "UL": "\u2518", "UDR": "\u251c",
    "UDL": "\u2524", "DLR": "\u252c", "ULR": "\u2534", "UDLR": "\u253c",
}


# The comma-shaped marks above: typed alone, as a character of their own
# (not as part of a letter), documents use them as an apostrophe.
COMMA_MARKS = {"\u0312", "\u0313", "\u0314", "\u0315"}


def box_fallback(c):
    """A box-drawing piece code page 437 lacks: the light piece that reaches
    the same directions (heavy, mixed, rounded, dashed and half lines)."""
    try:
        name = unicodedata.name(c)
    except ValueError:
        return None
    if not name.startswith("BOX DRAWINGS "):
        return None
    words = name.split()
    if "DIAGONAL" in words:
        return {"UPPER RIGHT TO LOWER LEFT": "/", "UPPER LEFT TO LOWER RIGHT": "\\"}.get(
            name.split("DIAGONAL ")[1], "X")
    reach = set()
    for w in words:
        reach |= {"LEFT": {"L"}, "RIGHT": {"R"}, "UP": {"U"}, "DOWN": {"D"},
                  "HORIZONTAL": {"L", "R"}, "VERTICAL": {"U", "D"}}.get(w, set())
    key = "".join(x for x in "UDLR" if x in reach)
    return BOX_PIECES.get(key)


def fallback(c, depth=0):
    """The code page 437 text standing for c, or None."""
    if c in CP437:
        return c
    if depth > 3:
        return None
    if c in FALLBACKS:
        return "".join(fallback(x, depth + 1) or "" for x in FALLBACKS[c]) or None
    if unicodedata.category(c) == "Mn":
        return ""  # a lone diacritic adds nothing to its letter
    box = box_fallback(c)
    if box is not None:
        return fallback(box, depth + 1)
    decomposed = unicodedata.normalize("NFKD", c)
    if "\u0338" in decomposed:
        return None  # a negated relation (not less than or equal) is no base sign
    if decomposed != c:
        # A composed letter whose whole form code page 437 has (Ä) keeps it;
        # else its base letter and what else the decomposition holds.
        # A spacing diacritic (diaeresis, tilde, the kana voicing mark)
        # decomposes to a space and its combining mark: a space would split
        # the word, so it has no fallback.
        parts = [fallback(x, depth + 1) for x in decomposed]
        joined = "".join(p for p in parts if p is not None)
        if all(p is not None for p in parts) and joined.strip():
            return joined
        if joined == " " and unicodedata.category(c) == "Zs":
            return joined
    return None


def quillex_text(chars):
    """The Quillex bytes for a WordPerfect character, and how they were found."""
    if chars == "":
        return bytes([SUBSTITUTE]), "unmapped"
    # First the composed form: Ä as one character, not A and a diaeresis.
    composed = unicodedata.normalize("NFC", chars)
    if composed in CP437:
        return bytes([CP437[composed]]), "kept"
    if composed in COMMA_MARKS:
        return b"'", "fallback"
    text = "".join(fallback(x) or "\0" for x in composed)
    text = text.replace("\0", "")
    if text == "" or any(fallback(x) is None and unicodedata.category(x) != "Mn"
                         for x in composed):
        return bytes([SUBSTITUTE]), "substituted"
    data = bytes(CP437[x] for x in text)
    if len(data) > 3 or (len(data) > 1 and max(data) > 0x7E):
        return bytes([SUBSTITUTE]), "substituted"
    return data, "fallback"


def c_string(data):
    return "".join("\\x%02X" % b for b in data)


def main():
    table = read_with_wpd2text()
    quillex = {key: quillex_text(chars) for key, chars in table.items()}
    # Every byte 80h-FFh but F6h, FAh and FFh stands for some character. The
    # substitute is the one of the rarest: only the reversed not sign (5,16),
    # the character the byte means, gives it as well.
    producers = [key for key, (data, how) in quillex.items()
                 if how in ("kept", "fallback") and SUBSTITUTE in data]
    assert producers == [(5, 16)], producers
    # Each code point's WordPerfect character: the first in number order of
    # the first set that has it, the sets taken in the order below. The
    # multinational, typographic and mathematical sets hold the characters
    # text means; the phonetic set 2 repeats some of them (its apostrophe is
    # the typographic one) and comes last.
    to_wp = {}
    for (s, n), chars in sorted(table.items(), key=lambda kv: (SET_ORDER.index(kv[0][0]), kv[0][1])):
        if len(chars) == 1 and not (s == 0 and n < 32):
            to_wp.setdefault(ord(chars), (s, n))
    cp437_to_wp = []
    for b in range(0x80, 0x100):
        u = bytes([b]).decode("cp437")
        if b in RESERVED:
            cp437_to_wp.append((0, 0))
            continue
        assert ord(u) in to_wp, "code page 437 %02X has no WordPerfect character" % b
        s, n = to_wp[ord(u)]
        assert quillex[(s, n)][0] == bytes([b]), (hex(b), s, n, quillex[(s, n)])
        cp437_to_wp.append((s, n))

    counts = {}
    for _, how in quillex.values():
        counts[how] = counts.get(how, 0) + 1
    out = []
    w = out.append
    w("// Generated by derive_wp_characters.py from what wpd2text (libwpd) reads for")
    w("// every WordPerfect 5.x character code; do not edit, run the script again.")
    w("// Sets 0-14, numbers 0-255: %d characters mapped, %d unmapped (wpd2text" %
      (sum(1 for c in table.values() if c), sum(1 for c in table.values() if not c)))
    w("// reads them as a blank). As Quillex text: %d kept as their code page 437" %
      counts.get("kept", 0))
    w("// byte, %d by a fallback, %d substituted and %d unmapped written as the" %
      (counts.get("fallback", 0), counts.get("substituted", 0), counts.get("unmapped", 0)))
    w("// substitute byte.")
    w("#pragma once")
    w("")
    w("#include <array>")
    w("#include <cstdint>")
    w("")
    w("namespace formats {")
    w("")
    w("// The sets the tables hold; a set beyond them has no characters.")
    w("inline constexpr int kWpCharacterSets = %d;" % SETS)
    w("")
    w("// Written by wp2qlx for a character code page 437 cannot show, even by a")
    w("// fallback, and for an unmapped code: one byte, so that the word keeps its")
    w("// length and its boundaries. Code page 437 reversed not sign, the rarest of")
    w("// its characters; of the WordPerfect characters only that sign (5,16) is")
    w("// written as this byte as well.")
    w("inline constexpr uint8_t kSubstituteByte = 0x%02X;" % SUBSTITUTE)
    w("")
    w("// A WordPerfect character as Unicode: one code point, or two where the")
    w("// character is a letter and a combining diacritic; 0 where unmapped.")
    w("struct WpUnicode {")
    w("  uint8_t set;")
    w("  uint8_t number;")
    w("  char32_t first;")
    w("  char32_t second;")
    w("};")
    w("")
    w("// Every mapped character, in set and number order.")
    w("inline constexpr WpUnicode kWpUnicode[] = {")
    for (s, n), chars in sorted(table.items()):
        if not chars:
            continue
        cps = [ord(x) for x in chars] + [0]
        w("    {%d, %d, 0x%04X, 0x%04X}," % (s, n, cps[0], cps[1]))
    w("};")
    w("")
    w("// The Quillex bytes wp2qlx writes for each character but those it writes as")
    w("// the substitute byte, in set and number order: the code page 437 byte, or a")
    w("// fallback of up to three bytes (ASCII where more than one).")
    w("struct WpQuillex {")
    w("  uint8_t set;")
    w("  uint8_t number;")
    w("  const char* bytes;")
    w("};")
    w("inline constexpr WpQuillex kWpQuillex[] = {")
    for (s, n), (data, how) in sorted(quillex.items()):
        if how in ("kept", "fallback"):
            w('    {%d, %d, "%s"},' % (s, n, c_string(data)))
    w("};")
    w("")
    w("// A code point and its WordPerfect character, in code point order; where")
    w("// several have the code point, the one of the set first in the order")
    w("// %s." % ", ".join(str(x) for x in SET_ORDER))
    w("struct UnicodeWp {")
    w("  char32_t code;")
    w("  uint8_t set;")
    w("  uint8_t number;")
    w("};")
    w("inline constexpr UnicodeWp kUnicodeWp[] = {")
    for cp, (s, n) in sorted(to_wp.items()):
        w("    {0x%04X, %d, %d}," % (cp, s, n))
    w("};")
    w("")
    w("// Code page 437 bytes 80h-FFh as WordPerfect characters {set, number}: the")
    w("// character the byte means, which wp2qlx writes as the same byte again. F6h,")
    w("// FAh and FFh are Quillex layout bytes and hold {0, 0}.")
    w("inline constexpr std::array<std::array<uint8_t, 2>, 128> kCp437Wp = {{")
    for i in range(0, 128, 8):
        w("    " + " ".join("{%d, %d}," % cp437_to_wp[i + j] for j in range(8)) +
          "  // %02X" % (0x80 + i))
    w("}};")
    w("")
    w("}  // namespace formats")
    with open(OUT, "w") as f:
        f.write("\n".join(out) + "\n")
    print(counts, file=sys.stderr)


if __name__ == "__main__":
    main()
