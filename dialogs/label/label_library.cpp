/*
 * Shows a grid of labels, by filter or by search, and hands the picked one on. Filter changes lead
 * to updateViewReq() and listReply(), which add pages as the user scrolls; a search leads to
 * searchReq() and searchReply(). Both modes share the grid, the spinner and the no-data picture,
 * so _searchMode, _lastSearchText and _staleLists decide whether a late reply still counts. The
 * filter button and its popup talk to the dialog in small event numbers. Service replies pass
 * through crl::on_main behind a QPointer, so one that comes after the dialog is gone is dropped.
 */
#include "dialogs/label/label_library.h"

#include "core/core_settings.h"
#include "core/global.h"
#include "crl/crl_main_queue.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/dialog_title.h"
#include "dialogs/label/industry_template_size.h"
#include "dialogs/label/label_list.h"
#include "dialogs/label/label_list_item.h"
#include "dialogs/label/label_services.h"
#include "Graphics/graphics_hooks.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "network/data_manager.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>
#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtGui/QMovie>
#include <QtGui/QPainter>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListView>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

#include <algorithm>

namespace Dialog {
namespace {

constexpr auto kInitStep = 10;
// The dialog's size and its list's height in design pixels, the room it
// keeps around it in a small window and the least height it takes there.
constexpr auto kWidth = 840;
constexpr auto kHeight = 540;
constexpr auto kListHeight = 430;
constexpr auto kWindowMargin = 10;
constexpr auto kLeastHeight = 300;

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont Font(int pixels, int weight) {
	auto result = CurrentSettings().defaultFont();
	result.setPixelSize(pixels);
	result.setWeight(weight);
	return result;
}

const auto kDarkText = QStringLiteral(
	"QLabel{background: transparent; border: none; color: #1F2124}");
const auto kGreyText = QStringLiteral(
	"QLabel{background: transparent; border: none; color: #999999}");
const auto kHoverStyle = QStringLiteral(
	"QWidget {background: #FFFFFF; border: 1px solid #1FABA5; border-radius: 4px;}");
const auto kNormalStyle = QStringLiteral(
	"QWidget {background: #FFFFFF; border: 1px solid #EBEBEB; border-radius: 4px;}");
const auto kFilteredStyle = QStringLiteral(
	"QWidget {background: #F4FBFA; border: 1px solid #1FABA5; border-radius: 4px;}");

} // namespace

// The filter button.

LabelLibrary::FilterWidget::FilterWidget(QWidget *parent)
: QWidget(parent)
, _filterIcon(new Ui::IconButton(this, st::lebelFilterBtn))
, _clearIcon(new Ui::IconButton(this, st::lebelFilterClearBtn))
, _text(new Ui::PlainLabel(Lang::details::Current(lng_label_library_filter), this))
, _separator(new Ui::PlainLabel(this)) {
	setAttribute(Qt::WA_StyledBackground);
	setFixedSize(S(108), S(40));
	_text->setFont(Font(S(14), QFont::Normal));
	Ui::SetStyleSheet(_text, kGreyText);
	_text->adjustSize();
	_filterIcon->setFixedSize(st::lebelFilterBtn.width, st::lebelFilterBtn.height);
	_clearIcon->setFixedSize(
		st::lebelFilterClearBtn.width,
		st::lebelFilterClearBtn.height);
	_clearIcon->hide();
	// The events are 1 for the pointer coming, 2 for it leaving, 3 for a press and 4 for clear.
	// The icon is a child that takes its own clicks, so it sends the same 3 as mousePressEvent().
	_filterIcon->assignClickCallback([=, this] {
		_clickOpened = true;
		_events.fire(3);
	});
	_clearIcon->assignClickCallback([=, this] { _events.fire(4); });
	_separator->setObjectName(QStringLiteral("fillLab"));
	Ui::SetStyleSheet(_separator, QStringLiteral(
		"QLabel#fillLab {background: #EBEBEB; border: none;}"));
	_separator->setFixedSize(1, S(20));
	_separator->hide();
	const auto row = new QHBoxLayout(this);
	row->setContentsMargins(S(12), 0, S(7), 0);
	row->setSpacing(S(6));
	row->addWidget(_text, 0, Qt::AlignVCenter);
	row->addStretch();
	row->addWidget(_filterIcon.data(), 0, Qt::AlignVCenter);
	row->addWidget(_separator, 0, Qt::AlignVCenter);
	row->addWidget(_clearIcon.data(), 0, Qt::AlignRight | Qt::AlignVCenter);
	Ui::SetStyleSheet(this, kNormalStyle);
}

Ui::IconButton *LabelLibrary::FilterWidget::clearIcon() const {
	return _clearIcon.data();
}

rpl::producer<int> LabelLibrary::FilterWidget::events() const {
	return _events.events();
}

void LabelLibrary::FilterWidget::setDark(bool dark) {
	Ui::SetStyleSheet(_text, dark ? kDarkText : kGreyText);
}

void LabelLibrary::FilterWidget::mousePressEvent(QMouseEvent *e) {
	// Taken here: the dialog closes the popup on presses that reach it.
	e->accept();
	_clickOpened = true;
	_events.fire(3);
}

// Event 1 makes the dialog call setSelected(true), which sets the plain hover look; the sheet is
// therefore set after it, so that an active filter keeps its colour.
void LabelLibrary::FilterWidget::enterEvent(QEvent *e) {
	setCursor(Qt::PointingHandCursor);
	_filterIcon->setChecked(true);
	_clickOpened = false;
	_events.fire(1);
	Ui::SetStyleSheet(this, _filtered ? kFilteredStyle : kHoverStyle);
	setDark(true);
	QWidget::enterEvent(e);
}

// The leave does not count when a press came before it, or when the pointer went straight down
// from the button: x inside the width and y above 0, with no lower limit, is taken as the way to
// the popup. The button then keeps its dark text and checked icon, and no event 2 goes out.
void LabelLibrary::FilterWidget::leaveEvent(QEvent *e) {
	QWidget::leaveEvent(e);
	if (!e) {
		return;
	}
	const auto p = mapFromGlobal(QCursor::pos());
	if (_clickOpened || (p.x() > 0 && p.x() < width() && p.y() > 0)) {
		setDark(true);
		_filterIcon->setChecked(true);
		Ui::SetStyleSheet(this, _filtered ? kFilteredStyle : kNormalStyle);
	} else if (rect().contains(p)) {
		return;
	} else {
		_events.fire(2);
		unsetCursor();
		_filterIcon->setChecked(false);
		Ui::SetStyleSheet(this, _filtered ? kFilteredStyle : kNormalStyle);
		setDark(_filtered);
	}
}

// Called by the dialog when the popup opens or closes. Deselecting also forgets the press, so that
// the next leave counts again.
void LabelLibrary::FilterWidget::setSelected(bool selected) {
	if (selected) {
		Ui::SetStyleSheet(this, kHoverStyle);
	} else {
		_clickOpened = false;
		Ui::SetStyleSheet(this, _filtered ? kFilteredStyle : kNormalStyle);
	}
	_filterIcon->setChecked(selected);
}

// The clear icon and its separator show only while a filter is set; the flag also chooses the
// resting look that leaving and deselecting go back to.
void LabelLibrary::FilterWidget::setFilterd(bool filtered) {
	_filtered = filtered;
	_clearIcon->setVisible(filtered);
	_separator->setVisible(filtered);
	if (filtered) {
		Ui::SetStyleSheet(this, kFilteredStyle);
		setDark(true);
	} else {
		_filterIcon->setChecked(false);
		setDark(false);
		Ui::SetStyleSheet(this, kNormalStyle);
	}
}

// The popup.

LabelLibrary::CustomWidget::CustomWidget(QWidget *parent) : QWidget(parent) {
	setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget {border: 1px solid #cccccc; background: #ffffff; "
		"border-radius: 4px;}                                         "
		"QLabel {border: none;}"));
	setFixedSize(S(224), S(236));
}

