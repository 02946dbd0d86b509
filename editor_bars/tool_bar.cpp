#include "editor_bars/tool_bar.h"

#include "Graphics/Item/item_base.h"
#include "editor_bars/align_view.h"
#include "editor_bars/chrome_services.h"
#include "editor_bars/device_state.h"
#include "editor_bars/tool_bar_button.h"
#include "lang/lang_instance.h"
#include "styles/style_ToolBar.h"
#include "ui/style/style_core.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/toast.h"

#include <QtGui/QPainter>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QScrollBar>

namespace ToolBar {
namespace {

constexpr auto kToastMs = 3000;
constexpr auto kMiddleBarShrink = 4;
constexpr auto kScrollStep = 20;
// The least gaps of a squeezed tool bar (design pixels).
constexpr auto kLeastMargin = 6;
constexpr auto kLeastPadding = 2;
const auto kSeparatorColor = QColor(0xE6, 0xEB, 0xE9);

[[nodiscard]] QPen SeparatorPen() {
	auto pen = QPen(kSeparatorColor);
	pen.setWidth(1);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	return pen;
}

void DrawSeparator(QPainter &p, int x) {
	p.drawLine(
		x,
		int(0.3 * st::toolBarHeight),
		x,
		int(0.7 * st::toolBarHeight));
}

[[nodiscard]] QWidget *MainWindowFor(QWidget *widget) {
	if (const auto window = Chrome::Current().mainWindow()) {
		return window;
	}
	return widget ? widget->window() : nullptr;
}

[[nodiscard]] bool IsLocked(const QPointer<Graphics::Item::Base> &element) {
	return element && element->isLocked();
}

} // namespace

LeftBar::LeftBar(QWidget *parent) : RpWidget(parent) {
	const auto rows = std::array<std::pair<ushort, const style::ToolBarButton*>, 3>{ {
		{ lng_title_file_action_new, &st::toolCreateButton },
		{ lng_toolbar_open, &st::toolOpenButton },
		{ lng_toolbar_save, &st::toolSaveButton },
	} };
	auto index = 0;
	for (const auto &[key, st] : rows) {
		auto button = object_ptr<Button>(
			new Button(this, Lang::details::Current(key), *st));
		const auto command = Index(index++);
		button->assignClickCallback([=, this] { _clicks.fire_copy(command); });
		_buttons.push_back(std::move(button));
	}
	relayoutButtons();
}

Button *LeftBar::button(Index index) const {
	const auto i = int(index);
	return (i >= 0 && i < int(_buttons.size())) ? _buttons[i].data() : nullptr;
}

void LeftBar::relayoutButtons() {
	const auto margin = (_margin >= 0)
		? _margin
		: int(st::LeftBarButtonHMargin);
	auto shown = 0;
	auto sum = 0;
	auto x = margin;
	for (const auto &button : _buttons) {
		if (!button || button->isHidden()) {
			continue;
		}
		++shown;
		sum += button->width();
		button->move(x, st::defaultButtonPosY);
		x += button->width() + margin;
	}
	auto width = shown ? (margin * (shown + 1) + sum) : 0;
	if (st::LeftBarMinWidth > 0) {
		width = std::max(width, int(st::LeftBarMinWidth));
	}
	setFixedWidth(width);
}

void LeftBar::setSqueeze(int margin, bool compact) {
	_margin = margin;
	for (const auto &button : _buttons) {
		if (button) {
			button->setCompact(compact);
		}
	}
	relayoutButtons();
}

int LeftBar::widthFor(int margin, bool compact) const {
	if (margin < 0) {
		margin = st::LeftBarButtonHMargin;
	}
	auto shown = 0;
	auto sum = 0;
	for (const auto &button : _buttons) {
		if (button && !button->isHidden()) {
			++shown;
			sum += button->widthFor(compact);
		}
	}
	auto width = shown ? (margin * (shown + 1) + sum) : 0;
	if (st::LeftBarMinWidth > 0) {
		width = std::max(width, int(st::LeftBarMinWidth));
	}
	return width;
}

void LeftBar::resetPos() {
	relayoutButtons();
}

void LeftBar::setShowSave(bool shown) {
	if (_buttons.size() > 2 && _buttons[2]) {
		_buttons[2]->setVisible(shown);
		relayoutButtons();
	}
}

void LeftBar::enableSave(bool enabled) {
	if (_buttons.size() > 2 && _buttons[2] && !_buttons[2]->isHidden()) {
		_buttons[2]->setDisabled(!enabled);
	}
}

void LeftBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
}

