/*
 * Implements the popup side of the combo box: where the window goes, how its frame with the arrow
 * is drawn, how the list reacts to mouse and keys, and how rows with icons are painted. Placement
 * is plain arithmetic on rectangles and reports whether the popup opens below, which decides the
 * edge that carries the arrow. While shown, the popup filters the events of the whole application
 * to notice outside presses and moves of the main window. Each way of closing resets the owner's
 * open and hovered flags, so the combo must outlive its popup. The list updates the current row on
 * hover and activates the highlighted one on Return, guarding against handlers that destroy it.
 */
#include "ui/widgets/combo_popup.h"

#include "ui/window_shape.h"

#include <QtGui/QCursor>
#include <QtGui/QHoverEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>

namespace Ui {
namespace {

// A side of the combo is accepted if it can hold this many rows, or all rows of a shorter list.
// Lists beyond kMaxRows scroll.
constexpr auto kMinRows = 3;
constexpr auto kMaxRows = 10;

// One check shared by all popups and built on first use. It is empty until set, and the event
// filter then ignores moves.
std::function<bool(QObject*)> &MainWindowCheck() {
	static auto result = std::function<bool(QObject*)>();
	return result;
}

} // namespace

void CustomComboBox::SetMainWindowCheck(std::function<bool(QObject*)> check) {
	MainWindowCheck() = std::move(check);
}

int ComboPopupHeightByMaxHeight(int rowHeight, int margins, int limit) {
	// A row height of zero or less would break the division below, so it counts as one pixel.
	const auto row = std::max(rowHeight, 1);
	// Rounds down to whole rows. With rows of 30, margins of 8 and a limit of 200, 192 / 30 gives
	// 6 rows and a height of 188. The floor of three rows can exceed a small limit: a limit of 50
	// still gives 98.
	return row * std::max(kMinRows, (limit - margins) / row) + margins;
}

ComboPopupPlacement PlaceComboPopup(const ComboPopupPlacementArgs &args) {
	const auto row = std::max(args.rowHeight, 1);
	const auto margins = args.margins;
	// An empty list is sized as one row. With rows of 30, margins of 8 and 20 items, preferred is
	// 308 and minimal is 98.
	const auto preferred = row * std::clamp(args.rows, 1, kMaxRows) + margins;
	const auto minimal = row * std::clamp(args.rows, 1, kMinRows) + margins;
	// The popup stands half an arrow height away from the combo, so that gap is taken off the room
	// on either side.
	const auto half = args.arrowHeight / 2;
	const auto comboTop = args.combo.y();
	const auto comboBottom = comboTop + args.combo.height();
	const auto spaceBelow = args.bounds.bottom() - comboBottom;
	const auto spaceAbove = comboTop - args.bounds.top();
	const auto availBelow = spaceBelow - half;
	const auto availAbove = spaceAbove - half;
	const auto byMax = [&](int limit) {
		return ComboPopupHeightByMaxHeight(row, margins, limit);
	};

	auto below = true;
	auto height = 0;
	// The order favours opening below. With the sizes above and 200 pixels free below, the popup
	// opens there with a height of 188, even if the full 308 would fit above.
	if (preferred <= availBelow) {
		height = preferred;
	} else if (minimal <= availBelow) {
		// Reached with more than three rows, since for shorter lists preferred equals minimal and
		// the first test has already decided. Three rows are known to fit, so the floor in byMax
		// cannot overshoot.
		height = byMax(availBelow);
	} else if (preferred <= availAbove) {
		below = false;
		height = preferred;
	} else if (minimal <= availAbove) {
		below = false;
		height = byMax(availAbove);
	} else if (spaceBelow >= spaceAbove) {
		// Neither side holds the minimum, so the larger one is used up without rounding to whole
		// rows. A tie goes below.
		height = availBelow;
	} else {
		below = false;
		height = availAbove;
	}
	// A combo outside its window leaves no room at all.
	height = std::max(height, 0);

	auto rect = QRect(
		args.combo.x(),
		below ? (comboBottom + half) : (comboTop - half - height),
		args.combo.width(),
		height);

	// Keep it on the screen.
	const auto &screen = args.screen;
	if (screen.isValid()) {
		// The right edge is corrected before the left and the bottom before the top. A popup
		// larger than the screen therefore keeps its top left corner visible.
		if (rect.right() > screen.right()) {
			rect.moveRight(screen.right());
		}
		if (rect.left() < screen.left()) {
			rect.moveLeft(screen.left());
		}
		if (rect.bottom() > screen.bottom()) {
			rect.moveBottom(screen.bottom());
		}
		if (rect.top() < screen.top()) {
			rect.moveTop(screen.top());
		}
	}
	// The side is the one chosen before the screen correction, so the arrow stays on that edge
	// even if the popup was shifted.
	return { rect, below };
}

CustomComboBox::PopupWidget::PopupWidget(
	CustomComboBox *owner,
	QWidget *parent)
: QWidget(parent)
, _owner(owner) {
	// A Tool window does not close itself on an outside press the way Qt::Popup does, hence the
	// application filter that showEvent installs.
	setWindowFlags(windowFlags() | Qt::Tool | Qt::FramelessWindowHint);
	setAttribute(Qt::WA_TranslucentBackground);
	// Passing the widget to the layout installs it, and the widget then owns it.
	new QVBoxLayout(this);
}

// Destroyed with its window while open: the combo is closed again.
CustomComboBox::PopupWidget::~PopupWidget() {
	// Removing a filter that is not installed does nothing, so this also holds for a popup that
	// was never shown or is already closed.
	qApp->removeEventFilter(this);
	_owner->_popupShown = false;
	_owner->_hovered = false;
}

// Traces the outline clockwise from the top left corner. The offsets of 0.5 put the line on pixel
// centres. The same path serves for painting and for the window shape, so a change here alters
// both.
QPainterPath CustomComboBox::PopupWidget::framePath() const {
	const auto &st = st::defaultComboBox;
	const auto w = qreal(width());
	const auto h = qreal(height());
	const auto r = qreal(st.popupRadius);
	const auto d = 2 * r;
	const auto aw = st.popupArrowWidth;
	const auto ah = qreal(st.popupArrowHeight);
	const auto halfArrow = qreal(aw / 2);
	const auto right = (_arrowDirection == ArrowRight);
	const auto square = [&](qreal x, qreal y) {
		return QRectF(x, y, d, d);
	};

	auto path = QPainterPath();
	// Opened below, the body starts at y = ah and the arrow uses the strip above it. For a left
	// arrow 12 wide and 6 high the base runs from x = 12 to 24 at y = 6, with the tip at (18,
	// 0.5).
	if (_openBelow == 1) {
		path.moveTo(r, ah);
		if (right) {
			path.lineTo(w - 2 * aw - r, ah);
			path.lineTo(w - 2 * aw - r + halfArrow, 0.5);
			path.lineTo(w - aw - r, ah);
		} else {
			path.lineTo(aw, ah);
			path.lineTo(aw + halfArrow, 0.5);
			path.lineTo(2 * aw, ah);
		}
		path.lineTo(w - r, ah);
		// Angles count anticlockwise from three o'clock, so a start of 90 with a sweep of -90
		// rounds the top right corner clockwise.
		path.arcTo(square(w - d - 0.5, ah), 90, -90);
		path.lineTo(w - 0.5, h - r);
		path.arcTo(square(w - d - 0.5, h - d - 0.5), 0, -90);
		path.lineTo(r, h - 0.5);
		path.arcTo(square(0.5, h - d - 0.5), 270, -90);
		path.lineTo(0.5, r + ah);
		path.arcTo(square(0.5, ah), 180, -90);
	} else {
		// Any other value of _openBelow puts the arrow strip at the bottom. Its points run from
		// right to left there, to keep the path clockwise.
		path.moveTo(r, 0.5);
		path.lineTo(w - r, 0.5);
		path.arcTo(square(w - d, 0.5), 90, -90);
		path.lineTo(w - 0.5, h - r - ah);
		path.arcTo(square(w - d - 0.5, h - d - ah), 0, -90);
		if (right) {
			path.lineTo(w - aw, h - ah);
			path.lineTo(w - aw - halfArrow, h - 0.5);
			path.lineTo(w - 2 * aw, h - ah);
		} else {
			path.lineTo(2 * aw, h - ah);
			path.lineTo(aw + halfArrow, h - 0.5);
			path.lineTo(aw, h - ah);
		}
		path.lineTo(r, h - ah);
		path.arcTo(square(0.5, h - d - ah), 270, -90);
		path.lineTo(0.5, r);
		path.arcTo(square(0.5, 0.5), 180, -90);
	}
	path.closeSubpath();
	return path;
}

// Sees the events of every object in the application while the popup is shown. It returns false
// throughout, so a press that closes the popup still reaches its target.
bool CustomComboBox::PopupWidget::eventFilter(QObject *watched, QEvent *e) {
	if (e->type() == QEvent::Move) {
		const auto &check = MainWindowCheck();
		if (check && watched && check(watched)) {
			close();
		}
	} else if (e->type() == QEvent::MouseButtonPress && isVisible()) {
		const auto mouse = dynamic_cast<QMouseEvent*>(e);
		const auto global = mouse
			? mouse->screenPos().toPoint()
			: QCursor::pos();
		// A press on the combo is left to the combo's own handling. Qt can deliver one press to
		// the window and then to the widget; after close() the isVisible() test stops a second
		// round.
		if (!widgetContainsGlobalPos(this, global)
			&& !widgetContainsGlobalPos(_owner, global)) {
			close();
		}
	}
	return false;
}

void CustomComboBox::PopupWidget::enterEvent(QEvent *e) {
	// The list needs the focus to receive arrow keys and Return. An editable combo keeps it in the
	// line edit, so typing goes on while the mouse crosses the popup.
	if (!_owner->_editable) {
		if (const auto list = _owner->_listView.data()) {
			list->setFocus(Qt::OtherFocusReason);
		}
		_owner->clearFocus();
	}
	setCursor(Qt::PointingHandCursor);
	QWidget::enterEvent(e);
}

void CustomComboBox::PopupWidget::leaveEvent(QEvent *e) {
	if (!_owner->_editable) {
		if (const auto list = _owner->_listView.data()) {
			list->clearFocus();
		}
		_owner->setFocus(Qt::OtherFocusReason);
	}
	setCursor(Qt::ArrowCursor);
	QWidget::leaveEvent(e);
}

void CustomComboBox::PopupWidget::paintEvent(QPaintEvent *e) {
	const auto &st = st::defaultComboBox;
	{
		// The inner scope ends this painter before the base handler runs, as two painters must not
		// be active on one widget.
		auto p = QPainter(this);
		p.setRenderHint(QPainter::Antialiasing);
		const auto path = framePath();
		if (st.popupBg) {
			p.fillPath(path, QBrush(st.popupBg->c));
		}
		auto pen = QPen(
			st.popupBorderFg ? st.popupBorderFg->c : QColor(),
			st.popupBorderWidth,
			Qt::SolidLine,
			Qt::SquareCap,
			Qt::BevelJoin);
		p.strokePath(path, pen);
	}
	QWidget::paintEvent(e);
}

void CustomComboBox::PopupWidget::showEvent(QShowEvent *e) {
	// The filter and the flag come first, so both owner calls below run with the combo already
	// marked as open.
	qApp->installEventFilter(this);
	_owner->_popupShown = true;
	_owner->updateLineEditInputState();
	_owner->changeComboBoxStatus();
	QWidget::showEvent(e);
	_owner->syncPopupGeometry();
	// framePath depends on the current width and height, so the shape has to follow the geometry
	// update.
	ApplyWindowShape(this, framePath());
}

void CustomComboBox::PopupWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	// A hidden popup needs no shape yet, because showEvent applies it.
	if (isVisible()) {
		ApplyWindowShape(this, framePath());
	}
}

