#!/bin/sh
# Makes the workbook fixtures with two spreadsheet programs, and beside each the active sheet
# as that program shows it (<fixture>.csv). Needs gnumeric, libreoffice-calc-nogui and
# python3-uno; the tests only read what this wrote.
#
#   book.*      one sheet: numbers, rich text (Chinese with Latin digits), zero-length text,
#               blanks, a row with only the city filled, a row after it
#   formulas.*  sheets 原始 and 地址, the second active: formulas with number, text, boolean,
#               error and empty-text results
#   latin.*     Latin text with characters of Windows-1252, the second sheet active, in the
#               older .xls format
#   formats.*   numbers with number formats (formats.py): landlines and postal codes padded with
#               zeros, dates, a time, =NOW() as a date, and digits in grouping and currency formats
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
office=""
cleanup() {
    [ -n "$office" ] && kill "$office" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

# Gnumeric: .gnumeric sources, recalculated; the sheet 地址 is the active one in both.
for name in book formulas; do
    for ext in xls xlsx; do
        ssconvert --recalc "$here/$name.gnumeric" "$here/gnumeric-$name.$ext"
        ssconvert -S --export-type=Gnumeric_stf:stf_csv "$here/gnumeric-$name.$ext" "$work/$name-$ext-%s.csv"
        cp "$work/$name-$ext-地址.csv" "$here/gnumeric-$name.$ext.csv"
    done
done

# The older record format (BIFF7): 8-bit text in the workbook's code page, here Windows-1252.
ssconvert --recalc --export-type=Gnumeric_Excel:excel_biff7 "$here/latin.gnumeric" "$here/gnumeric-latin-biff7.xls"
ssconvert -S --export-type=Gnumeric_stf:stf_csv "$here/gnumeric-latin-biff7.xls" "$work/latin-%s.csv"
cp "$work/latin-Adressen.csv" "$here/gnumeric-latin-biff7.xls.csv"

# Numbers as formatted: Gnumeric's CSV with the cells' formats applied.
/usr/bin/python3 "$here/formats.py" "$work/formats.gnumeric"
for ext in xls xlsx; do
    ssconvert --recalc "$work/formats.gnumeric" "$here/gnumeric-formats.$ext"
    ssconvert -S --export-type=Gnumeric_stf:stf_assistant -O 'separator=, format=preserve' \
        "$here/gnumeric-formats.$ext" "$work/formats-$ext-%s.csv"
    cp "$work/formats-$ext-地址.csv" "$here/gnumeric-formats.$ext.csv"
done

# LibreOffice Calc: .fods sources, through its own scripting bridge.
soffice -env:UserInstallation="file://$work/profile" --headless --invisible --norestore \
    --accept="pipe,name=envprint-fixtures-$$;urp;" >"$work/office.log" 2>&1 &
office=$!
pipe="envprint-fixtures-$$"
/usr/bin/python3 "$here/lo_save.py" "$pipe" "$here/book.fods" 0 "$here/libreoffice-book"
/usr/bin/python3 "$here/lo_save.py" "$pipe" "$here/formulas.fods" 1 "$here/libreoffice-formulas"
/usr/bin/python3 "$here/lo_save.py" "$pipe" formats "$work/formats.ods"
/usr/bin/python3 "$here/lo_save.py" "$pipe" "$work/formats.ods" 0 "$here/libreoffice-formats"
# Protected by the password "envprint": an .xls with a FILEPASS record, an .xlsx in an encrypted
# compound file.
/usr/bin/python3 "$here/lo_save.py" "$pipe" password "$here/book.fods" envprint "$here/libreoffice-password"

# Without r attributes. Gnumeric refuses such a file, so Calc shows both; it must show them
# as the program that wrote the source shows the source.
for name in gnumeric-book libreoffice-formulas; do
    /usr/bin/python3 "$here/strip_refs.py" "$here/$name.xlsx" "$here/$name-norefs.xlsx"
    sheet=0
    [ "$name" = libreoffice-formulas ] && sheet=1
    /usr/bin/python3 "$here/lo_save.py" "$pipe" show "$here/$name-norefs.xlsx" $sheet "$here/$name-norefs.xlsx.csv"
    /usr/bin/python3 -c 'import csv, sys; rows = [list(csv.reader(open(f, encoding="utf-8"))) for f in sys.argv[1:]]; sys.exit(rows[0] != rows[1])' \
        "$here/$name.xlsx.csv" "$here/$name-norefs.xlsx.csv"
done