void LeftBar::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

void MiddleBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
}

void MiddleBar::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

MiddleBarItems::MiddleBarItems(QWidget *parent) : RpWidget(parent) {
	_infos = {
		{ Index::Undo, { Lang::details::Current(lng_title_edit_action_undo), &st::toolRevocationButton } },
		{ Index::Redo, { Lang::details::Current(lng_title_edit_action_redo), &st::toolRestoreButton } },
		{ Index::Align, { Lang::details::Current(lng_title_layout_action_align), &st::toolAlignButton } },
		{ Index::Clockwise, { Lang::details::Current(lng_title_layout_action_rotate), &st::toolRotateButton } },
		{ Index::Mirror, { Lang::details::Current(lng_toolbar_mirror), &st::toolMirrorButton } },
		{ Index::Lock, { Lang::details::Current(lng_toolbar_lock), &st::toolLockButton } },
		{ Index::Unlock, { Lang::details::Current(lng_toolbar_unlock), &st::toolUnLockButton } },
	};
	auto x = int(st::defaultButtonPosX);
	for (const auto &[index, info] : _infos) {
		auto button = object_ptr<Button>(new Button(this, info.text, *info.st));
		const auto command = index;
		button->assignClickCallback([=, this] { _clicks.fire_copy(command); });
		button->move(x, st::defaultButtonPosY);
		if (index == Index::Lock) {
			button->hide();
		} else {
			x += button->width() + st::defaultButtonPadding;
		}
		if (index == Index::Align) {
			const auto raw = button.data();
			button->enterCallback = [=, this] {
				if (!raw->isDisabled()) {
					_clicks.fire_copy(Index::Align);
				}
			};
		}
		if (index == Index::Undo || index == Index::Redo) {
			button->setDisabled(true);
		}
		_buttons.emplace(index, std::move(button));
	}
	setFixedWidth(x);
	setFixedHeight(st::toolBarHeight);
	initStatus(0);
}

Button *MiddleBarItems::button(Index index) const {
	const auto i = _buttons.find(index);
	return (i != end(_buttons)) ? i->second.data() : nullptr;
}

void MiddleBarItems::setDisabled(const Index &index, bool disabled) {
	if (const auto found = button(index)) {
		found->setDisabled(disabled);
	}
}

void MiddleBarItems::setVisibled(const Index &index, bool shown) {
	switch (index) {
	case Index::Align: shown = shown && _config.align; break;
	case Index::Clockwise: shown = shown && _config.rotate; break;
	case Index::Mirror: shown = shown && _config.mirror; break;
	case Index::Lock:
	case Index::Unlock: shown = shown && _config.lock; break;
	default: break;
	}
	if (const auto found = button(index)) {
		found->setVisible(shown);
	}
	relayoutVisibleButtons();
}

void MiddleBarItems::applyConfig(const Config &config) {
	_config = config;
	const auto show = [&](Index index, bool shown) {
		if (const auto found = button(index)) {
			found->setVisible(shown);
		}
	};
	show(Index::Align, config.align);
	show(Index::Clockwise, config.rotate);
	show(Index::Mirror, config.mirror);
	if (!config.lock) {
		show(Index::Lock, false);
		show(Index::Unlock, false);
	}
	relayoutVisibleButtons();
}

void MiddleBarItems::initStatus(int unused) {
	Q_UNUSED(unused);
	setDisabled(Index::Clockwise, true);
	setDisabled(Index::Lock, true);
	setDisabled(Index::Unlock, true);
	setDisabled(Index::Mirror, true);
	setDisabled(Index::Align, true);
	setVisibled(Index::Lock, true);
	setVisibled(Index::Unlock, false);
}

void MiddleBarItems::updateStatus(QList<QGraphicsItem*> items) {
	_items = std::move(items);
	_count = _items.size();
	_elements.clear();
	_elements.reserve(_items.size());
	for (const auto item : _items) {
		_elements.emplace_back(Graphics::Item::CovertBaseItem(item));
	}
	setDisabled(Index::Clockwise, _items.isEmpty());
	setDisabled(Index::Align, _items.isEmpty());
	updateLockStatus();
}