void CustomComboBox::PopupWidget::closeEvent(QCloseEvent *e) {
	handleClosed();
	QWidget::closeEvent(e);
}

// Hidden with its window instead of closed: the same clean-up.
void CustomComboBox::PopupWidget::hideEvent(QHideEvent *e) {
	// close() also hides the window, but closeEvent has cleared the flag by then, so the clean-up
	// does not run twice.
	if (_owner->_popupShown) {
		handleClosed();
	}
	QWidget::hideEvent(e);
}

void CustomComboBox::PopupWidget::handleClosed() {
	qApp->removeEventFilter(this);
	// Both flags are cleared ahead of the owner call that follows each of them, so the combo is
	// refreshed as closed and not hovered.
	_owner->_popupShown = false;
	_owner->updateLineEditInputState();
	_owner->_hovered = false;
	_owner->changeComboBoxStatus();
}

CustomComboBox::ListViewWidget::ListViewWidget(
	CustomComboBox *owner,
	QWidget *parent)
: QListView(parent)
, _owner(owner) {
	// Without this attribute Qt sends no hover events to the view, and the filter below relies on
	// them.
	setAttribute(Qt::WA_Hover);
}

// The policy, not the bar itself: the scroll area would show a hidden
// bar again at its next layout.
void CustomComboBox::ListViewWidget::showScrollBar(bool shown) {
	setVerticalScrollBarPolicy(shown
		? Qt::ScrollBarAsNeeded
		: Qt::ScrollBarAlwaysOff);
}

