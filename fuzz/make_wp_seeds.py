#!/usr/bin/env python3
"""Writes small WordPerfect 5.x seed documents for fuzz_wp2qlx into
fuzz/corpus/fuzz_wp2qlx/: a header, one index block with a font packet and a
font names packet, and a document area that holds one family of codes each
(the fixed-length codes, every variable-length group with its subfunctions),
between lines of text, so that the fuzzer starts from well-formed codes of
every kind."""
import os
import re
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "fuzz_wp2qlx")


def fixed_lengths():
    """The sizes of the fixed-length codes C0h-C7h, from the one table the
    reader, the writer and the tests use."""
    with open(os.path.join(HERE, "..", "src", "formats", "wp5.h")) as f:
        m = re.search(r"kFixedCodeSize = \{([^}]*)\}", f.read())
    sizes = [int(n) for n in m.group(1).split(",")]
    return {0xC0 + i: n for i, n in enumerate(sizes)}


FIXED_LENGTH = fixed_lengths()


def fixed(code, inner=b""):
    n = FIXED_LENGTH[code]
    inner = (inner + bytes(n))[: n - 2]
    return bytes([code]) + inner + bytes([code])


def variable(code, sub, data=b""):
    length = len(data) + 4  # the data and the closing length, subfunction, code
    return (bytes([code, sub]) + struct.pack("<H", length) + data + struct.pack("<H", length)
            + bytes([sub, code]))


def font_packets(minor):
    names = b"Courier 10cpi\0Helvetica\0Times Roman Bold\0"
    records = b""
    offsets = [0, 14, 24]
    for i, off in enumerate(offsets):
        rec = bytearray(86)
        struct.pack_into("<H", rec, 18, off)
        if minor == 0:
            struct.pack_into("<H", rec, 22, 600 + 120 * i)
            struct.pack_into("<H", rec, 24, 1000 + i)
        else:
            struct.pack_into("<H", rec, 21, 1000 + i)
            struct.pack_into("<H", rec, 47, 600 + 120 * i)
        records += bytes(rec)
    return (2 if minor == 0 else 15), records, names


def document(body, minor=1):
    rtype, records, names = font_packets(minor)
    block_at = 16
    packets_at = block_at + 50
    rec_at = packets_at
    names_at = rec_at + len(records)
    start = names_at + len(names)
    block = struct.pack("<HHHI", 0xFFFB, 5, 50, 0)
    block += struct.pack("<HII", rtype, len(records), rec_at)
    block += struct.pack("<HII", 7, len(names), names_at)
    block += bytes(20)
    header = b"\xffWPC" + struct.pack("<I", start) + bytes([1, 0x0A, 0, minor]) + bytes(4)
    return header + block + records + names + body


def text(s):
    return s.encode("cp437")


def seeds():
    line = text("Some text, then a code: ")
    out = {}
    fixed_body = b"".join([
        line, fixed(0xC0, b"\x01\x03"), text(" ext "), fixed(0xC1, b"\x00\x00\x00\x10\x04\x00\x10"),
        text("tab"), fixed(0xC2, b"\x00\x00\x00\x00\x00\xb0\x04\x00\x00"), text("indent\n"),
        fixed(0xC3, b"\x0c"), text("bold"), fixed(0xC4, b"\x0c"), fixed(0xC3, b"\x08"),
        text("italic"), fixed(0xC4, b"\x08"), text("\r"), fixed(0xC5, b"\x00\x00\x00"),
        fixed(0xC6, b"\x00\x00\x00\x00"), fixed(0xC7, b"\x00\x00\x00\x00\x00"), text("end\n"),
        b"\x83", b"\x8c", b"\x90", b"\x99", b"\xa9", b"\xaa", b"\xab", b"\xac", b"\xad", b"\xae",
        b"\x0c", text("page two\n"),
    ])
    out["fixed_codes.wp"] = document(fixed_body)
    out["fixed_codes_50.wp"] = document(fixed_body, minor=0)
    for code in range(0xD0, 0xDE):
        parts = [line]
        for sub in range(0, 16):
            data = bytes((sub * 7 + i * 3) & 0x7F for i in range(24))
            parts += [variable(code, sub, data), text("after %02X %d\n" % (code, sub))]
        body = b"".join(parts)
        out["group_%02x.wp" % code] = document(body)
    # Headers, footers and notes hold text and codes of their own.
    inner = text("header text ") + fixed(0xC3, b"\x0e") + text("u") + fixed(0xC4, b"\x0e") + b"\x0a"
    hf = variable(0xD5, 0, bytes(2) + b"\x00" * 7 + b"\x01" + bytes(10) + inner + b"\xff")
    note = variable(0xD6, 0, struct.pack("<BH", 0, 1) + bytes(12) + text("note text\n") + b"\xff")
    out["header_note.wp"] = document(b"".join([line, hf, text("body\n"), note, text("more\n")]))
    # A font change that refers to the second document font, and a style.
    font = variable(0xD1, 1, bytes(25) + b"\x01" + bytes(10))
    style = variable(0xDB, 0, b"\x01" + text("QLX-B") + bytes(16))
    out["font_style.wp"] = document(b"".join([line, font, text("in font\n"), style, text("x\n")]))
    return out


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