void MiddleBarItems::updateLockStatus() {
	if (_items.isEmpty()) {
		initStatus(0);
		return;
	}
	const auto scene = Chrome::Current().currentScene();
	const auto continuous = scene && (scene->currentLabel().labelType == 1);
	setDisabled(Index::Mirror, continuous);
	if (containsLock() || allIsLocked()) {
		setDisabled(Index::Lock, false);
		setDisabled(Index::Unlock, false);
		setVisibled(Index::Unlock, true);
		setVisibled(Index::Lock, false);
	} else {
		setDisabled(Index::Lock, false);
		setDisabled(Index::Unlock, true);
		setVisibled(Index::Unlock, false);
		setVisibled(Index::Lock, true);
	}
}

bool MiddleBarItems::containsLock() const {
	return std::any_of(_elements.begin(), _elements.end(), IsLocked);
}

bool MiddleBarItems::allIsLocked() const {
	return std::all_of(_elements.begin(), _elements.end(), IsLocked);
}

void MiddleBarItems::setSqueeze(int padding, bool compact) {
	_padding = padding;
	for (const auto &[index, button] : _buttons) {
		if (button) {
			button->setCompact(compact);
		}
	}
	relayoutVisibleButtons();
}

int MiddleBarItems::widthFor(int padding, bool compact) const {
	if (padding < 0) {
		padding = st::defaultButtonPadding;
	}
	auto x = int(st::defaultButtonPosX);
	for (const auto index : { Index::Undo, Index::Redo, Index::Align, Index::Clockwise, Index::Mirror }) {
		const auto found = button(index);
		if (found && !found->isHidden()) {
			x += found->widthFor(compact) + padding;
		}
	}
	const auto lock = button(Index::Lock);
	const auto unlock = button(Index::Unlock);
	if (_config.lock && lock && unlock) {
		x += std::max(lock->widthFor(compact), unlock->widthFor(compact))
			+ padding;
	}
	return std::max(x, int(st::defaultButtonPosX));
}

void MiddleBarItems::relayoutVisibleButtons() {
	const auto padding = (_padding >= 0)
		? _padding
		: int(st::defaultButtonPadding);
	auto x = int(st::defaultButtonPosX);
	const auto y = int(st::defaultButtonPosY);
	for (const auto index : { Index::Undo, Index::Redo, Index::Align, Index::Clockwise, Index::Mirror }) {
		const auto found = button(index);
		if (found && !found->isHidden()) {
			found->move(x, y);
			x += found->width() + padding;
		}
	}
	const auto lock = button(Index::Lock);
	const auto unlock = button(Index::Unlock);
	const auto lockShown = lock && !lock->isHidden();
	const auto unlockShown = unlock && !unlock->isHidden();
	if (lockShown) {
		lock->move(x, y);
	}
	if (unlockShown) {
		unlock->move(x, y);
	}
	if (lockShown || unlockShown) {
		x += (lockShown ? lock->width() : unlock->width()) + padding;
	}
	setFixedWidth(std::max(x, int(st::defaultButtonPosX)));
}

QPoint MiddleBarItems::getPoint(int mode, Index index) const {
	const auto found = button(index);
	if (!found) {
		return QPoint();
	}
	const auto position = found->pos();
	if (mode != 1) {
		return position;
	}
	const auto window = MainWindowFor(const_cast<MiddleBarItems*>(this));
	return window
		? window->mapFromGlobal(mapToGlobal(position))
		: position;
}

void MiddleBarItems::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), QColor(0xFF, 0xFF, 0xFF));
}

void MiddleBarItems::mouseMoveEvent(QMouseEvent *e) {
	Q_UNUSED(e);
}

void MiddleBarItems::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
}

RightBar::RightBar(QWidget *parent)
: RpWidget(parent)
, _state(new DeviceState(this))
, _print(new Ui::IconButton(
	this,
	st::printButton,
	Lang::details::Current(lng_print_title),
	Qt::AlignRight,
	Ui::RadiusPosition::All)) {
	_state->show();
}

RightBar::~RightBar() = default;

Ui::IconButton *RightBar::printButton() const {
	return _print.data();
}

