/*
 * Offers template sizes in a popup under a button, and draws a combo whose border and arrow follow
 * the mouse. ToggleIndustrySizePopup() finds or makes the popup of an anchor and initData() fills
 * it. A press on a row goes through the row's stream to itemPressed(), which moves the mark and
 * fires the selection; the subscriber then hides the popup, unchecks the button and calls the
 * owner. While shown, the popup filters the application's events to catch presses outside. The
 * combo reports hovering and leaves it to its owner to swap the arrow for a clear button.
 */
#include "dialogs/label/industry_template_size.h"

#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/label_services.h"
#include "editor_bars/create_image.h"
#include "lang/lang_instance.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyleFactory>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

namespace {

constexpr auto kRowHeight = 34;
constexpr auto kMaxScroll = 190;

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QString Family() {
	return Dialog::CurrentSettings().defaultFont().family();
}

} // namespace

CustomIndustryTemplateSize::ItemWidget::ItemWidget(Entry entry, QWidget *parent)
: QWidget(parent)
, _entry(std::move(entry))
, _text(new Ui::PlainLabel(this))
, _mark(new Ui::PlainLabel(this)) {
	_text->setText(std::get<2>(_entry));
	setAttribute(Qt::WA_StyledBackground);
	setFixedSize(S(134), S(kRowHeight));
	_text->setFixedSize(S(100), S(kRowHeight));
	_text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_mark->setFixedSize(S(16), S(16));
	_mark->setScaledContents(true);
	const auto ratio = devicePixelRatioF();
	// The picture is made for whole ratios: 1.25 takes factor 1, 2 takes 2 and 3 takes 3, so at a
	// scale of 100% the mark is scaled to 16, 32 or 48 pixels.
	const auto factor = (ratio > 2.5) ? 3 : (ratio > 1.5) ? 2 : 1;
	auto image = createImage(QStringLiteral(":/Homepage/item_selected"));
	if (!image.isNull()) {
		image = image.scaled(
			_mark->width() * factor,
			_mark->height() * factor,
			Qt::KeepAspectRatio,
			Qt::SmoothTransformation);
		image.setDevicePixelRatio(style::DevicePixelRatio());
		_mark->setPixmap(QPixmap::fromImage(image));
	}
	const auto row = new QHBoxLayout(this);
	row->setContentsMargins(S(6), 0, S(8), 0);
	row->setAlignment(Qt::AlignVCenter);
	row->addWidget(_text);
	row->addStretch();
	row->addWidget(_mark);
	setSelected(false);
}

void CustomIndustryTemplateSize::ItemWidget::setSelected(bool selected) {
	_selected = selected;
	Ui::SetStyleSheet(_text, selected
		? QStringLiteral("QLabel { font-family: \"%1\"; font-size: %2px; "
			"font-weight: bold; color: #1FABA5; background: #F7F7F7; }")
			.arg(Family()).arg(S(13))
		: QStringLiteral("QLabel { font-family: \"%1\"; font-size: %2px; "
			"font-weight: normal; color: #1F2124; background: transparent; }")
			.arg(Family()).arg(S(13)));
	_mark->setVisible(selected);
	applyBackground(selected);
}

void CustomIndustryTemplateSize::ItemWidget::applyBackground(bool highlighted) {
	Ui::SetStyleSheet(this, highlighted
		? QStringLiteral("CustomIndustryTemplateSize--ItemWidget, QWidget "
			"{ background: #F7F7F7; }")
		: QStringLiteral("QWidget { background: #ffffff; }"));
}

auto CustomIndustryTemplateSize::ItemWidget::pressEvent() const
-> rpl::producer<Entry> {
	return _presses.events();
}

void CustomIndustryTemplateSize::ItemWidget::mousePressEvent(QMouseEvent *e) {
	// A pick may rebuild the rows or take the popup away: it runs after
	// the press, and the press ends here, so that Qt hands it to no parent
	// of a freed row.
	e->accept();
	// The row is the timer's context, so a row deleted before the timer fires sends nothing, and
	// the entry travels by value.
	QTimer::singleShot(0, this, [this, entry = _entry] {
		_presses.fire_copy(entry);
	});
}

void CustomIndustryTemplateSize::ItemWidget::enterEvent(QEvent *e) {
	setCursor(Qt::PointingHandCursor);
	applyBackground(true);
	QWidget::enterEvent(e);
}

void CustomIndustryTemplateSize::ItemWidget::leaveEvent(QEvent *e) {
	unsetCursor();
	if (!_selected) {
		applyBackground(false);
	}
	QWidget::leaveEvent(e);
}

