#!/usr/bin/env python3
"""Fails when compiled program code refers to Qt's decoders.

Every picture, SVG and font from outside is read by the decoder process
(SourceFiles/ui/image/decoder/, the korvid-decoder program) through
Images::Outside::Ask. This reads the objects a build compiled
(nm -C --undefined-only on each object of its compile_commands.json) and
finds each object of the program outside the decoder that refers to one of
Qt's decoders: QImage::load / loadFromData / fromData, the QImage, QPixmap
and QIcon constructors from a path, QPixmap::load / loadFromData,
QImageReader, QMovie, QSvgRenderer and QFontDatabase::addApplicationFont*.
The places allowed are listed below, each with its reason.

  python3 tools/check-image-readers.py <build folder>

Prints each finding as source: symbol and exits 1 when there are any.
"""
import json
import os
import re
import subprocess
import sys

# Symbols (as nm -C prints them) of Qt's decoders, each with its name.
DECODERS = [
    ('QImage::load', re.compile(r'^QImage::load(?:FromData)?\(')),
    ('QImage::fromData', re.compile(r'^QImage::fromData\(')),
    ('QImage from a path', re.compile(r'^QImage::QImage\((?:QString const&|char const\*), char const\*\)')),
    ('QImage from XPM text', re.compile(r'^QImage::QImage\(char const\* const\*\)')),
    ('QPixmap::load', re.compile(r'^QPixmap::load(?:FromData)?\(')),
    ('QPixmap from a path', re.compile(r'^QPixmap::QPixmap\(QString const&')),
    ('QPixmap from XPM text', re.compile(r'^QPixmap::QPixmap\(char const\* const\*\)')),
    ('QIcon from a path', re.compile(r'^QIcon::QIcon\(QString const&\)')),
    ('QIcon::addFile', re.compile(r'^QIcon::addFile\(')),
    ('QImageReader', re.compile(r'^QImageReader::')),
    ('QMovie', re.compile(r'^QMovie::')),
    ('QSvgRenderer', re.compile(r'^QSvgRenderer::')),
    ('QFontDatabase::addApplicationFont', re.compile(r'^QFontDatabase::addApplicationFont(?:FromData)?\(')),
]

# Folders whose objects are not the program: tests, benchmarks and tools
# decode fixtures of their own.
SKIPPED = ('tests/', 'bench/', 'tools/')

# The decoder process reads outside bytes with Qt's readers: that is what
# it is for.
DECODER_FOLDER = 'SourceFiles/ui/image/decoder/'

# Sources that may refer to a decoder, each with the decoders allowed and
# why. Anything else fails.
ALLOWED = {
    # The style engine reads the program's own embedded icons, pictures
    # and faces (":/" resources built into the program).
    'lib_ui/ui/style/style_core_icon.cpp': (None, 'the style engine\'s embedded icons'),
    'lib_ui/ui/style/style_core_image.cpp': (None, 'the style engine\'s embedded pictures'),
    'lib_ui/ui/style/style_core_font.cpp': (None, 'the style engine\'s embedded faces'),
    # A font from outside is added once the decoder process added it and
    # drew each family (Images::AddCheckedFont).
    'SourceFiles/ui/image/image_gate.cpp': (
        {'QFontDatabase::addApplicationFont'},
        'fonts the decoder process added and drew first'),
    # SVG text the decoder process read and drew first (Images::SvgAllowed)
    # before the program's renderer draws it at the label's size.
    'util/image_util.cpp': ({'QSvgRenderer'}, 'SVG text passed by Images::SvgAllowed'),
    'SourceFiles/Data/DataImage/sticker.cpp': (
        {'QSvgRenderer'}, 'SVG text made by Util::ImageUtil::svgRenderData, which checks it'),
    # The program's own ":/" resources, named by literals or Ui::imageName.
    'SourceFiles/Graphics/widgets/graphics_scene_input.cpp': (
        {'QPixmap from a path'}, 'the drag cursors, ":/" literals'),
    'dialogs/print_preview.cpp': ({'QPixmap from a path'}, 'the direction icons, ":/" literals'),
    'home_page/home_top.cpp': (
        {'QImage from a path', 'QPixmap from a path'}, 'the design pictures and marks, ":/" literals and names through Ui::imageName'),
    'editor_bars/create_image.cpp': ({'QImage from a path'}, 'the editor\'s icons, ":/" names through Ui::imageName'),
    'home_page/home_sections.cpp': ({'QPixmap from a path'}, 'the empty-page pictures, ":/" literals'),
    'home_page/home_card.cpp': ({'QPixmap from a path'}, 'the warning mark, a ":/" literal'),
    'SourceFiles/Graphics/Item/code_art.cpp': ({'QSvgRenderer'}, 'the code placeholders, ":/" SVG literals'),
    'SourceFiles/core/application.cpp': ({'QPixmap from a path'}, 'the splash picture, a ":/" literal of the settings'),
    'SourceFiles/platform/linux/main_window_linux.cpp': ({'QIcon from a path'}, 'the embedded window icon, a ":/" literal'),
    'SourceFiles/ui/widgets/push_button.cpp': ({'QMovie'}, 'the waiting animation, ":/" literals'),
    'SourceFiles/ui/widgets/toast.cpp': ({'QPixmap from a path'}, 'the toast icons, ":/" literals through imageName'),
    'dialogs/about_app.cpp': ({'QImage from a path'}, 'the logo, a ":/" name through Ui::imageName'),
    'dialogs/account/login_dialog.cpp': ({'QMovie'}, 'the waiting animation, a ":/" literal'),
    'dialogs/account/login_views.cpp': ({'QMovie'}, 'the waiting animation, a ":/" literal'),
    'dialogs/create_cable.cpp': ({'QImage from a path'}, 'the cable picture, a ":/" name through Ui::imageName'),
    'dialogs/device_pictures.cpp': ({'QImage from a path'}, 'the device pictures, ":/" names through Ui::imageName'),
    'dialogs/label/label_library.cpp': (
        {'QImage from a path', 'QMovie'}, 'the empty-list picture and the waiting animation, ":/" literals'),
    'dialogs/label/manage_cloud_template.cpp': ({'QImage from a path'}, 'the empty preview, a ":/" name through Ui::imageName'),
    'dialogs/label/open_template_grid.cpp': ({'QImage from a path'}, 'the empty preview, a ":/" name through Ui::imageName'),
    'dialogs/label/save_template.cpp': ({'QPixmap from a path'}, 'the dialog\'s marks, ":/" names through Ui::imageName'),
    'dialogs/loading_box.cpp': ({'QMovie'}, 'the waiting animation, a ":/" literal'),
    'dialogs/print_progress.cpp': ({'QMovie'}, 'the printing animation, a ":/" literal'),
    'dialogs/round_image_button.cpp': ({'QImage from a path'}, 'the default avatar, a ":/" literal'),
    'editor_bars/device_view_entries.cpp': ({'QMovie'}, 'the waiting animation, a ":/" literal'),
    'widgets_extra/progress_widget.cpp': ({'QMovie'}, 'the waiting animation, a ":/" literal'),
}


