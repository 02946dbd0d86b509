/*
 * Builds three scrolling lists whose middle rows are the chosen hour, minute and second. Row and
 * scroll position are tied: a value sits in row value + kPadding, and the bar's position for it is
 * the value itself, so a change of one is followed by the other. The _selecting flags keep a
 * selection's own scrolling from selecting again. The vertical bars appear on hover through an
 * event filter installed while the widget is shown, and are masked where they would cross the
 * band.
 */
#include "widgets_extra/time_widget.h"

#include "styles/style_widgets.h"
#include "ui/plain_text.h"

#include <QtCore/QEvent>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>

#include <utility>

namespace Ui {
namespace {

// The distance in pixels from the viewport's top or bottom within which a row is dimmed.
constexpr auto kEdge = 6;

const auto kNames = std::array<const char*, 3>{
	"hourListWidget", "minuteListWidget", "secondListWidget",
};
const auto kCounts = std::array<int, 3>{ 24, 60, 60 };

} // namespace

void TimeWidgetListWidgetItemDelegate::paint(
		QPainter *painter,
		const QStyleOptionViewItem &option,
		const QModelIndex &index) const {
	const auto &st = st::timeSelector;
	auto prepared = option;
	initStyleOption(&prepared, index);
	// QStyledItemDelegate::paint() runs initStyleOption() once more on its own copy. The font,
	// alignment and colour set here survive that because the wheel's items carry no such roles of
	// their own.
	prepared.font.setPixelSize(st.font->font.pixelSize());
	prepared.displayAlignment = Qt::AlignCenter;
	auto color = st.itemFg->c;
	if (const auto view = qobject_cast<const QAbstractItemView*>(
			option.widget)) {
		const auto row = option.rect;
		const auto viewport = view->viewport()->rect();
		// With the viewport's top at 0, a row starting at 0 to 5 is dimmed and one starting at 6
		// is not.
		const auto nearTop = row.top() >= viewport.top()
			&& row.top() < viewport.top() + kEdge;
		// With the viewport's bottom at 199, a row ending at 194 to 199 is dimmed.
		const auto nearBottom = row.bottom() <= viewport.bottom()
			&& row.bottom() > viewport.bottom() - kEdge;
		// The edge is tested first, so a dimmed row stays dimmed under the mouse.
		if (nearTop || nearBottom) {
			color = st.itemFgDisabled->c;
		} else if (option.state & QStyle::State_MouseOver) {
			color = st.itemFgSelected->c;
		}
	}
	prepared.palette.setColor(QPalette::Text, color);
	QStyledItemDelegate::paint(painter, prepared, index);
}

TimeWidget::TimeWidget(QWidget *parent)
: QWidget(parent) {
	const auto &st = st::timeSelector;
	setFixedSize(st.width, st.height);

	_band = new QWidget(this);
	_band->setFixedSize(st.headerWidth, st.headerHeight);
	_band->setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(_band, QString("QWidget{background:%1; border-radius:%2px;}")
		.arg(st.itemBgHover->c.name())
		.arg(st.itemRadius));
	_band->setAttribute(Qt::WA_TransparentForMouseEvents);

	const auto layout = new QHBoxLayout(this);
	layout->setSpacing(0);
	layout->setContentsMargins(0, 0, 0, 0);
	for (auto i = 0; i != 3; ++i) {
		const auto wheel = new QListWidget(this);
		const auto empty = [&] {
			const auto item = new QListWidgetItem(QString(), wheel);
			// Having no flags keeps the row from being selected by the user and lets the scroll
			// handler recognise it as padding.
			item->setFlags(Qt::NoItemFlags);
		};
		// Padding lets the first and last values reach the middle. The hour wheel has 3 + 24 + 3 =
		// 30 rows, with 00 in row 3 and 23 in row 26.
		for (auto j = 0; j != kPadding; ++j) {
			empty();
		}
		for (auto value = 0; value != kCounts[i]; ++value) {
			wheel->addItem(QString("%1").arg(value, 2, 10, QChar('0')));
		}
		for (auto j = 0; j != kPadding; ++j) {
			empty();
		}
		const auto name = QString(kNames[i]);
		wheel->setObjectName(name);
		// Hover events, on which eventFilter() depends, are sent to widgets with this attribute.
		wheel->setAttribute(Qt::WA_Hover);
		wheel->setSpacing(st.itemSpacing);
		wheel->setFixedSize(st.columnWidth, st.columnHeight);
		wheel->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
		Ui::SetStyleSheet(wheel->verticalScrollBar(), QString(
			"QScrollBar{background:transparent;width:%1px;height:%2px;"
			"border-radius:%3px;}"
			"QScrollBar::handle:vertical{background:#EBEBEB;}"
			"QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical"
			"{background:none;}"
			"QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical"
			"{height:0px;}"
		).arg(style::ConvertScale(6))
			.arg(style::ConvertScale(32))
			.arg(style::ConvertScale(3)));
		// The object name is %6 and so the last argument, as arg() fills the lowest number first.
		Ui::SetStyleSheet(wheel, QString(
			"QListWidget#%6{background:transparent; padding-left:%1px; "
			"padding-right:%1px; padding-bottom:%1px;}"
			"QListWidget#%6::item{background:transparent; height:%2px; "
			"border:none; border-radius:%3px;}"
			"QListWidget#%6::item:hover{background:%4;}"
			"QListWidget#%6::item:selected{background:transparent;color:%5;}"
		).arg(style::ConvertScale(10))
			.arg(st.itemHeight)
			.arg(st.itemRadius)
			.arg(st.itemBgHover->c.name())
			.arg(st.itemFgSelected->c.name())
			.arg(name));
		wheel->setItemDelegate(new TimeWidgetListWidgetItemDelegate(wheel));
		// Scrolling by item makes the bar's value a row number; the row arithmetic in this class
		// depends on it.
		wheel->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
		wheel->scrollToItem(wheel->item(kPadding), QAbstractItemView::PositionAtCenter);
		layout->addWidget(wheel);
		_wheels[i] = wheel;

		connect(wheel, &QListWidget::itemClicked, this, [=, this](
				QListWidgetItem *item) {
			if (!item) {
				return;
			}
			const auto count = wheel->count();
			// A current row in the padding moves to the nearest value: of the 30 hour rows, row 1
			// becomes 3 and row 28 becomes 26.
			if (wheel->currentRow() < kPadding) {
				selectRow(i, kPadding);
			} else if (wheel->currentRow() >= count - kPadding) {
				selectRow(i, count - kPadding - 1);
			}
			// Brings the clicked row to the middle. The handler below finds the row and the
			// position already matching and returns.
			wheel->verticalScrollBar()->setValue(
				wheel->currentRow() - kPadding);
		});
		connect(wheel->verticalScrollBar(), &QScrollBar::valueChanged, this, [=, this](
				int value) {
			// A row being selected scrolls the wheel: that scroll is ours.
			if (_selecting[i] || value == wheel->currentRow() - kPadding) {
				return;
			}
			const auto item = wheel->item(value + kPadding);
			if (!item || item->flags() == Qt::NoItemFlags) {
				// Never an empty row in the middle: the last value.
				const auto count = wheel->count();
				// For hours this is row 30 - 3 - 1 = 26, and the matching position below is 30 - 6
				// - 1 = 23.
				selectRow(i, count - kPadding - 1);
				wheel->verticalScrollBar()->setValue(count - 2 * kPadding - 1);
			} else {
				selectRow(i, value + kPadding);
			}
		});
	}
	_band->lower();
	applyScrollBarClip();
}

void TimeWidget::selectRow(int index, int row) {
	// The view scrolls to its new current row from inside the selection
	// change; the wheel's scroll handler must not select again meanwhile.
	const auto was = std::exchange(_selecting[index], true);
	_wheels[index]->setCurrentRow(row);
	// The earlier flag is put back, not cleared, so a nested call for the same wheel does not lift
	// the outer guard.
	_selecting[index] = was;
}

// Selecting before scrolling matters: value 7 selects row 10, and the scroll to 7 then finds 10 -
// 3 and selects nothing new. In the other order the scroll handler would do the selecting.
void TimeWidget::setWheel(int index, int value) {
	selectRow(index, value + kPadding);
	_wheels[index]->verticalScrollBar()->setValue(value);
}

void TimeWidget::setTime(QTime time) {
	setTime(time.hour(), time.minute(), time.second());
}

// The seconds wheel keeps its value.
void TimeWidget::setTime(int hours, int minutes) {
	setWheel(0, hours);
	setWheel(1, minutes);
}

void TimeWidget::setTime(int hours, int minutes, int seconds) {
	setTime(hours, minutes);
	setWheel(2, seconds);
}

QTime TimeWidget::selectTime() const {
	const auto value = [&](int index) {
		// The current row is read, not the scroll position. The empty text of a padding row
		// converts to 0, the same result as having no current row.
		const auto item = _wheels[index]->currentItem();
		return item ? item->text().toInt() : 0;
	};
	return QTime(value(0), value(1), value(2), 0);
}

void TimeWidget::applyScrollBarClip() {
	for (const auto wheel : _wheels) {
		const auto bar = wheel->verticalScrollBar();
		// The band's position is in this widget's coordinates, while a mask is in the bar's own.
		const auto band = QRect(
			bar->mapFrom(this, _band->pos()),
			_band->size());
		const auto overlap = band.intersected(bar->rect());
		if (overlap.isEmpty()) {
			// A mask set for an earlier position would otherwise stay.
			bar->clearMask();
		} else {
			// Cutting the overlap out of the bar leaves the band unbroken there.
			bar->setMask(QRegion(bar->rect()).subtracted(overlap));
		}
	}
}

bool TimeWidget::eventFilter(QObject *watched, QEvent *event) {
	if (const auto list = qobject_cast<QListView*>(watched)) {
		if (event->type() == QEvent::HoverEnter) {
			list->verticalScrollBar()->show();
		} else if (event->type() == QEvent::HoverLeave) {
			list->verticalScrollBar()->hide();
		}
	}
	// The result comes from the base class, so the wheel still gets its hover events.
	return QWidget::eventFilter(watched, event);
}

void TimeWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	_band->move(
		0,
		(height() - _band->height()) / 2 - st::timeSelector.itemSpacing);
	// The band has moved, so masks cut for its old place are made again.
	applyScrollBarClip();
}

void TimeWidget::showEvent(QShowEvent *e) {
	for (const auto wheel : _wheels) {
		// The bars start hidden; the filter installed next shows one when the mouse enters its
		// wheel.
		wheel->verticalScrollBar()->hide();
		wheel->installEventFilter(this);
	}
	applyScrollBarClip();
	QWidget::showEvent(e);
}

void TimeWidget::hideEvent(QHideEvent *e) {
	for (const auto wheel : _wheels) {
		wheel->removeEventFilter(this);
	}
	QWidget::hideEvent(e);
}

} // namespace Ui
