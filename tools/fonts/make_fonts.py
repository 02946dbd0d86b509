#!/usr/bin/env python3
"""Builds the embedded interface faces from free system fonts.

Each face is a copy of a source font renamed to the internal family that the
interface loads, with the weight and slant that its file name promises.

usage: make_fonts.py OUTPUT_DIR key=source.ttf ...
keys: opensans-regular, opensans-italic, opensans-semibold,
      opensans-semibold-italic, arabic-regular, arabic-bold, emoji, cjk,
      hangul
"""

import sys
from pathlib import Path

from fontTools.ttLib import TTFont

# file name, source key, family, style, weight class, italic
FACES = [
    ("DAOpenSansRegular", "opensans-regular", "DAOpenSansRegular", "Regular", 400, False),
    ("DAOpenSansRegularItalic", "opensans-italic", "DAOpenSansRegularItalic", "Italic", 400, True),
    ("DAOpenSansSemibold", "opensans-semibold", "DAOpenSansSemibold", "Semibold", 600, False),
    ("DAOpenSansSemiboldItalic", "opensans-semibold-italic", "DAOpenSansSemiboldItalic", "Semibold Italic", 600, True),
    ("DAOpenSansSemiboldAsBold", "opensans-semibold", "DAOpenSansSemibold", "Semibold", 700, False),
    ("DAOpenSansSemiboldItalicAsBold", "opensans-semibold-italic", "DAOpenSansSemiboldItalic", "Semibold Italic", 700, True),
    ("DAVazirRegular", "arabic-regular", "DAVazirRegular", "Regular", 400, False),
    ("DAVazirMedium", "arabic-bold", "DAVazirMedium", "Medium", 500, False),
    ("DAVazirMediumAsBold", "arabic-bold", "DAVazirMedium", "Medium", 700, False),
    ("NotoEmoji", "emoji", "Noto Emoji", "Regular", 400, False),
    ("Alibaba_PuHuiTi_2.0_55_Regular_55_Regular", "cjk", "Alibaba PuHuiTi 2.0", "55 Regular", 400, False),
    ("Alibaba_PuHuiTi_2.0_75_SemiBold_75_SemiBold", "cjk", "Alibaba PuHuiTi 2.0", "75 SemiBold", 600, False),
    # Hangul, which the CJK face lacks: the interface falls back to it.
    ("KorvidHangul", "hangul", "Korvid Hangul", "Regular", 400, False),
]

# Written anew; typographic, WWS and variation names would give the face a
# second family.
DROPPED_NAMES = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22, 25)


def rename(font, family, style, weight, italic):
    names = font["name"]
    names.names = [n for n in names.names if n.nameID not in DROPPED_NAMES]
    full = family if style == "Regular" else f"{family} {style}"
    postscript = (family + "-" + style).replace(" ", "")
    for name_id, value in (
            (1, family), (2, style), (3, f"Korvid:{postscript}"),
            (4, full), (6, postscript)):
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)
    bold = weight >= 700
    os2 = font["OS/2"]
    os2.usWeightClass = weight
    selection = os2.fsSelection & ~0b1100001
    if italic:
        selection |= 0b1
    if bold:
        selection |= 0b100000
    if not italic and not bold:
        selection |= 0b1000000
    os2.fsSelection = selection
    head = font["head"]
    head.macStyle = (head.macStyle & ~0b11) | (0b1 if bold else 0) | (0b10 if italic else 0)


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    output = Path(argv[1])
    output.mkdir(parents=True, exist_ok=True)
    sources = dict(arg.split("=", 1) for arg in argv[2:])
    for file_name, key, family, style, weight, italic in FACES:
        if key not in sources:
            print(f"make_fonts: no source for '{key}'", file=sys.stderr)
            return 1
        font = TTFont(sources[key])
        rename(font, family, style, weight, italic)
        font.save(output / f"{file_name}.ttf")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