// The list is empty until initData() runs. The content widget gets its owner from setWidget(), and
// the explicit hide() keeps the popup from appearing together with its parent.
CustomIndustryTemplateSize::CustomIndustryTemplateSize(
	QWidget *parent,
	QWidget *anchor,
	std::function<void()> uncheck)
: QWidget(parent)
, _header(new Ui::PlainLabel(this))
, _scroll(new QScrollArea(this))
, _content(new QWidget())
, _rows(new QVBoxLayout(_content))
, _anchor(anchor)
, _uncheck(std::move(uncheck)) {
	setAttribute(Qt::WA_StyledBackground);
	setFixedWidth(S(140));
	setObjectName(QStringLiteral("CustomIndustryTemplateSize"));
	Ui::SetStyleSheet(this, QStringLiteral(
		"#CustomIndustryTemplateSize { background: #ffffff; "
		"border: 1px solid #E6EBE9; border-radius: 4px; }"
		"QScrollBar:vertical { width: 6px; background: transparent; }"
		"QScrollBar::handle:vertical { background: #e5e5e5; "
		"border-radius: 3px; }"
		"QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical "
		"{ height: 0px; }"));
	_header->setText(Lang::details::Current(lng_msg_1_8_0_19).arg(
		Dialog::CurrentSettings().isUnitsOfLengthMM()
			? QStringLiteral("mm")
			: QStringLiteral("in")));
	_header->setFixedSize(S(134), S(26));
	_header->setMargin(S(6));
	Ui::SetStyleSheet(_header, QStringLiteral(
		"QLabel { font-family: \"%1\"; font-size: %2px; color: #53565A; }")
		.arg(Family()).arg(S(10)));
	_content->setFixedWidth(S(134));
	Ui::SetStyleSheet(_content, QStringLiteral("background: #ffffff;"));
	_rows->setContentsMargins(0, 0, 1, 0);
	_rows->setSpacing(0);
	_scroll->setFrameShape(QFrame::NoFrame);
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setWidget(_content);
	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(S(3), S(3), S(3), S(3));
	column->setSpacing(0);
	column->addWidget(_header);
	column->addWidget(_scroll);
	column->addStretch();
	hide();
}

CustomIndustryTemplateSize::~CustomIndustryTemplateSize() {
	// A popup destroyed while shown no longer gets its own hideEvent(), since this part of the
	// object is gone when QWidget's destructor runs.
	if (_filtering) {
		qApp->removeEventFilter(this);
	}
}

std::vector<CustomIndustryTemplateSize::ItemWidget*>
CustomIndustryTemplateSize::rows() const {
	auto result = std::vector<ItemWidget*>();
	for (auto i = 0; i != _rows->count(); ++i) {
		if (const auto row = dynamic_cast<ItemWidget*>(
				_rows->itemAt(i)->widget())) {
			result.push_back(row);
		}
	}
	return result;
}

// Rebuilds all rows and may be called again on a filled list. The old subscriptions end first, so
// a late press of an old row reaches nobody; the rows go by deleteLater(), as one of them may
// still be handling an event.
void CustomIndustryTemplateSize::initData() {
	_rowsLifetime.destroy();
	while (const auto item = _rows->takeAt(0)) {
		if (const auto widget = item->widget()) {
			widget->hide();
			widget->deleteLater();
		}
		delete item;
	}
	_entries.clear();

	const auto add = [&](Entry entry) {
		_entries.push_back(entry);
		const auto row = new ItemWidget(entry, _content);
		_rows->addWidget(row);
		row->pressEvent() | rpl::start_with_next([=, this](Entry pressed) {
			itemPressed(std::move(pressed), true);
		}, _rowsLifetime);
		return row;
	};
	// The row for all sizes has empty width and height texts and stays first:
	// ToggleIndustrySizePopup() takes entries().front() for it.
	const auto all = Entry(QString(), QString(), Lang::details::Current(lng_all));
	add(all)->setSelected(true);
	_current = all;
	if (const auto &sizes = Dialog::LabelServices().industrySizes) {
		for (const auto &size : sizes()) {
			add(Entry(size.width, size.height, size.templateSize));
		}
	}
	_rows->addStretch();

	// At a scale of 100% five rows need 5 * 34 + 1 = 171 and show without a scroll bar; six need
	// 205, so the area stops at 190 and scrolls. The popup adds 34 for the 26 of the header and
	// the margins of 3 above and below, which makes 205 and 224.
	const auto n = int(_entries.size());
	const auto content = S(kRowHeight) * n + 1;
	_content->setFixedHeight(content);
	const auto scroll = std::clamp(content, S(kRowHeight), S(kMaxScroll));
	_scroll->setFixedHeight(scroll);
	_scroll->setVerticalScrollBarPolicy((content <= S(kMaxScroll))
		? Qt::ScrollBarAlwaysOff
		: Qt::ScrollBarAsNeeded);
	setFixedHeight(scroll + S(kRowHeight));
}

