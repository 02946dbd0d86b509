#!/usr/bin/env python3
"""Fails when program code decodes outside bytes with Qt's readers.

Every picture, SVG and font from outside goes through one gate (the picture
gate in SourceFiles/ui/image/, and the readers that call it). Outside it,
this finds Qt's decoders: a QImage or QPixmap made or loaded from a path or
from bytes, QImageReader, QSvgRenderer and QFontDatabase::addApplicationFont*.
The program's own embedded resources (":/..." paths, Ui::imageName) are
allowed everywhere, and a few places are allowed by name below.

  python3 tools/check-image-readers.py [source root]

Prints each finding as file:line: text and exits 1 when there are any.
"""
import os
import re
import sys

# Folders of the program's own code; tests, tools, benchmarks and the build
# trees are not looked at.
SKIPPED_FOLDERS = {'tests', 'tools', 'bench', 'build', 'resources', '.git', 'cmake', 'third_party'}
SOURCE_SUFFIXES = ('.cpp', '.h', '.cc', '.hpp', '.mm')

# Files that may decode with Qt's readers, each with why.
ALLOWED = {
    # The gate itself: it decides what Qt's readers are given.
    'SourceFiles/ui/image/image_gate.cpp': 'the picture gate',
    'SourceFiles/ui/image/image_prepare.cpp': 'Images::Read, behind the gate',
    'SourceFiles/ui/image/image_stream.cpp': 'the gate\'s row readers',
    # The style engine reads the program's own icons and faces only.
    'lib_ui/ui/style/style_core_icon.cpp': 'the style engine\'s embedded icons',
    'lib_ui/ui/style/style_core_image.cpp': 'the style engine\'s embedded pictures',
    'lib_ui/ui/style/style_core_font.cpp': 'the style engine\'s embedded faces',
}

# Single places, by file and a piece of the line, each with why.
ALLOWED_PLACES = [
    ('SourceFiles/Graphics/widgets/graphics_scene_input.cpp', 'QPixmap(QString::fromLatin1(name))',
     'the drag cursors, named by ":/" literals just above'),
    ('dialogs/print_preview.cpp', 'QPixmap(QString(icons[',
     'the direction icons, ":/" literals just above'),
    ('home_page/home_top.cpp', 'QImage(PictureFile(name))',
     'the design pictures, resource names through Ui::imageName'),
    ('SourceFiles/Data/DataImage/sticker.cpp', 'make_unique<QSvgRenderer>(data)',
     'SVG text made by Util::ImageUtil::svgRenderData, which checks it'),
    ('util/image_util.cpp', 'QSvgRenderer(bytes)',
     'SVG text from ReadSource, through Images::SvgAllowed'),
    ('util/image_util.cpp', 'make_unique<QSvgRenderer>(bytes)',
     'SVG text from ReadSource or recoloured, each through Images::SvgAllowed'),
    ('editor_bars/create_image.cpp', 'QImage(path)',
     'the editor\'s icons: ":/" names of its callers through Ui::imageName'),
    ('home_page/home_sections.cpp', 'QPixmap(_picturePath)',
     'the empty-page pictures, ":/" literals set in the constructors'),
    ('network/data_font.cpp', 'addApplicationFont(info.absoluteFilePath())',
     'a file of the font folder after the size and face-count checks just above'),
    ('network/data_font.cpp', 'addApplicationFontFromData(bytes)',
     'the same checked file, read up to its size bound'),
    ('panels/panel_services.cpp', 'addApplicationFontFromData(bytes)',
     'bytes from Images::ReadFontFile, within the size and face-count bounds'),
]

# A first argument that names a path or holds bytes (not a size, a format
# or another image).
PATHLIKE = (r'(?:QString\b|QStringLiteral|QLatin1String|QFile::|u?"|'
            r'(?=[A-Za-z_]?[\w.\->\[\]]*?(?i:path|file|bytes|data|content|body|reply|url)))')

PATTERNS = [
    ('QImageReader', re.compile(r'\bQImageReader\s*(?:\w+\s*)?[({]\s*[^)}\s]')),
    ('QSvgRenderer', re.compile(
        r'\bQSvgRenderer\s*>?\s*(?:\w+\s*)?[({]\s*[^)}\s]|\b\w*[Rr]enderers?\b[^;]*?(?:\.|->)load\s*\(')),
    ('addApplicationFont', re.compile(r'\bQFontDatabase::addApplicationFont\w*\s*\(')),
    ('loadFromData', re.compile(r'\.loadFromData\s*\(|\bQ(?:Image|Pixmap)::fromData\s*\(')),
    ('load', re.compile(r'\bQ(?:Image|Pixmap)\s*\(\s*\)\s*\.load\s*\(|\b\w*(?:[Ii]mage|[Pp]ixmap|[Pp]icture)\w*\s*(?:\.|->)load\s*\(')),
    ('constructed from a path or bytes', re.compile(
        r'\bQ(?:Image|Pixmap)\s*(?:\w+\s*)?[({]\s*' + PATHLIKE)),
]

# The program's own resources: a ":/" literal or the style's image names.
OWN_RESOURCE = re.compile(r'(?:u?"|QStringLiteral\(\s*"|QLatin1String\(\s*"):/|Ui::imageName\s*\(|\bst::')

# Declarations and includes name the classes without decoding.
NOT_A_CALL = re.compile(r'^\s*(?:#\s*include|class\s+Q\w+\s*;|//|\*|/\*)')


def findings(root):
    for folder, folders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        top = relative.split(os.sep)[0]
        if top in SKIPPED_FOLDERS or top.startswith('build'):
            folders[:] = []
            continue
        folders.sort()
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.normpath(os.path.join(relative, name))
            if path.replace(os.sep, '/') in ALLOWED:
                continue
            unix = path.replace(os.sep, '/')
            places = [piece for file, piece, _ in ALLOWED_PLACES if file == unix]
            with open(os.path.join(root, path), encoding='utf-8', errors='replace') as file:
                lines = file.read().split('\n')
            for index, line in enumerate(lines):
                if NOT_A_CALL.match(line) or any(piece in line for piece in places):
                    continue
                code = line.split('//')[0]
                # A call's argument may stand on the next line.
                following = lines[index + 1] if index + 1 < len(lines) else ''
                for kind, pattern in PATTERNS:
                    match = pattern.search(code)
                    if not match:
                        continue
                    rest = code[match.start():]
                    if not code[match.end():].strip():
                        rest += ' ' + following
                    if OWN_RESOURCE.search(rest):
                        continue
                    yield unix, index + 1, kind, line.strip()
                    break


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    root = os.path.abspath(root)
    found = list(findings(root))
    for path, number, kind, text in found:
        print(f'{path}:{number}: {kind}: {text}')
    if found:
        print(f'{len(found)} place(s) decode outside bytes past the picture gate; '
              'read them through Images::Read / Images::DecodePicture, '
              'or allow the place in tools/check-image-readers.py with its reason.',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
