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
    make_xls_cells.py biff5 OUT.xls [FAULT]
        A BIFF5 book in code page 1252, written record by record: sheet
        "Données" with a text, a number, a date, a boolean and an error.
        FAULT: --crafted, its first directory entry claims a name of
        65,535 bytes (a book of 2 KiB); --text-past-record, the text
        counts more characters than its record holds; --text-again, the
        boolean lands on the text's cell; --size-twice, a second size
        record; --cell-outside, the text lies outside the sheet's size;
        --password, the book says it is encrypted; --no-codepage, the book
        has no CODEPAGE record.
    make_xls_cells.py entries OUT.xls ENTRY...
        BIFF5 books in the directory entries given, after the root entry,
        as KIND:NAME:BOOK[:BYTES]: KIND stream, storage, free or root (the
        entry's type), NAME with \\0 for a zero, BOOK clean (the book of
        biff5, its sheet "Clean01") or crafted (the same with
        --text-past-record, its sheet "Craft01"), BYTES the name size
        given in the entry (by default the name and its closing zero).
    make_xls_cells.py layout OUT.xls LAYOUT
        A compound file whose book by the compound-file rules is the clean
        BIFF5 book of entries (sheet "Clean01"), but which FreeXL's own
        rules read otherwise, most of them as the crafted one ("Craft01"):
        small-start, the book is in small sectors after the crafted one,
        which fills the start of the small-stream container; root-name,
        entry 0 is the root and holds the book, a stream named "Root
        Entry" before the book's entry holds the crafted one; cut-off, the book of exactly 4,096
        bytes is in whole sectors from 0, the crafted one in small ones
        from 0;
        no-small-table, the book is in small sectors but the header counts
        no small-sector table, the crafted one is in the whole sector of
        the book's start; extra-loop, the header counts 0xFFFFFFFF extra
        table sectors and the one it names names itself; root-loop, the
        book of cut-off, but the root entry's chain loops on itself and
        its size is 1.5 GiB.
    make_xls_cells.py clean OUT.xls BOOK
        A clean BIFF5 book written record by record, to be read alike by
        every reader: cp1251, two sheets in code page 1251 with texts,
        rich texts, numbers of every record, a date, formula results and
        blank cells; cp1250, cp932, the same in code pages 1250 and 932;
        rows, 700 rows of texts, numbers and dates.
    make_xls_cells.py hostile OUT.xls CASE
        A BIFF5 book crafted against readers: sst, an SST record of 1,000
        strings in 16 bytes and a CONTINUE, a text and a shared-string
        cell; past-end, two sheets, the second ending in a text record
        that runs past the end of the stream; dimension, eight sheets of
        one text each whose DIMENSION names 65,535 rows and 255 columns;
        corners, cells in the first and the last cell of a BIFF5 sheet;
        outside, cells in A1 and EV65536, past the last row of a BIFF5
        sheet; text-past-record, a text counting 65,284 bytes in a record
        of 12; name-past-record, a sheet name counting 200 bytes in a
        record of 9; codepage, code page 12345; sheet-offset, a sheet whose
        offset lies past the end of the stream; nested, a sheet of 3,000
        BOF records and their EOF records inside it before its cell.
    make_xls_cells.py biff8 OUT.xls
        A BIFF8 book written record by record with the records xlwt
        doesn't write: sheet "Records" holding, in row 1, a text record,
        numbers in one MULRK record (an integer and a hundredth) and
        formulas with a number, a text, a boolean and an error as their
        results.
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


def cells(out, cells_json):
    book = xlwt.Workbook(encoding="utf-8")
    sheet = book.add_sheet("Cells")
    with open(cells_json, encoding="utf-8") as source:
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


def record(kind, data):
    return struct.pack("<HH", kind, len(data)) + data


