#!/usr/bin/env python3
"""Writes the seed inputs of xlsx_fuzzer and ods_fuzzer into fuzz/corpus/{xlsx,ods}/.

Each input is the XML parts of one spreadsheet, 0xFF between them (spreadsheet_fuzz.h):
  xlsx: worksheet, shared strings, styles, workbook, its relationships, worksheet name;
  ods:  content.xml, styles.xml, worksheet name.
The parts come from the test workbooks (tests/fixtures), trimmed, and from small ones
written here for what those do not hold.
"""
import os
import re
import subprocess

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIXTURES = os.path.join(ROOT, "tests", "fixtures")
SEP = b"\xff"


def part(book, name):
    return subprocess.run(["unzip", "-p", os.path.join(FIXTURES, book), name],
                          check=True, capture_output=True).stdout


def write(target, name, parts):
    folder = os.path.join(ROOT, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(SEP.join(parts))


MAIN = b'xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'


def worksheet(rows, prefix=b""):
    p = prefix + b":" if prefix else b""
    ns = MAIN.replace(b"xmlns=", b"xmlns:" + prefix + b"=") if prefix else MAIN
    return (b'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<' + p + b"worksheet " + ns +
            b"><" + p + b"sheetData>" + rows + b"</" + p + b"sheetData></" + p + b"worksheet>")


def xlsx_seeds():
    sheet = part("messages.xlsx", "xl/worksheets/sheet1.xml")
    strings = part("messages.xlsx", "xl/sharedStrings.xml")
    styles = part("messages.xlsx", "xl/styles.xml")
    workbook = part("messages.xlsx", "xl/workbook.xml")
    rels = part("messages.xlsx", "xl/_rels/workbook.xml.rels")
    write("xlsx", "messages", [sheet, strings, styles])
    write("xlsx", "messages-by-name", [sheet, strings, styles, workbook, rels, b"Texts"])
    write("xlsx", "formatted", [part("formatted.xlsx", "xl/worksheets/sheet1.xml"),
                                part("formatted.xlsx", "xl/sharedStrings.xml"),
                                part("formatted.xlsx", "xl/styles.xml")])
    # Every kind of value, in cells with and without references, rows with and without numbers.
    kinds = worksheet(
        b'<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c><c t="inlineStr"><is><r><t '
        b'xml:space="preserve">en </t></r><r><rPr><b/></rPr><t>US</t></r></is></c>'
        b'<c r="D1" t="s"><v>0</v></c></row>'
        b'<row><c t="inlineStr"><is><t>NUMBERS</t></is></c><c s="1"><v>2.5</v></c><c><v>1E-10</v>'
        b'</c><c t="n"><v>+1000000000000000</v></c><c t="b"><v>1</v></c></row>'
        b'<row r="4" spans="1:3"><c r="A4" t="str"><f>A1</f><v>line_x000D__x000A_two&#13;&#10;'
        b'three</v></c><c r="B4" t="d" s="2"><v>2024-01-31T12:00:00</v></c><c r="C4" s="1"/>'
        b'</row><row r="5"><c r="A5" t="inlineStr"><is><t><![CDATA[<&>]]></t></is></c>'
        b'<c r="B5" t="inlineStr"><is><t>_xD83C__xDF89_ _x005F_x0041_ &#x1F600;</t><rPh sb="0" '
        b'eb="1"><t>' + "ヨ".encode() + b'</t></rPh></is></c></row>')
    kind_strings = (b'<?xml version="1.0" encoding="UTF-8"?>\n<sst ' + MAIN +
                    b'><si><t>fr</t></si><si><t xml:space="preserve"> </t></si><si/></sst>')
    write("xlsx", "value-kinds", [kinds, kind_strings, part("formatted.xlsx", "xl/styles.xml")])
    # Refusals: an error value, a formula without its value, a cell past XFD1048576.
    write("xlsx", "refusals", [worksheet(
        b'<row r="1"><c r="A1" t="inlineStr"><is><t>id</t></is></c></row><row r="2"><c r="A2" '
        b't="e"><v>#N/A</v></c><c r="B2"><f>1/0</f></c><c r="XFE2"><v>1</v></c></row>')])
    # Elements named with a prefix, as some writers name them.
    x_sst = (b'<x:sst xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
             b'<x:si><x:t>id</x:t></x:si><x:si><x:t>en</x:t></x:si></x:sst>')
    write("xlsx", "prefixed", [worksheet(
        b'<x:row r="1"><x:c r="A1" t="s"><x:v>0</x:v></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c>'
        b'</x:row>', b"x"), x_sst])
    # Rows past a batch of the reader's, so that batches are parsed where they lie.
    rows = b"".join(b'<row r="%d"><c r="A%d" t="inlineStr"><is><t>ROW_%d</t></is></c><c r="B%d" '
                    b't="s"><v>%d</v></c><c r="C%d"><v>%d.5</v></c></row>' %
                    (r, r, r, r, r % 3, r, r) for r in range(1, 120))
    write("xlsx", "many-rows", [worksheet(rows), kind_strings])


def ods_content(automatic, tables):
    return (b'<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content '
            b'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            b'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            b'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            b'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            b'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
            b'xmlns:calcext="urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0" '
            b'office:version="1.3"><office:automatic-styles>' + automatic +
            b"</office:automatic-styles><office:body><office:spreadsheet>" + tables +
            b"</office:spreadsheet></office:body></office:document-content>")


def ods_seeds():
    content = part("messages.ods", "content.xml")
    # The automatic styles and the tables, each cut to its first rows.
    automatic = re.search(rb"<office:automatic-styles>(.*?)</office:automatic-styles>",
                          content, re.S).group(1)
    automatic = re.sub(rb'<style:style style:name="T[0-9]".*?</style:style>', b"", automatic)
    tables = []
    for table in re.findall(rb"<table:table .*?</table:table>", content, re.S):
        head, rest = table.split(b"<table:table-row", 1)
        rows = re.findall(rb"<table:table-row.*?</table:table-row>", b"<table:table-row" + rest,
                          re.S)
        tables.append(head + b"".join(rows[:3] + rows[9:12]) + b"</table:table>")
    settings = (b'<table:calculation-settings><table:null-date table:date-value="1904-01-01"/>'
                b"</table:calculation-settings>")
    trimmed = ods_content(automatic, settings + b"".join(tables))
    styles = part("messages.ods", "styles.xml")
    common = re.search(rb"<office:styles>.*?</office:styles>", styles, re.S).group(0)
    common = re.sub(rb"<style:style .*?</style:style>|<style:style [^>]*/>", b"", common)
    common = re.sub(rb"<number:currency-style .*?</number:currency-style>", b"", common)
    # A General style, a date, a time, and a format with a condition.
    kept = (b"N0", b"N125", b"N129", b"N134P0", b"N134")
    common = re.sub(rb'<number:([a-z-]+) style:name="([^"]+)".*?</number:\1>',
                    lambda m: m.group(0) if m.group(2) in kept else b"", common)
    write("ods", "messages", [trimmed, b"<office:document-styles>" + common +
                              b"</office:document-styles>"])
    write("ods", "messages-by-name", [trimmed, b"", b"Notes"])
    # Cells of every kind: formatted numbers, dates and times, booleans, covered and
    # repeated cells, and the paragraph's spaces, tabs, breaks, spans and ruby.
    formats = (b'<number:percentage-style style:name="N1"><number:number number:decimal-places="2" '
               b'number:min-integer-digits="1"/><number:text>%</number:text>'
               b'</number:percentage-style><number:date-style style:name="N2"><number:year '
               b'number:style="long"/><number:text>-</number:text><number:month number:style="long"/>'
               b'</number:date-style><number:number-style style:name="N3"><number:number '
               b'number:min-integer-digits="1"/></number:number-style>'
               b'<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>'
               b'<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>'
               b'<style:style style:name="ce3" style:family="table-cell" '
               b'style:parent-style-name="ce1"/>'
               b'<style:style style:name="ce4" style:family="table-cell" style:data-style-name="N3"/>')
    cell = b"<table:table-cell "
    kinds = (b'<table:table table:name="Kinds"><table:table-column table:number-columns-repeated='
             b'"2" table:default-cell-style-name="ce3"/><table:table-column/>'
             b'<table:table-row><table:table-cell office:value-type="string"><text:p>id</text:p>'
             b'</table:table-cell><table:covered-table-cell><text:p>en</text:p>'
             b'</table:covered-table-cell><table:table-cell table:number-columns-repeated="2">'
             b'<text:p>fr</text:p></table:table-cell></table:table-row>'
             b'<table:table-row table:number-rows-repeated="2"><table:table-cell><text:p>A'
             b'<text:s text:c="3"/>B<text:tab/>C<text:line-break/>D <text:span>E</text:span> '
             b'<text:span>F</text:span></text:p><text:p><text:ruby><text:ruby-base>' + "漢".encode() +
             b'</text:ruby-base><text:ruby-text>' + "かん".encode() + b'</text:ruby-text></text:ruby><office:annotation><text:p>no'
             b'</text:p></office:annotation></text:p></table:table-cell>' +
             cell + b'office:value-type="percentage" office:value="0.25" table:style-name="ce1"/>' +
             cell + b'office:value-type="date" office:date-value="2024-01-31T12:00:00" '
             b'table:style-name="ce2"/>' +
             cell + b'office:value-type="time" office:time-value="PT12H30M15.5S"/>' +
             cell + b'office:value-type="float" office:value="1e-10" table:style-name="ce4"/>' +
             cell + b'office:value-type="boolean" office:boolean-value="true"/>' +
             cell + b'office:value-type="currency" office:value="-3" table:formula="of:=-3"/>' +
             b'</table:table-row><table:table-row table:number-rows-repeated="1000">'
             b'<table:table-cell table:number-columns-repeated="16384"/></table:table-row>'
             b'<table:table-row><table:table-cell office:value-type="string" '
             b'office:string-value="R&amp;D" table:formula="of:=&quot;R&amp;D&quot;">'
             b"<text:p>R&amp;D</text:p></table:table-cell></table:table-row></table:table>")
    write("ods", "value-kinds", [ods_content(formats, kinds)])
    # Refusals: an error value of a formula, a formula without its value.
    refusals = (b'<table:table table:name="Refusals"><table:table-row><table:table-cell>'
                b'<text:p>id</text:p></table:table-cell><table:table-cell table:formula="of:=1/0" '
                b'office:value-type="string" calcext:value-type="error"><text:p>#DIV/0!</text:p>'
                b'</table:table-cell><table:table-cell table:formula="of:=1"/></table:table-row>'
                b"</table:table>")
    write("ods", "refusals", [ods_content(b"", refusals)])


if __name__ == "__main__":
    xlsx_seeds()
    ods_seeds()
