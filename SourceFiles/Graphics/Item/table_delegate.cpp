#include "Graphics/Item/table_delegate.h"

#include "Graphics/Item/item_font.h"
#include "Graphics/Item/item_table.h"
#include "Graphics/widgets/graphics_scene.h"
#include "ui/plain_text.h"
#include "ui/style/style_palette.h"
#include "util/text_util.h"

#include <QtCore/QHash>
#include <QtCore/QMimeData>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>
#include <QtGui/private/qtextdocumentlayout_p.h>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/private/qwidgettextcontrol_p.h>

#include <cmath>

namespace Graphics::Item {
namespace {

const auto kEmojiFamily = QStringLiteral("Noto Emoji");
const auto kEditorBg = QColor(0xe7, 0xf5, 0xf1);
const auto kLockedGrid = QColor(0xcc, 0xcc, 0xcc);
const auto kSelectedTint = QColor(0x0a, 0x97, 0x73, 0x1a);
const auto kDeleteTint = QColor(0xd4, 0x30, 0x30, 0x0d);
constexpr auto kLineSeparator = QChar(0x2028);
constexpr auto kLineCacheLimit = 512;

[[nodiscard]] double RoundHalfUp(double value) {
	return std::floor(value + 0.5);
}

// The single-line bounding width of a line in a font; kept, as every
// repaint measures every line again.
[[nodiscard]] double LineWidth(const QFontMetricsF &metrics, const QFont &font, const QString &line) {
	static auto cache = QHash<QString, double>();
	const auto key = MeasureKey(font) + QChar(1) + line;
	const auto i = cache.constFind(key);
	if (i != cache.cend()) {
		return *i;
	}
	if (cache.size() >= 4 * kLineCacheLimit) {
		cache.clear();
	}
	return *cache.insert(key, metrics.boundingRect(line).width());
}

[[nodiscard]] QRectF Boxed(QRectF box, bool printMode) {
	if (!printMode) {
		return box;
	}
	return QRectF(
		RoundHalfUp(box.x()),
		RoundHalfUp(box.y()),
		RoundHalfUp(box.width()),
		RoundHalfUp(box.height()));
}

void SetProportionalLineHeight(QTextDocument *document, double spacing) {
	auto cursor = QTextCursor(document);
	cursor.select(QTextCursor::Document);
	auto format = QTextBlockFormat();
	format.setLineHeight(spacing * 100., QTextBlockFormat::ProportionalHeight);
	cursor.mergeBlockFormat(format);
}

} // namespace

void DrawCellOutline(
		QPainter *painter,
		const QRect &rect,
		TableHelper::Positions position) {
	using Position = TableHelper::Position;
	auto x = double(rect.x());
	auto y = double(rect.y());
	auto w = double(rect.width());
	auto h = double(rect.height());
	if (position.has(Position::Left)) {
		x += 1.5;
		w -= 1.5;
	}
	if (position.has(Position::Top)) {
		y += 1.5;
		h -= 1.5;
	}
	if (position.has(Position::Right)) {
		w -= 1.;
	}
	if (position.has(Position::Bottom)) {
		h -= 1.;
	}
	painter->drawLine(QPointF(x, y), QPointF(x, y + h));
	painter->drawLine(QPointF(x, y), QPointF(x + w, y));
	painter->drawLine(QPointF(x + w, y), QPointF(x + w, y + h));
	painter->drawLine(QPointF(x, y + h), QPointF(x + w, y + h));
}

CellTextEditor::CellTextEditor(TableHelper::Positions position, QWidget *parent)
: RpWidgetBase(parent)
, _position(position) {
	setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
	Ui::SetStyleSheet(this, QStringLiteral(
		"QTextEdit { padding: 0px; background: transparent; }"));
	setWordWrapMode(QTextOption::WrapAnywhere);
	setLineWrapMode(QTextEdit::WidgetWidth);
	setFrameShape(QFrame::NoFrame);
	setAcceptRichText(false);
	document()->setDocumentMargin(0);
	if (const auto control = findChild<QWidgetTextControl*>()) {
		// The text is drawn moved; any change repaints the whole editor.
		connect(control, &QWidgetTextControl::updateRequest, this, [=, this] {
			viewport()->update();
		});
	}
}

void CellTextEditor::setLineSpacing(double spacing) {
	_lineSpacing = spacing;
}

double CellTextEditor::lineSpacing() const {
	return _lineSpacing;
}

TableHelper::Positions CellTextEditor::position() const {
	return _position;
}

void CellTextEditor::setCellRect(const QRect &rect) {
	_cellRect = rect;
}

QRect CellTextEditor::cellRect() const {
	return _cellRect;
}

void CellTextEditor::setTextAtEnd(const QString &text) {
	setPlainText(text);
	moveCursor(QTextCursor::End);
}

void CellTextEditor::updateLineSpacing() {
	const auto blocked = document()->blockSignals(true);
	SetProportionalLineHeight(document(), _lineSpacing);
	document()->blockSignals(blocked);
}

void CellTextEditor::adjustHeight() {
	const auto h = std::max(
		_cellRect.height(),
		int(document()->size().height()));
	if (h != height()) {
		setFixedHeight(h);
	}
}

QPoint CellTextEditor::mapToDocument(const QPoint &point) const {
	const auto documentHeight = qRound(document()->size().height());
	const auto viewportHeight = viewport()->height();
	if (documentHeight < viewportHeight) {
		return point - QPoint(0, (viewportHeight - documentHeight) / 2);
	}
	return point;
}

QMouseEvent CellTextEditor::mapped(QMouseEvent *e) const {
	const auto local = mapToDocument(e->pos());
	return QMouseEvent(
		e->type(),
		QPointF(local),
		QPointF(viewport()->mapToGlobal(local)),
		e->button(),
		e->buttons(),
		e->modifiers());
}

void CellTextEditor::mousePressEvent(QMouseEvent *e) {
	auto event = mapped(e);
	QTextEdit::mousePressEvent(&event);
	e->setAccepted(event.isAccepted());
}

void CellTextEditor::mouseReleaseEvent(QMouseEvent *e) {
	auto event = mapped(e);
	QTextEdit::mouseReleaseEvent(&event);
	e->setAccepted(event.isAccepted());
}

void CellTextEditor::mouseDoubleClickEvent(QMouseEvent *e) {
	auto event = mapped(e);
	QTextEdit::mouseDoubleClickEvent(&event);
	e->setAccepted(event.isAccepted());
}

void CellTextEditor::mouseMoveEvent(QMouseEvent *e) {
	auto event = mapped(e);
	QTextEdit::mouseMoveEvent(&event);
	e->setAccepted(event.isAccepted());
}

void CellTextEditor::keyPressEvent(QKeyEvent *e) {
	const auto enter = (e->key() == Qt::Key_Return)
		|| (e->key() == Qt::Key_Enter);
	if (enter && e->modifiers() == Qt::AltModifier) {
		auto plain = QKeyEvent(
			e->type(),
			e->key(),
			Qt::NoModifier,
			e->text(),
			e->isAutoRepeat(),
			e->count());
		QTextEdit::keyPressEvent(&plain);
		e->setAccepted(plain.isAccepted());
		return;
	}
	QTextEdit::keyPressEvent(e);
}

void CellTextEditor::paintEvent(QPaintEvent *e) {
	auto p = QPainter(viewport());
	const auto r = viewport()->rect();
	p.fillRect(QRectF(r.x() + 2.5, r.y() + 2.5, r.width() - 5., r.height() - 5.), kEditorBg);
	auto pen = QPen(st::themeColor->c, 3., Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::MiterJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	p.drawRect(QRectF(r.x() + 1., r.y() + 1., r.width() - 2., r.height() - 2.));

	const auto layout = qobject_cast<QTextDocumentLayout*>(
		document()->documentLayout());
	if (layout) {
		layout->setViewport(r.adjusted(1, 1, -1, -1));
	}
	auto wanted = font();
	if (Util::TextUtil::isContainsEmoji(toPlainText())) {
		wanted.setFamily(kEmojiFamily);
	}
	if (document()->defaultFont() != wanted) {
		document()->setDefaultFont(wanted);
	}

	auto clip = e->rect().adjusted(1, 1, -1, -1);
	const auto documentHeight = document()->size().height();
	const auto dx = horizontalScrollBar()->value();
	if (clip.height() > documentHeight) {
		p.translate(0., (clip.height() - documentHeight) * 0.5 + clip.top());
		clip.translate(0, -int((clip.height() - documentHeight) * 0.5 + clip.top()));
	} else {
		const auto dy = verticalScrollBar()->value();
		p.translate(0., -dy);
		clip.translate(0, dy);
	}
	p.translate(-dx, 0.);
	clip.translate(dx, 0);

	auto context = QAbstractTextDocumentLayout::PaintContext();
	if (const auto control = findChild<QWidgetTextControl*>()) {
		context = control->getPaintContext(viewport());
	}
	if (clip.isValid()) {
		p.setClipRect(clip, Qt::IntersectClip);
		context.clip = clip;
	}
	document()->documentLayout()->draw(&p, context);
	if (layout) {
		layout->setViewport(QRect());
	}
}

void CellTextEditor::insertFromMimeData(const QMimeData *source) {
	if (source && source->hasText()) {
		textCursor().insertText(source->text());
		ensureCursorVisible();
	}
}

ItemDelegate::ItemDelegate(QTableWidget *tableWidget, Table *table)
: QItemDelegate(tableWidget)
, _tableWidget(tableWidget)
, _table(table) {
}

void ItemDelegate::setDeleteHighlight(bool highlight) {
	_deleteHighlight = highlight;
}

bool ItemDelegate::deleteHighlight() const {
	return _deleteHighlight;
}

CellTextEditor *ItemDelegate::currentEditor() const {
	return _currentEditor;
}

rpl::producer<std::tuple<int, int>> ItemDelegate::beginEditEvent() const {
	return _beginEdit.events();
}

rpl::producer<std::tuple<int, int>> ItemDelegate::endEditEvent() const {
	return _endEdit.events();
}

rpl::producer<QRect> ItemDelegate::editorUpdateGeometry() const {
	return _editorGeometry.events();
}

rpl::producer<QWidget*> ItemDelegate::editorCreatedEvents() const {
	return _editorCreated.events();
}

rpl::producer<QWidget*> ItemDelegate::editorDestroyedEvents() const {
	return _editorDestroyed.events();
}

rpl::producer<QString> ItemDelegate::editorTextChanges() const {
	return _editorText.events();
}

bool ItemDelegate::printMode() const {
	const auto scene = _table
		? dynamic_cast<Graphics::Scene*>(_table->scene())
		: nullptr;
	return scene && scene->isPrintRendering();
}

void ItemDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	const auto spacing = index.data(kLineSpacingRole);
	_lineSpacing = (spacing.isValid() && !spacing.isNull())
		? spacing.toDouble()
		: 1.;
	const auto opt = setOptions(index, option);
	// Of the item delegate's own steps only the background draws: the
	// cells have no check mark or decoration, and the text and focus
	// steps are empty here (its layout of the text would be wasted).
	drawBackground(painter, opt, index);
	painter->save();
	painter->setClipRect(opt.rect);
	if (opt.state & QStyle::State_Selected) {
		painter->save();
		painter->fillRect(opt.rect, _deleteHighlight ? kDeleteTint : kSelectedTint);
		painter->restore();
	}
	drawText(painter, opt, index);
	drawBorder(painter, opt, index);
	painter->restore();
}

void ItemDelegate::drawDisplay(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QRect &rect,
		const QString &text) const {
	(void)painter;
	(void)option;
	(void)rect;
	(void)text;
}

void ItemDelegate::drawFocus(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QRect &rect) const {
	(void)painter;
	(void)option;
	(void)rect;
}

void ItemDelegate::drawText(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	const auto value = index.data(Qt::DisplayRole);
	auto text = QString();
	if (value.isValid() && !value.isNull()) {
		text = value.toString();
		text.replace(QChar('\n'), kLineSeparator);
	}
	const auto item = _tableWidget
		? _tableWidget->item(index.row(), index.column())
		: nullptr;
	const auto stored = jsonInitDrawState(item);
	const auto mergeStart = TableHelper::isMergeStartCell(_tableWidget, index);
	if (stored && !mergeStart) {
		drawTextWithStringList(
			painter,
			option,
			item->data(kStringListRole).toStringList());
	} else {
		drawDefaultText(painter, option, text);
	}
}

QStringList ItemDelegate::layoutLines(
		const QString &text,
		int width,
		const QFont &font,
		Qt::Alignment alignment,
		double lineSpacing) {
	(void)lineSpacing;
	// The breaks of a text document of that width: one block per line
	// feed, wrapped anywhere; line heights do not move the breaks.
	auto result = QStringList();
	auto option = QTextOption(Qt::Alignment(int(alignment) & 0xff));
	option.setWrapMode(QTextOption::WrapAnywhere);
	for (const auto &paragraph : text.split(QChar('\n'))) {
		auto layout = QTextLayout(paragraph, font);
		layout.setTextOption(option);
		layout.beginLayout();
		while (true) {
			auto line = layout.createLine();
			if (!line.isValid()) {
				break;
			}
			line.setLineWidth(width);
			result.push_back(paragraph.mid(line.textStart(), line.textLength()));
		}
		layout.endLayout();
	}
	return result;
}

void ItemDelegate::drawDefaultText(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QString &text) const {
	const auto width = option.rect.right() - option.rect.left() + 1;
	// Repaints come often (hover, selection) and seldom change a cell's
	// text, width or font: the lines of the last layouts are kept.
	const auto key = QString::number(width)
		+ QChar(1)
		+ option.font.key()
		+ QChar(1)
		+ text;
	auto i = _lineCache.constFind(key);
	if (i == _lineCache.cend()) {
		if (_lineCache.size() >= kLineCacheLimit) {
			_lineCache.clear();
		}
		i = _lineCache.insert(
			key,
			layoutLines(text, width, option.font, option.displayAlignment, 1.));
	}
	drawTextWithStringList(painter, option, *i);
}

void ItemDelegate::drawTextWithStringList(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QStringList &lines) const {
	drawLines(
		painter,
		option.rect,
		option.font,
		option.displayAlignment,
		_lineSpacing,
		lines,
		printMode());
}

void ItemDelegate::drawLines(
		QPainter *painter,
		const QRect &rect,
		const QFont &font,
		Qt::Alignment alignment,
		double lineSpacing,
		const QStringList &lines,
		bool printMode) {
	const auto metrics = QFontMetricsF(font);
	const auto fontHeight = metrics.height();
	auto blockHeight = 0.;
	for (auto i = 0; i != lines.size(); ++i) {
		const auto last = (i + 1 == lines.size());
		blockHeight += last ? fontHeight : (fontHeight * lineSpacing);
	}
	const auto x0 = rect.left();
	const auto y0 = rect.top();
	const auto x1 = rect.right();
	const auto cellHeight = rect.bottom() - y0 + 1;
	auto y = double(y0);
	if (blockHeight < cellHeight) {
		y = y0 + (cellHeight - blockHeight) * 0.5;
	}
	const auto W = double(x1 - x0 - 1);
	// No wrapping, centred in each line box; the cell's clip is the only
	// one, as the ink of a line may reach past its measured box.
	const auto flags = int(Qt::AlignLeft)
		| int(Qt::AlignVCenter)
		| int(Qt::TextSingleLine)
		| int(Qt::TextDontClip);
	painter->save();
	painter->setFont(font);
	auto emojiFont = font;
	emojiFont.setFamily(kEmojiFamily);
	if (printMode) {
		emojiFont.setStyleStrategy(QFont::PreferAntialias);
	}
	const auto startFor = [&](double w) {
		if (alignment & Qt::AlignCenter) {
			return (W - w) * 0.5 + x0;
		} else if ((alignment & Qt::AlignLeft) || !(alignment & Qt::AlignRight)) {
			return x0 + 2.;
		}
		return x1 - w;
	};
	const auto justify = (alignment & Qt::AlignJustify) != 0;
	for (auto i = 0; i != lines.size(); ++i) {
		auto line = lines[i];
		if (line.endsWith(kLineSeparator)) {
			line.chop(1);
		}
		const auto last = (i + 1 == lines.size());
		const auto s = font.letterSpacing();
		const auto hasEmoji = Util::TextUtil::isContainsEmoji(line);
		if (!hasEmoji) {
			auto w = LineWidth(metrics, font, line);
			const auto x = startFor(w);
			auto drawing = font;
			if (justify && line.size() > 1) {
				const auto extra = std::trunc((W - w + s) / (line.size() - 1));
				drawing.setLetterSpacing(QFont::AbsoluteSpacing, extra + s);
				w = W;
			}
			drawing.setStyleStrategy(printMode
				? QFont::NoAntialias
				: QFont::PreferQuality);
			painter->setFont(drawing);
			painter->drawText(
				Boxed(QRectF(x, y, w, fontHeight), printMode),
				flags,
				line);
		} else {
			auto split = false;
			const auto characters = Util::TextUtil::splitToCharacters(line, split);
			const auto measured = Util::TextUtil::paintMeasureTextSize(
				line,
				Util::FontDescription(Graphics::Item::Font(font)),
				true).width();
			auto x = startFor(measured);
			auto gap = 0.;
			if (justify && characters.size() > 1) {
				gap = (W - measured + s) / (characters.size() - 1);
			}
			auto plain = font;
			plain.setItalic(false);
			const auto plainDescription = Util::FontDescription(
				Graphics::Item::Font(plain));
			for (auto character : characters) {
				const auto size = Util::TextUtil::paintMeasureTextSize(
					character,
					plainDescription,
					true);
				const auto box = Boxed(
					QRectF(x, y, size.width(), size.height()),
					printMode);
				if (Util::TextUtil::isContainsEmoji(character)) {
					character.remove(QChar(0xFE0F));
					auto drawing = emojiFont;
					drawing.setLetterSpacing(QFont::AbsoluteSpacing, 0.);
					painter->setFont(drawing);
					if (printMode) {
						painter->setRenderHint(QPainter::TextAntialiasing, true);
					}
				} else {
					painter->setFont(font);
					if (printMode) {
						painter->setRenderHint(QPainter::TextAntialiasing, false);
					}
				}
				painter->drawText(box, flags, character);
				x += size.width() + gap;
			}
		}
		y += last ? fontHeight : (fontHeight * lineSpacing);
	}
	painter->restore();
}

void ItemDelegate::drawBorder(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	auto pen = QPen(
		(_table && _table->isSelected() && _table->isLocked())
			? kLockedGrid
			: QColor(Qt::black),
		3.,
		Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	painter->save();
	painter->setPen(pen);
	painter->setBrush(Qt::NoBrush);
	DrawCellOutline(
		painter,
		option.rect,
		TableHelper::position(_tableWidget, index));
	painter->restore();
}

QSizeF ItemDelegate::doTextLayout(
		const QString &text,
		int width,
		const QFont &font) const {
	auto document = QTextDocument();
	document.setPlainText(text);
	document.setTextWidth(width);
	document.setDefaultFont(font);
	auto option = document.defaultTextOption();
	option.setWrapMode(QTextOption::WrapAnywhere);
	document.setDefaultTextOption(option);
	SetProportionalLineHeight(&document, _lineSpacing);
	return QSizeF(document.idealWidth(), document.size().height());
}

QSize ItemDelegate::sizeHint(
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	const auto hint = index.data(Qt::SizeHintRole);
	if (hint.isValid()) {
		return hint.canConvert<QSize>() ? hint.toSize() : QSize(-1, -1);
	}
	const auto value = index.data(Qt::DisplayRole);
	if (!value.isValid() || value.isNull()) {
		return QSize();
	}
	const auto fontValue = index.data(Qt::FontRole);
	const auto font = fontValue.isValid()
		? fontValue.value<QFont>().resolve(option.font)
		: option.font;
	const auto width = option.rect.isValid() ? option.rect.width() : INT_MAX;
	const auto size = doTextLayout(value.toString(), width, font);
	return QSize(width, int(std::ceil(size.height())));
}

QWidget *ItemDelegate::createEditor(
		QWidget *parent,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	(void)parent;
	using Position = TableHelper::Position;
	const auto position = TableHelper::position(_tableWidget, index);
	const auto editor = new CellTextEditor(position, nullptr);
	editor->hide();
	auto rect = option.rect;
	rect.adjust(
		position.has(Position::Left) ? 0 : -1,
		position.has(Position::Top) ? 0 : -1,
		position.has(Position::Right) ? 0 : 1,
		position.has(Position::Bottom) ? 0 : 1);
	editor->setCellRect(rect);
	editor->setFixedWidth(rect.width());
	editor->setFixedHeight(rect.height());
	_currentEditor = editor;
	_editorCreated.fire_copy(editor);

	const auto fontValue = index.data(Qt::FontRole);
	const auto spacing = index.data(kLineSpacingRole);
	const auto alignValue = index.data(Qt::TextAlignmentRole);
	const auto alignment = (alignValue.isValid() && !alignValue.isNull())
		? alignValue.toInt()
		: int(Qt::AlignLeft);
	if (fontValue.isValid()) {
		editor->setFont(fontValue.value<QFont>());
	}
	auto textOption = QTextOption(Qt::Alignment(alignment & 0xff));
	textOption.setWrapMode(QTextOption::WrapAnywhere);
	editor->document()->setDefaultTextOption(textOption);
	editor->setLineSpacing((spacing.isValid() && !spacing.isNull())
		? spacing.toDouble()
		: 1.);
	editor->updateLineSpacing();
	QObject::connect(editor, &QTextEdit::textChanged, editor, [=, this] {
		_editorText.fire(editor->toPlainText());
		editor->adjustHeight();
	});
	_beginEdit.fire({ index.row(), index.column() });
	return editor;
}

void ItemDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const {
	if (editor == _currentEditor) {
		_currentEditor = nullptr;
	}
	_editorDestroyed.fire_copy(editor);
	_endEdit.fire({ index.row(), index.column() });
}

void ItemDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const {
	const auto cell = dynamic_cast<CellTextEditor*>(editor);
	if (!cell) {
		return;
	}
	const auto blocked = cell->blockSignals(true);
	cell->setPlainText(index.data(Qt::EditRole).toString());
	cell->blockSignals(blocked);
	cell->updateLineSpacing();
	cell->moveCursor(QTextCursor::End);
	cell->adjustHeight();
}

void ItemDelegate::setModelData(
		QWidget *editor,
		QAbstractItemModel *model,
		const QModelIndex &index) const {
	const auto cell = dynamic_cast<CellTextEditor*>(editor);
	if (!cell || !model) {
		return;
	}
	model->setData(index, cell->toPlainText(), Qt::EditRole);
	if (_tableWidget) {
		clearJsonInitDrawState(_tableWidget->item(index.row(), index.column()));
	}
}

void ItemDelegate::updateEditorGeometry(
		QWidget *editor,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	(void)option;
	(void)index;
	const auto cell = dynamic_cast<CellTextEditor*>(editor);
	if (!cell) {
		return;
	}
	auto rect = cell->cellRect();
	rect.setHeight(std::max(rect.height(), cell->height()));
	_editorGeometry.fire_copy(rect);
}

} // namespace Graphics::Item