void CustomComboBox::ListViewWidget::showEvent(QShowEvent *e) {
	showScrollBar(false);
	// The view filters itself, which lets eventFilter see hover and key events before QListView
	// handles them. hideEvent removes the filter again.
	installEventFilter(this);
	QListView::showEvent(e);
}

void CustomComboBox::ListViewWidget::hideEvent(QHideEvent *e) {
	removeEventFilter(this);
	QListView::hideEvent(e);
}

bool CustomComboBox::ListViewWidget::eventFilter(
		QObject *watched,
		QEvent *e) {
	if (watched == this) {
		switch (e->type()) {
		case QEvent::HoverEnter:
			showScrollBar(true);
			break;
		case QEvent::HoverLeave:
			showScrollBar(false);
			break;
		case QEvent::HoverMove: {
			const auto position = static_cast<QHoverEvent*>(e)->pos();
			// The event position is relative to the view, while indexAt expects viewport
			// coordinates. The two differ by the frame.
			const auto index = indexAt(viewport()->mapFrom(this, position));
			// Moves within the current row are skipped, so its handlers do not run for each pixel.
			if (index.isValid() && index != currentIndex()) {
				const auto weak = QPointer<ListViewWidget>(this);
				setCurrentIndex(index);
				// Changing the current row can run handlers that destroy the list. Returning true
				// then ends delivery without using this again.
				if (!weak) {
					return true;
				}
			}
		} break;
		case QEvent::KeyPress: {
			const auto key = static_cast<QKeyEvent*>(e)->key();
			if (key == Qt::Key_Return || key == Qt::Key_Enter) {
				// Activation may destroy the list, the combo or both, so each has its own guard.
				// The popup is hidden only if the combo survived.
				const auto weak = QPointer<ListViewWidget>(this);
				const auto owner = QPointer<CustomComboBox>(_owner);
				owner->activateIndex(
					owner->getHighlightedIndex(QModelIndex()));
				if (owner) {
					owner->hidePopup();
				}
				if (!weak) {
					return true;
				}
			} else if (key == Qt::Key_Escape) {
				_owner->hidePopup();
			}
		} break;
		default:
			break;
		}
	}
	return QListView::eventFilter(watched, e);
}

