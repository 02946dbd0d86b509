#!/usr/bin/env python3
"""Fails when compiled program code refers to Qt's decoders.

Every picture, SVG and font from outside is read by the decoder process
(SourceFiles/ui/image/decoder/, the korvid-decoder program) through
Images::Outside::Ask. This reads the objects a build compiled (each object
of its compile_commands.json) and finds each reference, outside the
decoder, to one of Qt's decoders: the calls that hand a picture, SVG, font
or rich text to Qt to read (DECODERS below).

A reference is allowed only where ALLOWED lists its source file, the exact
symbol and the function that refers to it, with the reason. The function
is found from the object: its relocations say where the symbol is used and
the line tables (-g1 is enough) give the innermost line there in the
source itself, through inlining; the function is the one whose body holds
that line in the source, named with its namespaces, classes and parameter
types, so the same name holds at -O0, -O1 and -O2 and a function of the
same short name in another namespace, or another overload, is another
place. A lambda counts as the function it is written in. Without line
tables the function is the one the symbol table gives. An allowed place the
object no longer has fails too, so that the list keeps no hole open.

  python3 tools/check-image-readers.py <build folder>

Prints each finding as source: function: symbol (kind; object) and exits 1 when
there are any.
"""
import collections
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Qt's decoders: each way of giving Qt a picture, SVG, font or rich text to
# read (symbols as c++filt prints them). A reader made without its input
# reads nothing, so for QMovie and QSvgRenderer only the calls that give it
# one count.
DECODERS = [
    ('QImage from a path', r'QImage::QImage\((?:QString const&|char const\*), char const\*\)'),
    ('QImage from XPM text', r'QImage::QImage\(char const\* const\*\)'),
    ('QImage::load', r'QImage::load\('),
    ('QImage::loadFromData', r'QImage::loadFromData\('),
    ('QImage::fromData', r'QImage::fromData\('),
    ('QImage from a data stream', r'operator>>\(QDataStream&, QImage&\)'),
    ('QPixmap from a path', r'QPixmap::QPixmap\(QString const&'),
    ('QPixmap from XPM text', r'QPixmap::QPixmap\(char const\* const\*\)'),
    ('QPixmap::load', r'QPixmap::load\('),
    ('QPixmap::loadFromData', r'QPixmap::loadFromData\('),
    ('QPixmap from a data stream', r'operator>>\(QDataStream&, QPixmap&\)'),
    ('QBitmap from a path', r'QBitmap::QBitmap\(QString const&'),
    ('QIcon from a path', r'QIcon::QIcon\(QString const&\)'),
    ('QIcon::addFile', r'QIcon::addFile\('),
    ('QIcon from a data stream', r'operator>>\(QDataStream&, QIcon&\)'),
    ('QVariant from a data stream', r'operator>>\(QDataStream&, QVariant&\)'),
    ('QMimeData::imageData', r'QMimeData::imageData\(\)'),
    ('QPicture', r'(?:QPicture::(?:load\(|setData\()|operator>>\(QDataStream&, QPicture&\))'),
    ('QImageReader', r'QImageReader::(?!supportedImageFormats|supportedMimeTypes|imageFormatsForMimeType)'),
    ('QMovie', r'QMovie::(?:QMovie\((?:QString|QIODevice)|setFileName\(|setDevice\()'),
    ('QSvgRenderer', r'QSvgRenderer::(?:QSvgRenderer\((?:QString|QByteArray|QXmlStreamReader)|load\()'),
    ('QSvgWidget', r'QSvgWidget::(?:QSvgWidget\(QString|load\()'),
    ('QGraphicsSvgItem from a path', r'QGraphicsSvgItem::QGraphicsSvgItem\(QString'),
    ('QFontDatabase::addApplicationFont', r'QFontDatabase::addApplicationFont(?:FromData)?\('),
    ('QRawFont from a path or bytes',
     r'QRawFont::(?:QRawFont\((?:QString|QByteArray)|loadFromFile\(|loadFromData\()'),
    ('rich text', r'(?:QTextDocument::setHtml|QTextDocument::setMarkdown|QTextEdit::setHtml'
     r'|QTextEdit::insertHtml|QTextEdit::setMarkdown|QTextCursor::insertHtml'
     r'|QTextDocumentFragment::fromHtml|QTextDocumentFragment::fromMarkdown|QTextBrowser::setSource)\('),
    ('rich text resources', r'(?:QTextDocument|QTextEdit|QTextBrowser)::loadResource\('),
    ('QTextCursor::insertImage', r'QTextCursor::insertImage\((?:QString|QTextImageFormat)'),
    # Text Qt reads as rich text when it looks like it (Qt::AutoText): its
    # <img> tags read pictures by name. The program's labels are
    # Ui::PlainLabel, its tool tips of outside text Ui::PlainToolTip; a
    # label made rich (setTextFormat) shows the program's own text.
    ('rich text in a label', r'QLabel::(?:setText\(|setTextFormat\(|QLabel\(QString)'),
    ('rich text in an edit', r'QTextEdit::(?:setText|append)\('),
    ('rich text in a tool tip', r'(?:QToolTip::showText|QWidget::setToolTip)\('),
    ('rich text in a message box',
     r'QMessageBox::(?:QMessageBox\(QMessageBox::Icon|setText\(|setInformativeText\('
     r'|information\(|warning\(|critical\(|question\(|about\()'),
    ('rich text in a graphics item', r'QGraphicsTextItem::setHtml\('),
    # A style sheet's url() reads a picture by name: the program's go
    # through Ui::SetStyleSheet, which keeps only ":/" names.
    ('style sheet', r'(?:QWidget|QApplication)::setStyleSheet\('),
]
DECODER_PATTERNS = [(kind, re.compile('^' + pattern)) for kind, pattern in DECODERS]

# Folders whose objects are not the program: tests, benchmarks and tools
# decode fixtures of their own.
SKIPPED = ('tests/', 'bench/', 'tools/')

