#!/usr/bin/python3
"""The cells of the formats fixture, for both programs: numbers with number formats as users
give them (landlines and postal codes padded with zeros, dates and times, grouping and
currency), and what Gnumeric reads as its source.

usage: formats.py OUT.gnumeric   writes the Gnumeric source
"""
import sys
from xml.sax.saxutils import escape, quoteattr

DATE = 'yyyy"年"m"月"d"日"'
CURRENCY = "[$¥-804]#,##0.00"

# (company, name, title, telephone, postal code, address, city); a number is (value, format),
# a formula is a text starting with "=" and its format.
ROWS = [
    ("单位", "姓名", "职务", "电话", "邮编", "地址", "城市"),
    ("北京电信", "张三", (45356, DATE), (1062581234, "000-00000000"), (100871, "000000"),
     "西城区西长安街", "北京"),
    ("山西电信", "李四", (45356 + 14.5 / 24, "yyyy-mm-dd hh:mm"), (3514041234, "0000-0000000"),
     (30001, "000000"), "迎泽大街", "太原"),
    ("深圳电信", "王五", (14.5 / 24, "hh:mm"), (75526001234, "0000-00000000"), (518000, "000000"),
     "福田区深南大道", "深圳"),
    ("西藏电信", "赵六", ("=NOW()", "yyyy/m/d"), (8916321234, "00000000000"), (850000, "000000"),
     "城关区北京中路", "拉萨"),
    ("千位分隔", "钱七", "经理", (13800138000, "#,##0"), (100871, "#,##0"), "海淀区", "北京"),
    ("货币格式", "孙八", "主任", (13800138000, CURRENCY), (30001, CURRENCY), "和平区", "天津"),
]


def gnumeric(path):
    cells, styles = [], []
    for r, row in enumerate(ROWS):
        for c, value in enumerate(row):
            where = 'Row="%d" Col="%d"' % (r, c)
            if isinstance(value, str):
                cells.append('<gnm:Cell %s ValueType="60">%s</gnm:Cell>' % (where, escape(value)))
                continue
            value, code = value
            if isinstance(value, str):
                cells.append('<gnm:Cell %s>%s</gnm:Cell>' % (where, escape(value)))
            else:
                cells.append('<gnm:Cell %s ValueType="40">%r</gnm:Cell>' % (where, value))
            styles.append('<gnm:StyleRegion startCol="%d" startRow="%d" endCol="%d" endRow="%d">'
                          '<gnm:Style Format=%s/></gnm:StyleRegion>' % (c, r, c, r, quoteattr(code)))
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                '<gnm:Workbook xmlns:gnm="http://www.gnumeric.org/v10.dtd">\n'
                '<gnm:SheetNameIndex><gnm:SheetName>地址</gnm:SheetName></gnm:SheetNameIndex>\n'
                '<gnm:Sheets><gnm:Sheet><gnm:Name>地址</gnm:Name>\n'
                '<gnm:MaxCol>%d</gnm:MaxCol><gnm:MaxRow>%d</gnm:MaxRow>\n'
                '<gnm:Styles>\n%s\n</gnm:Styles>\n<gnm:Cells>\n%s\n</gnm:Cells>\n'
                '</gnm:Sheet></gnm:Sheets><gnm:UIData SelectedTab="0"/></gnm:Workbook>\n'
                % (len(ROWS[0]) - 1, len(ROWS) - 1, "\n".join(styles), "\n".join(cells)))


if __name__ == "__main__":
    gnumeric(sys.argv[1])
