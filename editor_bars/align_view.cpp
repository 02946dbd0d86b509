/*
 * Builds the align popup: rows of icon and text in a label container and an object container, with
 * two tabs to switch between them. The constructor makes the rows, measures their texts, widens
 * the parts by _extraWidth, places them and then installs an application-wide event filter. A
 * press on a row goes from the AlignItem's stream through subscribe() into the popup's own stream,
 * with the pair turned round. The filter decides when the popup closes, and closing deletes it, so
 * the destructor takes the filter off again.
 */
#include "editor_bars/align_view.h"

#include "editor_bars/create_image.h"
#include "editor_bars/cursor_source.h"
#include "editor_bars/custom_push_button.h"
#include "lang/lang_instance.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_core_font.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <algorithm>

namespace ToolBar {
namespace {

struct AlignEntry {
	int index = 0;
	ushort key = 0;
	const char *icon = nullptr;
};

// The order matters: the first kAlignRows entries go into both groups, the last two only into the
// object group.
const AlignEntry kEntries[] = {
	{ 11, lng_toolbar_left, ":/ToolBar/left" },
	{ 12, lng_toolbar_center, ":/ToolBar/vMiddle" },
	{ 13, lng_toolbar_right, ":/ToolBar/right" },
	{ 14, lng_toolbar_top, ":/ToolBar/top" },
	{ 15, lng_toolbar_middle, ":/ToolBar/hMiddle" },
	{ 16, lng_toolbar_bottom, ":/ToolBar/bottom" },
	{ 17, lng_toolbar_hDistance, ":/ToolBar/leftRight" },
	{ 18, lng_toolbar_vDistance, ":/ToolBar/topBottom" },
};
constexpr auto kAlignRows = 6;
constexpr auto kRowHeight = 32;
constexpr auto kRowWidth = 168;
constexpr auto kTabWidth = 96;
constexpr auto kTextLeft = 24;
constexpr auto kTextRight = 4;

// The popup's design sizes at the interface scale, so that its rows hold
// their scaled icons and texts.
[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

// The widget's own font at the interface scale.
void ScaleFont(QWidget *widget) {
	widget->setFont(style::AtInterfaceScale(widget->font()));
}

} // namespace

// Each height is the offset above the rows, the rows and 8 below them: 8 + 192 + 8 = 208 without
// tabs, 40 + 192 + 8 = 240 with them, 40 + 265 + 8 = 313 with the distribute rows. No selection
// gives an invalid size.
QSize AlignViewSize(int count, int group) {
	if (count <= 0) {
		return QSize();
	} else if (count == 1) {
		return QSize(S(192), S(208));
	}
	return (group == kAlignObjectGroup && count > 2)
		? QSize(S(192), S(313))
		: QSize(S(192), S(240));
}

AlignItem::AlignItem(
	QWidget *parent,
	int group,
	int index,
	QString text,
	QString iconName)
: QWidget(parent)
, _group(group)
, _index(index)
, _icon(new Ui::PlainLabel(this))
, _text(new Ui::PlainLabel(this)) {
	_text->setText(text);
	ScaleFont(_text);
	_text->setFixedHeight(style::ConvertScale(20));
	_icon->setFixedSize(style::ConvertScale(16), style::ConvertScale(16));
	_icon->setPixmap(FitPicture(
		createImage(iconName),
		_icon->size(),
		devicePixelRatioF()));
	auto palette = _text->palette();
	palette.setColor(QPalette::All, QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	_text->setPalette(palette);
	setFixedSize(S(kRowWidth), S(kRowHeight));
	_icon->show();
	_text->show();
	// Rows start hidden and are shown when intitChlidWidget() places them, so with one element the
	// object rows stay out of sight.
	hide();
	// Makes Qt paint the style sheet's background for a plain widget subclass; paintEvent() itself
	// draws nothing.
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, "QWidget{background: #ffffff; border: none;}"
		"          "
		"QWidget:hover{background: #f7f7f7; border: none;}");
	Ui::SetStyleSheet(_text, "QLabel{background: transparent; border: none;}");
}

rpl::producer<std::tuple<int, int>> AlignItem::clickEvent() const {
	return _clicks.events();
}

int AlignItem::group() const {
	return _group;
}

int AlignItem::index() const {
	return _index;
}

Ui::PlainLabel *AlignItem::textLabel() const {
	return _text;
}

void AlignItem::mousePressEvent(QMouseEvent *e) {
	// Accepting the press keeps it from going up to AlignView::mousePressEvent(), which would
	// close the popup after every choice.
	e->accept();
	_clicks.fire({ _group, _index });
}

void AlignItem::enterEvent(QEvent *e) {
	Q_UNUSED(e);
	setCursor(Qt::PointingHandCursor);
}

void AlignItem::leaveEvent(QEvent *e) {
	Q_UNUSED(e);
	setCursor(Qt::ArrowCursor);
}

void AlignItem::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
}

void AlignItem::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
	_icon->move(0, S(8));
	_text->setGeometry(S(kTextLeft), S(6), width() - S(kTextLeft), _text->height());
}