# The decoder process reads outside bytes with Qt's readers: that is what
# it is for.
DECODER_FOLDER = 'SourceFiles/ui/image/decoder/'

# symbols: the exact symbols allowed; functions: the functions that may
# refer to them, as the source names them: namespaces, classes and the
# parameters' types ('Ns::(anonymous namespace)::Name(const QString &, int)').
Allow = collections.namedtuple('Allow', 'symbols functions reason')

IMAGE_PATH = 'QImage::QImage(QString const&, char const*)'
PIXMAP_PATH = 'QPixmap::QPixmap(QString const&, char const*, QFlags<Qt::ImageConversionFlag>)'
MOVIE_PATH = 'QMovie::QMovie(QString const&, QByteArray const&, QObject*)'

# Each place a source may refer to a decoder, and why. Anything else fails.
ALLOWED = {
    # The style engine's own resources: pictures and faces built into the
    # program.
    'lib_ui/ui/style/style_core_icon.cpp': [
        Allow({'QImage::fromData(unsigned char const*, int, char const*)'}, {'style::internal::(anonymous namespace)::PrepareIconMask(gsl::not_null<const IconMask *>, int)'},
              'the icons\' masks, PNG bytes the style tables embed'),
    ],
    'lib_ui/ui/style/style_core_image.cpp': [
        Allow({'QImage::fromData(unsigned char const*, int, char const*)'}, {'style::internal::(anonymous namespace)::Decode(gsl::not_null<const ImageMask *>)'},
              'the style pictures, PNG bytes the style tables embed'),
    ],
    'lib_ui/ui/style/style_core_font.cpp': [
        Allow({'QFontDatabase::addApplicationFont(QString const&)'}, {'style::(anonymous namespace)::LoadFontFace(const QString &, const QString &, int)'},
              'the embedded faces, ":/gui/fonts/" paths made by FacePath'),
    ],
    # Outside bytes the decoder process read and drew first.
    'SourceFiles/ui/image/image_gate.cpp': [
        Allow({'QFontDatabase::addApplicationFontFromData(QByteArray const&)'}, {'Images::AddCheckedFont(const QByteArray &)'},
              'a font the decoder process added and drew first (CheckFont)'),
    ],
    # The program's own ":/" resources, named by literals or Ui::imageName.
    'SourceFiles/Graphics/widgets/graphics_scene_input.cpp': [
        Allow({PIXMAP_PATH}, {'Graphics::Scene::makeCursor()'}, 'the drag cursors, ":/" literals'),
    ],
    'dialogs/print_preview.cpp': [
        Allow({PIXMAP_PATH}, {'Dialog::PrintPreview::PrintPreview(gsl::not_null<Graphics::Scene *>, QWidget *)'}, 'the direction icons, ":/" literals'),
    ],
    'home_page/home_top.cpp': [
        Allow({IMAGE_PATH}, {'Graphics::(anonymous namespace)::DesignPicture(const QString &, QSize)',
               'Graphics::CodeView::CodeView(QWidget *)'},
              'the design pictures and the code view\'s frame, ":/" literals and names through PictureFile'),
        Allow({PIXMAP_PATH}, {'Graphics::(anonymous namespace)::LoginButton::LoginButton(QWidget *)',
               'Graphics::HomePage::LeftView::LeftView(QWidget *)', 'Graphics::AppView::AppView(QWidget *)',
               'Graphics::CodeView::CodeView(QWidget *)', 'Graphics::AppView::setArrow(bool)'},
              'the login, menu, code and logo marks, ":/" literals'),
    ],
    'editor_bars/create_image.cpp': [
        Allow({IMAGE_PATH}, {'createImage(const QString &)'}, 'the editor\'s icons, ":/" names through Ui::imageName'),
    ],
    'home_page/home_sections.cpp': [
        Allow({PIXMAP_PATH}, {'Graphics::NoData::fitPicture()'}, 'the empty-page pictures, ":/" literals'),
    ],
    'home_page/home_card.cpp': [
        Allow({PIXMAP_PATH}, {'Graphics::(anonymous namespace)::ExcelMark(int)'}, 'the spreadsheet mark, a ":/" literal'),
    ],
    'SourceFiles/Graphics/Item/code_art.cpp': [
        Allow({'QSvgRenderer::load(QString const&)'}, {'Graphics::Item::EnsureCodeArt()'},
              'the code placeholders, ":/" SVG literals'),
    ],
    'SourceFiles/core/application.cpp': [
        Allow({PIXMAP_PATH}, {'Core::Application::showSplash()'}, 'the splash picture, a ":/" literal of the settings'),
    ],
    'SourceFiles/platform/linux/main_window_linux.cpp': [
        Allow({'QIcon::QIcon(QString const&)'}, {'Platform::details::LoadWindowIcon(const QString &)'}, 'the embedded window icon, a ":/" literal'),
    ],
    'SourceFiles/ui/widgets/push_button.cpp': [
        Allow({'QMovie::setFileName(QString const&)'}, {'Ui::PushButton::setEnableLoading()'},
              'the waiting animation, ":/" literals'),
    ],
    'SourceFiles/ui/widgets/toast.cpp': [
        Allow({PIXMAP_PATH}, {'Ui::Toast::paintEvent(QPaintEvent *)'}, 'the toast icons, ":/" literals through imageName'),
    ],
    'SourceFiles/Graphics/widgets/research_view.cpp': [
        Allow({'QTextDocument::setHtml(QString const&)'}, {'Graphics::ResearchView::ResearchView(QWidget *)'},
              'the invitation\'s width, measured on the program\'s own language text'),
    ],
    'dialogs/about_app.cpp': [
        Allow({IMAGE_PATH}, {'Dialog::AboutApp::prepare()'}, 'the logo, a ":/" name through Ui::imageName'),
    ],
    'dialogs/account/login_dialog.cpp': [
        Allow({MOVIE_PATH}, {'Dialog::Login::prepare()'}, 'the waiting animation, a ":/" literal'),
    ],
    'dialogs/account/login_views.cpp': [
        Allow({MOVIE_PATH}, {'Dialog::Login::NetErrorView::NetErrorView(QWidget *)'}, 'the waiting animation, a ":/" literal'),
    ],
    'dialogs/create_cable.cpp': [
        Allow({IMAGE_PATH}, {'Dialog::CreateCable::preparePicture()'}, 'the cable picture, a ":/" name through Ui::imageName'),
    ],
    'dialogs/device_pictures.cpp': [
        Allow({IMAGE_PATH}, {'Dialog::SetPreparedPicture(Ui::PlainLabel &, const QString &)'}, 'the device pictures, ":/" names through Ui::imageName'),
    ],
    'dialogs/label/label_library.cpp': [
        Allow({IMAGE_PATH}, {'Dialog::LabelLibrary::LabelLibrary(const Option &, QWidget *)'}, 'the empty-list picture, a ":/" name through Ui::imageName'),
        Allow({MOVIE_PATH}, {'Dialog::LabelLibrary::LabelLibrary(const Option &, QWidget *)'}, 'the waiting animation, a ":/" literal'),
    ],
    'dialogs/label/manage_cloud_template.cpp': [
        Allow({IMAGE_PATH}, {'Dialog::ManageCloudTemplate::TemplateItem::showPreview(Images::GatedPicture)'}, 'the empty preview, a ":/" name through Ui::imageName'),
    ],
    'dialogs/label/open_template_grid.cpp': [
        Allow({IMAGE_PATH}, {'Dialog::(anonymous namespace)::Placeholder(QSize)'}, 'the empty preview, a ":/" name through Ui::imageName'),
    ],
    'dialogs/label/save_template.cpp': [
        Allow({PIXMAP_PATH}, {'Dialog::SaveTemplate::SaveTemplate(QFont, std::shared_ptr<Graphics::Template>, bool, QWidget *, Main::SaveChooser)',
               'Dialog::SaveTemplate::TemplateView::TemplateView(int, QFont, QWidget *)'},
              'the dialog\'s marks, ":/" names through Ui::imageName'),
    ],
    'dialogs/loading_box.cpp': [
        Allow({MOVIE_PATH}, {'Dialog::Loading::prepare()'}, 'the waiting animation, a ":/" literal'),
    ],
    'dialogs/print_progress.cpp': [
        Allow({MOVIE_PATH}, {'Dialog::PrintStateIcon::PrintStateIcon(QWidget *)'}, 'the printing animation, a ":/" literal'),
    ],
    'dialogs/round_image_button.cpp': [
        Allow({IMAGE_PATH}, {'RoundImageButton::setImage(const QString &)'}, 'the default avatar, a ":/" literal'),
    ],
    'editor_bars/device_view_entries.cpp': [
        Allow({MOVIE_PATH}, {'ToolBar::DeviceView::device_item::device_item(bool, PrinterBaseInfo, bool, QString)',
               'ToolBar::DeviceView::state_view::state_view(bool, bool)'}, 'the waiting animation, a ":/" literal'),
    ],
    'widgets_extra/progress_widget.cpp': [
        Allow({MOVIE_PATH}, {'Ui::ProgressWidget::ProgressWidget(QWidget *, const style::ProgressBar &)'}, 'the waiting animation, a ":/" literal'),
    ],
}

