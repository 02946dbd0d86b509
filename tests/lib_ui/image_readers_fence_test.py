#!/usr/bin/env python3
"""The fence over Qt's decoders (tools/check-image-readers.py) on small
objects it compiles: each decoding form is found and named by its function,
at -O0, -O1 with the sanitizers and -O2, and an allowed place passes only with its own symbol in
its own function.

  image_readers_fence_test.py <c++ compiler> <Qt include folders, ;-joined>
"""
import concurrent.futures
import importlib.util
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(HERE, '..', '..', 'tools', 'check-image-readers.py')

found = importlib.util.spec_from_file_location('check_image_readers', SCRIPT)
fence = importlib.util.module_from_spec(found)
found.loader.exec_module(fence)

COMPILER = None
INCLUDES = []

HEADERS = """
#include <QtCore/QDataStream>
#include <QtCore/QMimeData>
#include <QtGui/QPicture>
#include <QtGui/QBitmap>
#include <QtGui/QFontDatabase>
#include <QtGui/QIcon>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtGui/QMovie>
#include <QtGui/QPixmap>
#include <QtGui/QRawFont>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextDocumentFragment>
#include <QtSvg/QGraphicsSvgItem>
#include <QtSvg/QSvgRenderer>
#include <QtSvg/QSvgWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsTextItem>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QTextBrowser>
#include <QtWidgets/QToolTip>
#include <functional>
#include <memory>
#include <mutex>
"""

