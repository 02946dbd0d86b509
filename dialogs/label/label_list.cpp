/*
 * Builds a two-column dialog for starting a new label: custom size and the label library on the
 * left, a search field and one suggested label on the right. prepare() connects the widgets to the
 * services and calls init_installed_label(), which runs again on each printer change and picks the
 * suggestion: the connected printer's label, else the last installed one, else a placeholder, with
 * a help box if no printer is connected. A click ends in pick(), openCustom() or openLibrary().
 * Heights follow the window: parentResized() sets the dialog's height, and lift() turns the
 * missing height into an upward shift that placeItems() and resizeEvent() apply. The help box
 * sizes itself around its hint text.
 */
#include "dialogs/label/label_list.h"

#include "core/core_settings.h"
#include "core/global.h"
#include "crl/crl_main_queue.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/create_label.h"
#include "dialogs/label/label_list_item.h"
#include "dialogs/label/label_services.h"
#include "editor_bars/create_image.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "styles/style_Dialog.h"
#include "styles/style_widgets.h"
#include "ui/painter.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/toast.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QTextLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

namespace Dialog {
namespace {

// Design sizes, before the interface scale; S() turns them into pixels where they are used.
constexpr auto kWidth = 640;
constexpr auto kHeight = 480;
// The help box's height at its least.
constexpr auto kHelpHeight = 100;
// Where the window is lower: the cards rise while a gap of 12 stays under
// the search field, the gap under the lowest card narrows to its last 20.
constexpr auto kLeastGap = 12;
constexpr auto kBottomTrim = 30;
// Kept free both above and below the dialog, so a stack 500 high leaves room for 468 at 100%
// scale.
constexpr auto kRoomMargin = 16;

[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont Font(int pixels, int weight) {
	auto result = QFont();
	result.setPixelSize(S(pixels));
	result.setWeight(weight);
	return result;
}

[[nodiscard]] Ui::PlainLabel *Text(
		QWidget *parent,
		const QString &text,
		int pixels,
		int weight,
		const QString &color) {
	const auto result = new Ui::PlainLabel(text, parent);
	result->setFont(Font(pixels, weight));
	Ui::SetStyleSheet(result, QStringLiteral(
		"QLabel { color: %1; background: transparent; border: none; }"
	).arg(color));
	return result;
}

// The picture fits within a scaled square of the given side and keeps its proportions. An image
// that can't be loaded gives a null pixmap, so the label stays blank.
[[nodiscard]] QPixmap Picture(const QString &name, int size) {
	auto image = createImage(name);
	if (image.isNull()) {
		return QPixmap();
	}
	return QPixmap::fromImage(image.scaled(
		S(size),
		S(size),
		Qt::KeepAspectRatio,
		Qt::SmoothTransformation));
}

// Whether the text broken at the width ends on a line of one word.
[[nodiscard]] bool LoneLastWord(
		const QString &text,
		const QFont &font,
		int width) {
	auto layout = QTextLayout(text, font);
	auto option = QTextOption();
	option.setWrapMode(QTextOption::WordWrap);
	layout.setTextOption(option);
	layout.beginLayout();
	auto last = QString();
	auto count = 0;
	while (true) {
		auto line = layout.createLine();
		if (!line.isValid()) {
			break;
		}
		line.setLineWidth(width);
		last = text.mid(line.textStart(), line.textLength());
		++count;
	}
	layout.endLayout();
	// A text on a single line never counts. The line is trimmed because a broken line can carry
	// its trailing space. A wrapped text without any spaces counts at every width, and wrapTo()
	// then falls back to its widest try.
	return (count > 1) && !last.trimmed().contains(' ');
}

// Whether a line of the text, broken and placed in the box from its top
// left, reaches into the area.
[[nodiscard]] bool LinesMeet(
		const QString &text,
		const QFont &font,
		QRect box,
		QRect area) {
	auto layout = QTextLayout(text, font);
	auto option = QTextOption();
	option.setWrapMode(QTextOption::WordWrap);
	layout.setTextOption(option);
	layout.beginLayout();
	auto y = 0.;
	auto result = false;
	while (true) {
		auto line = layout.createLine();
		if (!line.isValid()) {
			break;
		}
		line.setLineWidth(box.width());
		line.setPosition(QPointF(0., y));
		// Uses the natural width of the line rather than that of the box, so a short last line may
		// stand beside the button even though the label's rectangle overlaps it.
		const auto ink = QRectF(
			box.x(),
			box.y() + y,
			line.naturalTextWidth(),
			line.height()).toAlignedRect();
		result = result || ink.intersects(area);
		y += line.height();
	}
	layout.endLayout();
	return result;
}

} // namespace

LabelList::MoreWidget::MoreWidget(QWidget *parent) : QWidget(parent) {
	// A plain QWidget subclass paints its style sheet background only with this attribute.
	setAttribute(Qt::WA_StyledBackground);
	// The style sheet in applyStyle() selects by this name, which keeps the border off the child
	// labels. Change the two together.
	setObjectName(QStringLiteral("MoreWidget"));
	setFixedSize(S(176), S(72));
	setCursor(Qt::PointingHandCursor);
	const auto icon = new Ui::PlainLabel(this);
	icon->setGeometry(S(16), S(16), S(16), S(16));
	icon->setPixmap(Picture(QStringLiteral(":/Create/optional"), 16));
	const auto text = Text(
		this,
		Lang::details::Current(lng_new_label_view_more),
		14,
		QFont::Normal,
		st::themeColorDisabled->c.name());
	text->setGeometry(S(16), S(30), S(140), S(40));
	text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	text->setWordWrap(true);
	const auto arrow = new Ui::PlainLabel(this);
	arrow->setGeometry(S(144), S(16), S(16), S(16));
	arrow->setPixmap(
		Picture(QStringLiteral(":/Create/direction_right_hover"), 16));
	applyStyle(false);
}

rpl::producer<> LabelList::MoreWidget::clicks() const {
	return _clicks.events();
}

void LabelList::MoreWidget::applyStyle(bool hovered) {
	Ui::SetStyleSheet(this, QStringLiteral(
		"#MoreWidget { background: #ffffff; border: 1px solid %1; "
		"border-radius: 8px; }").arg(hovered
			? st::themeColor->c.name()
			: QStringLiteral("#E6EBE9")));
}

void LabelList::MoreWidget::mousePressEvent(QMouseEvent *e) {
	QWidget::mousePressEvent(e);
	// Fires on the press, not the release, and for the left button alone.
	if (e->button() == Qt::LeftButton) {
		_clicks.fire({});
	}
}

void LabelList::MoreWidget::enterEvent(QEvent *e) {
	applyStyle(true);
	QWidget::enterEvent(e);
}

void LabelList::MoreWidget::leaveEvent(QEvent *e) {
	applyStyle(false);
	QWidget::leaveEvent(e);
}

LabelList::HelpWidget::HelpWidget(QWidget *parent)
: QWidget(parent)
, _connect(new Ui::PushButton(
	Lang::details::Current(lng_new_label_msg3),
	this,
	st::LabelList.tagButton)) {
	setAttribute(Qt::WA_StyledBackground);
	setFixedSize(S(320), S(kHelpHeight));
	Ui::SetStyleSheet(this, QStringLiteral(
		"QWidget{background:#E8F6F6; border: none; border-radius:4px;}"));
	const auto icon = new Ui::PlainLabel(this);
	icon->setGeometry(S(12), S(12), S(20), S(20));
	icon->setPixmap(Picture(QStringLiteral(":/Create/continuous_label"), 20));
	const auto title = Text(
		this,
		Lang::details::Current(lng_new_label_msg1),
		14,
		57,
		QStringLiteral("#1CA6A0"));
	title->adjustSize();
	title->move(S(42), S(12));
	_hint = Text(
		this,
		Lang::details::Current(lng_new_label_msg2),
		12,
		QFont::Normal,
		QStringLiteral("#7BB7B5"));
	_hint->move(S(16), S(40));
	// setOverrideFont() gets a pointer, so the font is static to outlive this constructor. It is
	// assigned on a line of its own because a static initialiser runs once, while the pixel size
	// has to follow the scale at each construction.
	static auto buttonFont = QFont();
	buttonFont = Font(10, QFont::Normal);
	_connect->setOverrideFont(&buttonFont);
	_connect->raise();
	// Has to come last: it measures the hint and the button, so both need their final fonts and
	// texts.
	placeHint();
}

void LabelList::HelpWidget::placeHint() {
	// setFixedHeight() below can send a resize event, which leads back here through resizeEvent();
	// the flag stops that recursion. A later call starts again from the least height, not the
	// present one, so it reaches the same result and no further resize follows.
	if (_placing) {
		return;
	}
	_placing = true;
	// The card grows until the hint's last line stands above its edge.
	// Each height places the button anew; once the lines had to end
	// before the button's column they keep to it, so the height only
	// grows and settles in a pass or two.
	auto card = S(kHelpHeight);
	auto narrow = false;
	for (auto pass = 0; pass != 4; ++pass) {
		_connect->move(
			width() - S(12) - _connect->width(),
			card - S(12) - _connect->height());
		narrow = placeHintLines(narrow);
		// With the hint at 40 and 54 high, 40 + 54 + 12 = 106 exceeds the starting 100, so the
		// card becomes 106 and the next pass places the button 6 lower.
		const auto needed = _hint->y() + _hint->height() + S(12);
		if (needed <= card) {
			break;
		}
		card = needed;
	}
	setFixedHeight(card);
	_connect->move(
		width() - S(12) - _connect->width(),
		height() - S(12) - _connect->height());
	_placing = false;
}

// Lays out the hint for the button's present place and returns whether its lines had to stay left
// of the button. The caller passes that result back in, so a hint once narrowed doesn't widen
// again when the button moves down.
bool LabelList::HelpWidget::placeHintLines(bool narrow) {
	const auto text = _hint->text();
	const auto metrics = _hint->fontMetrics();
	_hint->move(S(16), S(40));
	// A little narrower where the last line would hold a lone word.
	const auto wrapTo = [&](int widest) {
		auto width = widest;
		// For a widest of 260 this tries 260, 256 and so on down to 196, as the bound is 195. If
		// each try leaves a lone word, the widest is kept.
		for (auto w = widest; w >= widest * 3 / 4; w -= S(4)) {
			if (!LoneLastWord(text, _hint->font(), w)) {
				width = w;
				break;
			}
		}
		_hint->setWordWrap(true);
		_hint->setFixedWidth(width);
		_hint->setFixedHeight(_hint->heightForWidth(width));
	};
	// Where the lines are drawn, against the button with a small gap.
	const auto button = _connect->geometry().marginsAdded(
		QMargins(S(6), S(2), 0, 0));
	// The lower bound keeps the width usable when a long button text reaches far to the left.
	const auto column = std::max(button.x() - _hint->x(), S(40));
	if (narrow) {
		wrapTo(column);
		return true;
	} else if (metrics.horizontalAdvance(text) > S(260)) {
		wrapTo(S(260));
	} else {
		_hint->setWordWrap(false);
		// An earlier pass may have fixed the label's width and height; without lifting those
		// limits adjustSize() couldn't return it to its one-line size.
		_hint->setMinimumSize(0, 0);
		_hint->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
		_hint->adjustSize();
	}
	if (LinesMeet(text, _hint->font(), _hint->geometry(), button)) {
		// The lines end before the button's column instead.
		wrapTo(column);
		return true;
	}
	return false;
}

void LabelList::HelpWidget::resizeEvent(QResizeEvent *e) {
	QWidget::resizeEvent(e);
	placeHint();
}

LabelList::LabelList(QWidget *parent)
: Content(parent)
, _parentWidget(parent)
, _close(new Ui::IconButtonOld(this, st::listLabelDialogTitle.closeButton))
, _title(Text(
	this,
	Lang::details::Current(lng_new_label),
	24,
	57,
	QStringLiteral("#1F2124")))
, _customCaption(Text(
	this,
	Lang::details::Current(lng_new_label_custom),
	14,
	57,
	QStringLiteral("#1F2124")))
, _stateCaption(Text(
	this,
	QString(),
	14,
	QFont::Normal,
	QStringLiteral("#1F2124")))
, _search(new Ui::SearchLineEdit(this, st::LabelList.searchEdit))
, _customButton(new QPushButton(this))
, _moreWidget(new MoreWidget(this))
, _labelItem(new LabelListItem(-2, this))
, _identifyItem(new LabelListItem(-1, this))
, _helpWidget(new HelpWidget(this)) {
	_title->adjustSize();
	_customCaption->setFixedWidth(S(120));
	_customCaption->setAlignment(Qt::AlignCenter);
	_customCaption->setWordWrap(true);
	_stateCaption->setFixedSize(S(320), S(20));
	_stateCaption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_stateCaption->setWordWrap(true);
	_customButton->setFixedSize(S(176), S(120));
	_customButton->setCursor(Qt::PointingHandCursor);
	// The pictures of the interface scale: a style sheet's picture is
	// drawn at its own size.
	Ui::SetStyleSheet(_customButton, QStringLiteral(
		"QPushButton { background: #ffffff; image: url(%3);"
		" border: 1px solid #E8ECEA; border-radius: 8px; padding: %1px; }"
		"QPushButton:hover { image: url(%4); "
		"border: 1px solid %2; }").arg(S(40)).arg(st::themeColor->c.name()).arg(
			Ui::imageName(QStringLiteral(":/Create/ic_plus")),
			Ui::imageName(QStringLiteral(":/Create/ic_plus_hover"))));
	_identifyItem->hide();
	_helpWidget->hide();
	// Label checks stay blocked for the life of the dialog; the destructor lifts the block.
	Global::blockCheckLabel(true);
}

// Qt would delete the two items as children only in the base destructor. Deleting them here
// destroys them before the label checks are let through again.
LabelList::~LabelList() {
	delete std::exchange(_labelItem, nullptr);
	delete std::exchange(_identifyItem, nullptr);
	Global::blockCheckLabel(false);
}

Ui::SearchLineEdit *LabelList::searchEdit() const {
	return _search.data();
}

Ui::IconButtonOld *LabelList::closeButton() const {
	return _close.data();
}

void LabelList::prepare() {
	setAttribute(Qt::WA_TranslucentBackground);
	setSize(S(kWidth), S(kHeight));
	setFixedSize(S(kWidth), S(kHeight));

	const auto &services = LabelServices();
	_close->assignClickCallback([=] {
		Dialog::hideDialog();
		// The services are asked for again and no member is used, since hiding may already have
		// destroyed the dialog.
		if (const auto &clear = LabelServices().clearDownloads) {
			clear();
		}
	});
	_search->setPlaceholderText(Lang::details::Current(lng_template_search));
	if (services.downloads) {
		// The posted call isn't bound to lifetime() and can run after the dialog is gone, so it
		// checks a weak pointer first.
		const auto weak = QPointer<LabelListItem>(_labelItem);
		services.downloads(
		) | rpl::start_with_next([=](std::tuple<int, int, int, QString> done) {
			if (std::get<0>(done) == 0 && std::get<2>(done) == 0) {
				crl::on_main([=] {
					if (weak) {
						weak->loadBg(true);
					}
				});
			}
		}, lifetime());
	}
	// Runs once for the first state; the subscription below repeats it whenever the printer
	// changes.
	init_installed_label();
	if (services.printerChanges) {
		const auto weak = QPointer<LabelList>(this);
		services.printerChanges(
		) | rpl::start_with_next([=](rpl::empty_value) {
			crl::on_main([=] {
				if (weak) {
					weak->init_installed_label();
				}
			});
		}, lifetime());
	}
	_moreWidget->clicks() | rpl::start_with_next([=, this](rpl::empty_value) {
		openLibrary(QString());
	}, lifetime());
	_search->searchEvent() | rpl::start_with_next([=, this](QString text) {
		const auto weak = QPointer<LabelList>(this);
		// Posted so that the search field finishes its own event before the library opens, which
		// may take this dialog away. A search of nothing but spaces is ignored.
		crl::on_main([=] {
			if (weak && !text.trimmed().isEmpty()) {
				weak->openLibrary(text.trimmed());
			}
		});
	}, lifetime());
	_labelItem->itemPressEvent(
	) | rpl::start_with_next([=, this](Core::Label label) {
		pick(std::move(label));
	}, lifetime());
	_labelItem->hoverEnabled = true;
	_identifyItem->hoverEnabled = false;
	connect(_customButton, &QPushButton::clicked, this, [=, this] {
		openCustom();
	});
	_helpWidget->connectButton()->assignClickCallback([=, this] {
		if (const auto &show = LabelServices().showPrinterList) {
			show();
		}
		closeDialog();
	});
}

// Chooses what the right column shows. It can run many times, so each outcome sets the visibility
// of the items it depends on.
void LabelList::init_installed_label() {
	const auto &services = LabelServices();
	const auto connected = Main::CurrentPrinterState().connected;
	// The printer is asked for its label only while connected; an unset service counts as no
	// label.
	auto printer = (connected && services.printerLabel)
		? services.printerLabel()
		: std::optional<Core::Label>();
	// A label without a name or with a zero side is passed over in favour of the last installed
	// one. The check comes before the width of type 1 is replaced, so a type 1 label of width 0 is
	// passed over too.
	if (printer
		&& !printer->labelName.isEmpty()
		&& printer->width != 0.f
		&& printer->height != 0.f) {
		if (printer->labelType == 1) {
			printer->width = 40.f;
		}
		_labelItem->initLabel(&*printer);
		_helpWidget->hide();
		setItemWidgetType(-1);
		return;
	}
	const auto last = CurrentSettings().installedLabel();
	if (!last.isEmpty()) {
		auto label = Global::getLabelById(last, false);
		_labelItem->initLabel(&label);
		setItemWidgetType(-2);
		return;
	}
	_labelItem->hide();
	_identifyItem->show();
	_stateCaption->setText(Lang::details::Current(lng_new_label_msg4));
	_stateCaption->show();
	if (connected) {
		// The placeholder is lower beside the help box because it starts lower: 230 + 200 ends at
		// 430, against 145 + 280 = 425 without the box.
		_identifyItem->setFixedSize(S(320), S(280));
		_helpWidget->hide();
	} else {
		_identifyItem->setFixedSize(S(320), S(200));
		_helpWidget->show();
	}
	placeItems();
}

// With a search field 36 high at 100% scale, its bottom is at 56 and the result is 80 - 12 - 56 =
// 12. A taller field gives less, down to 0.
int LabelList::mostLift() const {
	// The help box, the highest item under the search field, stands at 80.
	const auto searchBottom = S(20) + _search->height();
	return std::max(0, S(80) - S(kLeastGap) - searchBottom);
}

// How far the items move up from their design places: the height missing from the full 480, up to
// mostLift(). Past that limit the remaining loss comes out of the gap at the bottom.
int LabelList::lift() const {
	return std::clamp(S(kHeight) - height(), 0, mostLift());
}

// Depends on which items are hidden, so call it after changing visibility as well as after a
// resize. A help box grown from 100 to 120 pushes the caption from 200 to 220 and the placeholder
// from 230 to 250.
void LabelList::placeItems() {
	const auto top = [&](int design) { return S(design) - lift(); };
	const auto identifying = !_identifyItem->isHidden();
	const auto helping = identifying && !_helpWidget->isHidden();
	// Below a help box that grew to hold its hint.
	const auto below = helping
		? std::max(_helpWidget->height() - S(kHelpHeight), 0)
		: 0;
	_stateCaption->move(S(280), top(helping ? 200 : 110) + below);
	_identifyItem->move(S(280), top(helping ? 230 : 145) + below);
	_labelItem->move(S(280), top(145));
	_helpWidget->move(S(280), top(80));
}

// On Qt's offscreen platform the dialog keeps its full design height, whatever the size of its
// parent.
bool LabelList::fitsScreen() const {
	return QGuiApplication::platformName() != QLatin1String("offscreen");
}

void LabelList::parentResized() {
	const auto layer = parentWidget();
	const auto stack = layer ? layer->parentWidget() : nullptr;
	if (!stack || !fitsScreen()) {
		return;
	}
	const auto design = S(kHeight);
	// The lowest card and the bottom gap give up as much as the top gap.
	const auto least = design - mostLift() - S(kBottomTrim);
	// No title or button row on the card: the body is the whole card.
	const auto room = stack->height() - 2 * S(kRoomMargin);
	// With a mostLift() of 12 the least is 480 - 12 - 30 = 438. A stack 500 high gives 468 and a
	// lift of 12; one 460 high would give 428 and is held at 438, so the dialog can then be taller
	// than its room.
	const auto fitted = std::clamp(room, least, design);
	setFixedSize(S(kWidth), fitted);
	setSize(S(kWidth), fitted);
}

// Type -1 stands for the label reported by the printer and -2 for the last installed one;
// _labelItem shows either. pick() reads the type later to name the source in the usage event. The
// placeholder state doesn't pass through here.
void LabelList::setItemWidgetType(int type) {
	_itemWidgetType = type;
	_stateCaption->setText(Lang::details::Current((type == -1)
		? lng_new_label_printer_install
		: lng_new_label_printer_notice));
	_identifyItem->hide();
	_labelItem->show();
	_stateCaption->show();
	placeItems();
}

void LabelList::pick(Core::Label record) {
	if (record.labelType == 1) {
		record.width = 40.f;
	}
	if (record.labelId.isEmpty()) {
		record.labelId = QStringLiteral("0");
	}
	Global::cacheLabel(record);
	Global::insertOrReplaceLabel(record);
	// Cleared after the cache and the stored list were handed the record, so that only the
	// notification carries an empty template name.
	record.templateName = QString();
	// Read before hideDialog(), since the member may be gone once the dialog is hidden.
	const auto detected = (_itemWidgetType == -1);
	Dialog::hideDialog();
	Global::notifyCreateLabelChanged(record);
	AddLabelUsageEvent(
		QStringLiteral("create_label"),
		detected
			? QString::fromUtf8("已识别标签")
			: QString::fromUtf8("最近使用标签"));
}

void LabelList::openCustom() {
	auto record = Core::Label();
	record.isCustom = true;
	record.labelName = Lang::details::Current(lng_new_label_custom);
	record.width = 50.f;
	record.height = 20.f;
	record.labelType = 2;
	Dialog::show(
		object_ptr<Content>(new CreateLabel(record, _parentWidget, false)),
		LayerOption::ReplaceShown);
}

// An empty text opens the library without a search. If the service isn't set, nothing happens.
void LabelList::openLibrary(const QString &text) {
	if (const auto &show = LabelServices().showLabelLibrary) {
		show(text);
	}
}

void LabelList::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(Qt::NoPen);
	const auto radius = 8.;
	const auto split = S(240);
	const auto paint = [&](QRect area, QColor color, bool left) {
		auto path = QPainterPath();
		// The dialog's background is translucent, so the window behind shows through at the
		// rounded outer corners.
		path.addRoundedRect(area, radius, radius);
		// Square corners on the side where the columns meet.
		const auto inner = left
			? QRect(area.right() - int(radius), area.top(), int(radius) + 1, area.height())
			: QRect(area.left(), area.top(), int(radius) + 1, area.height());
		path.addRect(inner);
		// The strip overlaps the rounded rectangle; the default odd-even rule would leave that
		// overlap unfilled.
		path.setFillRule(Qt::WindingFill);
		p.fillPath(path, color);
	};
	paint(QRect(0, 0, split, height()), QColor(0xF7, 0xF7, 0xF7), true);
	paint(QRect(split, 0, width() - split, height()), Qt::white, false);
}

void LabelList::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	_title->move(S(24), S(24));
	_close->move(S(592), S(24));
	_search->move(S(280), S(20));
	// The button and its caption rise with the right column, while the title, close button and
	// search field stay put.
	_customButton->move(S(32), S(112) - lift());
	_customCaption->move(S(65), S(244) - lift());
	// Tied to the bottom edge instead of using lift(): at the full height it stands at 480 - 40 -
	// 72 = 368, and it moves up by each pixel the dialog loses.
	_moreWidget->move(S(32), height() - S(40) - _moreWidget->height());
	placeItems();
}

} // namespace Dialog
