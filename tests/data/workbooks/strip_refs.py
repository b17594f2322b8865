#!/usr/bin/python3
"""Copies an .xlsx without the r attributes of its rows and cells, as streaming writers leave
them out. Such a writer puts down every row and every cell up to the last of its row, so the
gaps of the source are filled with empty rows and cells.

usage: strip_refs.py IN.xlsx OUT.xlsx
"""
import re
import sys
import zipfile

ROW = re.compile(rb'<row\b([^>]*?)(/>|>(.*?)</row>)', re.S)
CELL = re.compile(rb'<c\b([^>]*?)(/>|>(.*?)</c>)', re.S)
REF = re.compile(rb'\s+r="([A-Z]*)(\d+)"')


def column(letters):
    n = 0
    for ch in letters.decode():
        n = n * 26 + ord(ch) - ord("A") + 1
    return n


def strip_row(m):
    cells = []
    next_column = 1
    for c in CELL.finditer(m.group(3) or b""):
        ref = REF.search(c.group(1))
        at = column(ref.group(1))
        cells.append(b"<c/>" * (at - next_column))
        next_column = at + 1
        cells.append(REF.sub(b"", c.group(0), count=1))
    return b"<row" + REF.sub(b"", m.group(1)) + b">" + b"".join(cells) + b"</row>"


def strip_sheet(data):
    out = []
    last = 0
    next_row = 1
    for m in ROW.finditer(data):
        at = int(REF.search(m.group(1)).group(2))
        out.append(data[last:m.start()])
        out.append(b"<row/>" * (at - next_row))
        next_row = at + 1
        out.append(strip_row(m))
        last = m.end()
    out.append(data[last:])
    return b"".join(out)


source, target = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(source) as z:
    parts = [(i, z.read(i.filename)) for i in z.infolist()]
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for info, data in parts:
        if info.filename.startswith("xl/worksheets/sheet"):
            data = strip_sheet(data)
        z.writestr(info, data)