LABEL_TEXT = 'QLabel::setText(QString const&)'
LABEL_FORMAT = 'QLabel::setTextFormat(Qt::TextFormat)'
TOOL_TIP = 'QWidget::setToolTip(QString const&)'

# Text shown by the program: plain labels and style sheets in one place
# each, and the places that show the program's own rich text or outside
# text escaped.
TEXT_ALLOWED = {
    'SourceFiles/ui/widgets/plain_label.cpp': [
        Allow({LABEL_FORMAT}, {'Ui::PlainLabel::PlainLabel(QWidget *, Qt::WindowFlags)'},
              'every label of the program is made plain (Qt::PlainText)'),
        Allow({LABEL_TEXT}, {'Ui::PlainLabel::setText(const QString &)'}, 'the text of a plain label'),
    ],
    'lib_ui/ui/plain_text.cpp': [
        Allow({'QWidget::setStyleSheet(QString const&)'}, {'Ui::SetStyleSheet(QWidget *, const QString &)'},
              'every style sheet of the program, its url()s kept to ":/" names'),
        Allow({'QApplication::setStyleSheet(QString const&)'},
              {'Ui::SetStyleSheet(QApplication *, const QString &)'},
              'the program\'s style sheet, its url()s kept to ":/" names'),
    ],
    # The program's own rich texts in labels (language texts with their
    # spans and links).
    'SourceFiles/Graphics/widgets/research_view.cpp': [
        Allow({LABEL_FORMAT}, {'Graphics::ResearchView::ResearchView(QWidget *)'},
              'the invitation, a language text with the interface\'s font'),
    ],
    'dialogs/account/feedback.cpp': [
        Allow({LABEL_FORMAT}, {'Graphics::Feedback::Feedback(QWidget *)'}, 'the captions, language texts'),
        Allow({TOOL_TIP}, {'Graphics::Feedback::fitFieldsToWidth()'}, 'the field\'s placeholder, a language text'),
    ],
    'dialogs/account/login_dialog.cpp': [
        Allow({LABEL_FORMAT}, {'Dialog::Login::Login(QWidget *)', 'Dialog::Login::prepare()'},
              'the scan help and the agreement notice, language texts with links'),
    ],
    'dialogs/account/login_views.cpp': [
        Allow({LABEL_FORMAT}, {'Dialog::Login::UserAgreement::UserAgreement(QFont, QWidget *)'},
              'the agreement link, a language text'),
        Allow({TOOL_TIP}, {'Dialog::Login::PasswordView::setEditWidth(int)'},
              'the field\'s placeholder, a language text'),
    ],
    'dialogs/guide/software_update.cpp': [
        Allow({LABEL_FORMAT}, {'Dialog::Update::prepare()'},
              'the release notes, escaped by NotesHtml inside the program\'s own markup'),
    ],
    'dialogs/label/save_template.cpp': [
        Allow({LABEL_FORMAT}, {'Dialog::SaveTemplate::CloudUsageView::CloudUsageView(QFont, int, QWidget *)',
                               'Dialog::SaveTemplate::SaveTemplate(QFont, std::shared_ptr<Graphics::Template>, '
                               'bool, QWidget *, Main::SaveChooser)'},
              'the usage count and the captions, language texts filled with numbers'),
    ],
    'dialogs/label/template_save_as.cpp': [
        Allow({LABEL_FORMAT}, {'Dialog::TemplateSaveAs::TemplateSaveAs(int, QString, QWidget *)'},
              'the caption, a language text'),
    ],
    # Pages of the back end shown in a browser that reads no resource
    # (PageBrowser::loadResource answers empty).
    'dialogs/guide/usage_policy.cpp': [
        Allow({'QTextEdit::setText(QString const&)'},
              {'Dialog::AgreementView::AgreementView(int, QFont, QWidget *)',
               'Dialog::UsagePolicy::UsagePolicy(int, QWidget *)'},
              'the agreements and the consent text, in a PageBrowser'),
    ],
    # Tool tips: language texts, and outside names through Ui::PlainToolTip.
    'SourceFiles/Graphics/widgets/item_base_info.cpp': [
        Allow({TOOL_TIP}, {'Graphics::ItemBaseInfo::showCodeTips(Item::Base *)'}, 'language texts'),
    ],
    'dialogs/excel/column_rows.cpp': [
        Allow({TOOL_TIP}, {'Dialog::ColumnSelectionRow::ColumnSelectionRow(QWidget *, int, const QString &, bool, bool)'},
              'the column\'s name through Ui::PlainToolTip, and a language text'),
    ],
    'dialogs/excel/excel_bind_list.cpp': [
        Allow({TOOL_TIP}, {'Dialog::ExcelBindList::refreshFileList()'},
              'the file\'s name through Ui::PlainToolTip, and a language text'),
    ],
    'dialogs/excel/excel_import_list.cpp': [
        Allow({TOOL_TIP}, {'Dialog::ExcelImportListItemView::ExcelImportListItemView(QWidget *, ImportEntry, '
                           'bool, bool, bool)', 'Dialog::ExcelImportListItemView::showEntry()'},
              'language texts, and the row\'s file through Ui::PlainToolTip'),
    ],
    'dialogs/excel/select_data.cpp': [
        Allow({TOOL_TIP}, {'Dialog::SelectData::prepare()'}, 'the file\'s name through Ui::PlainToolTip'),
    ],
    'dialogs/label/manage_cloud_template.cpp': [
        Allow({TOOL_TIP}, {'Dialog::ManageCloudTemplate::TemplateItem::TemplateItem(QFont, int, '
                           'Data::Login::TemplateRecord, QWidget *)'},
              'the template\'s name through Ui::PlainToolTip'),
    ],
    'dialogs/label/share_dia.cpp': [
        Allow({TOOL_TIP}, {'Dialog::ShareDia::updateFileName()'}, 'the file\'s name through Ui::PlainToolTip'),
    ],
    'editor_bars/device_state.cpp': [
        Allow({TOOL_TIP}, {'ToolBar::(anonymous namespace)::FitName(Ui::PlainLabel *, const QString &, int, int, int)'},
              'the device\'s name through Ui::PlainToolTip'),
    ],
}
for _source, _entries in TEXT_ALLOWED.items():
    ALLOWED.setdefault(_source, []).extend(_entries)

