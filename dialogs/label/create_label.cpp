/*
 * Builds the dialog that sets name, size and direction of a custom label and shows a scaled
 * preview of it. The constructor copies the given label into _label, prepare creates the widgets,
 * and init fills them. Edits go into _label as they are made: set_spinbox limits a length, stores
 * it in millimetres and redraws the preview. confirm adds the name, stores the label and announces
 * it after closing. Lengths in the fields and the limits are in the user's unit, lengths in _label
 * are in millimetres.
 */
#include "dialogs/label/create_label.h"

#include "core/core_settings.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/label/label_services.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "main_widget/main_services.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/labels_simple.h"
#include "ui/widgets/plain_label.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "window/dialog_host.h"

#include <QtGui/QPixmap>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>

namespace Dialog {
namespace {

constexpr auto kInch = 25.4;
// Side of the square preview area before interface scaling.
constexpr auto kBox = 250;

// Sizes in this dialog are written for 100% and pass through here; a bare number would not follow
// the interface scale.
[[nodiscard]] int S(int value) {
	return style::ConvertScale(value);
}

[[nodiscard]] QFont Font(int pixels, int weight) {
	auto result = CurrentSettings().defaultFont();
	result.setPixelSize(S(pixels));
	result.setWeight(weight);
	return result;
}

[[nodiscard]] QString InputSheet() {
	return QStringLiteral(
		"QLineEdit, QDoubleSpinBox { border: 1px solid #e0e7e5; "
		"border-radius: 4px; background: #ffffff; color: #1F2124; "
		"padding-left: 8px; }"
		"QLineEdit:hover, QDoubleSpinBox:hover { border: 1px solid %1; }"
	).arg(st::themeColorDisabled->c.name());
}

} // namespace

// Takes over the listed fields only; others, such as isCustom and savedLabelSize, keep their
// defaults until confirm sets them. The label check stays blocked for as long as the dialog
// exists.
CreateLabel::CreateLabel(
	const Core::Label &label,
	QWidget *parent,
	bool closeOnCancel)
: Content(parent)
, _closeOnCancel(closeOnCancel) {
	_label.labelId = label.labelId;
	_label.typeId = label.typeId;
	_label.labelName = label.labelName;
	_label.templateName = label.templateName;
	_label.labelSize = label.labelSize;
	// Labels of type 1 start at a width of 40 mm whatever the given label says.
	_label.width = (label.labelType == 1) ? 40.f : label.width;
	_label.height = label.height;
	_label.editTop = label.editTop;
	_label.editBottom = label.editBottom;
	_label.editLeft = label.editLeft;
	_label.editRight = label.editRight;
	_label.previewUrl = label.previewUrl;
	_label.printBackground = label.printBackground;
	_label.labelType = label.labelType;
	_label.direction = label.direction;
	_label.sceneType = label.sceneType;

	_mm = CurrentSettings().isUnitsOfLengthMM();
	_unitText = _mm ? QStringLiteral("mm") : QStringLiteral("in");
	// The limits are kept in the displayed unit, since set_spinbox compares them with the box's
	// value: 10 to 1000 mm, or about 0.39 to 39.37 in.
	_minLength = _mm ? 10. : 10. / kInch;
	_maxLength = _mm ? 1000. : 1000. / kInch;

	Global::blockCheckLabel(true);
}

// Must undo the block set by the constructor, whichever way the dialog is closed.
CreateLabel::~CreateLabel() {
	Global::blockCheckLabel(false);
}

// Fits the longer side to the box and shortens the other in proportion, rounding down. In a box of
// 250 by 250, 40 by 30 gives 250 by 187 (187.5 cut off). A side of zero or less gives an empty
// size.
QSize CreateLabel::Scaled(int width, int height, QSize box) {
	if (width <= 0 || height <= 0) {
		return QSize(0, 0);
	} else if (width == height) {
		return QSize(box.width(), box.width());
	} else if (width > height) {
		return QSize(
			box.width(),
			int(std::trunc(double(box.width()) * height / width)));
	}
	return QSize(
		int(std::trunc(double(box.height()) * width / height)),
		box.height());
}

// Drops trailing zeros and float noise: 40 gives "40", a stored 50.8f gives "50.8".
QString CreateLabel::SizeNumber(double value) {
	return QString::asprintf("%g", value);
}

// From millimetres to the displayed unit, so in millimetre mode the value passes through
// unchanged.
double CreateLabel::convertLenToIn(double value) const {
	return _mm ? value : value / kInch;
}

// The way back, cut to a tenth of a millimetre: 1.97 in gives 500.38, cut to 500, so 50 mm.
double CreateLabel::convertLenToMm(double value) const {
	return _mm ? value : std::trunc(value * 254.) / 10.;
}

// The widgets exist before init fills them, and the signals are connected last, so filling the
// direction list does not write back into _label.
void CreateLabel::prepare() {
	setAttribute(Qt::WA_TranslucentBackground);
	setSize(S(640), S(440));
	setFixedSize(S(640), S(440));

	_left = new QWidget(this);
	_left->setAttribute(Qt::WA_StyledBackground);
	_left->setGeometry(0, 0, S(360), S(440));
	Ui::SetStyleSheet(_left, QStringLiteral(
		"QWidget { background: #f8f8f8; border-top-left-radius: %1px; "
		"border-bottom-left-radius: %1px; }").arg(S(16)));
	_right = new QWidget(this);
	_right->setAttribute(Qt::WA_StyledBackground);
	_right->setGeometry(S(360), 0, S(280), S(440));
	Ui::SetStyleSheet(_right, QStringLiteral(
		"QWidget { background: #ffffff; border-top-right-radius: %1px; "
		"border-bottom-right-radius: %1px; }").arg(S(16)));

	_title = new Ui::PlainLabel(Lang::details::Current(lng_new_label), _left);
	_title->setFont(Font(24, 57));
	Ui::SetStyleSheet(_title, QStringLiteral("color: #1F2124; background: transparent;"));
	_title->adjustSize();
	_title->move(S(24), S(24));

	_preview = new Ui::PlainLabel(_left);
	_preview->setFixedSize(S(kBox), S(kBox));
	_preview->setAlignment(Qt::AlignCenter);
	Ui::SetStyleSheet(_preview, QStringLiteral("background: transparent;"));
	// Marks 0 to 2 are the height's dimension line and its two end ticks, 3 to 5 the same for the
	// width; setViewLabBg places them.
	for (auto &mark : _marks) {
		mark = new Ui::PlainLabel(_left);
		Ui::SetStyleSheet(mark, QStringLiteral("background: %1;")
			.arg(st::themeColorDisabled->c.name()));
	}
	const auto textSheet = QStringLiteral(
		"color: #4D4D4D; background: transparent;");
	_heightText = new RotatedLabel(_left);
	_heightText->setFont(Font(14, QFont::Normal));
	Ui::SetStyleSheet(_heightText, textSheet);
	_heightText->setFixedWidth(S(22));
	_widthText = new Ui::PlainLabel(_left);
	_widthText->setFont(Font(14, QFont::Normal));
	Ui::SetStyleSheet(_widthText, textSheet);

	// A caption keeps to the column of its field: a longer text is set
	// smaller, down to 11 px, rather than run into its neighbour.
	const auto caption = [&](ushort key, int x, int y, int column) {
		const auto text = Lang::details::Current(key);
		const auto result = new Ui::PlainLabel(text, _right);
		auto font = Font(14, 57);
		// Widths are measured at 14, 13 and 12 px. A text too wide at 12 gets 11 without another
		// measurement, and the fixed geometry then bounds it.
		for (auto pixels = 14; pixels > 11; --pixels) {
			if (QFontMetrics(font).horizontalAdvance(text) <= S(column)) {
				break;
			}
			font = Font(pixels - 1, 57);
		}
		result->setFont(font);
		Ui::SetStyleSheet(result, QStringLiteral("color: #1F2124;"));
		result->setGeometry(S(x), S(y), S(column), S(20));
	};
	_close = new QPushButton(_right);
	_close->setGeometry(S(232), S(24), S(24), S(24));
	_close->setCursor(Qt::PointingHandCursor);
	Ui::SetStyleSheet(_close, QStringLiteral(
		"QPushButton { border: none; border-image: url(:/Create/close.png); }"
		"QPushButton:hover { border-image: url(:/Create/close_hover.png); }"));
	caption(lng_new_label_name, 24, 88, 230);
	_name = new QLineEdit(_right);
	_name->setGeometry(S(24), S(112), S(230), S(40));
	_name->setFont(Font(14, QFont::Normal));
	Ui::SetStyleSheet(_name, InputSheet());
	caption(lng_new_label_width, 24, 168, 110);
	caption(lng_new_label_height, 146, 168, 110);
	const auto spin = [&](int x) {
		const auto result = new Ui::CustomDoubleSpinBox(_right);
		result->setGeometry(S(x), S(192), S(110), S(40));
		return result;
	};
	_width = spin(24);
	_height = spin(146);
	caption(lng_new_label_dir, 24, 248, 230);
	_direction = new Ui::ComboBox(_right);
	_direction->setGeometry(S(24), S(272), S(230), S(40));
	const auto &icons = st::labelInfoStyle;
	const auto direction = [&](ushort key, int data, const style::internal::Image &image) {
		_direction->addItem(
			QIcon(QPixmap::fromImage(image.ensureImage())),
			Lang::details::Current(key),
			data);
	};
	// The list order differs from the stored numbers (0, 2, 1, 3), so the direction has to be read
	// from the item's data and not from its index.
	direction(lng_label_info_direct_top, 0, icons.directionUpIcon);
	direction(lng_label_info_direct_bottom, 2, icons.directionDownIcon);
	direction(lng_label_info_direct_left, 1, icons.directionLeftIcon);
	direction(lng_label_info_direct_right, 3, icons.directionRightIcon);
	_direction->setShowIconPostion(Ui::IconAfterText);

	const auto button = [&](ushort key, QString sheet, QRect geometry) {
		const auto result = new QPushButton(Lang::details::Current(key), _right);
		result->setGeometry(geometry);
		result->setFont(Font(16, QFont::Normal));
		result->setCursor(Qt::PointingHandCursor);
		Ui::SetStyleSheet(result, sheet);
		return result;
	};
	_cancel = button(lng_cancel, QStringLiteral(
		"QPushButton { background: #F0F0F0; color: #4D4D4D; border: none; "
		"border-radius: 4px; }"), QRect(S(24), S(380), S(96), S(36)));
	_ok = button(lng_ok, QStringLiteral(
		"QPushButton { background: %1; color: #ffffff; border: none; "
		"border-radius: 4px; } QPushButton:hover { background: %2; }"
	).arg(st::themeColor->c.name(), st::themeColorHover->c.name()),
		QRect(S(130), S(380), S(124), S(36)));

	init();
	setViewLabBg();

	// editingFinished also comes when a box loses focus, which can happen while the application
	// shuts down; the label is left alone then.
	connect(_width, &QDoubleSpinBox::editingFinished, this, [=, this] {
		if (!Global::isQuitingApp()) {
			set_spinbox(1);
		}
	});
	connect(_height, &QDoubleSpinBox::editingFinished, this, [=, this] {
		if (!Global::isQuitingApp()) {
			set_spinbox(2);
		}
	});
	connect(_ok, &QPushButton::clicked, this, [=, this] { confirm(); });
	connect(_cancel, &QPushButton::clicked, this, [=, this] { cancel(); });
	connect(_close, &QPushButton::clicked, this, [=, this] { closeDialog(); });
	connect(
		_direction,
		&Ui::CustomComboBox::currentIndexChanged,
		this,
		[=, this](int index) {
			const auto data = _direction->itemData(index).toInt();
			// Anything but 1, 2 or 3 counts as 0, also the missing data of an index outside the
			// list.
			_label.direction = (data == 1 || data == 2 || data == 3) ? data : 0;
		});
}

void CreateLabel::init() {
	for (const auto box : { _width, _height }) {
		box->setSuffix(QStringLiteral(" %1").arg(_unitText));
		Ui::SetStyleSheet(box, InputSheet());
		box->setFont(Font(14, QFont::Normal));
		box->setDecimals(_mm ? 0 : 2);
		box->setSingleStep(_mm ? 1. : 0.01);
		// Wider than the allowed range on purpose of the later check: 5 mm can be typed, and
		// set_spinbox then turns it into 10.
		box->setMinimum(0.);
		box->setMaximum(9999.);
	}
	_width->setValue(convertLenToIn(_label.width));
	_height->setValue(convertLenToIn(_label.height));
	// A label without a template name gets the default text followed by the next label number from
	// the settings.
	_name->setText(_label.templateName.isEmpty()
		? QStringLiteral("%1%2").arg(
			Lang::details::Current(lng_new_label_default_label)).arg(
				CurrentSettings().newLabelNumber())
		: _label.templateName);
	// The texts take the label's own length, not the box's rounded value: 25.4 mm stands as 25 in
	// the box and as "25.40mm" beside the preview.
	updateLengthText(1, convertLenToIn(_label.width));
	updateLengthText(2, convertLenToIn(_label.height));
	for (auto i = 0; i != _direction->count(); ++i) {
		if (_direction->itemData(i).toInt() == _label.direction) {
			_direction->setCurrentIndex(i);
			break;
		}
	}
}

// 1 means the width, any other value the height; `shown` is already in the displayed unit. The
// height's text is rotated, so its length in pixels sets the widget's height instead of its width.
void CreateLabel::updateLengthText(int which, double shown) {
	const auto text = QString::number(shown, 'f', 2) + _unitText;
	if (which == 1) {
		_widthText->setText(text);
		_widthText->setFixedWidth(
			_widthText->fontMetrics().horizontalAdvance(text) + S(10));
		_widthText->setFixedHeight(_widthText->sizeHint().height());
	} else {
		_heightText->setText(text);
		_heightText->setFixedHeight(
			_heightText->fontMetrics().horizontalAdvance(text) + S(10));
	}
}

QString CreateLabel::widthText() const {
	return _widthText->text();
}

QString CreateLabel::heightText() const {
	return _heightText->text();
}

void CreateLabel::set_spinbox(int which) {
	if (which == 1) {
		set_spinbox(1, _width->value());
	} else if (which == 2) {
		set_spinbox(2, _height->value());
	}
}

// Takes a length in the displayed unit. One outside the limits is replaced in the box as well, so
// 1200 mm becomes 1000 in both places. setValue does not emit editingFinished, so this does not
// call itself again.
void CreateLabel::set_spinbox(int which, double value) {
	if (which != 1 && which != 2) {
		return;
	}
	const auto box = (which == 1) ? _width : _height;
	if (value > _maxLength) {
		value = _maxLength;
		box->setValue(value);
	} else if (value < _minLength) {
		value = _minLength;
		box->setValue(value);
	}
	if (which == 1) {
		_label.width = float(convertLenToMm(value));
	} else {
		_label.height = float(convertLenToMm(value));
	}
	updateLengthText(which, value);
	// Height comes first here: a label 40 wide and 30 high gives "30mm*40mm".
	_label.labelSize = QStringLiteral("%1mm*%2mm").arg(
		SizeNumber(_label.height),
		SizeNumber(_label.width));
	setViewLabBg();
}

// Keeps the drawn size for setViewLabBg, which needs it for the pixmap and for the marks.
void CreateLabel::getScaled(int width, int height) {
	const auto size = Scaled(width, height, _preview->size());
	_drawnWidth = size.width();
	_drawnHeight = size.height();
}

// Lays out the preview, the marks and both texts from the current size. It has to run after
// updateLengthText, because the texts are centred by their new widths and heights.
void CreateLabel::setViewLabBg() {
	const auto W = S(360);
	const auto H = S(440);
	const auto B = _title->geometry().bottom() + 1;
	// The middle of the space below the title, with a margin of 16 at the sides, rounded to whole
	// pixels. At 100% with the title ending at 60, y is 16 + 60 + 348 / 2 = 250.
	const auto centre = QPoint(
		int(std::floor(S(16) + (W - S(32)) / 2. + 0.5)),
		int(std::floor(S(16) + B + (H - B - S(32)) / 2. + 0.5)));
	_preview->move(centre - QPoint(_preview->width() / 2, _preview->height() / 2));

	getScaled(int(_label.width), int(_label.height));
	auto pixmap = QPixmap(std::max(_drawnWidth, 1), std::max(_drawnHeight, 1));
	pixmap.fill(Qt::white);
	// An empty size clears the preview; the pixmap's minimum of 1 by 1 only keeps its creation
	// valid.
	_preview->setPixmap(_drawnWidth ? pixmap : QPixmap());

	const auto x = _preview->x();
	const auto y = _preview->y();
	const auto P = _preview->width();
	const auto Q = _preview->height();
	// The drawn label is centred in the square, so the marks start at its edge and not at the
	// square's. With 187 drawn of 250, the top is y + 31 and the lower tick y + 218.
	const auto top = y + (Q - _drawnHeight) / 2;
	_marks[0]->setGeometry(x - S(11), top, 1, _drawnHeight);
	_marks[1]->setGeometry(x - S(14), top, S(4), 1);
	_marks[2]->setGeometry(x - S(14), y + (Q + _drawnHeight) / 2, S(4), 1);
	_heightText->move(x - S(32), y + Q / 2 - _heightText->height() / 2);
	const auto left = x + (P - _drawnWidth) / 2;
	_marks[3]->setGeometry(left, top - S(11), _drawnWidth, 1);
	_marks[4]->setGeometry(left, top - S(14), 1, S(4));
	_marks[5]->setGeometry(
		x + _drawnWidth + (P - _drawnWidth) / 2,
		top - S(14),
		1,
		S(4));
	_widthText->move(
		x + (P - _widthText->width()) / 2 + S(20),
		top - S(32));
}

// Takes the size from _label, not from the boxes, so it is the one that last went through
// set_spinbox. An empty name shows a tip and leaves the dialog open.
void CreateLabel::confirm() {
	const auto name = _name->text();
	if (name.isEmpty()) {
		if (Window::DialogWindow()) {
			showTipBox(std::make_unique<TipBox>(
				TipBox::Option{
					.type = 0,
					.title = Lang::details::Current(lng_default_title),
					.info = Lang::details::Current(lng_label_empty_error),
					.confirmText = Lang::details::Current(lng_sure),
				},
				Window::DialogWindow(),
				nullptr,
				nullptr),
				LayerOption::KeepShown);
		}
		return;
	}
	_label.labelName = name;
	_label.templateName = name;
	_label.labelSize = QStringLiteral("%1mm*%2mm").arg(
		SizeNumber(_label.height),
		SizeNumber(_label.width));
	// The same two numbers as labelSize, but with the width first: "40mm*30mm" for 40 wide and 30
	// high.
	_label.savedLabelSize = QStringLiteral("%1mm*%2mm").arg(
		SizeNumber(_label.width),
		SizeNumber(_label.height));
	_label.isCustom = true;
	// A label that came without an id gets "0", so the id is not empty when the label is stored.
	if (_label.labelId.isEmpty()) {
		_label.labelId = QStringLiteral("0");
	}
	Global::cacheLabel(_label);
	Global::insertOrReplaceLabel(_label);
	// A copy, because the notification comes after closeDialog and should not depend on a member
	// of a closed dialog.
	const auto label = _label;
	AddLabelUsageEvent(
		QStringLiteral("create_label"),
		QString::fromUtf8("自定义标签"));
	closeDialog();
	Global::notifyCreateLabelChanged(label);
}

// Goes back to the label list when that service is installed and the caller did not ask for a
// plain close. The close button skips this and just closes.
void CreateLabel::cancel() {
	const auto &picker = Main::InstalledServices().showLabelList;
	if (_closeOnCancel || !picker) {
		closeDialog();
		return;
	}
	// The picker replaces this dialog.
	picker();
}

// Paints nothing: the dialog's background is translucent and the two panels draw the visible area,
// so their rounded corners stay clear.
void CreateLabel::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
}

} // namespace Dialog
