#!/usr/bin/env python3
"""Writes small .xls files that show how the reader takes single record kinds, good and bad.

Standard library only; uses the helpers of make_addresses_xls.py. Run it from this folder; the
outputs are committed beside it.

Read:
- records.xls: every cell record kind of BIFF8 (see RECORDS below), shared strings split across
  CONTINUE records, an embedded chart's substream, the second of two sheets active.
- biff5-gbk.xls: the older format (a "Book" stream) with GBK text (code page 936).
- many-strings.xls: 12,000 shared strings before a sheet of one cell, for progress while the
  shared strings are read.
- formats.xls, biff5-formats.xls: numbers in cells whose styles (XF) carry number formats, custom
  (FORMAT) and built-in, in NUMBER, RK, MULRK and FORMULA records; dates of the 1904 system.

Nothing to import (the address import finds no address in them):
- empty-sheet.xls: a worksheet without cells.
- first-row-empty.xls: an address in row 2 under an empty row 1.
- chart-active.xls: a worksheet with an address and a chart sheet, the chart active.

Refused (hostile/*.xls): each breaks one thing; see HOSTILE below.
"""
import os
import struct

from make_addresses_xls import compound_file, entry, header, record

BOF_GLOBALS_8 = struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0x06)
BOF_SHEET_8 = struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 0x06)
BOF_CHART_8 = struct.pack("<HHHHII", 0x0600, 0x0020, 0x0DBB, 0x07CC, 0, 0x06)
EOF = record(0x000A)


def window1(active):
    return record(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x3000, 0x2000, 0x38, active, 0, 1, 600))


