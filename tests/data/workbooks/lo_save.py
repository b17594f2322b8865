#!/usr/bin/python3
"""Saves a workbook from a running office as .xls and .xlsx, and what the office shows of the
active sheet of each saved file as CSV (cells as shown).

usage: lo_save.py PIPE SOURCE ACTIVE_SHEET_INDEX OUT_BASE   saves OUT_BASE.xls, .xlsx and their CSV
       lo_save.py PIPE show WORKBOOK SHEET_INDEX OUT.csv     only the CSV of one workbook
       lo_save.py PIPE password SOURCE PASSWORD OUT_BASE      OUT_BASE.xls and .xlsx, encrypted
       lo_save.py PIPE formats OUT.ods                        the cells of formats.py as a source

A headless office keeps no view, so it cannot be told which sheet is active. It keeps the
active sheet of a workbook it read from an .xlsx, though: the source goes out to an .xlsx
first, its active tab is set there, and the office reads that back before it saves the files.
"""
import os
import re
import sys
import tempfile
import time
import zipfile

import uno
from com.sun.star.beans import NamedValue, PropertyValue
from com.sun.star.lang import Locale


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(150):
        try:
            return resolver.resolve("uno:pipe,name=%s;urp;StarOffice.ComponentContext" % pipe)
        except Exception:
            time.sleep(0.2)
    raise SystemExit("no office on pipe " + pipe)


def url(path):
    return uno.systemPathToFileUrl(os.path.abspath(path))


def set_active_tab(path, index):
    with zipfile.ZipFile(path) as z:
        parts = [(i, z.read(i.filename)) for i in z.infolist()]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for info, data in parts:
            if info.filename == "xl/workbook.xml":
                data = re.sub(rb'activeTab="\d+"', b'activeTab="%d"' % index, data)
            elif info.filename.startswith("xl/worksheets/sheet"):
                selected = info.filename == "xl/worksheets/sheet%d.xml" % (index + 1)
                data = re.sub(rb'tabSelected="\w+"', b'tabSelected="%s"' % (b"true" if selected else b"false"), data)
            z.writestr(info, data)


def show(desktop, workbook, sheet, csv):
    doc = desktop.loadComponentFromURL(url(workbook), "_blank", 0, (prop("Hidden", True),))
    # 44,34: comma, quote; 76: UTF-8; 1: from line 1; then as shown, the one sheet numbered.
    options = "44,34,76,1,,0,false,true,true,false,false,%d" % (sheet + 1)
    doc.storeToURL(url(csv), (prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", options)))
    doc.close(True)
    # The filter names the file after the sheet.
    stem, ext = os.path.splitext(csv)
    for name in os.listdir(os.path.dirname(os.path.abspath(csv))):
        full = os.path.join(os.path.dirname(os.path.abspath(csv)), name)
        if full.startswith(os.path.abspath(stem) + "-") and full.endswith(ext):
            os.replace(full, os.path.abspath(csv))


def build_formats(desktop, out):
    """A new sheet with the cells of formats.py, each number format typed as a user in a
    Chinese locale would."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import formats
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    sheet.Name = "地址"
    locale = Locale("zh", "CN", "")
    keys = doc.NumberFormats
    for r, row in enumerate(formats.ROWS):
        for c, value in enumerate(row):
            cell = sheet.getCellByPosition(c, r)
            if isinstance(value, str):
                cell.setString(value)
                continue
            value, code = value
            key = keys.queryKey(code, locale, False)
            cell.NumberFormat = key if key != -1 else keys.addNew(code, locale)
            if isinstance(value, str):
                cell.setFormula(value)
            else:
                cell.setValue(float(value))
    doc.storeToURL(url(out), (prop("FilterName", "calc8"),))
    doc.close(True)


def main():
    ctx = connect(sys.argv[1])
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    if sys.argv[2] == "show":
        show(desktop, sys.argv[3], int(sys.argv[4]), sys.argv[5])
        return
    if sys.argv[2] == "formats":
        build_formats(desktop, sys.argv[3])
        return
    hidden = (prop("Hidden", True),)
    if sys.argv[2] == "password":
        source, password, out = sys.argv[3], sys.argv[4], sys.argv[5]
        # The .xls filter takes the password as it is; the .xlsx filter wants it as encryption data.
        key = NamedValue()
        key.Name = "OOXPassword"
        key.Value = password
        kind = NamedValue()
        kind.Name = "CryptoType"
        kind.Value = "Standard"
        encryption = uno.Any("[]com.sun.star.beans.NamedValue", (key, kind))
        for ext, name, secret in ((".xls", "MS Excel 97", prop("Password", password)),
                                  (".xlsx", "Calc MS Excel 2007 XML", prop("EncryptionData", encryption))):
            doc = desktop.loadComponentFromURL(url(source), "_blank", 0, hidden)
            uno.invoke(doc, "storeToURL", (url(out + ext), (prop("FilterName", name), secret)))
            doc.close(True)
        return
    source, active, out = sys.argv[2], int(sys.argv[3]), sys.argv[4]
    with tempfile.TemporaryDirectory() as tmp:
        step = os.path.join(tmp, "step.xlsx")
        doc = desktop.loadComponentFromURL(url(source), "_blank", 0, hidden)
        doc.calculateAll()
        doc.storeToURL(url(step), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
        set_active_tab(step, active)
        doc = desktop.loadComponentFromURL(url(step), "_blank", 0, hidden)
        doc.calculateAll()
        doc.storeToURL(url(out + ".xls"), (prop("FilterName", "MS Excel 97"),))
        doc.storeToURL(url(out + ".xlsx"), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
    for ext in (".xls", ".xlsx"):
        show(desktop, out + ext, active, out + ext + ".csv")

main()