rpl::producer<int> LabelLibrary::CustomWidget::events() const {
	return _events.events();
}

// Hides the popup unless a press pinned it or the pointer leaves upwards within the button's
// width, which is the way back to the button. At a scale of 100% bridge.left() is 224 - 108 = 116,
// so a pointer at (150, -3) keeps the popup and one at (50, -3) hides it.
void LabelLibrary::CustomWidget::leaveEvent(QEvent *e) {
	QWidget::leaveEvent(e);
	if (!e) {
		return;
	}
	const auto p = mapFromGlobal(QCursor::pos());
	const auto towardsButton = (p.x() > bridge.left())
		&& (p.x() < width())
		&& (p.y() < 0);
	if (!pinned && !towardsButton && !rect().contains(p)) {
		hide();
	}
}

void LabelLibrary::CustomWidget::showEvent(QShowEvent *e) {
	QWidget::showEvent(e);
	_events.fire(1);
}

// Hiding clears the pin, whoever asked for it, so the next showing starts unpinned; event 2 lets
// the dialog deselect the button.
void LabelLibrary::CustomWidget::hideEvent(QHideEvent *e) {
	QWidget::hideEvent(e);
	pinned = false;
	_events.fire(2);
}

// The grid.

LabelLibrary::LabelsListView::LabelsListView(QWidget *parent)
: QWidget(parent)
, _layout(new QGridLayout(this))
, _timer(new QTimer(this)) {
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget{background: transparent;  border: none}"));
	_layout->setHorizontalSpacing(S(12));
	_layout->setVerticalSpacing(S(12));
	_layout->setContentsMargins(0, 0, 0, 0);
	_layout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
	_timer->setSingleShot(true);
	connect(_timer, &QTimer::timeout, this, [=, this] { asyncInitLabel(); });
	// Only download events with 0 in first and third place lead to a background being loaded; the
	// second value is used as the index of the card in the grid.
	if (const auto &downloads = LabelServices().downloads) {
		const auto weak = QPointer<LabelsListView>(this);
		downloads(
		) | rpl::start_with_next([=](std::tuple<int, int, int, QString> done) {
			const auto id = std::get<1>(done);
			if (std::get<0>(done) == 0 && std::get<2>(done) == 0) {
				crl::on_main([=] {
					if (weak) {
						weak->loadLabelBg(id);
					}
				});
			}
		}, _cards);
	}
}