# (function, kind the fence names, body): one decoding form each.
CASES = [
    ('image_path', 'QImage from a path', 'return QImage(path).width();'),
    ('image_path_lines', 'QImage from a path',
     'const auto image = QImage(\n\t\tpath,\n\t\t"PNG");\n\treturn image.width();'),
    ('image_xpm', 'QImage from XPM text',
     'const char *xpm[] = { "1 1 1 1", "a c #000000", "a" };\n\treturn QImage(xpm).width();'),
    ('image_load', 'QImage::load', 'QImage image;\n\treturn image.load(path) ? 1 : 0;'),
    ('image_load_device', 'QImage::load', 'QImage image;\n\treturn image.load(device, nullptr) ? 1 : 0;'),
    ('image_load_from_data', 'QImage::loadFromData', 'QImage image;\n\treturn image.loadFromData(bytes) ? 1 : 0;'),
    ('image_from_data', 'QImage::fromData', 'return QImage::fromData(bytes).width();'),
    ('image_stream', 'QImage from a data stream', 'QImage image;\n\t*stream >> image;\n\treturn image.width();'),
    ('pixmap_path', 'QPixmap from a path', 'return QPixmap(path).width();'),
    ('pixmap_xpm', 'QPixmap from XPM text',
     'const char *xpm[] = { "1 1 1 1", "a c #000000", "a" };\n\treturn QPixmap(xpm).width();'),
    ('pixmap_load', 'QPixmap::load', 'QPixmap pixmap;\n\treturn pixmap.load(path) ? 1 : 0;'),
    ('pixmap_load_from_data', 'QPixmap::loadFromData', 'QPixmap pixmap;\n\treturn pixmap.loadFromData(bytes) ? 1 : 0;'),
    ('pixmap_stream', 'QPixmap from a data stream', 'QPixmap pixmap;\n\t*stream >> pixmap;\n\treturn pixmap.width();'),
    ('variant_stream', 'QVariant from a data stream',
     'QVariant value;\n\t*stream >> value;\n\treturn value.isValid() ? 1 : 0;'),
    ('mime_image', 'QMimeData::imageData',
     'QMimeData data;\n\treturn qvariant_cast<QImage>(data.imageData()).width();'),
    ('picture_load', 'QPicture', 'QPicture picture;\n\treturn picture.load(path) ? 1 : 0;'),
    ('picture_stream', 'QPicture', 'QPicture picture;\n\t*stream >> picture;\n\treturn picture.size();'),
    ('bitmap_path', 'QBitmap from a path', 'return QBitmap(path).width();'),
    ('icon_path', 'QIcon from a path', 'return QIcon(path).isNull() ? 0 : 1;'),
    ('icon_add_file', 'QIcon::addFile', 'QIcon icon;\n\ticon.addFile(path);\n\treturn icon.isNull() ? 0 : 1;'),
    ('icon_stream', 'QIcon from a data stream', 'QIcon icon;\n\t*stream >> icon;\n\treturn icon.isNull() ? 0 : 1;'),
    ('reader_path', 'QImageReader', 'QImageReader reader(path);\n\treturn reader.read().width();'),
    ('reader_set_up_later', 'QImageReader',
     'QImageReader reader;\n\treader.setDevice(device);\n\treturn reader.read().width();'),
    ('reader_probe', 'QImageReader', 'return QImageReader::imageFormat(path).size();'),
    ('movie_path', 'QMovie', 'auto movie = std::make_unique<QMovie>(path);\n\treturn movie->frameCount();'),
    ('movie_set_up_later', 'QMovie', 'QMovie movie;\n\tmovie.setFileName(path);\n\treturn movie.frameCount();'),
    ('movie_device', 'QMovie', 'QMovie movie(device);\n\treturn movie.frameCount();'),
    ('svg_bytes', 'QSvgRenderer', 'QSvgRenderer renderer(bytes);\n\treturn renderer.isValid() ? 1 : 0;'),
    ('svg_load', 'QSvgRenderer', 'QSvgRenderer renderer;\n\treturn renderer.load(path) ? 1 : 0;'),
    ('svg_widget', 'QSvgWidget', 'QSvgWidget widget;\n\twidget.load(bytes);\n\treturn widget.width();'),
    ('svg_item', 'QGraphicsSvgItem from a path', 'QGraphicsSvgItem item(path);\n\treturn int(item.zValue());'),
    ('font_path', 'QFontDatabase::addApplicationFont', 'return QFontDatabase::addApplicationFont(path);'),
    ('font_wrapped', 'QFontDatabase::addApplicationFont',
     'const auto add = [](const QByteArray &data) {\n'
     '\t\treturn QFontDatabase::addApplicationFontFromData(data);\n\t};\n\treturn add(bytes);'),
    ('raw_font_bytes', 'QRawFont from a path or bytes', 'return QRawFont(bytes, 12.).isValid() ? 1 : 0;'),
    ('raw_font_file', 'QRawFont from a path or bytes',
     'QRawFont font;\n\tfont.loadFromFile(path, 12., QFont::PreferDefaultHinting);\n\treturn font.isValid() ? 1 : 0;'),
    ('document_html', 'rich text', 'QTextDocument document;\n\tdocument.setHtml(path);\n\treturn document.blockCount();'),
    ('document_markdown', 'rich text',
     'QTextDocument document;\n\tdocument.setMarkdown(path);\n\treturn document.blockCount();'),
    ('fragment_html', 'rich text', 'return QTextDocumentFragment::fromHtml(path).isEmpty() ? 0 : 1;'),
    ('cursor_html', 'rich text',
     'QTextDocument document;\n\tQTextCursor(&document).insertHtml(path);\n\treturn document.blockCount();'),
    ('cursor_image', 'QTextCursor::insertImage',
     'QTextDocument document;\n\tQTextCursor(&document).insertImage(path);\n\treturn document.blockCount();'),
    ('browser_source', 'rich text', 'QTextBrowser browser;\n\tbrowser.setSource(QUrl(path));\n\treturn browser.width();'),
    ('edit_html', 'rich text', 'QTextEdit edit;\n\tedit.insertHtml(path);\n\treturn edit.width();'),
    # Text shown as rich text when it looks like it, and style sheets.
    ('label_text', 'rich text in a label', 'QLabel label;\n\tlabel.setText(path);\n\treturn label.width();'),
    ('label_made', 'rich text in a label', 'QLabel label(path);\n\treturn label.width();'),
    ('label_made_rich', 'rich text in a label',
     'QLabel label;\n\tlabel.setTextFormat(Qt::RichText);\n\treturn label.width();'),
    ('edit_text', 'rich text in an edit', 'QTextEdit edit;\n\tedit.setText(path);\n\treturn edit.width();'),
    ('edit_append', 'rich text in an edit', 'QTextEdit edit;\n\tedit.append(path);\n\treturn edit.width();'),
    ('edit_set_html', 'rich text', 'QTextEdit edit;\n\tedit.setHtml(path);\n\treturn edit.width();'),
    ('tool_tip', 'rich text in a tool tip', 'QToolTip::showText(QPoint(), path);\n\treturn 0;'),
    ('widget_tool_tip', 'rich text in a tool tip',
     'QWidget widget;\n\twidget.setToolTip(path);\n\treturn widget.width();'),
    ('message_box_text', 'rich text in a message box',
     'QMessageBox box;\n\tbox.setText(path);\n\treturn box.width();'),
    ('message_box_made', 'rich text in a message box',
     'QMessageBox box(QMessageBox::Warning, path, path);\n\treturn box.width();'),
    ('message_box_informative', 'rich text in a message box',
     'QMessageBox box;\n\tbox.setInformativeText(path);\n\treturn box.width();'),
    ('message_box_static', 'rich text in a message box', 'return int(QMessageBox::warning(nullptr, path, path));'),
    ('graphics_text_html', 'rich text in a graphics item',
     'QGraphicsTextItem item;\n\titem.setHtml(path);\n\treturn int(item.zValue());'),
    ('style_sheet', 'style sheet',
     'QWidget widget;\n\twidget.setStyleSheet(QStringLiteral("QWidget { background: url(") + path + ")}");\n'
     '\treturn widget.width();'),
    ('application_style_sheet', 'style sheet',
     'static_cast<QApplication*>(QCoreApplication::instance())->setStyleSheet(path);\n\treturn 0;'),
    # Lambdas count as the function they are written in, whoever runs them.
    ('in_call_once', 'QImage from a path',
     'static std::once_flag once;\n\tauto result = 0;\n'
     '\tstd::call_once(once, [&] { result = QImage(path).width(); });\n\treturn result;'),
    ('in_function', 'QImage::load',
     'const std::function<int()> read = [&] { QImage image; return image.load(path) ? 1 : 0; };\n'
     '\treturn read();'),
    ('in_slot', 'QMovie',
     'QObject object;\n\tQObject::connect(&object, &QObject::destroyed, [=] {\n'
     '\t\tQMovie movie;\n\t\tmovie.setFileName(path);\n\t});\n\treturn 0;'),
    ('browser_resource', 'rich text resources',
     'QTextBrowser browser;\n'
     '\treturn browser.QTextBrowser::loadResource(QTextDocument::ImageResource, QUrl(path)).isValid() ? 1 : 0;'),
]