def short_name(name):
    units = name.encode("utf-16-le")
    return struct.pack("<BB", len(units) // 2, 1) + units


def book(sheets, globals_extra=b"", active=0, kinds=None, offsets=None):
    """sheets: the bodies of the sheet substreams (BOF to EOF); globals_extra: records
    after WINDOW1 (SST and the like). offsets, when given, replace the true ones."""
    kinds = kinds or [0] * len(sheets)

    def globals_part(at):
        out = record(0x0809, BOF_GLOBALS_8) + record(0x0042, struct.pack("<H", 1200)) + window1(active)
        for i, offset in enumerate(at):
            out += record(0x0085, struct.pack("<IBB", offset, 0, kinds[i]) + short_name("表%d" % (i + 1)))
        return out + globals_extra + EOF

    at = []
    pos = len(globals_part([0] * len(sheets)))
    for body in sheets:
        at.append(pos)
        pos += len(body)
    return globals_part(offsets or at) + b"".join(sheets)


def sheet(*records):
    return record(0x0809, BOF_SHEET_8) + b"".join(records) + EOF


def sst(strings_bytes, count):
    """An SST record of already encoded strings, split into CONTINUE records at the given
    pieces: strings_bytes is a list of byte pieces, the first in the SST record itself."""
    out = record(0x00FC, struct.pack("<II", count, count) + strings_bytes[0])
    for piece in strings_bytes[1:]:
        out += record(0x003C, piece)
    return out


def labelsst(row, col, index):
    return record(0x00FD, struct.pack("<HHHI", row, col, 15, index))


def number(row, col, value):
    return record(0x0203, struct.pack("<HHHd", row, col, 15, value))


def rk(row, col, value):
    return record(0x027E, struct.pack("<HHHI", row, col, 15, value))


def formula(row, col, result8):
    return record(0x0006, struct.pack("<HHH", row, col, 15) + result8 + struct.pack("<HIH", 0, 0, 0))


def special(kind, value=0):
    return struct.pack("<BBBBHH", kind, 0, value, 0, 0, 0xFFFF)


# The digits 0 to 9 over and over: a long text whose every cut shows.
DIGITS = "0123456789" * 3300


def wide(text):
    return text.encode("utf-16-le")


# The cells of records.xls, as (row, column, text) from 1; the test reads the same list.
RECORDS = [
    (1, 1, "甲乙丙abc"),            # LABELSST: 16-bit, then 8-bit after the CONTINUE
    (1, 2, ""),                      # LABELSST: an empty shared string
    (1, 3, "北京27号"),             # LABELSST: rich text with a phonetic block
    (1, 4, "Zürich"),               # LABELSST: after the runs that crossed the CONTINUE
    (1, 5, DIGITS[:32767]),          # LABELSST: the most characters a cell holds, across CONTINUEs
    (2, 1, "LABEL 文本"),            # LABEL
    (2, 2, "富文本9号"),             # RSTRING
    (2, 3, "1.5"),                   # NUMBER
    (2, 4, "-7"),                    # RK, whole
    (2, 5, "12.34"),                 # RK, whole hundredths
    (2, 6, "0.5"),                   # RK, a double's high half
    (3, 2, "1"),                     # MULRK
    (3, 3, "2"),
    (3, 4, "3"),
    (4, 1, "TRUE"),                  # BOOLERR
    (4, 2, "FALSE"),
    (4, 3, "#N/A"),
    (4, 4, "#DIV/0!"),
    (5, 1, "2.5"),                   # FORMULA, number
    (5, 2, "公式的文本结果"),       # FORMULA, text in a STRING record with a CONTINUE
    (5, 3, "TRUE"),                  # FORMULA, boolean
    (5, 4, "#REF!"),                 # FORMULA, error
    (5, 5, ""),                      # FORMULA, empty text
    (6, 1, ""),                      # BLANK
    (6, 2, ""),                      # MULBLANK
    (6, 3, ""),
]


def records_xls():
    # Shared strings: 0 "甲乙丙abc" split after 甲乙丙 into a CONTINUE whose flag byte says 8-bit;
    # 1 ""; 2 "北京27号" with two runs and a 6-byte phonetic block, the runs crossing into the
    # next CONTINUE; 3 "Zürich" 8-bit.
    s0_head = struct.pack("<HB", 6, 1) + wide("甲乙丙")
    s0_tail = b"\x00" + b"abc"
    s1 = struct.pack("<HB", 0, 0)
    s2 = struct.pack("<HBHI", 5, 0x0D, 2, 6) + wide("北京27号") + struct.pack("<HH", 2, 1)
    s2_rest = struct.pack("<HH", 4, 0) + b"\x01\x00\x02\x00\x03\x00"
    s3 = struct.pack("<HB", 6, 0) + "Zürich".encode("latin-1")
    longest = split_string(DIGITS[:32767])
    strings = sst([s0_head, s0_tail + s1 + s2, s2_rest + s3 + longest[0]] + longest[1:], 5)

    chart = record(0x0809, BOF_CHART_8) + number(0, 0, 99) + EOF  # not a cell of the sheet
    label = struct.pack("<HHH", 1, 0, 15) + struct.pack("<HB", 8, 1) + wide("LABEL 文本")
    rstring = struct.pack("<HHH", 1, 1, 15) + struct.pack("<HB", 5, 1) + wide("富文本9号") + struct.pack("<HHH", 1, 0, 5)
    text = "公式的文本结果"
    string_head = struct.pack("<HB", len(text), 1) + wide(text[:3])
    string_tail = b"\x01" + wide(text[3:])
    mulrk = struct.pack("<HH", 2, 1) + b"".join(struct.pack("<HI", 15, (v << 2) | 2) for v in (1, 2, 3)) + struct.pack("<H", 3)
    mulblank = struct.pack("<HH", 5, 1) + struct.pack("<HH", 15, 15) + struct.pack("<H", 2)
    body = sheet(
        record(0x0200, struct.pack("<IIHHH", 0, 6, 0, 5, 0)),
        labelsst(0, 0, 0), labelsst(0, 1, 1), labelsst(0, 2, 2), labelsst(0, 3, 3), labelsst(0, 4, 4),
        record(0x0204, label),
        record(0x00D6, rstring),
        number(1, 2, 1.5),
        rk(1, 3, ((-7 << 2) | 2) & 0xFFFFFFFF),
        rk(1, 4, (1234 << 2) | 3),
        rk(1, 5, 0x3FE00000),
        record(0x00BD, mulrk),
        record(0x0205, struct.pack("<HHHBB", 3, 0, 15, 1, 0)),
        record(0x0205, struct.pack("<HHHBB", 3, 1, 15, 0, 0)),
        record(0x0205, struct.pack("<HHHBB", 3, 2, 15, 0x2A, 1)),
        record(0x0205, struct.pack("<HHHBB", 3, 3, 15, 0x07, 1)),
        chart,
        formula(4, 0, struct.pack("<d", 2.5)),
        formula(4, 1, special(0)),
        record(0x04BC, b"\x00" * 8),  # a shared formula may come between a formula and its text
        record(0x0207, string_head),
        record(0x003C, string_tail),
        formula(4, 2, special(1, 1)),
        formula(4, 3, special(2, 0x17)),
        formula(4, 4, special(3)),
        record(0x0201, struct.pack("<HHH", 5, 0, 15)),
        record(0x00BE, mulblank),
    )
    first = sheet(labelsst(0, 0, 3))
    return compound_file(book([first, body], strings, active=1))


def biff5_gbk_xls():
    def text(s):
        b = s.encode("gbk")
        return struct.pack("<H", len(b)) + b

    bof_globals = struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC)
    bof_sheet = struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC)
    body = (record(0x0809, bof_sheet)
            + record(0x0204, struct.pack("<HHH", 0, 0, 15) + text("北京大学"))
            + record(0x00D6, struct.pack("<HHH", 0, 1, 15) + text("海淀区5号") + b"\x01" + struct.pack("<BB", 4, 1))
            + rk(0, 2, (100871 << 2) | 2)
            + formula(0, 3, special(0))
            + record(0x0207, text("上海"))
            + EOF)

    def globals_part(offset):
        name = "地址".encode("gbk")
        return (record(0x0809, bof_globals) + record(0x0042, struct.pack("<H", 936)) + window1(0)
                + record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(name)) + name) + EOF)

    stream = globals_part(len(globals_part(0))) + body
    # The stream of the older format is called "Book" (the second directory entry).
    data = compound_file(stream).replace(wide("Workbook"), wide("Book\0\0\0\0"), 1)
    return set_u16(data, 1024 + 128 + 64, len(wide("Book\0")))