int LabelLibrary::LabelsListView::count() const {
	return _layout->count();
}

LabelListItem *LabelLibrary::LabelsListView::card(int index) const {
	if (index < 0 || index >= _layout->count()) {
		return nullptr;
	}
	const auto item = _layout->itemAt(index);
	return item ? dynamic_cast<LabelListItem*>(item->widget()) : nullptr;
}

rpl::producer<Core::Label> LabelLibrary::LabelsListView::labelPicked() const {
	return _picked.events();
}

// Cards are laid out four to a row: card 5, counted from 0, goes to row 1, column 1. They are only
// created here; the timer runs initLabel() for one card at a time, so that a full page does not
// hold up the window.
void LabelLibrary::LabelsListView::addItems(std::vector<Core::Label> labels) {
	_nextInit = _layout->count();
	for (auto &label : labels) {
		const auto card = new LabelListItem(_cardCount, nullptr);
		card->label = std::move(label);
		_layout->addWidget(card, _cardCount / 4, _cardCount % 4);
		++_cardCount;
		card->itemPressEvent(
		) | rpl::start_with_next([=, this](Core::Label picked) {
			AddLabelUsageEvent(
				QStringLiteral("create_label"),
				QString::fromUtf8("选择标签创建"));
			_picked.fire(std::move(picked));
		}, _cards);
	}
	_layout->invalidate();
	updateGeometry();
	update();
	if (_nextInit < _layout->count()) {
		_timer->start(kInitStep);
	}
}

// Initialises one card that is not loaded yet, then starts the timer again while cards remain. The
// spinner started with the request stops once the end of the layout is reached.
void LabelLibrary::LabelsListView::asyncInitLabel() {
	while (_nextInit < _layout->count()) {
		const auto current = card(_nextInit++);
		if (current && !current->loaded()) {
			current->initLabel();
			_layout->invalidate();
			updateGeometry();
			update();
			break;
		}
	}
	if (_nextInit < _layout->count()) {
		_timer->start(kInitStep);
	} else if (owner) {
		owner->stopMovie();
	}
}

// The timer stops first, as the layout it walks is about to be emptied. The cards are deleted at
// once and numbering starts again from 0, so that card numbers stay equal to layout positions.
void LabelLibrary::LabelsListView::clearItems() {
	_timer->stop();
	while (const auto item = _layout->takeAt(0)) {
		if (const auto widget = item->widget()) {
			widget->setParent(nullptr);
			delete widget;
		}
		delete item;
	}
	_cardCount = 0;
	_nextInit = 0;
	_layout->invalidate();
	updateGeometry();
	update();
}

void LabelLibrary::LabelsListView::loadLabelBg(int index) {
	if (const auto current = card(index)) {
		current->loadBg(false);
	}
}

// The dialog.