CASES_SOURCE = HEADERS + ''.join(
    f'\nint {name}(const QString &path, const QByteArray &bytes, QIODevice *device, QDataStream *stream) {{\n'
    f'\t(void)path; (void)bytes; (void)device; (void)stream;\n\t{body}\n}}\n'
    for name, _, body in CASES)

# An allowed place: its own symbol in its own function passes, not in
# another function nor another symbol, nor in a function of the same name
# in another namespace or with other parameters; a lambda is its
# function's; a class that keeps QTextEdit's resource reader refers to it
# only from its virtual table.
ALLOWED_SOURCE = HEADERS + """
namespace {

QImage Resource(const char *name) {
	return QImage(QString::fromLatin1(name));
}

} // namespace

class Plain final : public QTextEdit {
public:
	using QTextEdit::QTextEdit;
};

int allowed_place() {
	const auto later = [] { return QImage(QStringLiteral(":/b.png")).width(); };
	return later();
}

int uses_resource() {
	return Resource(":/a.png").width();
}

int allowed_place_other_symbol(const QString &path) {
	(void)QImage(QStringLiteral(":/c.png"));
	return QImageReader(path).read().width();
}

int new_call(const QString &path) {
	return QImage(path).width();
}

int plain_edit() {
	return Plain().width();
}

namespace Probe {

int allowed_place() {
	return QImage(QStringLiteral(":/d.png")).width();
}

} // namespace Probe

int allowed_place(const QString &path, int) {
	return QImage(path).width();
}
"""
ALLOWED_FILE = 'lib_ui/ui/style/fence_place.cpp'
ALLOWED_TEST = {
    ALLOWED_FILE: [
        # Resource, inlined into uses_resource at -O2, is still Resource.
        fence.Allow({fence.IMAGE_PATH}, {'(anonymous namespace)::Resource(const char *)', 'allowed_place()',
                                          'allowed_place_other_symbol(const QString &)'},
                    'test resources'),
    ],
}


def short(function):
    """A function's name without its namespaces and parameters."""
    return function.split('(')[0].split('::')[-1]


def compile_tree(root, files, flags, compiler=None):
    """A source tree and a build of it with compile_commands.json."""
    source_root = os.path.join(root, 'src')
    build = os.path.join(root, 'build')
    os.makedirs(build)
    commands = []
    for relative, text in files.items():
        source = os.path.join(source_root, relative)
        os.makedirs(os.path.dirname(source), exist_ok=True)
        with open(source, 'w', encoding='utf-8') as file:
            file.write(text)
        output = os.path.join('objects', relative + '.o')
        os.makedirs(os.path.join(build, os.path.dirname(output)), exist_ok=True)
        command = [compiler or COMPILER, '-std=c++20', '-fPIC', '-w', *flags,
                   *[f'-isystem{folder}' for folder in INCLUDES], '-c', source, '-o', output]
        commands.append({'directory': build, 'file': source, 'output': output,
                         'command': ' '.join(command), 'arguments': command})
    with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
        for done in pool.map(lambda entry: subprocess.run(entry.pop('arguments'), cwd=build), commands):
            done.check_returncode()
    with open(os.path.join(build, 'compile_commands.json'), 'w', encoding='utf-8') as file:
        json.dump(commands, file)
    with open(os.path.join(build, 'CMakeCache.txt'), 'w', encoding='utf-8') as file:
        file.write(f'CMAKE_HOME_DIRECTORY:INTERNAL={source_root}\n')
    return build


