#!/usr/bin/env python3
"""Writes .xls books with xlwt for the cell tests and the benchmark.

    make_xls_cells.py cells OUT.xls CELLS.json
        One cell per row in column A of sheet "Cells", from a JSON list of
        {"kind": "number"|"date"|"text"|"rich"|"boolean"|"error", "value": ...,
         "format": number format or ""}; a format "#N" is the built-in
        id N, referenced without a FORMAT record. A "rich" value is a list
        of runs, every other one in bold. Dates are given as
        "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DD" or "HH:MM:SS".
    make_xls_cells.py bench OUT.xls ROWS
        Sheet "Bench": ROWS rows of a text, a number, two date-times and
        an integer.
    make_xls_cells.py crafted OUT.xls
        A one-cell book whose first directory entry claims a name of
        65,535 bytes in its 64-byte field.
"""
import datetime
import json
import struct
import sys

import xlwt


def parse_date(text):
    for pattern, kind in (("%Y-%m-%d %H:%M:%S", None), ("%Y-%m-%d", "date"),
                          ("%H:%M:%S", "time")):
        try:
            value = datetime.datetime.strptime(text, pattern)
        except ValueError:
            continue
        if kind == "date":
            return value.date()
        if kind == "time":
            return value.time()
        return value
    raise ValueError(text)


def cells(out, spec):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Cells")
    with open(spec, encoding="utf-8") as source:
        entries = json.load(source)
    styles = book._Workbook__styles
    for entry in entries:
        code = entry.get("format") or ""
        if code.startswith("#") and code[1:].isdigit():
            styles._num_formats[code] = int(code[1:])
    for row, entry in enumerate(entries):
        kind = entry["kind"]
        value = entry.get("value")
        style = xlwt.easyxf(num_format_str=entry.get("format") or "general")
        if kind == "date":
            sheet.write(row, 0, parse_date(value), style)
        elif kind == "rich":
            bold = xlwt.easyfont("bold on")
            runs = [(run, bold) if i % 2 else run
                    for i, run in enumerate(value)]
            sheet.write_rich_text(row, 0, runs, style)
        elif kind == "boolean":
            sheet.write(row, 0, bool(value), style)
        elif kind == "error":
            sheet.row(row).set_cell_error(0, value, style)
        else:
            sheet.write(row, 0, value, style)
    book.save(out)


def bench(out, rows):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Bench")
    stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    first = datetime.datetime(2024, 2, 29, 23, 59, 58)
    second = datetime.datetime(2023, 12, 31, 8, 5, 9)
    for row in range(rows):
        sheet.write(row, 0, "text %d" % row)
        sheet.write(row, 1, row * 1.5)
        sheet.write(row, 2, first, stamp)
        sheet.write(row, 3, second, stamp)
        sheet.write(row, 4, row)
    book.save(out)


def crafted(out):
    book = xlwt.Workbook()
    book.add_sheet("A").write(0, 0, "x")
    book.save(out)
    with open(out, "rb") as source:
        data = bytearray(source.read())
    sector = 1 << struct.unpack_from("<H", data, 30)[0]
    directory = struct.unpack_from("<I", data, 48)[0]
    struct.pack_into("<H", data, 512 + directory * sector + 64, 0xFFFF)
    with open(out, "wb") as target:
        target.write(data)


def main():
    mode = sys.argv[1]
    if mode == "cells":
        cells(sys.argv[2], sys.argv[3])
    elif mode == "bench":
        bench(sys.argv[2], int(sys.argv[3]))
    elif mode == "crafted":
        crafted(sys.argv[2])
    else:
        raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    main()