LabelLibrary::LabelLibrary(const Option &option, QWidget *parent)
: Content(parent)
, _option(option)
, _popup(new CustomWidget(this))
, _filter(new FilterWidget(this))
, _close(new Ui::IconButton(this, st::defaultLabelLibrary.closeButton))
, _back(new Ui::IconButton(this, st::defaultLabelLibrary.backButton))
, _info(new Ui::IconButton(_popup.data(), st::defaultLabelLibrary.helpButton))
, _search(new Ui::SearchLineEdit(this, st::LabelList.searchEdit))
, _title(new Ui::PlainLabel(Lang::details::Current(lng_labelLibrary_title), this))
, _scroll(new QScrollArea(this))
, _grid(new LabelsListView())
, _waiting(new Ui::PlainLabel(this))
, _noDataPicture(new Ui::PlainLabel(this))
, _noDataText(new Ui::PlainLabel(Lang::details::Current(lng_import_data_no_file), this))
, _movie(new QMovie(QStringLiteral(":/Create/waiting.gif"), QByteArray(), this)) {
	// Held for the life of the dialog; the destructor lets go of it.
	Global::blockCheckLabel(true);
	_search->setText(_option.text);
	setAttribute(Qt::WA_TranslucentBackground);

	_title->setFont(Font(S(24), 57));
	Ui::SetStyleSheet(_title, QStringLiteral("color: #1F2124; background: transparent;"));
	_title->adjustSize();

	// The order of 0 printer, 1 paper and 2 category holds for captions, boxes and clear buttons
	// alike, and for the values read in updateViewReq().
	const ushort captions[3] = {
		lng_new_selected_model,
		lng_new_label_type,
		lng_new_label_class,
	};
	for (auto i = 0; i != 3; ++i) {
		_captions[i] = new Ui::PlainLabel(Lang::details::Current(captions[i]), _popup.data());
		_captions[i]->setFont(Font(S(12), QFont::Normal));
		Ui::SetStyleSheet(_captions[i], QStringLiteral("color: #4D4D4D;"));
		_captions[i]->adjustSize();
		_boxes[i] = object_ptr<CustomComboBoxWithClear>(
			new CustomComboBoxWithClear(_popup.data()));
		_boxes[i]->setFont(Font(S(14), QFont::Normal));
		_boxes[i]->setFixedSize(S(200), S(32));
		_clears[i] = object_ptr<Ui::IconButton>(new Ui::IconButton(
			_popup.data(),
			st::defaultLabelLibrary.clearButton));
		_clears[i]->hide();
		_clears[i]->lower();
	}
	_search->setFixedSize(S(304), S(40));
	_scroll->setWidgetResizable(true);
	_scroll->setFixedWidth(S(804));
	Ui::SetStyleSheet(_scroll, QStringLiteral(
		"QScrollArea{border: none;background-color: #ffffff;}"
		"QScrollBar:vertical, QScrollBar:horizontal { width: 6px; height: 6px; "
		"background: transparent; }"
		"QScrollBar::handle { background: #e5e5e5; border-radius: 3px; }"
		"QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; }"));
	_scroll->setWidget(_grid);
	_grid->owner = this;

	_noDataPicture->setFixedSize(S(120), S(120));
	Ui::SetStyleSheet(_noDataPicture, QStringLiteral(
		"background: transparent; border: none;"));
	{
		// The picture at the interface scale, drawn for the screen's ratio.
		const auto factor = style::DevicePixelRatio();
		auto picture = QImage(Ui::imageName(QStringLiteral(":/Create/no_data")));
		if (!picture.isNull()) {
			picture = picture.scaled(
				S(120) * factor,
				S(120) * factor,
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation);
			picture.setDevicePixelRatio(factor);
			_noDataPicture->setPixmap(QPixmap::fromImage(std::move(picture)));
		}
	}
	_noDataPicture->setAlignment(Qt::AlignCenter);
	_noDataText->setFixedSize(S(120), S(20));
	_noDataText->setAlignment(Qt::AlignCenter);
	_noDataText->setWordWrap(true);
	_noDataText->setFont(Font(S(12), 57));
	_waiting->setFixedSize(S(40), S(40));
	Ui::SetStyleSheet(_waiting, QStringLiteral("background: transparent;"));
	_movie->setScaledSize(_waiting->size());
	_waiting->setMovie(_movie);
	_waiting->hide();
	_noDataPicture->hide();
	_noDataText->hide();
}

LabelLibrary::~LabelLibrary() {
	Global::blockCheckLabel(false);
	// Ends the subscriptions to the filter button, the popup and the boxes while the members they
	// use are still there.
	_boxLifetime.destroy();
}

Ui::SearchLineEdit *LabelLibrary::searchEdit() const {
	return _search.data();
}

CustomComboBoxWithClear *LabelLibrary::box(int which) const {
	return _boxes[which].data();
}

Ui::IconButton *LabelLibrary::clearButton(int which) const {
	return _clears[which].data();
}

CustomComboBoxWithClear *LabelLibrary::printerBox() const {
	return box(0);
}

CustomComboBoxWithClear *LabelLibrary::paperBox() const {
	return box(1);
}

CustomComboBoxWithClear *LabelLibrary::categoryBox() const {
	return box(2);
}

LabelLibrary::CustomWidget *LabelLibrary::filterPopup() const {
	return _popup.data();
}

Ui::IconButton *LabelLibrary::backButton() const {
	return _back.data();
}

Ui::IconButton *LabelLibrary::closeButton() const {
	return _close.data();
}