Finding = collections.namedtuple('Finding', 'source function symbol kind object')
STALE = 'allowed, but no longer referred to: take it out of the list'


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


def run(command, stdin=None):
    return subprocess.run(
        command, input=stdin, check=False, capture_output=True, text=True).stdout


def undefined(paths):
    """The undefined symbols of each object, as they are stored (mangled)."""
    def one_chunk(chunk):
        result = {}
        current = chunk[0] if len(chunk) == 1 else None
        for line in run(['nm', '--undefined-only', *chunk]).splitlines():
            if line.endswith(':') and not line.startswith(' '):
                current = line[:-1]
                continue
            fields = line.split()
            if current is None or not fields:
                continue
            result.setdefault(current, set()).add(fields[-1])
        return result
    chunks = [paths[start:start + 100] for start in range(0, len(paths), 100)]
    result = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for part in pool.map(one_chunk, chunks):
            result.update(part)
    return result


def demangled(names):
    """Each mangled name with its demangled form, by one c++filt."""
    names = sorted(names)
    output = run(['c++filt'], '\n'.join(names) + '\n').splitlines()
    if len(output) != len(names):
        return {name: name for name in names}
    return dict(zip(names, output))


def decoder_kind(symbol):
    for kind, pattern in DECODER_PATTERNS:
        if pattern.search(symbol):
            return kind
    return None


def matching_paren(text, end, opening, closing):
    """Index of the bracket opening the one that closes at text[end]."""
    depth = 0
    for index in range(end, -1, -1):
        if text[index] == closing:
            depth += 1
        elif text[index] == opening:
            depth -= 1
            if depth == 0:
                return index
    return 0


def enclosing_function(name):
    """The function a lambda is written in: the text before the first
    parameter list followed by '::{lambda', else None."""
    depth = 0
    for index, char in enumerate(name):
        if char == '<':
            depth += 1
        elif char == '>':
            depth -= 1
        elif char == '(' and depth == 0:
            if name.startswith('(anonymous namespace)', index):
                continue
            end = index
            level = 0
            for end in range(index, len(name)):
                if name[end] == '(':
                    level += 1
                elif name[end] == ')':
                    level -= 1
                    if level == 0:
                        break
            rest = re.sub(r'^(?:\s*(?:const|volatile|&&|&))+', '', name[end + 1:])
            if LAMBDA.match(rest):
                return name[:end + 1]
            return None
    return None


