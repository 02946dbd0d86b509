#!/usr/bin/env python3
"""Writes the .xls book of the reading tests with xlwt: sheet "Data"
(texts, numbers, dates with and without a time, a time alone), "Range"
(cells from C3) and "Empty".

    make_xls_fixture.py OUT.xls
"""
import datetime
import sys

import xlwt


def main():
    book = xlwt.Workbook(encoding="utf-8")
    day = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    stamp = xlwt.easyxf(num_format_str="yyyy-mm-dd hh:mm:ss")
    clock = xlwt.easyxf(num_format_str="hh:mm:ss")

    data = book.add_sheet("Data")
    data.write(0, 0, "Name")
    data.write(0, 1, 3)
    data.write(0, 2, 0.1)
    data.write(0, 3, 1234567890123456789)
    data.write(1, 0, "007")
    data.write(1, 1, datetime.date(2023, 12, 31), day)
    data.write(1, 2, datetime.datetime(2023, 12, 31, 8, 5, 9), stamp)
    data.write(1, 3, datetime.time(8, 5, 9), clock)
    data.write(2, 1, "\u00dcn\u00efc\u00f6d\u00e9 \u6570\u636e")

    sheet = book.add_sheet("Range")
    sheet.write(2, 2, "a")
    sheet.write(3, 3, "b")
    sheet.write(2, 4, 1)

    book.add_sheet("Empty")
    book.save(sys.argv[1])


if __name__ == "__main__":
    main()