// Gives 10 when the main widget's editorKind() is 2, else -1, also without a main widget; the
// value goes along with list and search requests.
int LabelLibrary::SceneType() {
	const auto &hooks = Graphics::InstalledEditorHooks();
	const auto widget = hooks.mainWidget ? hooks.mainWidget() : nullptr;
	const auto main = dynamic_cast<MainWidget*>(widget);
	return (main && main->editorKind() == 2) ? 10 : -1;
}

// Fits the height to the room in the window, between 300 and 540 at a scale of 100%; the width
// stays. With a stack of 500 and a title of 40 the room is 500 - 40 - 20 = 440, and that is the
// height. Outside a dialog layer, or with no room at all, the full size is used.
QSize LabelLibrary::fittedSize() const {
	const auto wanted = QSize(S(kWidth), S(kHeight));
	const auto layer = dynamic_cast<DialogLayerWidget*>(parentWidget());
	if (!layer) {
		return wanted;
	}
	const auto stack = layer->stack();
	const auto title = layer->title() ? layer->title()->height() : 0;
	const auto room = stack->height() - title - 2 * S(kWindowMargin);
	if (room <= 0) {
		return wanted;
	}
	return QSize(
		wanted.width(),
		std::clamp(room, std::min(S(kLeastHeight), wanted.height()), wanted.height()));
}

// The list gives way by as much as the dialog does: 540 - 430 = 110 belongs to the parts around
// it, so a dialog 440 high has a list of 330.
void LabelLibrary::applySize(QSize size) {
	setSize(size);
	setFixedSize(size);
	_scroll->setFixedHeight(size.height() - S(kHeight - kListHeight));
}

void LabelLibrary::parentResized() {
	Content::parentResized();
	const auto size = fittedSize();
	if (size != this->size()) {
		applySize(size);
	}
}

// Places the parts, subscribes to the replies, starts the first request and then connects the
// filter button and the popup. The service events are subscribed before the request, so that a
// reply that comes at once is not missed.
void LabelLibrary::prepare() {
	applySize(fittedSize());

	// The popup content.
	_captions[0]->move(S(12), S(12));
	_info->setFixedSize(S(14), S(14));
	_info->move(S(16) + _captions[0]->width(), S(12));
	_info->setToolTip(Lang::details::Current(lng_label_library_info));
	_info->show();
	_boxes[0]->move(S(12), S(38));
	_captions[1]->move(S(12), S(88));
	_boxes[1]->move(S(12), S(116));
	_captions[2]->move(S(12), S(164));
	_boxes[2]->move(S(12), S(190));

	// A start text leads to a search, and the spinner and the no-data parts stand higher then.
	const auto empty = _option.text.trimmed().isEmpty();
	_waiting->move(S(366), S(empty ? 294 : 217));
	_noDataPicture->move(S(360), S(empty ? 218 : 136));
	_noDataText->move(S(360), S(empty ? 338 : 256));

	_close->assignClickCallback([=, this] { closeDialog(); });
	_back->assignClickCallback([=, this] {
		// Fetched before closeDialog(), after which this dialog may be gone; nothing below uses
		// its members.
		const auto window = Window::DialogWindow();
		closeDialog();
		if (window) {
			Dialog::show(
				object_ptr<Content>(new LabelList(window)),
				LayerOption::ReplaceShown);
		}
	});

	const auto weak = QPointer<LabelLibrary>(this);
	const auto &services = LabelServices();
	if (services.labelListEvents) {
		services.labelListEvents(
		) | rpl::start_with_next([=](std::tuple<
				bool,
				int,
				int,
				int,
				std::vector<Core::Label>> reply) {
			crl::on_main([=] {
				if (weak) {
					weak->listReply(
						std::get<0>(reply),
						std::get<1>(reply),
						std::get<3>(reply),
						std::get<4>(reply));
				}
			});
		}, lifetime());
	}
	if (services.labelSearchEvents) {
		services.labelSearchEvents(
		) | rpl::start_with_next([=](std::tuple<
				bool,
				QString,
				std::vector<Core::Label>> reply) {
			crl::on_main([=] {
				if (weak) {
					weak->searchReply(
						std::get<0>(reply),
						std::get<1>(reply),
						std::get<2>(reply));
				}
			});
		}, lifetime());
	}
	_search->setPlaceholderText(Lang::details::Current(lng_template_search));
	_search->searchEvent() | rpl::start_with_next([=](QString text) {
		crl::on_main([=] {
			if (weak) {
				weak->searchTriggered(text);
			}
		});
	}, lifetime());
	_grid->labelPicked() | rpl::start_with_next([=, this](Core::Label label) {
		pick(std::move(label));
	}, lifetime());
	connect(
		_scroll->verticalScrollBar(),
		&QScrollBar::valueChanged,
		this,
		[=, this](int value) {
			if (value == _scroll->verticalScrollBar()->maximum()
				&& !_searchMode) {
				updateViewReq(true);
			}
		});

	initBoxData(-2, -2);
	const auto text = _option.text.trimmed();
	if (!text.isEmpty()) {
		searchReq(text, SceneType());
		setSearchRes(true);
	} else {
		setSearchRes(true);
		updateViewReq(false);
	}

	// A popup opened by hovering goes when the pointer leaves; one opened by a press is pinned and
	// stays until something hides it. A press while it is open, even by hovering, closes it.
	_filter->events() | rpl::start_with_next([=, this](int event) {
		switch (event) {
		case 1: viewFilter(true, true); break;
		case 2: viewFilter(false, true); break;
		case 3: {
			// A press on the button: the pointer is on it, not on its way
			// down to the popup, so a close is a close.
			const auto open = _popup->isHidden();
			if (open) {
				viewFilter(true, true);
			} else {
				_filter->setSelected(false);
				_popup->hide();
			}
			_popup->pinned = open;
		} break;
		case 4: clearFilters(); break;
		}
	}, _boxLifetime);
	_popup->events() | rpl::start_with_next([=, this](int event) {
		if (event == 2) {
			_filter->setSelected(false);
		}
	}, _boxLifetime);
	for (auto i = 0; i != 3; ++i) {
		_boxes[i]->getMouseEvent() | rpl::start_with_next([=, this](int value) {
			boxHover(i, value);
		}, _boxLifetime);
		_clears[i]->assignClickCallback([=, this] {
			_clears[i]->hide();
			_boxes[i]->setVisableArrow(true);
			// A change of the index runs the box's own handler.
			_boxes[i]->setCurrentIndex(0);
		});
	}
	_popup->raise();
	_popup->hide();
	_close->setVisible(_option.showClose);
	_back->setVisible(_option.showBack);
	setMouseTracking(true);
}