AlignView::AlignView(int count, QWidget *parent)
: QWidget(parent)
, _count(count)
, _labelTab(new CustomPushButton(1, this))
, _objectTab(new CustomPushButton(2, this))
, _labelContainer(new QWidget(this))
, _objectContainer(new QWidget(this)) {
	if (count <= 0) {
		// Nothing to align: closed, and gone at the next turn of the loop.
		setAttribute(Qt::WA_DeleteOnClose);
		hide();
		close();
		// Returns before the filter is installed, so _filterInstalled stays false and the
		// destructor has nothing to remove.
		return;
	}
	_group = kAlignLabelGroup;
	for (auto i = 0; i != int(std::size(kEntries)); ++i) {
		const auto &entry = kEntries[i];
		const auto text = Lang::details::Current(entry.key);
		if (i < kAlignRows) {
			_labelRows.push_back(new AlignItem(
				this,
				kAlignLabelGroup,
				entry.index,
				text,
				entry.icon));
		}
		_objectRows.push_back(new AlignItem(
			this,
			kAlignObjectGroup,
			entry.index,
			text,
			entry.icon));
	}
	// Rows, containers and tabs widen together where a text of the shown
	// rows needs more than the design width.
	const auto shown = (_count > 2) ? int(_objectRows.size()) : kAlignRows;
	// Both groups take their texts from the same entries, so measuring the object rows is enough.
	// The distribute texts count only where they can be shown.
	auto widest = 0;
	for (auto i = 0; i != shown; ++i) {
		widest = std::max(
			widest,
			_objectRows[i]->textLabel()->sizeHint().width());
	}
	// With sizes unscaled, a widest text of 151 needs 24 + 151 + 4 = 179, which is 11 beyond the
	// row's 168. Up to 140 the extra is 0.
	_extraWidth = std::max(0, S(kTextLeft) + widest + S(kTextRight) - S(kRowWidth));
	for (const auto row : _labelRows) {
		row->setFixedWidth(S(kRowWidth) + _extraWidth);
	}
	for (const auto row : _objectRows) {
		row->setFixedWidth(S(kRowWidth) + _extraWidth);
	}

	_labelContainer->show();
	_objectContainer->hide();
	_labelTab->hide();
	_objectTab->hide();
	_labelTab->setFixedSize(S(kTabWidth) + _extraWidth / 2, S(32));
	// Takes what the halving left over, so that the tabs together match the popup's width: of 11
	// extra, the label tab gets 5 and this one 6.
	_objectTab->setFixedSize(S(kTabWidth) + _extraWidth - _extraWidth / 2, S(32));
	ScaleFont(_labelTab);
	ScaleFont(_objectTab);
	_labelTab->setText(Lang::details::Current(lng_leftbar_label));
	_objectTab->setText(Lang::details::Current(lng_toolbar_object));
	QObject::connect(_labelTab, &QPushButton::clicked, this, [=, this] {
		showGroup(kAlignLabelGroup);
	});
	QObject::connect(_objectTab, &QPushButton::clicked, this, [=, this] {
		showGroup(kAlignObjectGroup);
	});

	setAttribute(Qt::WA_TranslucentBackground);
	setAttribute(Qt::WA_DeleteOnClose);
	setWindowFlags(windowFlags() | Qt::FramelessWindowHint);

	intitChlidWidget();
	intitWidget();

	show();
	qApp->installEventFilter(this);
	_filterInstalled = true;
}

