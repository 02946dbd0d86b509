#!/usr/bin/env python3
"""Prints the sheets of an .xlsx book as the program should read them, by
openpyxl: for each sheet its name and the texts of the box of cells holding
a value. Numbers as "%.15g", booleans and errors empty, dates as
"MM/dd/yyyy" (or "yyyy/MM/dd" with --chinese), a blank and "hh:mm:ss" when
there is a time.

    openpyxl_dump.py BOOK.xlsx [--chinese]
"""
import datetime
import json
import sys

import openpyxl


def date_text(value, chinese):
    return value.strftime("%Y/%m/%d" if chinese else "%m/%d/%Y")


def text(value, chinese):
    if value is None or isinstance(value, bool):
        return ""
    if isinstance(value, datetime.datetime):
        day = date_text(value, chinese)
        if value.time() == datetime.time(0, 0):
            return day
        return day + " " + value.strftime("%H:%M:%S")
    if isinstance(value, datetime.date):
        return date_text(value, chinese)
    if isinstance(value, datetime.time):
        return value.strftime("%H:%M:%S") if value != datetime.time(0, 0) else ""
    if isinstance(value, (int, float)):
        return "%.15g" % value
    if isinstance(value, str) and value.startswith("#"):
        # Error values come as their texts.
        return "" if value in ("#NULL!", "#DIV/0!", "#VALUE!", "#REF!",
                               "#NAME?", "#NUM!", "#N/A") else value
    return str(value)


def main():
    path = sys.argv[1]
    chinese = "--chinese" in sys.argv[2:]
    book = openpyxl.load_workbook(path, data_only=True)
    sheets = []
    for sheet in book.worksheets:
        used = [(cell.row, cell.column, cell.value)
                for row in sheet.iter_rows() for cell in row
                if cell.value is not None]
        rows = []
        if used:
            first_row = min(r for r, _, _ in used)
            last_row = max(r for r, _, _ in used)
            first_col = min(c for _, c, _ in used)
            last_col = max(c for _, c, _ in used)
            rows = [["" for _ in range(first_col, last_col + 1)]
                    for _ in range(first_row, last_row + 1)]
            for r, c, value in used:
                rows[r - first_row][c - first_col] = text(value, chinese)
        sheets.append({"name": sheet.title, "rows": rows})
    json.dump(sheets, sys.stdout, ensure_ascii=False)


if __name__ == "__main__":
    main()