// Fills the three boxes, each beginning with the row for all, whose data -1 means no filter. A
// machineType of -1 or more returns at once.
void LabelLibrary::initBoxData(int machineType, int unused) {
	Q_UNUSED(unused);
	if (machineType >= -1) {
		return;
	}
	const auto fill = [&](int which, std::vector<std::pair<int, QString>> items) {
		const auto box = _boxes[which].data();
		// Adding the first item to an empty combo moves its index to 0 and emits
		// currentIndexChanged; the block keeps the filling from looking like a choice.
		box->blockSignals(true);
		box->clear();
		box->addItem(Lang::details::Current(lng_all), -1);
		for (const auto &[value, text] : items) {
			box->addItem(text, value);
		}
		box->blockSignals(false);
		connect(
			box,
			qOverload<int>(&QComboBox::currentIndexChanged),
			this,
			[=, this](int) { boxChanged(which); },
			Qt::UniqueConnection);
	};
	auto printers = std::vector<std::pair<int, QString>>();
	if (const auto manager = Data::Manager::instance()) {
		for (const auto &[id, prefix] : manager->machineSerialNumberPrefixs()) {
			printers.emplace_back(id, prefix);
		}
	}
	fill(0, std::move(printers));
	fill(1, {
		{ 1, Lang::details::Current(lng_new_template_continuous_label) },
		{ 2, Lang::details::Current(lng_new_template_gap_label) },
	});
	const auto &types = LabelServices().labelTypes;
	fill(2, types ? types() : std::vector<std::pair<int, QString>>());
}

void LabelLibrary::enableBoxes(bool enabled) {
	for (const auto &box : _boxes) {
		box->setEnabled(enabled);
	}
}

void LabelLibrary::startMovie() {
	_movie->start();
	_waiting->show();
	_waiting->raise();
}

void LabelLibrary::stopMovie() {
	_movie->stop();
	_waiting->hide();
	enableBoxes(true);
}

void LabelLibrary::setSearchRes(bool searchMode) {
	_searchMode = searchMode;
	_scroll->setFixedHeight(height() - S(kHeight - kListHeight));
	_scroll->move(S(32), S(88));
}