def split_string(text, piece=8000):
    """An 8-bit string of an SST in pieces: the first holds its header, each later one starts
    a CONTINUE record with its own flag byte."""
    chars = text.encode("latin-1")
    pieces = [struct.pack("<HB", len(text), 0) + chars[:piece]]
    for at in range(piece, len(chars), piece):
        pieces.append(b"\x00" + chars[at:at + piece])
    return pieces


def many_strings_xls():
    count = 12000
    strings = sst([b"".join(struct.pack("<HB", 1, 0) + b"%c" % (65 + i % 26) for i in range(count))], count)
    return compound_file(book([sheet(labelsst(0, 0, count - 1))], strings))


def nothing_to_import():
    plain = sst([struct.pack("<HB", 2, 1) + wide("单位") + struct.pack("<HB", 2, 1) + wide("姓名")], 2)
    address = sheet(labelsst(0, 0, 0), labelsst(0, 1, 1))
    chart = record(0x0809, BOF_CHART_8) + record(0x1002, b"\x00" * 16) + EOF
    return {
        "empty-sheet": compound_file(book([sheet()], plain)),
        "first-row-empty": compound_file(book([sheet(labelsst(1, 0, 0), labelsst(1, 1, 1))], plain)),
        "chart-active": compound_file(book([address, chart], plain, active=1, kinds=[0, 2])),
    }