# A lambda's type as c++filt ({lambda()#1}) and LLVM ('lambda'()) print
# gcc's, and as clang names it in a function of its own file ($_0).
LAMBDA = re.compile(r"::(?:\{lambda|'lambda|\$_\d+(?!\d))")

# Namespaces of the templates that run a lambda (std::call_once,
# std::function, Qt's slot objects): a lambda's owner is never one of them.
LIBRARY = ('std::', '__gnu_cxx::', 'QtPrivate::')


def qualified_before(text):
    """The qualified function name that ends text, without its parameters."""
    text = re.sub(r'(?:\s*(?:const|volatile|&&|&))+$', '', text)
    if text.endswith(')'):
        text = text[:matching_paren(text, len(text) - 1, '(', ')')]
    depth = 0
    for index in range(len(text) - 1, -1, -1):
        char = text[index]
        if char in '>)':
            depth += 1
        elif char in '<(' and depth > 0:
            depth -= 1
        elif depth == 0 and (char in '<(,' or (char == ' ' and not text.endswith('namespace)', 0, index + 1))):
            return text[index + 1:]
    return text


def lambda_owner(name):
    """The function of ours a lambda in name is written in, looking past the
    library templates that hold it; None if there is no lambda."""
    owner = enclosing_function(name)
    if owner and not owner.startswith(LIBRARY):
        return owner
    for match in LAMBDA.finditer(name):
        candidate = qualified_before(name[:match.start()])
        if candidate and not candidate.startswith(LIBRARY):
            return candidate
    return None


def function_name(name):
    """The unqualified name of a function as demangled or as the line tables
    give it; a lambda's is the function it is written in. None for a body
    that is only an operator() (a lambda's, inlined)."""
    name = re.sub(r' \[clone [^\]]*\]| \((?:\.\w+)+\)$', '', name).strip()
    if name.startswith(('vtable for ', 'typeinfo for ', 'VTT for ')):
        return name
    owner = lambda_owner(name)
    if owner:
        name = owner
    elif re.search(r'(?:^|::)operator\(\)$', name):
        return None
    name = re.sub(r'(?:\s*(?:const|volatile|&&|&))+$', '', name)
    if name.endswith(')') and not re.search(r'operator\(\)$', name):
        name = name[:matching_paren(name, len(name) - 1, '(', ')')]
    if name.endswith('>') and not name.endswith('operator>'):
        name = name[:matching_paren(name, len(name) - 1, '<', '>')]
    # The last component at the outer level (a template argument list may
    # hold the lambda's owner: Slot<Owner::f()::{lambda...}>).
    depth = 0
    start = 0
    for index, char in enumerate(name):
        if char in '<(':
            depth += 1
            if char == '<':
                start = index + 1
        elif char in '>)':
            depth -= 1
        elif char == ':' and name[index:index + 2] == '::' and depth >= 0:
            start = index + 2
    return name[start:] or None



# The functions of a source file, read from its text: where each body
# starts and ends and the function's own name, qualified by its namespaces
# and classes, with its parameters' types. A reference is named by the
# function whose body holds its line, so that a function of the same short
# name in another namespace, or another overload, is another place.
WORD = re.compile(r'[A-Za-z_]\w*|\d[\w.\']*')
BUILTIN = {'int', 'char', 'long', 'short', 'unsigned', 'signed', 'double', 'float', 'bool', 'auto',
           'void', 'wchar_t', 'char8_t', 'char16_t', 'char32_t', 'const', 'volatile'}
ACCESS = {'public', 'private', 'protected', 'signals', 'slots', 'Q_SIGNALS', 'Q_SLOTS'}
NOT_SIGNATURE = {'noexcept', 'decltype', 'requires', 'throw', 'alignas', 'sizeof'}


def tokens_of(text):
    """(token, line) of C++ text, without comments, literals and
    preprocessor lines."""
    result = []
    index = 0
    line = 1
    length = len(text)
    at_line_start = True
    while index < length:
        char = text[index]
        if char == '\n':
            line += 1
            index += 1
            at_line_start = True
            continue
        if char in ' \t\r\f\v':
            index += 1
            continue
        if at_line_start and char == '#':
            # To the end of the directive, across continued lines.
            while index < length and text[index] != '\n':
                if text[index] == '\\' and index + 1 < length and text[index + 1] == '\n':
                    line += 1
                    index += 1
                index += 1
            continue
        at_line_start = False
        if text.startswith('//', index):
            end = text.find('\n', index)
            index = length if end < 0 else end
            continue
        if text.startswith('/*', index):
            end = text.find('*/', index + 2)
            end = length if end < 0 else end + 2
            line += text.count('\n', index, end)
            index = end
            continue
        raw = re.match(r'(?:u8|u|U|L)?R"([^()\\ ]{0,16})\(', text[index:index + 24])
        if raw:
            end = text.find(')' + raw.group(1) + '"', index)
            end = length if end < 0 else end + len(raw.group(1)) + 2
            line += text.count('\n', index, end)
            result.append(('"', line))
            index = end
            continue
        if char in '"\'':
            end = index + 1
            while end < length and text[end] != char and text[end] != '\n':
                end += 2 if text[end] == '\\' else 1
            # A digit separator (1'000) is part of its number.
            result.append(('"', line))
            index = end + 1
            continue
        match = WORD.match(text, index)
        if match:
            result.append((match.group(0), line))
            index = match.end()
            continue
        if text.startswith('::', index) or text.startswith('->', index):
            result.append((text[index:index + 2], line))
            index += 2
            continue
        result.append((char, line))
        index += 1
    return result


def is_word(token):
    return bool(WORD.fullmatch(token)) and not token[0].isdigit()


def joined(tokens):
    """Tokens as one normalized text: a space between words and before a
    pointer or reference."""
    text = ''
    previous = ''
    for token in tokens:
        if text and ((is_word(token) and (is_word(previous) or previous in '*&>'))
                     or (token in '*&' and previous not in '*&<(')):
            text += ' '
        text += token
        previous = token
    return text


