#!/usr/bin/env python3
"""Writes small BIFF8 workbooks in compound files for the import tests.

Standard library only. Run it from this folder; the outputs are committed beside it.
- addresses.xls: sheet "地址" with a header row and two addresses: Chinese text in the shared
  string table, postal codes as numbers, a telephone number as a number, an empty cell.
- two_sheets.xls: sheets "说明" and "地址", the second one active when saved; small enough that
  the workbook stream lives in the compound file's mini stream.
"""
import struct

ROWS = [
    ["单位", "姓名", "职务", "电话", "邮编", "地址", "城市"],
    ["北京大学", "张三", "教授", 13800138000, 100871, "海淀区颐和园路5号", "北京"],
    ["  上海图书馆 ", "李四", "", "021-64455555", 30000, "淮海中路1555号", "上海"],
]


def record(kind, body=b""):
    return struct.pack("<HH", kind, len(body)) + body


def unicode_string(text, length_bytes):
    units = text.encode("utf-16-le")
    return struct.pack("<" + ("B" if length_bytes == 1 else "H"), len(units) // 2) + b"\x01" + units


def workbook_stream(sheets, active=0):
    strings = []
    for _, rows in sheets:
        for row in rows:
            for value in row:
                if isinstance(value, str) and value and value not in strings:
                    strings.append(value)

    def globals_part(sheet_offsets):
        out = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0x06))
        out += record(0x0042, struct.pack("<H", 1200))                       # CODEPAGE: UTF-16
        out += record(0x0022, struct.pack("<H", 0))                          # DATEMODE 1900
        out += record(0x003D, struct.pack("<HHHHHHHHH", 0, 0, 0x3000, 0x2000, 0x38, active, 0, 1, 600))  # WINDOW1
        font = struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + unicode_string("Arial", 1)
        for _ in range(5):
            out += record(0x0031, font)                                      # FONT
        xf = struct.pack("<HHHBBBBIIH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0)
        for _ in range(16):
            out += record(0x00E0, xf)                                        # XF, General
        for (name, _), offset in zip(sheets, sheet_offsets):
            out += record(0x0085, struct.pack("<IBB", offset, 0, 0) + unicode_string(name, 1))  # BOUNDSHEET
        sst = struct.pack("<II", len(strings), len(strings))
        for s in strings:
            sst += unicode_string(s, 2)
        out += record(0x00FC, sst)                                           # SST
        out += record(0x000A)                                                # EOF
        return out

    bodies = [sheet_body(rows, strings) for _, rows in sheets]
    offsets = []
    at = len(globals_part([0] * len(sheets)))
    for body in bodies:
        offsets.append(at)
        at += len(body)
    return globals_part(offsets) + b"".join(bodies)


def sheet_body(rows, strings):
    body = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 0x06))
    body += record(0x0200, struct.pack("<IIHHH", 0, len(rows), 0, max(len(r) for r in rows), 0))  # DIMENSIONS
    for r, row in enumerate(rows):
        for c, value in enumerate(row):
            if isinstance(value, str):
                if value:
                    body += record(0x00FD, struct.pack("<HHHI", r, c, 15, strings.index(value)))  # LABELSST
            else:
                body += record(0x0203, struct.pack("<HHHd", r, c, 15, float(value)))  # NUMBER
    return body + record(0x000A)


def compound_file(stream, mini=False):
    if mini:
        return mini_compound_file(stream)
    # Streams under 4096 bytes belong in the mini stream; padding keeps this one in big sectors.
    if len(stream) < 4096:
        stream += b"\0" * (4096 - len(stream))
    sector = 512
    data_sectors = (len(stream) + sector - 1) // sector
    stream_padded = stream + b"\0" * (data_sectors * sector - len(stream))
    # Sector 0: the FAT; sector 1: the directory; sectors 2..: the workbook stream.
    fat = [0xFFFFFFFD, 0xFFFFFFFE]
    for i in range(data_sectors):
        fat.append(2 + i + 1 if i + 1 < data_sectors else 0xFFFFFFFE)
    assert len(fat) <= sector // 4
    fat += [0xFFFFFFFF] * (sector // 4 - len(fat))
    directory = entry("Root Entry", 5, 0xFFFFFFFE, 0, child=1) + entry("Workbook", 2, 2, len(stream))
    directory += entry("", 0, 0xFFFFFFFF, 0) * 2
    return header(0xFFFFFFFE, 0) + struct.pack("<128I", *fat) + directory + stream_padded


def header(first_mini_fat, mini_fat_sectors):
    out = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    out += struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6)
    out += b"\0" * 6
    out += struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, first_mini_fat, mini_fat_sectors, 0xFFFFFFFE, 0)
    out += struct.pack("<I", 0) + struct.pack("<108I", *([0xFFFFFFFF] * 108))
    assert len(out) == 512
    return out


def entry(name, kind, start, size, child=0xFFFFFFFF):
    units = (name + "\0").encode("utf-16-le") if name else b""
    e = units + b"\0" * (64 - len(units))
    e += struct.pack("<HBB", len(units), kind, 1)            # type, colour black
    e += struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child)  # left, right, child
    e += b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16      # clsid, state, times
    e += struct.pack("<IIi", start, size, 0)
    assert len(e) == 128
    return e


def mini_compound_file(stream):
    # Sector 0: the FAT; 1: the directory; 2: the mini FAT; 3..: the mini stream, which holds the
    # workbook stream in sectors of 64 bytes.
    sector, small = 512, 64
    minis = (len(stream) + small - 1) // small
    assert minis <= sector // 4
    container = stream + b"\0" * (minis * small - len(stream))
    container += b"\0" * ((-len(container)) % sector)
    big = len(container) // sector
    fat = [0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE]
    for i in range(big):
        fat.append(3 + i + 1 if i + 1 < big else 0xFFFFFFFE)
    fat += [0xFFFFFFFF] * (sector // 4 - len(fat))
    mini_fat = [i + 1 if i + 1 < minis else 0xFFFFFFFE for i in range(minis)]
    mini_fat += [0xFFFFFFFF] * (sector // 4 - len(mini_fat))
    directory = entry("Root Entry", 5, 3, len(container), child=1) + entry("Workbook", 2, 0, len(stream))
    directory += entry("", 0, 0xFFFFFFFF, 0) * 2
    return (header(2, 1) + struct.pack("<128I", *fat) + directory + struct.pack("<128I", *mini_fat)
            + container)


if __name__ == "__main__":
    with open("addresses.xls", "wb") as f:
        f.write(compound_file(workbook_stream([("地址", ROWS)])))
    notes = [["这张表不是地址"], ["请看下一张"]]
    with open("two_sheets.xls", "wb") as f:
        f.write(compound_file(workbook_stream([("说明", notes), ("地址", ROWS[:2])], active=1), mini=True))