CustomComboBox::ItemViewDelegate::ItemViewDelegate(QObject *parent)
: QStyledItemDelegate(parent)
, _delegateStyle(st::defaultComboBox) {
}

auto CustomComboBox::ItemViewDelegate::layout(
	const QStyleOptionViewItem &option,
	const QString &text) const -> Layout {
	const auto s16 = style::ConvertScale(16);
	const auto s4 = style::ConvertScale(4);
	const auto s2 = style::ConvertScale(2);
	// The left edge moves in and the bottom edge moves down by s2. At 100% scale a row of 200 by
	// 30 at the origin gives x = 2, width 198 and height 32, and so a room of 178.
	const auto r = option.rect.adjusted(s2, 0, 0, s2);
	const auto room = r.width() - s16 - s4;
	auto result = Layout{ .shownText = text };
	switch (_showIconPosition) {
	case IconRight:
		result.icon = QRect(r.right() - s16, r.y(), s16, r.height());
		result.text = QRect(r.x(), r.y(), room, r.height());
		result.textFlags = option.displayAlignment;
		break;
	case IconAfterText:
	case IconBeforeText: {
		const auto metrics = QFontMetrics(option.font);
		// A row narrower than the icon and gap gives negative room, which is raised to zero before
		// eliding.
		result.shownText = metrics.elidedText(
			text,
			Qt::ElideRight,
			std::max(room, 0));
		const auto advance = metrics.horizontalAdvance(result.shownText);
		// Text and icon are aligned as one block, mirrored for right-to-left layouts. With a text
		// width of 60 the block is 80 wide; centred in the row above it starts at x = 61, with the
		// icon at 125 if it follows the text.
		const auto group = QStyle::alignedRect(
			option.direction,
			option.displayAlignment,
			QSize(advance + s16 + s4, r.height()),
			r);
		if (_showIconPosition == IconAfterText) {
			result.text = QRect(group.x(), group.y(), advance, r.height());
			result.icon = QRect(
				group.x() + advance + s4,
				group.y(),
				s16,
				r.height());
		} else {
			result.icon = QRect(group.x(), group.y(), s16, r.height());
			result.text = QRect(
				group.x() + s16 + s4,
				group.y(),
				advance,
				r.height());
		}
		// The rectangle is exactly as wide as the text and the block is already aligned, so the
		// item's own alignment must not apply twice.
		result.textFlags = Qt::AlignLeft | Qt::AlignVCenter;
	} break;
	case IconLeft:
	default:
		result.icon = QRect(r.x(), r.y(), s16, r.height());
		result.text = QRect(s16 + s4, r.y(), room, r.height());
		result.textFlags = option.displayAlignment;
		break;
	}
	return result;
}