def split_top(tokens, separator):
    parts = [[]]
    depth = 0
    for token in tokens:
        if token in '(<[{':
            depth += 1
        elif token in ')>]}':
            depth -= 1
        if token == separator and depth == 0:
            parts.append([])
        else:
            parts[-1].append(token)
    return [part for part in parts if part]


def parameter_type(tokens):
    """A parameter without its name and default value."""
    depth = 0
    for index, token in enumerate(tokens):
        if token in '(<[{':
            depth += 1
        elif token in ')>]}':
            depth -= 1
        elif token == '=' and depth == 0:
            tokens = tokens[:index]
            break
    if len(tokens) > 1 and is_word(tokens[-1]) and tokens[-1] not in BUILTIN and tokens[-2] != '::':
        tokens = tokens[:-1]
    return joined(tokens)


def groups(head):
    """(open, close) of each top-level parenthesized group of a head."""
    result = []
    depth = 0
    start = 0
    for index, token in enumerate(head):
        if token == '(':
            if depth == 0:
                start = index
            depth += 1
        elif token == ')':
            depth -= 1
            if depth == 0:
                result.append((start, index))
    return result


def init_list_start(head, signature_groups):
    """Index of the ':' that opens a constructor's initializer list."""
    if not signature_groups:
        return None
    first_close = signature_groups[0][1]
    depth = 0
    for index, token in enumerate(head):
        if token in '(<[{':
            depth += 1
        elif token in ')>]}':
            depth -= 1
        elif token == ':' and depth == 0 and index > first_close:
            return index
    return None


def function_identity(head, prefix):
    """Qualified name and parameter types of a function head, or None."""
    found = groups(head)
    colon = init_list_start(head, found)
    arrow = next((index for index, token in enumerate(head) if token == '->'), len(head))
    limit = min(colon if colon is not None else len(head), arrow)
    candidates = [(open_, close) for open_, close in found
                  if close < limit and (open_ == 0 or head[open_ - 1] not in NOT_SIGNATURE)]
    if not candidates:
        return None
    open_, close = candidates[-1]
    # The name before the parameters.
    end = open_
    if end >= 3 and head[end - 1] == ')' and head[end - 2] == '(' and head[end - 3] == 'operator':
        start = end - 3
    else:
        start = end - 1
        while start > 0 and not is_word(head[start]) and head[start] not in '>':
            start -= 1
        if start >= 0 and head[start] != 'operator' and start > 0 and head[start - 1] == 'operator':
            start -= 1
        elif start < end - 1 and head[start] != 'operator':
            return None
    # Qualifiers before it: A::B<T>::name, ~Name.
    while start > 0:
        if head[start - 1] == '~':
            start -= 1
        elif head[start - 1] == '::' and start > 1:
            start -= 2
            if head[start] == '>':
                level = 0
                while start > 0:
                    if head[start] == '>':
                        level += 1
                    elif head[start] == '<':
                        level -= 1
                        if level == 0:
                            break
                    start -= 1
                start -= 1
        else:
            break
    if start < 0 or start >= end:
        return None
    name = joined(head[start:end]).replace(' ', '')
    if name == 'operator' or not name:
        return None
    parameters = [parameter_type(part) for part in split_top(head[open_ + 1:close], ',')]
    return '::'.join([*prefix, name]) + '(' + ', '.join(parameters) + ')'


def variable_identity(head, prefix):
    """A variable initialized with a brace (its lambdas count as it)."""
    depth = 0
    for index, token in enumerate(head):
        if token in '(<[':
            depth += 1
        elif token in ')>]':
            depth -= 1
        elif token == '=' and depth == 0 and index > 0 and head[index - 1] != 'operator':
            names = [token for token in head[:index] if is_word(token)]
            return '::'.join([*prefix, names[-1]]) if names else None
    return None


def scope_head(head):
    """('namespace'|'class'|'other', name) of a head that opens no function."""
    if 'namespace' in head:
        index = head.index('namespace')
        name = ''.join(token for token in head[index + 1:] if is_word(token) or token == '::')
        return 'namespace', name or '(anonymous namespace)'
    if head and head[0] == 'extern':
        return 'namespace', ''
    depth = 0
    for index, token in enumerate(head):
        if token in '(<[':
            depth += 1
        elif token in ')>]':
            depth -= 1
        elif depth == 0 and token in ('class', 'struct', 'union', 'enum'):
            if token == 'enum':
                return 'other', ''
            rest = head[index + 1:]
            stop = next((i for i, t in enumerate(rest) if t == ':' ), len(rest))
            names = [t for t in rest[:stop] if is_word(t) and t not in ('final', 'alignas')]
            return 'class', names[-1] if names else ''
    return None


def source_functions(path):
    """(first line, last line, identity) of each function body of a file."""
    try:
        with open(path, encoding='utf-8', errors='replace') as file:
            text = file.read()
    except OSError:
        return []
    result = []
    # Each open brace: (kind, name, first line).
    stack = []
    head = []
    head_line = 0
    for token, line in tokens_of(text):
        inside = next((entry for entry in stack if entry[0] in ('function', 'inner')), None)
        if inside is not None:
            if token == '{':
                stack.append(('inner', '', line))
            elif token == '}':
                kind, name, first = stack.pop()
                if kind == 'function':
                    result.append((first, line, name))
                    head = []
            continue
        if token == '{':
            prefix = [name for kind, name, _ in stack if kind in ('namespace', 'class') and name]
            scope = scope_head(head)
            found = groups(head)
            colon = init_list_start(head, found)
            if scope is not None and not (found and scope[0] == 'other'):
                stack.append((scope[0], scope[1], line))
                head = []
            elif colon is not None and head and (is_word(head[-1]) or head[-1] == '>'):
                # A member's braced initializer in a constructor's list.
                stack.append(('init', '', line))
                head.append('{')
            elif variable_identity(head, prefix) and not (found and found[0][0] < next(
                    index for index, token in enumerate(head) if token == '=')):
                stack.append(('function', variable_identity(head, prefix), head_line))
            else:
                identity = function_identity(head, prefix)
                stack.append(('function', identity, head_line) if identity else ('inner', '', line))
            continue
        if token == '}':
            if stack:
                kind, _, _ = stack.pop()
                if kind == 'init':
                    head.append('}')
                    continue
            head = []
            continue
        if token == ';':
            head = []
            continue
        if token == ':' and head and head[-1] in ACCESS:
            head = []
            continue
        if not head:
            head_line = line
        head.append(token)
    return result