// Marks the row of an entry and, with fire set, announces it. The marks are set even when the
// entry is the current one, but nothing is fired then, so pressing the chosen row again leaves the
// popup of ToggleIndustrySizePopup() open.
void CustomIndustryTemplateSize::itemPressed(Entry entry, bool fire) {
	for (const auto row : rows()) {
		row->setSelected(row->entry() == entry);
	}
	if (entry == _current) {
		return;
	}
	_current = entry;
	if (fire) {
		_selections.fire_copy(entry);
	}
}

auto CustomIndustryTemplateSize::selectChanged() const
-> rpl::producer<Entry> {
	return _selections.events();
}

void CustomIndustryTemplateSize::customMove(QPoint position) {
	move(position);
}

QString CustomIndustryTemplateSize::headerText() const {
	return _header->text();
}

void CustomIndustryTemplateSize::showEvent(QShowEvent *e) {
	// The filter sits on the whole application, so it is held only while the popup is shown; the
	// flag keeps installing and removing in pairs.
	if (!_filtering) {
		qApp->installEventFilter(this);
		_filtering = true;
	}
	QWidget::showEvent(e);
}

void CustomIndustryTemplateSize::hideEvent(QHideEvent *e) {
	if (_filtering) {
		qApp->removeEventFilter(this);
		_filtering = false;
	}
	QWidget::hideEvent(e);
}

// Closes the popup on a press outside it and lets the press go on to its target. A press on the
// anchor is left alone: a click there that toggles the popup would find it closed already and open
// it again.
bool CustomIndustryTemplateSize::eventFilter(QObject *watched, QEvent *e) {
	if (e->type() == QEvent::MouseButtonPress) {
		const auto press = static_cast<QMouseEvent*>(e);
		const auto global = press->globalPos();
		const auto under = QApplication::widgetAt(global);
		// The filter also sees presses sent to windows, which are no widgets, so the widget under
		// the pointer is preferred to the watched object.
		const auto target = under ? under : qobject_cast<QWidget*>(watched);
		const auto inside = target && (target == this || isAncestorOf(target));
		const auto onAnchor = target && _anchor
			&& (target == _anchor.data() || _anchor->isAncestorOf(target));
		if (target && !inside && !onAnchor) {
			if (_anchor && _uncheck) {
				_uncheck();
			}
			close();
		}
	}
	return QWidget::eventFilter(watched, e);
}

void ToggleIndustrySizePopup(
		QWidget *anchor,
		std::function<void(QString, QString, QString)> chosen) {
	if (!anchor) {
		return;
	}
	const auto window = anchor->window();
	const auto button = QPointer<QAbstractButton>(
		qobject_cast<QAbstractButton*>(anchor));
	const auto check = [=](bool checked) {
		if (button) {
			button->setChecked(checked);
		}
	};
	auto popup = (CustomIndustryTemplateSize*)nullptr;
	for (const auto child : window->children()) {
		const auto candidate = dynamic_cast<CustomIndustryTemplateSize*>(child);
		if (candidate && candidate->anchor() == anchor) {
			popup = candidate;
		}
	}
	if (!popup) {
		popup = new CustomIndustryTemplateSize(window, anchor, [=] {
			check(false);
		});
		popup->initData();
		// Made once with the popup and ended with it, unlike the subscription of a single showing
		// below. Only events with 5 in first place count: a second value of 0 reloads the sizes,
		// and -1 marks the row for all sizes without telling the owner.
		Global::generalNotificationEvents(
		) | rpl::start_with_next([=](std::tuple<int, int, int, QString> v) {
			if (std::get<0>(v) != 5) {
				return;
			} else if (std::get<1>(v) == 0) {
				popup->initData();
			} else if (std::get<1>(v) == -1) {
				// Back to all sizes, as the owner's filter is.
				popup->itemPressed(popup->entries().front(), false);
			}
		}, popup->lifetime());
	}
	if (popup->isVisible()) {
		popup->hide();
		check(false);
		return;
	}
	// Drops the subscription of the showing before. Without this a popup opened three times would
	// run three callbacks for one choice.
	popup->ownerLifetime().destroy();
	popup->selectChanged(
	) | rpl::start_with_next([=](CustomIndustryTemplateSize::Entry entry) {
		popup->hide();
		check(false);
		if (chosen) {
			chosen(
				std::get<0>(entry),
				std::get<1>(entry),
				std::get<2>(entry));
		}
	}, popup->ownerLifetime());
	// These are window coordinates, as the popup is a child of the window: a button 40 high at
	// (100, 20) puts the popup at (100, 64).
	popup->customMove(anchor->mapTo(window, QPoint(0, anchor->height() + 4)));
	popup->show();
	popup->raise();
	check(true);
}