class FenceTest(unittest.TestCase):
    builds = {}

    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        files = {
            'home_page/fence_cases.cpp': CASES_SOURCE,
            ALLOWED_FILE: ALLOWED_SOURCE,
        }
        # Neither the tests nor the decoder are the program.
        outside = {
            'tests/fence_fixture.cpp': CASES_SOURCE,
            fence.DECODER_FOLDER + 'fence_reader.cpp': CASES_SOURCE,
        }
        # As a debug build, the sanitizer build and the optimized build
        # compile them.
        levels = {'-O0': ['-O0'], '-O1': ['-O1', '-fsanitize=address,undefined'], '-O2': ['-O2']}
        for level, flags in levels.items():
            cls.builds[level] = compile_tree(
                os.path.join(cls.folder.name, level),
                {**files, **outside} if level == '-O2' else files, [*flags, '-g1'])
        # clang names its lambdas apart ($_0); the clang build uses it.
        clang = shutil.which('clang++-14') or shutil.which('clang++')
        if clang:
            cls.builds['clang -O2'] = compile_tree(
                os.path.join(cls.folder.name, 'clang'), files, ['-O2', '-g1'], clang)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_each_decoding_form_is_found_in_its_function(self):
        for level, build in self.builds.items():
            found = {(short(item.function), item.kind) for item in fence.findings(build, allowed={})
                     if item.source == 'home_page/fence_cases.cpp'}
            for name, kind, _ in CASES:
                with self.subTest(level=level, case=name):
                    self.assertIn((name, kind), found)
            # Nothing found outside the cases' own functions.
            self.assertEqual({function for function, _ in found}, {name for name, _, _ in CASES}, level)

    def test_tests_and_the_decoder_are_not_checked(self):
        sources = {item.source for item in fence.findings(self.builds['-O2'], allowed={})}
        self.assertEqual(sources, {'home_page/fence_cases.cpp', ALLOWED_FILE})

    def test_an_allowed_place_passes_only_its_symbol_in_its_functions(self):
        for level, build in self.builds.items():
            found = {(item.function, item.symbol) for item in fence.findings(build, allowed=ALLOWED_TEST)
                     if item.source == ALLOWED_FILE}
            other = 'allowed_place_other_symbol(const QString &)'
            reader = {symbol for function, symbol in found if function == other}
            self.assertEqual(
                {function for function, _ in found},
                {other, 'new_call(const QString &)', 'Probe::allowed_place()', 'allowed_place(const QString &, int)'},
                level)
            self.assertIn(('new_call(const QString &)', fence.IMAGE_PATH), found, level)
            self.assertTrue(reader and all(symbol.startswith('QImageReader::') for symbol in reader), level)

    def test_an_allowed_place_no_longer_used_fails(self):
        allowed = {
            ALLOWED_FILE: [
                fence.Allow({fence.IMAGE_PATH}, {'(anonymous namespace)::Resource(const char *)', 'allowed_place()',
                                                  'gone()'}, 'test'),
                fence.Allow({fence.MOVIE_PATH}, {'allowed_place()'}, 'test'),
            ],
        }
        for level, build in self.builds.items():
            stale = {(item.function, item.symbol) for item in fence.findings(build, allowed=allowed)
                     if item.kind == fence.STALE}
            self.assertEqual(stale, {('gone()', fence.IMAGE_PATH), ('allowed_place()', fence.MOVIE_PATH)}, level)

    def test_the_allowed_list_names_decoder_symbols_with_reasons(self):
        for source, entries in fence.ALLOWED.items():
            for entry in entries:
                with self.subTest(source=source):
                    self.assertTrue(entry.reason and entry.functions)
                    for symbol in entry.symbols:
                        self.assertIsNotNone(fence.decoder_kind(symbol), symbol)

    def test_the_command_names_source_function_symbol_and_object(self):
        result = subprocess.run(
            [sys.executable, SCRIPT, self.builds['-O2']], capture_output=True, text=True, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn('home_page/fence_cases.cpp: image_path_lines(const QString &, const QByteArray &, QIODevice *, '
                      'QDataStream *): QImage::QImage(QString const&, char const*) (QImage from a path; ', result.stdout)
        self.assertIn('fence_cases.cpp.o)', result.stdout)


if __name__ == '__main__':
    COMPILER = sys.argv[1]
    INCLUDES = [folder for folder in sys.argv[2].split(';') if folder]
    unittest.main(argv=sys.argv[:1])