SOURCE_FUNCTIONS = {}


def function_at(root, source, line):
    """The function of a source file whose body holds the line, or None."""
    path = os.path.join(root, source)
    if path not in SOURCE_FUNCTIONS:
        SOURCE_FUNCTIONS[path] = source_functions(path)
    best = None
    for first, last, identity in SOURCE_FUNCTIONS[path]:
        if first <= line <= last and identity and (best is None or first >= best[0]):
            best = (first, identity)
    return best[1] if best else None


class ObjectFile:
    """Relocations, sections and symbols of one object (readelf -rsSW)."""

    def __init__(self, path, scratch):
        self.path = path
        self.scratch = scratch
        self.bases = None
        self.executable = None
        self.relocations = []  # (section name, offset, symbol)
        self.sections = {}  # index: name
        self.symbols = []  # (section index, start, size, name)
        part = None
        target = None
        for line in run(['readelf', '-rsSW', path]).splitlines():
            if line.startswith('Section Headers:'):
                part = 'sections'
                continue
            if line.startswith('Relocation section '):
                part = 'relocations'
                target = line.split("'")[1]
                target = target[len('.rela'):] if target.startswith('.rela') else target[len('.rel'):]
                continue
            if line.startswith('Symbol table '):
                part = 'symbols'
                continue
            fields = line.split()
            if part == 'sections':
                match = re.match(r'\s*\[\s*(\d+)\]\s+(\S+)', line)
                if match:
                    self.sections[int(match.group(1))] = match.group(2)
            elif part == 'relocations' and len(fields) >= 5 and re.fullmatch(r'[0-9a-f]+', fields[0]):
                self.relocations.append((target, int(fields[0], 16), fields[4]))
            elif part == 'symbols' and len(fields) >= 8 and fields[0].endswith(':') \
                    and fields[3] in ('FUNC', 'OBJECT') and fields[6].isdigit():
                self.symbols.append((int(fields[6]), int(fields[1], 16), int(fields[2]), fields[7]))
        self.index_of = {name: index for index, name in self.sections.items()}

    def symbol_at(self, section, offset):
        index = self.index_of.get(section)
        for symbol_section, start, size, name in self.symbols:
            if symbol_section == index and start <= offset < start + max(size, 1):
                return name
        return None

    def frames(self, section, offsets):
        """The inline chain at each offset, innermost first: (name, file).

        binutils' addr2line reads an offset in its own section, but names
        some inlined functions by the one they are inlined into; LLVM's
        names them right, given an address no other section has. So the
        object is linked alone (its sections laid out apart, undefined
        symbols left at zero) and LLVM's reads the linked copy."""
        bases = self.linked()
        llvm = llvm_addr2line()
        if llvm and section in bases:
            base = bases[section]
            chains = chains_of(run([llvm, '-a', '-f', '-i', '-C', '-e', self.executable,
                                    *[hex(base + offset) for offset in offsets]]))
            chains = {offset: chains.get(base + offset, []) for offset in offsets}
        else:
            chains = chains_of(run(['addr2line', '-a', '-f', '-i', '-C', '-e', self.path, '-j', section,
                                    *[hex(offset) for offset in offsets]]))
        return {offset: [(name, *line_of(place)) for name, place in chain]
                for offset, chain in chains.items()}

    def linked(self):
        """Where the object's sections lie once linked alone: name: address."""
        if self.bases is not None:
            return self.bases
        self.bases = {}
        if not llvm_addr2line():
            return self.bases
        self.executable = os.path.join(self.scratch, 'linked')
        layout = os.path.join(self.scratch, 'linked.map')
        done = subprocess.run(
            ['ld', '-o', self.executable, self.path, '--unresolved-symbols=ignore-all', '-e', '0',
             '--defsym=__dso_handle=0', '--noinhibit-exec', '-Map', layout],
            check=False, capture_output=True)
        if not os.path.exists(self.executable) or not os.path.exists(layout):
            return self.bases
        pending = None
        with open(layout, encoding='utf-8', errors='replace') as file:
            for line in file:
                line = line.rstrip('\n')
                match = re.match(r'^ (\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*))?$', line)
                if match and not line.startswith(' *'):
                    if match.group(2) is None:
                        pending = match.group(1)
                        continue
                    name, address, origin = match.group(1), match.group(2), match.group(4)
                else:
                    follow = re.match(r'^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$', line)
                    if not (follow and pending):
                        pending = None
                        continue
                    name, address, origin = pending, follow.group(1), follow.group(3)
                pending = None
                if os.path.realpath(origin) == os.path.realpath(self.path):
                    self.bases.setdefault(name, int(address, 16))
        return self.bases


def chains_of(output):
    """addr2line -a -f -i output: offset: [(name, file:line)]."""
    result = {}
    current = None
    lines = output.splitlines()
    index = 0
    while index < len(lines):
        line = lines[index]
        if re.fullmatch(r'0x[0-9a-f]+', line):
            current = int(line, 16)
            result[current] = []
            index += 1
            continue
        place = lines[index + 1] if index + 1 < len(lines) else '??:0'
        place = os.path.normpath(re.sub(r'(:\d+)(?::\d+)? \(discriminator \d+\)$|(:\d+):\d+$', r'\1\2', place))
        if current is not None and line != '??':
            result[current].append((line, place.replace(os.sep, '/')))
        index += 2
    return result


