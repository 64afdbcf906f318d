"""Reads a file of rows as another program would and prints each row, one a line, its cells as the
hex of their UTF-8 joined by spaces (an empty cell is "-"), for the tests of the headless program.

Usage: read_rows.py csv|tsv|jsonl|xlsx PATH
"""
import csv
import json
import re
import sys

# Cell text in an .xlsx file writes a control character as _xHHHH_, which spreadsheet programs read
# back as the character; openpyxl leaves the escape as it is.
ESCAPE = re.compile(r"_x([0-9A-Fa-f]{4})_")


def unescaped(text):
    return ESCAPE.sub(lambda match: chr(int(match.group(1), 16)), text)


def rows(kind, path):
    if kind == "xlsx":
        import openpyxl

        with open(path, "rb") as stream:
            sheet = openpyxl.load_workbook(stream).worksheets[0]
        for row in sheet.iter_rows(values_only=True):
            yield ["" if value is None else unescaped(str(value)) for value in row]
    elif kind == "jsonl":
        names = ["company", "contact", "telephone", "mobile", "fax", "email", "address"]
        with open(path, encoding="utf-8") as stream:
            for line in stream:
                record = json.loads(line)
                yield [record[name] for name in names]
    else:
        dialect = "excel-tab" if kind == "tsv" else "excel"
        with open(path, encoding="utf-8-sig", newline="") as stream:
            yield from csv.reader(stream, dialect=dialect)


def main():
    for row in rows(sys.argv[1], sys.argv[2]):
        print(" ".join(cell.encode("utf-8").hex() or "-" for cell in row))


if __name__ == "__main__":
    main()