# The cells of formats.xls and biff5-formats.xls as (row, column, text) from 1; the test reads
# the same list. The styles: 0 general, 1 "000-00000000", 2 'yyyy"年"m"月"d"日"', 3 built-in 14,
# 4 built-in 31 (Chinese), 5 built-in 3 "#,##0", 6 built-in 20 "h:mm", 7 "000000".
FORMATS = [
    (1, 1, "010-62581234"),   # NUMBER, custom padding
    (1, 2, "2024年3月5日"),    # RK, custom date
    (1, 3, "2024/3/5"),       # MULRK, built-in date
    (1, 4, "2024年3月5日"),    # MULRK, Chinese built-in date
    (1, 5, "30001"),          # MULRK, general
    (1, 6, "13800138000"),    # NUMBER, grouping: the general form
    (1, 7, "14:30"),          # FORMULA, built-in time
    (1, 8, "030001"),         # RK, custom padding
]


def formats_xls(biff8):
    march5 = 45356 - 1462  # 2024-03-05 in the 1904 date system
    if biff8:
        def code(s):
            return struct.pack("<HB", len(s), 1) + wide(s)
        def xf(fmt):
            return record(0x00E0, struct.pack("<HH", 0, fmt) + b"\0" * 16)
    else:
        def code(s):
            b = s.encode("gbk")
            return struct.pack("<B", len(b)) + b
        def xf(fmt):
            return record(0x00E0, struct.pack("<HH", 0, fmt) + b"\0" * 12)
    def cell(kind, row, col, style, body):
        return record(kind, struct.pack("<HHH", row, col, style) + body)
    styles = (record(0x0022, struct.pack("<H", 1))
              + record(0x041E, struct.pack("<H", 164) + code("000-00000000"))
              + record(0x041E, struct.pack("<H", 165) + code('yyyy"年"m"月"d"日"'))
              + record(0x041E, struct.pack("<H", 166) + code("000000"))
              + b"".join(xf(f) for f in (0, 164, 165, 14, 31, 3, 20, 166)))
    mulrk = (struct.pack("<HH", 0, 2)
             + b"".join(struct.pack("<HI", style, (value << 2) | 2) for style, value in ((3, march5), (4, march5), (0, 30001)))
             + struct.pack("<H", 4))
    cells = [
        cell(0x0203, 0, 0, 1, struct.pack("<d", 1062581234)),
        cell(0x027E, 0, 1, 2, struct.pack("<I", (march5 << 2) | 2)),
        record(0x00BD, mulrk),
        cell(0x0203, 0, 5, 5, struct.pack("<d", 13800138000)),
        cell(0x0006, 0, 6, 6, struct.pack("<d", 14.5 / 24) + struct.pack("<HIH", 0, 0, 0)),
        cell(0x027E, 0, 7, 7, struct.pack("<I", (30001 << 2) | 2)),
    ]
    if biff8:
        return compound_file(book([sheet(*cells)], styles))
    bof_globals = struct.pack("<HHHH", 0x0500, 0x0005, 0x0DBB, 0x07CC)
    bof_sheet = struct.pack("<HHHH", 0x0500, 0x0010, 0x0DBB, 0x07CC)
    body = record(0x0809, bof_sheet) + b"".join(cells) + EOF
    def globals_part(offset):
        name = "地址".encode("gbk")
        return (record(0x0809, bof_globals) + record(0x0042, struct.pack("<H", 936)) + window1(0) + styles
                + record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(name)) + name) + EOF)
    stream = globals_part(len(globals_part(0))) + body
    data = compound_file(stream).replace(wide("Workbook"), wide("Book\0\0\0\0"), 1)
    return set_u16(data, 1024 + 128 + 64, len(wide("Book\0")))


def set_u32(data, at, value):
    return data[:at] + struct.pack("<I", value) + data[at + 4:]


def set_u16(data, at, value):
    return data[:at] + struct.pack("<H", value) + data[at + 2:]


def strings_sst(*texts):
    return sst([b"".join(struct.pack("<HB", len(t), 1) + wide(t) for t in texts)], len(texts))