AlignView::~AlignView() {
	if (_filterInstalled) {
		qApp->removeEventFilter(this);
	}
	// The row subscriptions capture this and feed _clicks, so they end before that stream is
	// completed for its listeners.
	_lifetime.destroy();
	_clicks.fire_done();
}

void AlignView::subscribe(AlignItem *row) {
	row->clickEvent(
	) | rpl::start_with_next([=, this](const std::tuple<int, int> &click) {
		// Rows send (group, index) and the popup sends (index, group): the first label row's (1,
		// 11) becomes (11, 1).
		_clicks.fire({ std::get<1>(click), std::get<0>(click) });
	}, _lifetime);
}

void AlignView::intitChlidWidget() {
	_labelContainer->setFixedSize(S(kRowWidth) + _extraWidth, S(192));
	for (auto i = 0; i != int(_labelRows.size()); ++i) {
		const auto row = _labelRows[i];
		row->setParent(_labelContainer);
		row->move(0, S(kRowHeight) * i);
		// setParent() hides a widget, so the row has to be shown again after it.
		row->show();
		subscribe(row);
	}
	if (_count == 2) {
		_objectContainer->setFixedSize(S(kRowWidth) + _extraWidth, S(192));
	} else if (_count > 2) {
		_objectContainer->setFixedSize(S(kRowWidth) + _extraWidth, S(265));
		for (auto i = kAlignRows; i != int(_objectRows.size()); ++i) {
			const auto row = _objectRows[i];
			row->setParent(_objectContainer);
			// The index runs on from kAlignRows: unscaled, row 6 lands at 32 * 6 + 9 = 201, which
			// leaves a gap of 9 under row 5 for the dividing line.
			row->move(0, S(kRowHeight) * i + S(9));
			row->show();
			subscribe(row);
		}
	}
	if (_count >= 2) {
		for (auto i = 0; i != kAlignRows; ++i) {
			const auto row = _objectRows[i];
			row->setParent(_objectContainer);
			row->move(0, S(kRowHeight) * i);
			row->show();
			subscribe(row);
		}
	}
}

void AlignView::intitWidget() {
	if (_count == 1) {
		setFixedSize(AlignViewSize(_count, kAlignLabelGroup)
			+ QSize(_extraWidth, 0));
		_labelContainer->move(S(12), S(8));
		return;
	}
	_labelTab->move(0, S(1));
	_objectTab->move(_labelTab->width(), S(1));
	_labelContainer->move(S(12), S(40));
	_objectContainer->move(S(12), S(40));
	_labelTab->show();
	_objectTab->show();
	_labelTab->setEnabled(false);
	setFixedSize(AlignViewSize(_count, kAlignLabelGroup) + QSize(_extraWidth, 0));
}

void AlignView::showGroup(int group) {
	const auto label = (group == kAlignLabelGroup);
	_labelTab->setEnabled(!label);
	_objectTab->setEnabled(label);
	_labelContainer->setVisible(label);
	_objectContainer->setVisible(!label);
	// The object group can be taller than the label group, so the popup is resized with each
	// switch: for three elements from 240 to 313 unscaled.
	setFixedSize(AlignViewSize(_count, group) + QSize(_extraWidth, 0));
	_group = group;
	update();
}

rpl::producer<std::tuple<int, int>> AlignView::clicked() const {
	return _clicks.events();
}

int AlignView::group() const {
	return _group;
}

int AlignView::count() const {
	return _count;
}

int AlignView::extraWidth() const {
	return _extraWidth;
}

CustomPushButton *AlignView::labelTab() const {
	return _labelTab;
}

CustomPushButton *AlignView::objectTab() const {
	return _objectTab;
}

QWidget *AlignView::labelContainer() const {
	return _labelContainer;
}

QWidget *AlignView::objectContainer() const {
	return _objectContainer;
}