// Reads the filters, empties the search field and asks for a page: with more set the next one,
// else page 1 on an emptied grid. _page is the page to ask for next, so _page > _pageCount means
// that the last one has come.
void LabelLibrary::updateViewReq(bool more) {
	const auto value = [&](int which) {
		const auto box = _boxes[which].data();
		const auto data = box->itemData(box->currentIndex());
		return data.isValid() ? data.toInt() : -1;
	};
	const auto machine = value(0);
	const auto paper = value(1);
	const auto type = value(2);
	_filter->setFilterd(machine != -1 || paper != -1 || type != -1);
	if (!_search->text().isEmpty()) {
		const auto blocker = QSignalBlocker(_search.data());
		_search->setText(QString());
	}
	_noDataPicture->hide();
	_noDataText->hide();
	if (!more) {
		_grid->clearItems();
		_page = 1;
		_pageCount = 1;
		if (_listPending) {
			// The reply of the request out now no longer counts.
			++_staleLists;
		}
	} else if (_listPending || _page > _pageCount) {
		// One page at a time, and none past the last.
		return;
	}
	enableBoxes(false);
	startMovie();
	setSearchRes(false);
	const auto &request = LabelServices().requestLabelList;
	if (!request) {
		stopMovie();
		showNoData(true);
		return;
	}
	_listPending = true;
	request(machine, paper, type, _page, kPageSize, SceneType());
}

// Drops the replies of replaced requests by count, then those nobody waits for, then those
// overtaken by a search. If page 1 is out and a filter changes, _staleLists becomes 1, the first
// reply is dropped and the second fills the grid. This counting relies on one reply for each
// request, in the order of the requests.
void LabelLibrary::listReply(
		bool ok,
		int page,
		int total,
		std::vector<Core::Label> labels) {
	Q_UNUSED(page);
	if (_staleLists > 0) {
		--_staleLists;
		return;
	}
	if (!_listPending) {
		return;
	}
	_listPending = false;
	if (_searchMode) {
		// A search was started meanwhile.
		return;
	}
	if (ok) {
		++_page;
		// Rounds up: were the page size 20, 41 labels would make 3 pages.
		_pageCount = (total + kPageSize - 1) / kPageSize;
		if (labels.empty()) {
			_page = 1;
			showNoData(false);
			stopMovie();
		} else {
			_noDataPicture->hide();
			_noDataText->hide();
			_grid->addItems(std::move(labels));
		}
	} else {
		// The spinner stops; a list left empty says why.
		stopMovie();
		if (_grid->count() == 0) {
			showNoData(true);
		}
	}
	enableBoxes(true);
}

// The text is wrapped in a box 400 wide, as high as it needs and at least 20, centred under the
// picture. At a scale of 100% a picture at x 360 and 120 wide gives 360 + (120 - 400) / 2 = 220.
void LabelLibrary::showNoData(bool failed) {
	_noDataText->setText(Lang::details::Current(failed
		? lng_label_library_load_failed
		: lng_import_data_no_file));
	const auto width = S(400);
	_noDataText->setFixedWidth(width);
	_noDataText->setFixedHeight(std::max(
		S(20),
		_noDataText->heightForWidth(width)));
	_noDataText->move(
		_noDataPicture->x() + (_noDataPicture->width() - width) / 2,
		_noDataPicture->y() + _noDataPicture->height());
	_noDataPicture->show();
	_noDataText->show();
}

// An empty text while searching goes back to the list with the filters now in the boxes; in list
// mode it does nothing, as the list is already there. A real search also closes the popup.
void LabelLibrary::searchTriggered(QString text) {
	text = text.trimmed();
	if (text.isEmpty()) {
		if (!_searchMode) {
			return;
		}
		_grid->clearItems();
		setSearchRes(false);
		updateViewReq(false);
		return;
	}
	_popup->hide();
	searchReq(text, SceneType());
	setSearchRes(true);
}

// The text becomes the key that searchReply() compares. A list request still out is turned into a
// stale one: clearing _listPending alone would let its reply be taken for that of a later list
// request.
void LabelLibrary::searchReq(QString text, int sceneType) {
	if (text.isEmpty()) {
		return;
	}
	enableBoxes(false);
	_noDataPicture->hide();
	_noDataText->hide();
	_grid->clearItems();
	startMovie();
	_lastSearchText = text;
	if (_listPending) {
		_listPending = false;
		++_staleLists;
	}
	if (const auto &request = LabelServices().requestLabelSearch) {
		request(text, sceneType);
	} else {
		stopMovie();
		showNoData(true);
	}
}

void LabelLibrary::searchReply(
		bool ok,
		QString text,
		std::vector<Core::Label> labels) {
	if (!_searchMode || text != _lastSearchText) {
		// An older search, or the list was asked for meanwhile.
		return;
	}
	_movie->stop();
	_waiting->hide();
	// Emptied again, so that two replies to a repeated search for the same text do not list the
	// labels twice.
	_grid->clearItems();
	if (ok && !labels.empty()) {
		_grid->addItems(std::move(labels));
	} else {
		showNoData(!ok);
	}
	enableBoxes(true);
}