def hostile():
    plain = sst([struct.pack("<HB", 2, 1) + wide("单位") + struct.pack("<HB", 2, 1) + wide("姓名")], 2)
    many = [number(r, 0, r) for r in range(300)]  # over 4096 bytes: the stream is in big sectors
    out = {}
    out["sst-index"] = compound_file(book([sheet(labelsst(0, 0, 0), labelsst(1, 0, 5))], plain))
    out["sst-count"] = compound_file(book([sheet(labelsst(0, 0, 0))],
                                          sst([struct.pack("<HB", 2, 1) + wide("单位")], 3)))
    whole = book([sheet(labelsst(0, 0, 0), number(1, 0, 5))], plain)
    out["cut-record"] = compound_file(whole[:-4 - 7], mini=True)   # inside the last NUMBER
    out["no-eof"] = compound_file(whole[:-4], mini=True)           # the sheet ends without EOF
    lying = book([sheet(labelsst(0, 0, 0), labelsst(1, 0, 1))], plain)
    at = lying.rindex(struct.pack("<HH", 0x00FD, 10))
    out["lying-size"] = compound_file(set_u16(lying, at + 2, 0x4000), mini=True)
    out["sheet-offset"] = compound_file(book([sheet(labelsst(0, 0, 0))], plain, offsets=[0x7FFFFFF0]))
    out["active-tab"] = compound_file(book([sheet(labelsst(0, 0, 0))], plain, active=3))
    out["sheet-kind"] = compound_file(book([sheet(labelsst(0, 0, 0))], plain, kinds=[9]))
    out["sst-huge-count"] = compound_file(book([sheet(labelsst(0, 0, 0))],
                                               sst([struct.pack("<HB", 2, 1) + wide("单位")], 0xFFFFFFFF)))
    out["long-string"] = compound_file(book([sheet(labelsst(0, 0, 0))], sst(split_string(DIGITS[:32768]), 1)))
    out["formula-without-text"] = compound_file(book([sheet(formula(0, 0, special(0)), number(1, 0, 1))], plain))
    out["column"] = compound_file(book([sheet(number(0, 0, 1), number(0, 300, 2))], plain))
    out["error-code"] = compound_file(book([sheet(record(0x0205, struct.pack("<HHHBB", 0, 0, 15, 0x63, 1)))], plain))
    out["continue-cut"] = compound_file(book([sheet(labelsst(0, 0, 0))],
                                             sst([struct.pack("<HB", 4, 1) + wide("单位")], 1)))

    big = compound_file(book([sheet(*many)], plain))
    sectors = (len(big) - 1024) // 512 - 1
    # Sector 0 is the allocation table, 1 the directory, 2.. the workbook stream.
    assert sectors > 4
    out["chain-loop"] = set_u32(big, 512 + 4 * (2 + 2), 2)
    out["directory-loop"] = set_u32(big, 512 + 4 * 1, 1)
    out["huge-stream"] = set_u32(big, 1024 + 128 + 120, 0x7FFFFFFF)
    out["fat-outside"] = set_u32(big, 76, 4000)
    small = compound_file(book([sheet(labelsst(0, 0, 0))], plain), mini=True)
    # Sector 2 is the mini allocation table; its first entry points back to itself.
    out["mini-loop"] = set_u32(small, 512 * 3, 0)
    out["no-workbook"] = compound_file(book([sheet()], plain)).replace(wide("Workbook"), wide("WordDocu"), 1)
    out["not-biff8"] = set_u16(compound_file(book([sheet(labelsst(0, 0, 0))], plain)), 1536 + 4, 0x0300)
    return out


if __name__ == "__main__":
    with open("records.xls", "wb") as f:
        f.write(records_xls())
    with open("biff5-gbk.xls", "wb") as f:
        f.write(biff5_gbk_xls())
    with open("many-strings.xls", "wb") as f:
        f.write(many_strings_xls())
    for name, data in nothing_to_import().items():
        with open(name + ".xls", "wb") as f:
            f.write(data)
    with open("formats.xls", "wb") as f:
        f.write(formats_xls(True))
    with open("biff5-formats.xls", "wb") as f:
        f.write(formats_xls(False))
    os.makedirs("hostile", exist_ok=True)
    for name, data in hostile().items():
        with open(os.path.join("hostile", name + ".xls"), "wb") as f:
            f.write(data)