DeviceState *RightBar::deviceState() const {
	return _state.data();
}

void RightBar::showDeviceView() {
	if (_state) {
		_state->viewDevices(false);
	}
}

void RightBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setPen(SeparatorPen());
	DrawSeparator(p, 0);
}

void RightBar::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
	if (_state) {
		_state->move(st::rightBarStatePosX, st::defaultButtonPosY);
	}
	if (_print) {
		_print->move(
			st::rightBarPrintPosX,
			st::defaultButtonPosY + st::defaultToolBarButton.iconPosition.y());
	}
}

ToolBar::ToolBar(QWidget *parent)
: RpWidget(parent)
, _leftBar(new LeftBar(this))
, _middleBar(new MiddleBar(this))
, _rightBar(new RightBar(this))
, _scroll(new QScrollArea(_middleBar.data()))
, _items(new MiddleBarItems(_scroll.data())) {
	_scroll->setWidget(_items.data());
	_scroll->setLayoutDirection(style::RightToLeft()
		? Qt::RightToLeft
		: Qt::LeftToRight);
	_scroll->setFocusPolicy(Qt::NoFocus);
	_scroll->horizontalScrollBar()->setSingleStep(style::ConvertScale(kScrollStep));
	_scroll->verticalScrollBar()->setSingleStep(style::ConvertScale(kScrollStep));
	_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_scroll->setFrameShape(QFrame::NoFrame);
	_scroll->setFrameShadow(QFrame::Plain);
	_scroll->verticalScrollBar()->setDisabled(true);
	_scroll->viewport()->setAutoFillBackground(false);
	_scroll->setAlignment(Qt::AlignCenter);

	setFixedHeight(st::toolBarHeight);
	_leftBar->setFixedHeight(st::toolBarHeight);
	_items->setFixedHeight(st::toolBarHeight);
	_middleBar->setFixedHeight(st::toolBarHeight - kMiddleBarShrink);
	_rightBar->setFixedSize(st::RightBarWidth, st::toolBarHeight);

	_leftBar->clicks() | rpl::start_with_next([=, this](Index index) {
		_clicked.fire_copy(index);
	}, lifetime());
	_items->clicks() | rpl::start_with_next([=, this](Index index) {
		middleCommand(index);
	}, lifetime());
}

ToolBar::~ToolBar() = default;

rpl::producer<Index, rpl::no_error> ToolBar::clicked() const {
	return _clicked.events();
}

auto ToolBar::alignClicks() const
-> rpl::producer<std::tuple<Index, int>, rpl::no_error> {
	return _alignClicks.events();
}

void ToolBar::middleCommand(Index index) {
	// A command needs an open label; without one it does nothing.
	const auto scene = Chrome::Current().currentScene();
	if (!scene) {
		return;
	}
	for (const auto item : scene->selectedItemList(false)) {
		item->clearFocus();
	}
	if (index == Index::Align) {
		alignView();
		Chrome::Current().addUsageEvent(
			QStringLiteral("edit_element_operate"),
			QString::fromUtf8("对齐"),
			QString(),
			QString());
	} else {
		_clicked.fire_copy(index);
	}
}

void ToolBar::applyConfig(const Config &config) {
	_config = config;
	if (_leftBar) {
		_leftBar->setShowSave(config.save);
	}
	if (_items) {
		_items->applyConfig(config);
	}
	layoutBars();
}

void ToolBar::enableSave(bool enabled) {
	if (_leftBar) {
		_leftBar->enableSave(enabled);
	}
}

void ToolBar::updateUndoOrRedo(int flags) {
	setDisabled(Index::Undo, !(flags & 1));
	setDisabled(Index::Redo, !(flags & 2));
}

void ToolBar::setDisabled(const Index &index, bool disabled) {
	if (_items) {
		_items->setDisabled(index, disabled);
	}
}

void ToolBar::setMirrorBtnVisable(bool visible) {
	if (_items) {
		_items->setVisibled(Index::Mirror, visible);
		// One more or one less button: the gaps follow.
		layoutBars();
	}
}

void ToolBar::onSelectedItemsChanged(
		QList<QGraphicsItem*> items,
		bool containsRfid) {
	if (!_items) {
		return;
	} else if (containsRfid) {
		_items->initStatus(0);
		return;
	}
	_items->updateStatus(std::move(items));
}