def line_of(place):
    """(file, line) of a file:line place; line 0 when unknown."""
    path, _, line = place.rpartition(':')
    if not path:
        return place, 0
    return path, int(line) if line.isdigit() else 0


def llvm_addr2line():
    if not hasattr(llvm_addr2line, 'path'):
        llvm_addr2line.path = shutil.which('llvm-addr2line') or shutil.which('llvm-addr2line-14')
    return llvm_addr2line.path


def referring_functions(obj, root, source, symbol, names, depth=0):
    """The functions of the object's own source that refer to a symbol."""
    sites = collections.defaultdict(list)
    for section, offset, name in obj.relocations:
        if name == symbol:
            sites[section].append(offset)
    result = set()
    own = '/' + source
    for section, offsets in sites.items():
        chains = obj.frames(section, offsets)
        for offset in offsets:
            found = None
            chain = list(chains.get(offset, []))
            outer = obj.symbol_at(section, offset)
            if chain and outer is not None:
                # The emitted function by its symbol: the line tables may
                # give only its short name (clang's lambdas).
                chain[-1] = (names.get(outer, outer), *chain[-1][1:])
            # The innermost frame in the source itself, named by the
            # function whose body holds its line there.
            for frame, location, line in chain:
                if line and (location.endswith(own) or location == source):
                    found = function_at(root, source, line)
                    break
            for frame, location, _ in chain if not found else []:
                if lambda_owner(frame):
                    found = function_name(frame)
                    break
                if (location.endswith(own) or location == source) and function_name(frame):
                    found = function_name(frame)
                    break
            if found:
                result.add(found)
                continue
            # No line tables, or the reference sits in an inline function
            # of a header emitted on its own (-O0): the function the symbol
            # table gives, or the functions that call it.
            if outer is not None and outer.startswith(('_ZTV', '_ZTC')):
                # A virtual table's slot: not a call.
                continue
            if outer is None:
                result.add('?')
                continue
            outer_name = names.get(outer, outer)
            if depth < 3 and not outer_name.startswith(('vtable for ', 'typeinfo for ')) \
                    and any(name == outer for _, _, name in obj.relocations):
                callers = referring_functions(obj, root, source, outer, names, depth + 1)
                if callers:
                    result |= callers
                    continue
            result.add(function_name(outer_name) or outer_name)
    return result


def check_object(root, source, path, references, allowed):
    """Findings of one object, and the (symbol, function) pairs it has:
    references are (mangled, demangled, kind)."""
    entries = allowed.get(source, [])
    result = []
    used = set()
    with tempfile.TemporaryDirectory(prefix='image-readers-') as scratch:
        obj = ObjectFile(path, scratch)
        local = demangled({name for _, _, _, name in obj.symbols})
        for mangled, symbol, kind in sorted(references, key=lambda item: item[1]):
            # None left when the only references are virtual tables' slots.
            functions = referring_functions(obj, root, source, mangled, local)
            permitted = set()
            for entry in entries:
                if symbol in entry.symbols:
                    permitted |= entry.functions
            for function in sorted(functions):
                used.add((symbol, function))
                if function not in permitted:
                    result.append(Finding(source, function, symbol, kind, path))
    return result, used


def unused(source, path, entries, used):
    """Allowed places the object no longer has: each function of an entry
    refers to one of its symbols, each symbol is referred to by one of its
    functions, or the entry keeps a hole open."""
    for entry in entries:
        for function in sorted(entry.functions):
            if not any((symbol, function) in used for symbol in entry.symbols):
                yield Finding(source, function, ', '.join(sorted(entry.symbols)), STALE, path)
        for symbol in sorted(entry.symbols):
            if not any((symbol, function) in used for function in entry.functions):
                yield Finding(source, ', '.join(sorted(entry.functions)), symbol, STALE, path)


def findings(build, allowed=None):
    allowed = ALLOWED if allowed is None else allowed
    root = source_tree(build)
    sources = {}
    for source, output in objects(build):
        if source.startswith(SKIPPED) or source.startswith(DECODER_FOLDER):
            continue
        if os.path.exists(output):
            sources[output] = source
    symbols = undefined(sorted(sources))
    names = demangled(set().union(*symbols.values()) if symbols else set())
    work = []
    for output, mangled in symbols.items():
        references = [(name, names[name], decoder_kind(names[name])) for name in mangled]
        references = [item for item in references if item[2]]
        if references and output in sources:
            work.append((sources[output], output, references))
    result = []
    used = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        for (source, _, _), (part, pairs) in zip(work, pool.map(lambda item: check_object(root, *item, allowed), work)):
            result.extend(part)
            used[source] = pairs
    # Only objects this build compiled tell whether a place is still used.
    for output, source in sources.items():
        if source in allowed and output in symbols:
            result.extend(unused(source, output, allowed[source], used.get(source, set())))
    return sorted(set(result))


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    build = sys.argv[1]
    if not os.path.exists(os.path.join(build, 'compile_commands.json')):
        print(f'{build}: no compile_commands.json (configure the build first)', file=sys.stderr)
        return 2
    if not llvm_addr2line():
        print('llvm-addr2line not found (Debian package llvm-14): it names the functions '
              'that refer to a decoder', file=sys.stderr)
        return 2
    found = findings(build)
    for item in found:
        print(f'{item.source}: {item.function}: {item.symbol} ({item.kind}; {item.object})')
    stale = sum(1 for item in found if item.kind == STALE)
    if len(found) > stale:
        print(f'{len(found) - stale} reference(s) to Qt\'s decoders outside the decoder process; '
              'read outside bytes through Images::Read / Images::Outside::Ask, '
              'or allow the place in tools/check-image-readers.py with its reason.',
              file=sys.stderr)
    if stale:
        print(f'{stale} allowed place(s) no longer used; take them out of ALLOWED.', file=sys.stderr)
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