void CustomComboBox::ItemViewDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	auto opt = option;
	// Fills in the font and alignment of this row, which layout needs for measuring and placing.
	initStyleOption(&opt, index);
	const auto icon = index.data(Qt::DecorationRole).value<QIcon>();
	const auto text = index.data(Qt::DisplayRole).toString();
	// Rows without an icon are left to the standard delegate, so the colours and layout below
	// affect rows with an icon. It gets the original option because it fills in its own copy.
	if (icon.isNull()) {
		QStyledItemDelegate::paint(painter, option, index);
		return;
	}
	const auto &st = _delegateStyle;
	const auto selected = (opt.state & QStyle::State_Selected);
	const auto colorOf = [](const style::internal::Color &color) {
		// A colour handle may be empty; an invalid QColor is returned then instead of following a
		// null pointer.
		return color ? color->c : QColor();
	};
	// The view goes on with the same painter for the next rows, so pen, brush and hints must be
	// restored.
	painter->save();
	painter->setRenderHint(QPainter::Antialiasing);
	painter->setRenderHint(QPainter::SmoothPixmapTransform);
	painter->setPen(Qt::NoPen);
	// Selection wins over hover when a row has both states.
	if (selected) {
		painter->setBrush(colorOf(st.itemBgSelected));
		painter->drawRoundedRect(opt.rect, st.popupRadius, st.popupRadius);
	} else if (opt.state & QStyle::State_MouseOver) {
		painter->setBrush(colorOf(st.itemBgHover));
		painter->drawRoundedRect(opt.rect, st.popupRadius, st.popupRadius);
	} else {
		painter->fillRect(opt.rect, colorOf(st.popupBg));
	}
	painter->setPen(colorOf(selected ? st.itemFgSelected : st.itemFg));
	painter->setBrush(Qt::NoBrush);

	const auto placed = layout(opt, text);
	painter->drawText(placed.text, int(placed.textFlags), placed.shownText);
	// Disabled comes before selected, so a disabled row shows a disabled icon even while it is the
	// current one.
	const auto mode = !(opt.state & QStyle::State_Enabled)
		? QIcon::Disabled
		: selected
		? QIcon::Selected
		: QIcon::Normal;
	icon.paint(painter, placed.icon, Qt::AlignCenter, mode, QIcon::Off);
	painter->restore();
}

} // namespace Ui
