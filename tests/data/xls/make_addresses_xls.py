#!/usr/bin/env python3
"""Writes addresses.xls, a small BIFF8 workbook in a compound file, for the import tests.

Standard library only. Sheet "地址" holds a header row and two addresses: Chinese text in the
shared string table, a postal code as a number (30000) and one as text, a telephone number as a
number. Run it from this folder; the output is committed beside it.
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


def workbook_stream():
    strings = []
    for row in ROWS:
        for value in row:
            if isinstance(value, str) and value and value not in strings:
                strings.append(value)

    def globals_part(sheet_offset):
        out = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0005, 0x0DBB, 0x07CC, 0, 0x06))
        out += record(0x0042, struct.pack("<H", 1200))                       # CODEPAGE: UTF-16
        out += record(0x0022, struct.pack("<H", 0))                          # DATEMODE 1900
        font = struct.pack("<HHHHHBBBB", 200, 0, 0x7FFF, 400, 0, 0, 0, 0, 0) + unicode_string("Arial", 1)
        for _ in range(5):
            out += record(0x0031, font)                                      # FONT
        xf = struct.pack("<HHHBBBBIIH", 0, 0, 0xFFF5, 0x20, 0, 0, 0, 0, 0, 0x20C0)
        for _ in range(16):
            out += record(0x00E0, xf)                                        # XF, General
        sheet = unicode_string("地址", 1)
        out += record(0x0085, struct.pack("<IBB", sheet_offset, 0, 0) + sheet)  # BOUNDSHEET
        sst = struct.pack("<II", len(strings), len(strings))
        for s in strings:
            sst += unicode_string(s, 2)
        out += record(0x00FC, sst)                                           # SST
        out += record(0x000A)                                                # EOF
        return out

    offset = len(globals_part(0))
    head = globals_part(offset)
    assert len(head) == offset

    body = record(0x0809, struct.pack("<HHHHII", 0x0600, 0x0010, 0x0DBB, 0x07CC, 0, 0x06))
    body += record(0x0200, struct.pack("<IIHHH", 0, len(ROWS), 0, 7, 0))  # DIMENSIONS
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            if isinstance(value, str):
                if value:
                    body += record(0x00FD, struct.pack("<HHHI", r, c, 15, strings.index(value)))  # LABELSST
            else:
                body += record(0x0203, struct.pack("<HHHd", r, c, 15, float(value)))  # NUMBER
    body += record(0x000A)
    return head + body


def compound_file(stream):
    # Streams under 4096 bytes would belong in the mini stream; padding keeps this one in big sectors.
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
    header = b"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1" + b"\0" * 16
    header += struct.pack("<HHHHH", 0x003E, 0x0003, 0xFFFE, 9, 6)
    header += b"\0" * 6
    header += struct.pack("<IIIIIIIII", 0, 1, 1, 0, 4096, 0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    header += struct.pack("<I", 0) + struct.pack("<108I", *([0xFFFFFFFF] * 108))
    assert len(header) == 512

    def entry(name, kind, start, size, child=0xFFFFFFFF):
        units = (name + "\0").encode("utf-16-le") if name else b""
        e = units + b"\0" * (64 - len(units))
        e += struct.pack("<HBB", len(units), kind, 1)            # type, colour black
        e += struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child)  # left, right, child
        e += b"\0" * 16 + struct.pack("<I", 0) + b"\0" * 16      # clsid, state, times
        e += struct.pack("<IIi", start, size, 0)
        assert len(e) == 128
        return e

    directory = entry("Root Entry", 5, 0xFFFFFFFE, 0, child=1) + entry("Workbook", 2, 2, len(stream))
    directory += entry("", 0, 0xFFFFFFFF, 0) * 2
    return header + struct.pack("<128I", *fat) + directory + stream_padded


if __name__ == "__main__":
    with open("addresses.xls", "wb") as f:
        f.write(compound_file(workbook_stream()))