def biff5_stream(fault):
    bof_globals = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0, 0))
    codepage = record(0x0042, struct.pack("<H", 1252))
    if fault == "--no-codepage":
        codepage = b""
    # Cell formats 0 (general) and 1 (built-in date 14).
    xfs = (record(0x00E0, struct.pack("<HH", 0, 0) + bytes(12))
           + record(0x00E0, struct.pack("<HH", 0, 14) + bytes(12)))
    name = "Donn\u00e9es".encode("cp1252")

    def sheet_record(offset):
        return record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(name))
                      + name)

    eof = record(0x000A, b"")
    head = bof_globals + codepage + xfs
    if fault == "--password":
        head = bof_globals + record(0x002F, bytes(6)) + codepage + xfs
    offset = len(head) + len(sheet_record(0)) + len(eof)
    text = "caf\u00e9".encode("cp1252")
    count = 0xFF04 if fault == "--text-past-record" else len(text)
    text_column = 9 if fault == "--cell-outside" else 0
    boolean_column = 0 if fault == "--text-again" else 3
    # 31 December 2023 08:05:09 as a serial date.
    serial = 45291 + (8 * 3600 + 5 * 60 + 9) / 86400
    cells = (record(0x0204, struct.pack("<HHHH", 0, text_column, 0, count)
                    + text)
             + record(0x0203, struct.pack("<HHHd", 0, 1, 0, 0.1))
             + record(0x0203, struct.pack("<HHHd", 0, 2, 1, serial))
             + record(0x0205, struct.pack("<HHHBB", 0, boolean_column, 0, 1, 0))
             + record(0x0205, struct.pack("<HHHBB", 0, 4, 0, 7, 1)))
    size = record(0x0200, struct.pack("<HHHHH", 0, 1, 0, 5, 0))
    sheet = (record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0, 0))
             + size + (size if fault == "--size-twice" else b"")
             + cells + eof)
    return head + sheet_record(offset) + eof + sheet


def biff8_stream():
    bof_globals = record(0x0809, struct.pack("<HHHH", 0x0600, 0x0005, 0, 0))
    xfs = record(0x00E0, struct.pack("<HH", 0, 0) + bytes(16))
    name = "Records".encode("latin-1")

    def sheet_record(offset):
        return record(0x0085, struct.pack("<IBBBB", offset, 0, 0, len(name), 0)
                      + name)

    eof = record(0x000A, b"")
    head = bof_globals + xfs
    offset = len(head) + len(sheet_record(0)) + len(eof)

    def text(value):
        data = value.encode("utf-16-le")
        return struct.pack("<HB", len(value), 1) + data

    def formula(column, result):
        return record(0x0006, struct.pack("<HHH", 0, column, 0) + result
                      + struct.pack("<HI", 0, 0) + b"\x00\x00")

    # RK values: 7 as an integer, 1.25 as an integer of hundredths.
    mulrk = struct.pack("<HH", 0, 1) + struct.pack("<HI", 0, (7 << 2) | 2) \
        + struct.pack("<HI", 0, (125 << 2) | 3) + struct.pack("<H", 2)
    cells = (record(0x0204, struct.pack("<HHH", 0, 0, 0) + text("t\u00e9xt"))
             + record(0x00BD, mulrk)
             + formula(3, struct.pack("<d", 2.5))
             + formula(4, struct.pack("<BBHHH", 0, 0, 0, 0, 0xFFFF))
             + record(0x0207, text("ok \u6570"))
             + formula(5, struct.pack("<BBBBHH", 1, 0, 1, 0, 0, 0xFFFF))
             + formula(6, struct.pack("<BBBBHH", 2, 0, 7, 0, 0, 0xFFFF)))
    sheet = (record(0x0809, struct.pack("<HHHH", 0x0600, 0x0010, 0, 0))
             + record(0x0200, struct.pack("<IIHHH", 0, 1, 0, 7, 0))
             + cells + eof)
    return head + sheet_record(offset) + eof + sheet