// A label of type 1 gets a width of 40 before it is cached and stored. The option is copied before
// hideDialog(), after which the dialog and its members may be gone; label is this function's own
// copy.
void LabelLibrary::pick(Core::Label label) {
	if (label.labelType == 1) {
		label.width = 40.f;
	}
	Global::cacheLabel(label);
	Global::insertOrReplaceLabel(label);
	const auto switching = _option.switchLabel;
	Dialog::hideDialog();
	if (switching) {
		Global::notifySwitchLabelChanged(label, false);
	} else {
		// A new document starts from the label without its template name; a switch keeps the name.
		label.templateName = QString();
		Global::notifyCreateLabelChanged(label);
	}
}

// Resets the boxes with their signals blocked, so that one request goes out at the end and not one
// from each box through boxChanged().
void LabelLibrary::clearFilters() {
	{
		const auto blocker = QSignalBlocker(_search.data());
		_search->setText(QString());
	}
	_grid->clearItems();
	setSearchRes(true);
	for (const auto which : { 2, 0, 1 }) {
		const auto box = _boxes[which].data();
		box->blockSignals(true);
		box->setCurrentIndex(0);
		box->blockSignals(false);
		box->setVisableArrow(true);
	}
	for (const auto &clear : _clears) {
		clear->hide();
	}
	updateViewReq(false);
}

// A new choice ends a search: the field is emptied and the list is asked for from page 1. The
// arrow and the stacking of box and clear button are set back first, as the chosen row may now be
// the one without a filter.
void LabelLibrary::boxChanged(int which) {
	{
		const auto blocker = QSignalBlocker(_search.data());
		_search->setText(QString());
	}
	_boxes[which]->setVisableArrow(true);
	_clears[which]->hide();
	_boxes[which]->raise();
	_clears[which]->lower();
	updateViewReq(false);
}

// On 1 the clear button is raised over the box and takes the arrow's place; on any other value it
// is hidden and the arrow returns.
void LabelLibrary::boxHover(int which, int value) {
	if (value == 1) {
		_clears[which]->show();
		_clears[which]->raise();
		_boxes[which]->setVisableArrow(false);
		_boxes[which]->lower();
	} else {
		_clears[which]->hide();
		_boxes[which]->setVisableArrow(true);
	}
}

// A hover over the button of an open popup changes nothing but the button's look. Closing is
// refused while the pointer is below the button and within its width: 4 pixels lie between button
// and popup, and crossing them must not hide it.
void LabelLibrary::viewFilter(bool show, bool unused) {
	Q_UNUSED(unused);
	_filter->setSelected(show);
	const auto button = _filter->geometry();
	if (show) {
		if (!_popup->isHidden()) {
			return;
		}
		_popup->show();
		_popup->raise();
		_popup->move(
			button.x() + button.width() - _popup->width(),
			button.y() + button.height() + 4);
		return;
	}
	const auto c = mapFromGlobal(QCursor::pos());
	if (c.x() > button.x()
		&& c.x() < button.x() + button.width()
		&& c.y() >= button.y() + button.height()) {
		return;
	}
	_popup->hide();
}

// Presses that no child has taken arrive here; one outside the popup hides it, also when it is
// pinned.
void LabelLibrary::mousePressEvent(QMouseEvent *e) {
	Content::mousePressEvent(e);
	if (!_popup->isHidden()
		&& !QRect(_popup->mapToGlobal(QPoint()), _popup->size()).contains(
			e->globalPos())) {
		_popup->hide();
	}
}

void LabelLibrary::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	p.setBrush(Qt::white);
	p.drawRoundedRect(rect(), 8, 8);
}

// Puts each clear button half its own width in from the right edge of its box and in the middle of
// its height. With a box 200 wide at x 12 and a button of 16, q.x() is 12 + 199 = 211 and the
// button goes to 211 - 24 = 187.
void LabelLibrary::placeClearButtons() {
	for (auto i = 0; i != 3; ++i) {
		const auto box = _boxes[i].data();
		const auto clear = _clears[i].data();
		const auto q = box->mapTo(_popup.data(), QPoint(box->width() - 1, 0));
		clear->move(
			int(q.x() - 1.5 * clear->width()),
			q.y() + (box->height() - clear->height()) / 2);
	}
}

void LabelLibrary::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	const auto w = width();
	_back->move(S(24), S(24));
	_title->move(_option.showBack ? S(56) : S(24), S(20));
	_close->move(w - S(48), S(24));
	_filter->move(w - _close->width() - _filter->width() - S(48), S(16));
	_search->move(S(347), S(16));
	// The rectangle is in the popup's coordinates; the popup's leaveEvent() reads its left edge,
	// which is where the button begins.
	_popup->bridge = QRect(
		QPoint(_popup->width() - _filter->width(), 2),
		QPoint(_popup->width() - 1, -9));
	placeClearButtons();
}

} // namespace Dialog