def source_tree(build):
    """The tree the build was configured from."""
    try:
        with open(os.path.join(build, 'CMakeCache.txt'), encoding='utf-8') as file:
            for line in file:
                if line.startswith('CMAKE_HOME_DIRECTORY:'):
                    return os.path.realpath(line.split('=', 1)[1].strip())
    except OSError:
        pass
    return os.path.realpath(os.path.join(os.path.dirname(__file__), '..'))


def objects(build):
    """(source relative to the tree, object path) of every compiled file."""
    with open(os.path.join(build, 'compile_commands.json'), encoding='utf-8') as file:
        commands = json.load(file)
    root = source_tree(build)
    for entry in commands:
        source = os.path.realpath(os.path.join(entry['directory'], entry['file']))
        output = entry.get('output')
        if not output:
            match = re.search(r'-o\s+(\S+)', entry.get('command', ''))
            output = match.group(1) if match else None
        if not output:
            continue
        relative = os.path.relpath(source, root).replace(os.sep, '/')
        if relative.startswith('..'):
            # Generated in the build folder: resources, meta-object code.
            continue
        yield relative, os.path.normpath(os.path.join(entry['directory'], output))


def undefined(paths):
    """The undefined symbols of each object, demangled."""
    result = {}
    for start in range(0, len(paths), 200):
        chunk = paths[start:start + 200]
        output = subprocess.run(
            ['nm', '-C', '--undefined-only', *chunk],
            check=False, capture_output=True, text=True).stdout
        current = chunk[0] if len(chunk) == 1 else None
        for line in output.splitlines():
            if line.endswith(':') and not line.startswith(' '):
                current = line[:-1]
                continue
            if not line.strip() or current is None:
                continue
            symbol = line.strip()
            if symbol.startswith('U '):
                symbol = symbol[2:].strip()
            result.setdefault(current, []).append(symbol)
    return result


def findings(build):
    sources = {}
    for source, output in objects(build):
        if source.startswith(SKIPPED) or source.startswith(DECODER_FOLDER):
            continue
        if os.path.exists(output):
            sources[output] = source
    symbols = undefined(sorted(sources))
    for output, names in sorted(symbols.items(), key=lambda item: sources.get(item[0], '')):
        source = sources.get(output)
        if source is None:
            continue
        kinds, _ = ALLOWED.get(source, (set(), ''))
        reported = set()
        for name in sorted(set(names)):
            for kind, pattern in DECODERS:
                if not pattern.search(name):
                    continue
                if kinds is not None and kind not in kinds and kind not in reported:
                    reported.add(kind)
                    yield source, kind, name
                break


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = sys.argv[1]
    if not os.path.exists(os.path.join(build, 'compile_commands.json')):
        print(f'{build}: no compile_commands.json (configure the build first)', file=sys.stderr)
        return 2
    found = list(findings(build))
    for source, kind, name in found:
        print(f'{source}: {kind}: {name}')
    if found:
        print(f'{len(found)} reference(s) to Qt\'s decoders outside the decoder process; '
              'read outside bytes through Images::Read / Images::Outside::Ask, '
              'or allow the place in tools/check-image-readers.py with its reason.',
              file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