def compound_file(stream, name_size=None, entries=None):
    """A version 3 compound file of 512-byte sectors: the stream "Book"
    (or the entries given as (name, type, data, name size) tuples), then
    the allocation table, then the directory."""
    size = 512
    if entries is None:
        entries = [("Book", 2, stream, None)]
    assert len(entries) < size // 128
    fat = []
    placed = []
    body = b""
    for name, kind, data, count in entries:
        sectors = (len(data) + size - 1) // size
        start = len(fat)
        for i in range(sectors):
            fat.append(start + i + 1 if i + 1 < sectors else 0xFFFFFFFE)
        placed.append((name, kind, start, len(data), count))
        body += data.ljust(sectors * size, b"\0")
    # As many table sectors as the table takes, all listed in the header.
    fat_sector = len(fat)
    fat_count = 1
    while fat_sector + fat_count + 1 > fat_count * (size // 4):
        fat_count += 1
    assert fat_count <= 109
    directory_sector = fat_sector + fat_count
    fat += [0xFFFFFFFD] * fat_count + [0xFFFFFFFE]
    fat += [0xFFFFFFFF] * (fat_count * (size // 4) - len(fat))

    def entry(name, kind, child, start, length, count=None):
        encoded = (name + "\0").encode("utf-16-le") if name else b""
        field = encoded.ljust(64, b"\0")
        if count is None:
            count = len(encoded) if name_size is None or kind != 5 \
                else name_size
        return (field + struct.pack("<HBB", count, kind, 1)
                + struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child)
                + bytes(16) + bytes(4) + bytes(16)
                + struct.pack("<III", start, length, 0))

    directory = entry("Root Entry", 5, 1, 0xFFFFFFFE, 0)
    for name, kind, start, length, count in placed:
        directory += entry(name, kind, 0xFFFFFFFF, start, length, count)
    directory += b"".join(entry("", 0, 0xFFFFFFFF, 0, 0)
                          for _ in range(size // 128 - 1 - len(placed)))
    header = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16)
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6)
    # Directory sectors (none in version 3), allocation table sectors,
    # first directory sector, transaction, small-stream cut-off (0: the
    # stream is in whole sectors), small-stream table, extra tables.
    header += struct.pack("<IIIIIIIII", 0, fat_count, directory_sector, 0, 0,
                          0xFFFFFFFE, 0, 0xFFFFFFFE, 0)
    header += struct.pack("<%dI" % fat_count,
                          *range(fat_sector, fat_sector + fat_count))
    header += b"\xff" * (4 * (109 - fat_count))
    body += struct.pack("<%dI" % len(fat), *fat)
    body += directory
    return header + body


def biff5(out, fault):
    data = compound_file(biff5_stream(fault),
                         0xFFFF if fault == "--crafted" else None)
    with open(out, "wb") as target:
        target.write(data)


def entries(out, specs):
    kinds = {"stream": 2, "storage": 1, "free": 0, "root": 5}
    books = {}
    for fault, sheet in ((None, "Clean01"), ("--text-past-record", "Craft01")):
        name = "Donn\u00e9es".encode("cp1252")
        books[sheet] = biff5_stream(fault).replace(name, sheet.encode())
    listed = []
    for spec in specs:
        parts = spec.split(":")
        kind, name, book = parts[0], parts[1], parts[2]
        count = int(parts[3]) if len(parts) > 3 else None
        data = books["Clean01" if book == "clean" else "Craft01"]
        listed.append((name.replace("\\0", "\0"), kinds[kind], data, count))
    with open(out, "wb") as target:
        target.write(compound_file(None, entries=listed))


def layout(out, name):
    size = 512
    books = {}
    for fault, sheet in ((None, "Clean01"), ("--text-past-record", "Craft01")):
        book_name = "Donn\u00e9es".encode("cp1252")
        books[sheet] = biff5_stream(fault).replace(book_name, sheet.encode())
    clean, crafted = books["Clean01"], books["Craft01"]
    assert len(clean) == len(crafted) and len(clean) % 64 != 0

    sectors = []
    fat = {}

    def place(data, chained=True):
        """Whole sectors holding data, chained; the first one's index."""
        start = len(sectors)
        count = max(1, (len(data) + size - 1) // size)
        for i in range(count):
            sectors.append(data[i * size:(i + 1) * size].ljust(size, b"\0"))
            if chained:
                fat[start + i] = start + i + 1 if i + 1 < count else 0xFFFFFFFE
        return start

    def pieces(*datas):
        """Small-sector pieces of the data given one after another, their
        table and the first piece of each."""
        stream = b""
        table = []
        starts = []
        for data in datas:
            count = (len(data) + 63) // 64
            starts.append(len(table))
            table += [len(table) + i + 1 if i + 1 < count else 0xFFFFFFFE
                      for i in range(count)]
            stream += data.ljust(count * 64, b"\0")
        table += [0xFFFFFFFF] * (-len(table) % (size // 4))
        return stream, struct.pack("<%dI" % len(table), *table), starts

    # (name, type, child, start, size) after the root entry.
    root = ["Root Entry", 0xFFFFFFFE, 0]
    entries = []
    small_table, small_table_sectors = 0xFFFFFFFE, 0
    extra_start, extra_count = 0xFFFFFFFE, 0
    cut_off = 4096
    if name == "small-start":
        stream, table, starts = pieces(crafted, clean)
        root[1:] = [place(stream), len(stream)]
        small_table, small_table_sectors = place(table), 1
        entries.append(("Book", 2, starts[1], len(clean)))
    elif name == "root-name":
        stream, table, starts = pieces(clean)
        root = ["R", place(stream), len(stream)]
        small_table, small_table_sectors = place(table), 1
        # FreeXL reads a small book from the last root it met.
        other, _, _ = pieces(crafted)
        entries.append(("Root Entry", 2, place(other), len(other)))
        entries.append(("Book", 2, starts[0], len(clean)))
    elif name == "cut-off":
        # The book's start is 0 as a whole sector and as a small one.
        book = clean.ljust(4096, b"\0")
        entries.append(("Book", 2, place(book), len(book)))
        stream, table, _ = pieces(crafted.ljust(4096, b"\0"))
        root[1:] = [place(stream), len(stream)]
        small_table, small_table_sectors = place(table), 1
    elif name == "no-small-table":
        # The book's start is 0 as a small sector and as a whole one.
        assert not sectors
        place(crafted)
        stream, table, starts = pieces(clean)
        root[1:] = [place(stream), len(stream)]
        small_table = place(table)
        entries.append(("Book", 2, starts[0], len(clean)))
    elif name == "extra-loop":
        book = clean.ljust(8192, b"\0")
        entries.append(("Book", 2, place(book), len(book)))
        extra_start = place(b"", chained=False)
        fat[extra_start] = 0xFFFFFFFC
        sectors[extra_start] = (b"\xff" * (size - 4)
                                + struct.pack("<I", extra_start))
        extra_count = 0xFFFFFFFF
    elif name == "root-loop":
        # Small for FreeXL, which then reads the root entry's stream.
        book = clean.ljust(4096, b"\0")
        entries.append(("Book", 2, place(book), len(book)))
        loop = place(b"", chained=False)
        fat[loop] = loop
        root[1:] = [loop, 3 << 29]
        stream, table, _ = pieces(crafted)
        small_table, small_table_sectors = place(table), 1
    else:
        raise SystemExit("unknown layout " + name)

    def entry(entry_name, kind, child, start, length):
        encoded = (entry_name + "\0").encode("utf-16-le") if entry_name else b""
        return (encoded.ljust(64, b"\0")
                + struct.pack("<HBB", len(encoded), kind, 1 if kind else 0)
                + struct.pack("<III", 0xFFFFFFFF, 0xFFFFFFFF, child)
                + bytes(36) + struct.pack("<III", start, length, 0))

    directory = entry(root[0], 5, 1, root[1], root[2])
    for i, (entry_name, kind, start, length) in enumerate(entries):
        # A chain of siblings, each to the right of the one before.
        directory += entry(entry_name, kind, 0xFFFFFFFF, start, length)[:72] \
            + struct.pack("<I", i + 2 if i + 1 < len(entries) else 0xFFFFFFFF) \
            + entry(entry_name, kind, 0xFFFFFFFF, start, length)[76:]
    directory = directory.ljust(size, b"\0")
    directory_sector = place(directory)
    fat_sector = place(b"", chained=False)
    fat[fat_sector] = 0xFFFFFFFD
    assert len(sectors) <= size // 4
    table = [fat.get(i, 0xFFFFFFFF) for i in range(size // 4)]
    sectors[fat_sector] = struct.pack("<%dI" % len(table), *table)

    header = bytes.fromhex("D0CF11E0A1B11AE1") + bytes(16)
    header += struct.pack("<HHHHH", 0x3E, 3, 0xFFFE, 9, 6) + bytes(6)
    header += struct.pack("<IIIIIIIII", 0, 1, directory_sector, 0, cut_off,
                          small_table, small_table_sectors, extra_start,
                          extra_count)
    header += struct.pack("<I", fat_sector) + b"\xff" * (4 * 108)
    with open(out, "wb") as target:
        target.write(header + b"".join(sectors))


def biff5_book(sheets, codepage=1252, extra=b"", xfs=None):
    """A BIFF5 book stream: globals (BOF, CODEPAGE unless None, the cell
    formats, extra records, a BOUNDSHEET per sheet, EOF), then each sheet
    given as (name bytes, cell records) between its BOF and EOF."""
    bof = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0005, 0, 0))
    head = bof
    if codepage is not None:
        head += record(0x0042, struct.pack("<H", codepage))
    if xfs is None:
        # Cell formats 0 (general) and 1 (built-in date 14).
        xfs = (record(0x00E0, struct.pack("<HH", 0, 0) + bytes(12))
               + record(0x00E0, struct.pack("<HH", 0, 14) + bytes(12)))
    head += xfs + extra
    eof = record(0x000A, b"")

    def sheet_record(offset, name):
        return record(0x0085, struct.pack("<IBBB", offset, 0, 0, len(name))
                      + name)

    offset = len(head) + sum(len(sheet_record(0, n)) for n, _ in sheets) \
        + len(eof)
    names = b""
    body = b""
    for name, cells in sheets:
        names += sheet_record(offset + len(body), name)
        body += (record(0x0809, struct.pack("<HHHH", 0x0500, 0x0010, 0, 0))
                 + cells + eof)
    return head + names + eof + body


def label(row, column, text, xf=0):
    return record(0x0204, struct.pack("<HHHH", row, column, xf, len(text))
                  + text)


def dimension(rows, columns, first_row=0, first_column=0):
    return record(0x0200, struct.pack("<HHHHH", first_row, rows,
                                      first_column, columns, 0))


def number(row, column, value, xf=0):
    return record(0x0203, struct.pack("<HHHd", row, column, xf, value))


def rk_integer(value, hundredths=False):
    return ((value << 2) | 2 | (1 if hundredths else 0)) & 0xFFFFFFFF


def clean_sheet(encoding, texts):
    """Row 0: a text, a number, an RK integer, an RK of hundredths, a rich
    text; row 1: MULRK of three, a blank, then blank cells; row 2: a
    formula with a number, one with a text, a date; row 3: an empty text."""
    first, rich, result, empty = [t.encode(encoding) for t in texts]
    serial = 45291.0
    mulrk = (struct.pack("<HH", 1, 0)
             + struct.pack("<HI", 0, rk_integer(-3))
             + struct.pack("<HI", 0, rk_integer(12345, True))
             + struct.pack("<HI", 0, rk_integer(1 << 20))
             + struct.pack("<H", 2))

    def formula(column, value):
        return record(0x0006, struct.pack("<HHH", 2, column, 0) + value
                      + struct.pack("<HI", 0, 0) + b"\x00\x00")

    return (dimension(4, 5)
            + label(0, 0, first)
            + number(0, 1, 0.1)
            + record(0x027E, struct.pack("<HHHI", 0, 2, 0, rk_integer(7)))
            + record(0x027E, struct.pack("<HHHI", 0, 3, 0,
                                         rk_integer(125, True)))
            + record(0x00D6, struct.pack("<HHHH", 0, 4, 0, len(rich)) + rich
                     + struct.pack("<BBB", 1, 0, 0))
            + record(0x00BD, mulrk)
            + record(0x0201, struct.pack("<HHH", 1, 3, 0))
            + record(0x00BE, struct.pack("<HHHHH", 1, 4, 0, 0, 4))
            + formula(0, struct.pack("<d", 2.5))
            + formula(1, struct.pack("<BBHHH", 0, 0, 0, 0, 0xFFFF))
            + record(0x0207, struct.pack("<H", len(result)) + result)
            + number(2, 2, serial, 1)
            + label(3, 0, empty))


def clean(out, name):
    if name in ("cp1251", "cp1250", "cp932"):
        encoding, sheets = {
            "cp1251": ("cp1251", [
                ("\u0414\u0430\u043d\u043d\u044b\u0435", [
                    "\u041f\u0440\u0438\u0432\u0435\u0442, \u043c\u0438\u0440",
                    "\u0436\u0438\u0440\u043d\u044b\u0439 \u0442\u0435\u043a\u0441\u0442",
                    "\u0438\u0442\u043e\u0433 \u2116 5", ""]),
                ("\u041b\u0438\u0441\u04422", ["\u0401\u0436", "\u044f", "\u042a", "x"]),
            ]),
            "cp1250": ("cp1250", [
                ("Za\u017c\u00f3\u0142\u0107", [
                    "g\u0119\u015bl\u0105 ja\u017a\u0144", "\u0158\u00edzen\u00ed",
                    "\u0171\u0151 \u2030", ""]),
            ]),
            "cp932": ("cp932", [
                ("\u30c7\u30fc\u30bf", [
                    "\u65e5\u672c\u8a9e\u306e\u30c6\u30ad\u30b9\u30c8",
                    "\uff76\uff85 \u592a\u5b57", "\u5408\u8a08 \u2460", ""]),
            ]),
        }[name]
        stream = biff5_book(
            [(sheet.encode(encoding), clean_sheet(encoding, texts))
             for sheet, texts in sheets],
            codepage=int(encoding[2:]))
    elif name == "rows":
        cells = dimension(700, 4)
        for row in range(700):
            cells += (label(row, 0, ("r\u00e9ponse %d" % row).encode("cp1252"))
                      + number(row, 1, row * 1.5)
                      + record(0x027E, struct.pack("<HHHI", row, 2, 0,
                                                   rk_integer(row)))
                      + number(row, 3, 45291.0 + row, 1))
        stream = biff5_book([(b"Rows", cells)])
    else:
        raise SystemExit("unknown book " + name)
    with open(out, "wb") as target:
        target.write(compound_file(stream))


def hostile(out, name):
    text = label(0, 0, b"x")
    if name == "sst":
        sst = (record(0x00FC, struct.pack("<II", 1000, 1000)
                      + bytes.fromhex("7447cd417348f587"))
               + record(0x003C, bytes.fromhex("238509697c")))
        cells = (dimension(1, 2) + text
                 + record(0x00FD, struct.pack("<HHHI", 0, 1, 0, 0)))
        stream = biff5_book([(b"S1", cells)], extra=sst)
    elif name == "past-end":
        stream = biff5_book([(b"S1", dimension(1, 2) + text),
                             (b"S2", dimension(1, 2) + label(0, 0, b"y"))])
        # The last EOF gives way to a text record of 16 bytes of which 10
        # are there.
        stream = (stream[:-4] + struct.pack("<HH", 0x0204, 16)
                  + struct.pack("<HHHH", 0, 1, 0, 0xFF04) + b"ab")
    elif name == "dimension":
        stream = biff5_book([(b"S%d" % i, dimension(0xFFFF, 0xFF) + text)
                             for i in range(8)])
    elif name == "corners":
        stream = biff5_book([(b"S1", dimension(16384, 256) + text
                              + label(16383, 255, b"z"))])
    elif name == "outside":
        stream = biff5_book([(b"S1", text + label(65535, 151, b"z"))])
    elif name == "text-past-record":
        stream = biff5_book([(b"S1", dimension(1, 1) + record(
            0x0204, struct.pack("<HHHH", 0, 0, 0, 0xFF04) + b"abcd"))])
    elif name == "name-past-record":
        stream = biff5_book([(b"S1", dimension(1, 1) + text)])
        stream = stream.replace(b"\x00\x00\x02S1", b"\x00\x00\xc8S1")
    elif name == "codepage":
        stream = biff5_book([(b"S1", dimension(1, 1) + text)], codepage=12345)
    elif name == "sheet-offset":
        stream = biff5_book([(b"S1", dimension(1, 1) + text)])
        at = stream.index(b"\x85\x00\x09\x00") + 4
        stream = stream[:at] + struct.pack("<I", 0x7FFFFFF0) + stream[at + 4:]
    elif name == "nested":
        bof = record(0x0809, struct.pack("<HHHH", 0x0500, 0x0020, 0, 0))
        eof = record(0x000A, b"")
        stream = biff5_book([(b"S1", bof * 3000 + eof * 3000 + text)])
    else:
        raise SystemExit("unknown case " + name)
    with open(out, "wb") as target:
        target.write(compound_file(stream))


def biff8_book(sheets, extra=b""):
    """A BIFF8 book stream: globals (BOF, a cell format, extra records, a
    BOUNDSHEET per sheet, EOF), then the sheets. A sheet is (name, cell
    records), or (name, index) for a sheet whose BOUNDSHEET names the
    stream of an earlier one."""
    bof = record(0x0809, struct.pack("<HHHH", 0x0600, 0x0005, 0, 0))
    head = bof + record(0x00E0, struct.pack("<HH", 0, 0) + bytes(16)) + extra
    eof = record(0x000A, b"")

    def sheet_record(offset, name):
        return record(0x0085, struct.pack("<IBBBB", offset, 0, 0, len(name), 0)
                      + name.encode("latin-1"))

    offset = len(head) + sum(len(sheet_record(0, n)) for n, _ in sheets) \
        + len(eof)
    names = b""
    body = b""
    starts = []
    for name, cells in sheets:
        if isinstance(cells, int):
            names += sheet_record(starts[cells], name)
            continue
        starts.append(offset + len(body))
        names += sheet_record(starts[-1], name)
        body += (record(0x0809, struct.pack("<HHHH", 0x0600, 0x0010, 0, 0))
                 + cells + eof)
    return head + names + eof + body


def label8(row, column, text):
    return record(0x0204, struct.pack("<HHHHB", row, column, 0, len(text), 0)
                  + text.encode("latin-1"))


def records_of(kind, data, limit=8224):
    """A record and the CONTINUE records its data goes on in, cut at the
    given offsets (a list) or every limit bytes."""
    cuts = limit if isinstance(limit, list) else list(
        range(limit, len(data), limit))
    pieces = []
    at = 0
    for cut in cuts:
        pieces.append(data[at:cut])
        at = cut
    pieces.append(data[at:])
    return record(kind, pieces[0]) + b"".join(
        record(0x003C, piece) for piece in pieces[1:])


def costly(out, name):
    """BIFF8 books that cost a careless reader much."""
    if name in ("far-cells", "one-sheet-8-names"):
        # Two cells span 65,536 rows of 152 columns; in the second book
        # eight sheets name their one stream.
        cells = label8(0, 0, "first") + label8(65535, 151, "last")
        names = 8 if name == "one-sheet-8-names" else 1
        stream = biff8_book([("Far", cells)]
                            + [("Far%d" % i, 0) for i in range(1, names)])
    elif name == "empty-strings":
        # 1.6 M empty shared strings, each its count and option byte.
        count = 1600000
        strings = struct.pack("<II", count, count)
        size = 8 + 3 * count
        cuts = list(range(8 + 3 * 2738, size, 3 * 2741))
        sst = records_of(0x00FC, strings + b"\0\0\0" * count, cuts)
        cells = record(0x00FD, struct.pack("<HHHI", 0, 0, 0, count - 1)) \
            + label8(0, 1, "x")
        stream = biff8_book([("Strings", cells)], extra=sst)
    elif name == "formula-text":
        # A formula's text result of 10,000 characters: the STRING record
        # holds 8,221, its CONTINUE records the rest, the last of them in
        # two bytes a character.
        text = "".join(chr(ord("a") + i % 26) for i in range(10000))
        # Each CONTINUE starts with the option byte of its characters.
        string = (record(0x0207, struct.pack("<HB", len(text), 0)
                         + text[:8221].encode("latin-1"))
                  + record(0x003C, b"\x00" + text[8221:9000].encode("latin-1"))
                  + record(0x003C, b"\x01" + text[9000:].encode("utf-16-le")))
        formula = record(0x0006, struct.pack("<HHH", 0, 0, 0)
                         + struct.pack("<BBHHH", 0, 0, 0, 0, 0xFFFF)
                         + struct.pack("<HI", 0, 0) + b"\x00\x00")
        cells = formula + string + label8(0, 1, "after")
        stream = biff8_book([("Formula", cells)])
    else:
        raise SystemExit("unknown book " + name)
    with open(out, "wb") as target:
        target.write(compound_file(stream))


def main():
    mode = sys.argv[1]
    if mode == "cells":
        cells(sys.argv[2], sys.argv[3])
    elif mode == "bench":
        bench(sys.argv[2], int(sys.argv[3]))
    elif mode == "crafted":
        crafted(sys.argv[2])
    elif mode == "biff8":
        with open(sys.argv[2], "wb") as target:
            target.write(compound_file(biff8_stream()))
    elif mode == "layout":
        layout(sys.argv[2], sys.argv[3])
    elif mode == "entries":
        entries(sys.argv[2], sys.argv[3:])
    elif mode == "clean":
        clean(sys.argv[2], sys.argv[3])
    elif mode == "hostile":
        hostile(sys.argv[2], sys.argv[3])
    elif mode == "costly":
        costly(sys.argv[2], sys.argv[3])
    elif mode == "biff5":
        biff5(sys.argv[2], sys.argv[3] if len(sys.argv) > 3 else None)
    else:
        raise SystemExit("unknown mode " + mode)


if __name__ == "__main__":
    main()