void ToolBar::alignView() {
	if (!_items) {
		return;
	} else if (_items->containsLock()) {
		Ui::Toast::showToast(
			Chrome::Current().mainWidget(),
			Lang::details::Current(lng_existence_element_locked),
			Ui::Toast::Warning,
			kToastMs);
		return;
	}
	const auto point = _items->getPoint(1, Index::Align);
	const auto popup = new AlignView(_items->count(), MainWindowFor(this));
	popup->move(point + QPoint(-12, 68));
	popup->setAnchor(_items->button(Index::Align));
	popup->raise();
	popup->show();
	// The subscription ends with the popup, so that opened popups leave
	// nothing behind in the tool bar.
	const auto subscription = std::make_shared<rpl::lifetime>();
	QObject::connect(popup, &QObject::destroyed, [subscription] {});
	const auto weak = QPointer<ToolBar>(this);
	popup->clicked() | rpl::start_with_next([=](std::tuple<int, int> choice) {
		const auto [command, group] = choice;
		if (weak) {
			weak->_alignClicks.fire({ Index(command), group });
		}
	}, *subscription);
}

QWidget *ToolBar::middleBar() const {
	return _middleBar.data();
}

RightBar *ToolBar::rightBar() const {
	return _rightBar.data();
}

LeftBar *ToolBar::leftBar() const {
	return _leftBar.data();
}

MiddleBarItems *ToolBar::middleItems() const {
	return _items.data();
}

QScrollArea *ToolBar::scrollArea() const {
	return _scroll.data();
}

void ToolBar::squeezeBars() {
	const auto room = width() - int(st::RightBarWidth);
	const auto need = [&](int margin, int padding, bool compact) {
		return _leftBar->widthFor(margin, compact)
			+ (_items ? _items->widthFor(padding, compact) : 0);
	};
	const auto apply = [&](int margin, int padding, bool compact) {
		_leftBar->setSqueeze(margin, compact);
		if (_items) {
			_items->setSqueeze(padding, compact);
		}
	};
	if (need(-1, -1, false) <= room) {
		apply(-1, -1, false);
		return;
	}
	// The gaps shrink together from the style's towards the least ones,
	// first around buttons of their usual width, then around compact ones.
	const auto margin = int(st::LeftBarButtonHMargin);
	const auto padding = int(st::defaultButtonPadding);
	const auto leastMargin = std::min(margin, style::ConvertScale(kLeastMargin));
	const auto leastPadding = std::min(padding, style::ConvertScale(kLeastPadding));
	const auto steps = std::max(margin - leastMargin, padding - leastPadding);
	const auto gapsAt = [&](int step) {
		const auto part = [&](int from, int least) {
			return least + ((from - least) * (steps - step)) / std::max(steps, 1);
		};
		return std::make_pair(part(margin, leastMargin), part(padding, leastPadding));
	};
	for (const auto compact : { false, true }) {
		for (auto step = 0; step <= steps; ++step) {
			const auto [m, p] = gapsAt(step);
			if (need(m, p, compact) <= room) {
				apply(m, p, compact);
				return;
			}
		}
	}
	// Far narrower than any window: the usual sizes, the middle cut.
	apply(-1, -1, false);
}

void ToolBar::layoutBars() {
	if (!_leftBar) {
		return;
	}
	squeezeBars();
	_leftBar->resetPos();
	const auto middle = std::max(
		width() - _leftBar->width() - int(st::RightBarWidth),
		0);
	if (_middleBar) {
		_middleBar->setFixedWidth(middle);
		_middleBar->move(_leftBar->width(), -1);
	}
	if (_scroll) {
		_scroll->setFixedWidth(middle);
	}
	_leftBar->move(0, 0);
	if (_rightBar) {
		_rightBar->move(width() - st::RightBarWidth, 0);
	}
}

void ToolBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), st::white->c);
	p.setPen(SeparatorPen());
	p.drawLine(0, height() - 1, width() - 1, height() - 1);
	DrawSeparator(p, (_leftBar ? _leftBar->width() : 0) - 3);
}

void ToolBar::resizeEvent(QResizeEvent *e) {
	Q_UNUSED(e);
	layoutBars();
}

} // namespace ToolBar