const std::vector<AlignItem*> &AlignView::labelRows() const {
	return _labelRows;
}

const std::vector<AlignItem*> &AlignView::objectRows() const {
	return _objectRows;
}

void AlignView::setAnchor(QWidget *anchor) {
	_anchor = anchor;
}

void AlignView::setVisible(bool visible) {
	if (visible && _count <= 0) {
		return;
	}
	QWidget::setVisible(visible);
}

bool AlignView::eventFilter(QObject *watched, QEvent *e) {
	const auto type = e->type();
	// Pending presses are handled before the visibility test below, because the popup is already
	// hidden while it waits for the release of an outside press.
	if (_pressedOnAnchor && type == QEvent::MouseButtonRelease) {
		_pressedOnAnchor = false;
		return true;
	} else if (_pressedOutside) {
		// The press that closed the popup is eaten with its release, so
		// that nothing under the pointer takes it for a click.
		const auto mouse = (type == QEvent::MouseButtonRelease)
			|| (type == QEvent::MouseButtonPress)
			|| (type == QEvent::MouseButtonDblClick);
		if (mouse) {
			_pressedOutside = false;
			close();
			return true;
		} else if (type == QEvent::MouseMove
			&& static_cast<QMouseEvent*>(e)->buttons() == Qt::NoButton) {
			// Movement with no button down means the release never came through here, so the wait
			// ends. The move itself still goes on to its receiver.
			_pressedOutside = false;
			close();
		}
		return QWidget::eventFilter(watched, e);
	} else if (!isVisible()) {
		return QWidget::eventFilter(watched, e);
	}
	switch (type) {
	case QEvent::Leave:
		if (watched == this) {
			close();
		} else {
			// The pointer may have left the other widget on its way to the popup, so its position
			// is checked after a delay. With this as the context, the timer does nothing once the
			// popup is deleted.
			QTimer::singleShot(kLeaveCheckMs, this, [=, this] {
				const auto global = QRect(mapToGlobal(QPoint()), size());
				if (!global.contains(CursorPosition())) {
					close();
				}
			});
		}
		break;
	case QEvent::ShortcutOverride:
		// Escape is the popup's: no shortcut of the window takes it.
		if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
			// Accepting the override makes Qt deliver Escape as an ordinary key press, which the
			// next case uses to close the popup.
			e->accept();
			return true;
		}
		break;
	case QEvent::KeyPress:
		if (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
			close();
			return true;
		}
		break;
	case QEvent::MouseButtonPress:
	case QEvent::MouseButtonDblClick: {
		const auto global = static_cast<QMouseEvent*>(e)->globalPos();
		const auto anchor = _anchor.data();
		if (anchor
			&& QRect(anchor->mapToGlobal(QPoint()), anchor->size()).contains(
				global)) {
			// The matching release is eaten too, or the anchor would get a release without its
			// press.
			_pressedOnAnchor = true;
			return true;
		} else if (!QRect(mapToGlobal(QPoint()), size()).contains(global)) {
			// Only hidden for now: close() would schedule the deletion, and the release could then
			// arrive with no filter left to eat it.
			hide();
			_pressedOutside = true;
			return true;
		}
	} break;
	default: break;
	}
	return QWidget::eventFilter(watched, e);
}

void AlignView::mousePressEvent(QMouseEvent *e) {
	// A press on the popup's own surface closes it; hidden popups would
	// keep their application-wide filter.
	e->accept();
	close();
}

void AlignView::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(QPen(QColor(0xDD, 0xDD, 0xDD), 1));
	p.setBrush(Qt::white);
	// The half-pixel inset keeps the outline, 1 wide, inside the widget.
	p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
	if (_count > 2 && _group == kAlignObjectGroup) {
		p.setPen(QPen(QColor(0xE6, 0xEB, 0xE9), 1));
		// Unscaled, the line lies at 236, between the end of row 5 at 40 + 192 = 232 and the start
		// of row 6 at 40 + 201 = 241. Like the rows, it stops 12 short of the right edge.
		p.drawLine(S(12), S(236), S(180) + _extraWidth, S(236));
	}
}

void AlignView::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

} // namespace ToolBar
