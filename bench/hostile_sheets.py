#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The zzh authors
# SPDX-License-Identifier: MIT
#
# bench/hostile_sheets.py DIR [ROWS [PART_MB]]
# Writes the workbooks bench/sheets.sh measures zzh sheet on, into DIR:
#   plain.xlsx   ROWS rows of names under 著者 and an empty 著者号, the floor: an ordinary sheet
#   far.xlsx     the same rows, each with one more cell at column XFD (a small file whose cells
#                lie far apart)
#   long.xlsx    a small sheet whose shared strings and styles unpack to PART_MB MiB each
#                (a small file of long parts)
#   string.xlsx  a name cell whose shared string is 127 MiB of one letter, in a file of about
#                130 KB (one string far past what a cell may hold, within the part limit)
import sys
import zipfile

HEAD = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
        '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">')
PARTS = {
    "[Content_Types].xml":
        '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
        '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>'
        '<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>'
        '</Types>',
    "_rels/.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>',
    "xl/workbook.xml":
        '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
        'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
        '<sheet name="书目" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels":
        '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
        '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
        '<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>'
        '</Relationships>',
}
STRINGS = '<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>著者</t></si><si><t>张三</t></si><si><t>著者号</t></si>'
STYLES = '<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'


def sheet(rows, far):
    out = [HEAD, '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>2</v></c></row>']
    for r in range(2, rows + 2):
        out.append(f'<row r="{r}"><c r="A{r}" t="s"><v>1</v></c>')
        if far:
            out.append(f'<c r="XFD{r}"><v>1</v></c>')
        out.append('</row>')
    out.append('</sheetData></worksheet>')
    return ''.join(out)


def write_long_string(path, mib=127):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in PARTS.items():
            z.writestr(name, text)
        z.writestr("xl/worksheets/sheet1.xml",
                   HEAD + '<sheetData><row r="1"><c r="A1" t="s"><v>0</v></c></row>'
                   '<row r="2"><c r="A2" t="s"><v>3</v></c></row></sheetData></worksheet>')
        z.writestr("xl/styles.xml", STYLES + '</styleSheet>')
        with z.open("xl/sharedStrings.xml", 'w', force_zip64=True) as part:
            part.write((STRINGS + '<si><t>').encode())
            block = b'x' * (1 << 20)
            for _ in range(mib):
                part.write(block)
            part.write(b'</t></si></sst>')


def write(path, rows, far, part_mb=0):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        for name, text in PARTS.items():
            z.writestr(name, text)
        z.writestr("xl/worksheets/sheet1.xml", sheet(rows, far))
        for name, start, end in (("xl/sharedStrings.xml", STRINGS, '</sst>'), ("xl/styles.xml", STYLES, '</styleSheet>')):
            with z.open(name, 'w', force_zip64=True) as part:
                part.write(start.encode())
                if part_mb:
                    # A comment is what a reader skips, and it costs the archive almost nothing.
                    part.write(b'<!--')
                    block = b'x' * (1 << 20)
                    for _ in range(part_mb):
                        part.write(block)
                    part.write(b'-->')
                part.write(end.encode())


def main():
    folder = sys.argv[1]
    rows = int(sys.argv[2]) if len(sys.argv) > 2 else 3000
    part_mb = int(sys.argv[3]) if len(sys.argv) > 3 else 1000
    write(f"{folder}/plain.xlsx", rows, False)
    write(f"{folder}/far.xlsx", rows, True)
    write(f"{folder}/long.xlsx", 10, False, part_mb)
    write_long_string(f"{folder}/string.xlsx")


if __name__ == "__main__":
    main()