CustomComboBoxWithClear::CustomComboBoxWithClear(QWidget *parent)
: QComboBox(parent)
, _view(new QListView(this)) {
	setObjectName(QStringLiteral("CustomComboBox"));
	if (const auto windows = QStyleFactory::create(QStringLiteral("windows"))) {
		// setStyle() does not take ownership, so the combo becomes the style's parent.
		windows->setParent(this);
		setStyle(windows);
	}
	_view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
	_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	setView(_view);
	applyComboBoxStyle(QStringLiteral("#e0e7e5"), true);
}

CustomComboBoxWithClear::~CustomComboBoxWithClear() = default;

void CustomComboBoxWithClear::applyComboBoxStyle(
		const QString &borderColor,
		bool showArrow) {
	Ui::SetStyleSheet(this, QStringLiteral(
		"QComboBox#CustomComboBox { border: 1px solid %1 !important; }"
		"QComboBox#CustomComboBox::drop-down { border: none; }"
		"QComboBox#CustomComboBox QAbstractItemView { border: 1px solid "
		"#E0E0E0; background: #FFFFFF; outline: none; padding: 0px; }"
		"QComboBox#CustomComboBox QScrollBar:vertical { width: 6px; "
		"border: none; }"
		"QComboBox#CustomComboBox QScrollBar::handle:vertical { background: "
		"#EBEBEB; min-height: 20px; border-radius: 3px; }"
		"QComboBox#CustomComboBox QScrollBar::add-line:vertical, "
		"QComboBox#CustomComboBox QScrollBar::sub-line:vertical "
		"{ height: 0px; }"
		"QComboBox#CustomComboBox QScrollBar::add-page:vertical, "
		"QComboBox#CustomComboBox QScrollBar::sub-page:vertical "
		"{ background: transparent; }"
		"%2"
	).arg(borderColor, showArrow
		? QStringLiteral("QComboBox::down-arrow { width: 16px; height: 16px; }")
		: QStringLiteral("QComboBox::down-arrow { width: 0px; height: 0px; }")));
}

void CustomComboBoxWithClear::setVisableArrow(bool visible) {
	_visableArrow = visible;
	applyComboBoxStyle(
		visible ? QStringLiteral("#e0e7e5") : st::themeColor->c.name(),
		visible);
}

rpl::producer<int> CustomComboBoxWithClear::getMouseEvent() const {
	return _mouse.events();
}

void CustomComboBoxWithClear::wheelEvent(QWheelEvent *e) {
	e->ignore();
}

// Once hovered, further enter events are ignored until a real leave, since moving onto a button
// laid over the combo and back produces them too. With a choice other than index 0 and the arrow
// showing, a 1 asks the owner for the clear button; otherwise the border alone changes.
void CustomComboBoxWithClear::enterEvent(QEvent *e) {
	if (_hovered) {
		return;
	}
	_hovered = true;
	if (currentIndex() != 0 && _visableArrow) {
		_mouse.fire(1);
	} else {
		applyComboBoxStyle(st::themeColor->c.name(), true);
	}
	QComboBox::enterEvent(e);
}

// Moving onto a button laid over the combo also comes as a leave; the pointer is then still inside
// the rectangle, and the hover goes on. The 0 goes out only if the arrow is hidden, that is after
// setVisableArrow(false).
void CustomComboBoxWithClear::leaveEvent(QEvent *e) {
	if (rect().contains(mapFromGlobal(QCursor::pos()))) {
		return;
	}
	_hovered = false;
	if (_visableArrow) {
		applyComboBoxStyle(QStringLiteral("#e0e7e5"), true);
	} else {
		applyComboBoxStyle(QStringLiteral("#e0e7e5"), false);
		_mouse.fire(0);
	}
	QComboBox::leaveEvent(e);
}
