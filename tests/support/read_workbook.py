#!/usr/bin/env python3
"""Prints what a spreadsheet program would find in a workbook, one JSON list a line:
  ["sheets", [NAME, ...]]
  ["freeze", SHEET, CELL]                  the top-left cell of the unfrozen part, or null
  ["cell", SHEET, ROW, COLUMN, TYPE, VALUE] every cell that holds something (from 1; TYPE is
                                            openpyxl's data_type: "s" text, "n" number, "f"
                                            formula)
  ["bold", SHEET, ROW, COLUMN]             a cell in bold
  ["fixed", SHEET, ROW, COLUMN]            a cell in a font of fixed width (Courier New)
  ["width", SHEET, COLUMN, WIDTH]          a column given a width
Exits 77 with the reason on stderr when openpyxl is missing, 1 when the file is no workbook.
"""
import json
import sys

try:
    import openpyxl
    from openpyxl.utils import column_index_from_string
except ImportError as missing:
    print(f"no openpyxl: {missing}", file=sys.stderr)
    sys.exit(77)


def say(*fields):
    print(json.dumps(list(fields), ensure_ascii=False))


def main(path):
    try:
        book = openpyxl.load_workbook(path)
    except Exception as error:  # any reason it is no workbook
        print(f"{path}: {error}", file=sys.stderr)
        return 1
    say("sheets", book.sheetnames)
    for index, sheet in enumerate(book.worksheets):
        say("freeze", index, sheet.freeze_panes)
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                say("cell", index, cell.row, cell.column, cell.data_type, cell.value)
                if cell.font is not None and cell.font.b:
                    say("bold", index, cell.row, cell.column)
                if cell.font is not None and cell.font.name == "Courier New":
                    say("fixed", index, cell.row, cell.column)
        for letter, dimension in sorted(sheet.column_dimensions.items()):
            if dimension.width:
                first = column_index_from_string(letter)
                for column in range(first, max(first, dimension.max or first) + 1):
                    say("width", index, column, dimension.width)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
