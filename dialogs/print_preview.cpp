// The print preview's construction, its controls per printer model, the
// checks of the Print button and the choices it saves.
#include "dialogs/print_preview.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/research_view.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/print_controls.h"
#include "dialogs/print_offset.h"
#include "dialogs/print_rules.h"
#include "lang/lang_instance.h"
#include "printing/printer_error_handler.h"
#include "printing/usb_printer.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/custom_double_spin_box.h"

#include <QtCore/QFileInfo>
#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtGui/QPixmap>
#include <QtWidgets/QGraphicsItem>
#include <QtWidgets/QLabel>

namespace Ui {

RadioButton::RadioButton(const QString &text, QWidget *parent)
: QRadioButton(text, parent) {
	initParams();
}

void RadioButton::initParams() {
	setFont(QFont());
	// The placeholder appears for both width and height, and replace() fills both, so the
	// indicator stays square.
	const auto size = QString::number(style::ConvertScale(16));
	Ui::SetStyleSheet(this, QString(
		"QRadioButton {   spacing: 4px;   color: #999999;}"
		"QRadioButton:checked {   color: #1F2124;}"
		"QRadioButton::indicator {   image: url(:/Print/radio_normal.png);"
		"   width: %2;   height: %2;}"
		"QRadioButton::indicator:checked {   image: url(:/Print/radio_checked.png);}"
	).replace("%2", size));
	setCursor(Qt::PointingHandCursor);
}

} // namespace Ui

namespace Dialog {
namespace {

[[nodiscard]] QString Text(ushort key) {
	return Lang::details::Current(key);
}

[[nodiscard]] int Scaled(int value) {
	return style::ConvertScale(value);
}

// Takes an unscaled pixel size and scales it itself; passing an already scaled size would scale it
// twice.
[[nodiscard]] QFont InterfaceFont(int pixelSize) {
	auto result = CurrentSettings().defaultFont();
	result.setPixelSize(Scaled(pixelSize));
	result.setWeight(50);
	return result;
}

// The name sits in a fixed array that may be full with no terminating zero, so the length search
// stops at the size of the array.
[[nodiscard]] QString DeviceName(const Ui::Platform::PrinterBaseInfo &info) {
	return QString::fromUtf8(info.deviceName, int(strnlen(info.deviceName, sizeof(info.deviceName))));
}

[[nodiscard]] QString SerialNumber(const Ui::Platform::PrinterBaseInfo &info) {
	return QString::fromUtf8(info.serialNumber, int(strnlen(info.serialNumber, sizeof(info.serialNumber))));
}

[[nodiscard]] QString ReportedLabelName() {
	return Ui::Platform::GetLabelType(PrinterManager()->connection().deviceInfo());
}

} // namespace

// True from the end of the constructor's widget setup until the destructor runs.
bool PrintPreview::isInitPrintView = false;

CopyLineEdit::CopyLineEdit(QWidget *parent)
: QLineEdit(parent) {
}

// An upper bound of 0 means no upper limit. The bounds are only stored here: typing is not
// restricted, and the text is corrected when the field loses focus.
void CopyLineEdit::setBounds(int lower, int upper) {
	_lower = lower;
	_upper = upper;
}

void CopyLineEdit::setFocusOutAction(std::function<void()> action) {
	_focusOut = std::move(action);
}

// Enter finishes the edit by dropping the focus, which leads to the corrections in
// focusOutEvent(). The key is not passed on to QLineEdit, so no returnPressed is emitted for it.
void CopyLineEdit::keyPressEvent(QKeyEvent *e) {
	if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
		clearFocus();
		return;
	}
	QLineEdit::keyPressEvent(e);
}

// The action runs before the corrections, so it sees the text as typed, possibly empty or out of
// range, and bounds it sets already apply to the checks below. With bounds 1 to 5, "9" becomes
// "5", while text that is no number reads as 0 and becomes "1".
void CopyLineEdit::focusOutEvent(QFocusEvent *e) {
	QLineEdit::focusOutEvent(e);
	if (_focusOut) {
		_focusOut();
	}
	if (text().isEmpty()) {
		setText("1");
	}
	const auto value = text().toInt();
	if (value < _lower) {
		setText(QString::number(_lower));
	} else if (_upper != 0 && value > _upper) {
		setText(QString::number(_upper));
	}
}

// Creates the child widgets and the print loop; prepare() later gives them their ranges, items and
// click actions. The scene is not owned and has to outlive the preview, because the destructor
// still asks it for its view.
PrintPreview::PrintPreview(
	gsl::not_null<Graphics::Scene*> scene,
	QWidget *parent)
: Content(parent)
, _scene(scene) {
	const auto &st = st::printPreview;
	const auto caption = [&](ushort key) {
		const auto result = new Ui::PlainLabel(Text(key), this);
		result->setFont(st.captionLabel.font->font);
		return result;
	};
	_printerCaption = caption(lng_printer);
	_printer = new Ui::ComboBox(this);
	_darknessCaption = caption(lng_print_preview_darkness);
	_darkness = new Ui::CustomDoubleSpinBox(this);
	_copiesCaption = caption(lng_print_preview_copies);
	_copies = new Ui::CustomDoubleSpinBox(this);
	_labelTypeCaption = caption(lng_print_preview_label_type);
	_labelType = new Ui::ComboBox(this);
	_cutterCaption = caption(lng_print_preview_cut_mode);
	_printModeCaption = caption(lng_k59_config_msg1);
	_offsetsCaption = caption(lng_msg_1_9_0_11);
	_cutter = new Ui::ComboBox(this);
	_printMode = new Ui::ComboBox(this);
	_rangeCaption = caption(lng_print_preview_scope);
	_all = new Ui::RadioButton(Text(lng_print_preview_all), this);
	_custom = new Ui::RadioButton(Text(lng_print_preview_custom), this);
	_previous = new Ui::IconButton(this, st.prevPageButton);
	_next = new Ui::IconButton(this, st.nextPageButton);
	_offsetsCollapse = new Ui::IconButton(this, st.upButton);
	_offsetsExpand = new Ui::IconButton(this, st.downButton);
	_pageCounter = new Ui::PlainLabel("1/1", this);
	_pageCounter->setFont(st.pageCountLabel.font->font);
	_pageCounter->setAlignment(Qt::AlignCenter);
	_rangeDash = new Ui::PlainLabel(QString::fromUtf8("\u2014"), this);
	_from = new CopyLineEdit(this);
	_to = new CopyLineEdit(this);
	_cancel = new Ui::PushButton(Text(lng_print_preview_cancel), this, st.cancelButton);
	_print = new Ui::PushButton(Text(lng_print_preview_print), this, st.printButton);
	_labelName = new Ui::PlainLabel(this);
	_directionCaption = new Ui::PlainLabel(Text(lng_new_label_dir), this);
	_directionIcon = new Ui::PlainLabel(this);
	_labelSize = new Ui::PlainLabel(this);
	_offsets = new OffsetSpinView(this);

	const auto dark = QString("QLabel{background: transparent; border: none; color: #1F2124;}");
	Ui::SetStyleSheet(_labelName, dark);
	Ui::SetStyleSheet(_directionCaption, dark);
	Ui::SetStyleSheet(_directionIcon, dark);
	Ui::SetStyleSheet(_labelSize, "QLabel{background: transparent; border: none; color: #999999;}");

	const auto normal = InterfaceFont(14);
	_labelName->setFont(normal);
	_darkness->setFont(normal);
	_copies->setFont(normal);
	_all->setFont(normal);
	_custom->setFont(normal);
	_from->setFont(normal);
	_to->setFont(normal);
	_directionCaption->setFont(InterfaceFont(12));
	_labelSize->setFont(InterfaceFont(12));
	_labelName->setFixedHeight(Scaled(20));
	_directionCaption->setFixedHeight(Scaled(17));
	_labelSize->setFixedHeight(Scaled(17));

	_directionCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
	// The width is fixed to the text plus 4 pixels because resizeEvent() subtracts it to keep the
	// right edge of the caption in place in every language.
	_directionCaption->setFixedWidth(
		_directionCaption->fontMetrics().horizontalAdvance(_directionCaption->text()) + 4);
	_directionIcon->setFixedSize(Scaled(16), Scaled(16));
	const auto stock = _scene->currentLabel();
	static const char *icons[] = {
		":/Print/page_top", ":/Print/page_left", ":/Print/page_bottom", ":/Print/page_right",
	};
	// The direction is an index into the icons: 0 top, 1 left, 2 bottom, 3 right. Another value,
	// or an icon that fails to load, leaves the label empty.
	if (stock.direction >= 0 && stock.direction < 4) {
		const auto picture = QPixmap(QString(icons[stock.direction]));
		if (!picture.isNull()) {
			_directionIcon->setPixmap(picture.scaled(
				_directionIcon->size(),
				Qt::KeepAspectRatio,
				Qt::SmoothTransformation));
		}
	}

	// The order here is the index order in the combo box, so index 0, which prepare() selects, is
	// the default type.
	_labelTypeItems = QStringList{
		Text(lng_print_label_default),
		Text(lng_print_label_type_gap),
		Text(lng_print_label_type_ddf),
		Text(lng_print_label_type_black),
	};
	_printModeItems = QStringList{
		Text(lng_k59_config_msg3),
		Text(lng_k59_config_msg2),
	};

	if (!stock.previewUrl.isEmpty()) {
		const auto path = Global::resolveLabelPreviewPath(stock);
		const auto info = QFileInfo(path);
		// An empty file or one that does not decode is treated like a missing one: _stockPicture
		// is set only to a usable picture.
		if (info.exists() && info.size() > 0) {
			auto picture = std::make_shared<QPixmap>(path);
			if (!picture->isNull()) {
				_stockPicture = std::move(picture);
			}
			update();
		}
	}

	// The offsets start collapsed: OffsetSpinView hides itself in its constructor, and of the two
	// arrow buttons only the expanding one stays visible.
	_offsetsCollapse->hide();
	isInitPrintView = true;

	// The callbacks capture this, so the loop must not outlive the preview's members; the
	// destructor deletes it explicitly for that reason.
	_loop = new PrintLoop(
		[=, this](int page, int index, int total) {
			return buildJob(page, index, total);
		},
		[=, this] {
			// The preview goes with its layer; later posted work finds it gone.
			closeDialog();
		},
		this);
	_loop->setPrefetch([=, this](const std::vector<int> &pages) {
		prefetchPages(pages);
	});
	// State 1 is handled as connected and every other state as no printer. The empty name also
	// makes the next refreshPageView() hide the darkness control.
	_loop->setConnectionHandler([=, this](int state) {
		if (state == 1) {
			_printerName = connectedPrinterName();
			_print->setDisabled(false);
		} else {
			_printerName = QString();
			_print->setDisabled(true);
		}
	});
}

PrintPreview::~PrintPreview() {
	isInitPrintView = false;
	// Left to the QObject parent, the loop would be deleted only after the members of this class
	// are gone, while its callbacks still refer to them. The exchange clears the pointer before
	// the deletion begins.
	delete std::exchange(_loop, nullptr);
	// Set by printClicked() when it asks for the survey; the banner is then shown once the preview
	// closes. The view and the banner may each be absent.
	if (_surveyPrompted) {
		if (const auto view = _scene->view()) {
			if (const auto banner = view->researchView()) {
				banner->setVisible(true);
			}
		}
	}
}

// Prefers the serial number and falls back to the device name. An empty result stands for no
// connected printer, and refreshPageView() relies on that.
QString PrintPreview::connectedPrinterName() const {
	const auto info = PrinterManager()->connection().connectedPrinter();
	if (!info.connected) {
		return QString();
	}
	const auto serial = SerialNumber(info);
	return serial.isEmpty() ? DeviceName(info) : serial;
}

// The order matters: the model's controls are worked out before the combo boxes are filled, and
// the saved cutter choice is applied after the default index.
void PrintPreview::prepare() {
	const auto &st = st::printPreview;
	setSize(st.size);
	_cancel->assignClickCallback([=, this] { closeDialog(); });
	// Clicking Print takes the focus from a field being edited, which finishes that edit before
	// printClicked() reads the values.
	_print->setFocusPolicy(Qt::StrongFocus);
	_print->assignClickCallback([=, this] { printClicked(); });
	_refreshTimer = new QTimer(this);
	_refreshTimer->setSingleShot(true);
	connect(_refreshTimer, &QTimer::timeout, this, [=, this] {
		refreshPreviewView();
	});

	// Acts on the scene passed to the constructor, not on a copy, so its selection and text focus
	// are really dropped.
	_scene->clearSelection();
	if (const auto focused = _scene->focusItem()) {
		focused->clearFocus();
	}

	_printerName = connectedPrinterName();
	const auto info = PrinterManager()->connection().connectedPrinter();
	const auto reply = PrinterManager()->connection().deviceInfo();
	// The mask keeps the low five bits of the byte at index 3, so the number passed on lies
	// between 0 and 31; a byte of 0xE8 gives 8.
	const auto range = DarknessFor(
		_printerName,
		info.type,
		reply.bytes[7 - 4] & 0x1F,
		ReportedLabelName());
	_darkness->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_darkness->setDecimals(0);
	// The range goes before the value, since a spin box clamps a new value to the range it has at
	// that moment.
	_darkness->setRange(range.minimum, range.maximum);
	_darkness->setValue(range.value);
	_copies->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
	_copies->setDecimals(0);
	_copies->setRange(1, 999);
	_copies->setValue(1);

	_all->setChecked(true);
	Ui::SetStyleSheet(_from,
		"QLineEdit {   color: #1F2124;   background-color: #FFFFFF;"
		"   border-top-left-radius: 4px;   border-bottom-left-radius: 4px;"
		"   padding: 2px;}");
	Ui::SetStyleSheet(_to,
		"QLineEdit {   color: #1F2124;   background-color: #FFFFFF;"
		"   border-top-right-radius: 4px;   border-bottom-right-radius: 4px;"
		"   padding: 2px;}");

	// Fills _cutterItems and _manualCut, which the lines below read.
	checkLabelTypeAndCutModeByPrinterName();
	_cutter->clear();
	_cutter->addItems(_cutterItems);
	_cutter->setCurrentIndex(0);
	// Needs the filled list, because the number of items goes into the lookup. When nothing is
	// restored, index 0 from the line above stays.
	setCutterCombo();
	_printMode->clear();
	_printMode->addItems(_printModeItems);
	_printMode->setCurrentIndex(0);
	_labelType->clear();
	_labelType->addItems(_labelTypeItems);
	_labelType->setCurrentIndex(0);

	printInitialize();

	if (_hasRows || _hasSerialNumbers) {
		// Makes room for the range row, which refreshPageView() lays out only in this case. The
		// extra height is one and a half cutter boxes, cut to a whole number: 37 gives 55.
		setSize(st.size.width(), st.size.height() + int(1.5 * _cutter->height()));
	}

	refreshPreviewView();
	// The two callbacks mirror each other, so exactly one of the arrow buttons is visible and it
	// matches the state of the offsets.
	_offsetsExpand->assignClickCallback([=, this] {
		_offsetsExpand->hide();
		_offsets->show();
		_offsetsCollapse->show();
		refreshPageView();
	});
	_offsetsCollapse->assignClickCallback([=, this] {
		_offsetsExpand->show();
		_offsets->hide();
		_offsetsCollapse->hide();
		refreshPageView();
	});
}

// Called from prepare() and again on each refreshPageView(), so the visible rows follow the
// printer connected at that time. Without a connection the model name passed on is empty.
void PrintPreview::checkLabelTypeAndCutModeByPrinterName() {
	const auto info = PrinterManager()->connection().connectedPrinter();
	const auto controls = ControlsForModel(
		info.connected ? DeviceName(info) : QString(),
		info.type,
		info.printerFlag != 0);
	_labelTypeShown = controls.labelTypeShown;
	_cutterShown = controls.cutterShown;
	// An absent value means the model has no say in this, and the earlier state is kept.
	if (controls.printModeShown) {
		_printModeShown = *controls.printModeShown;
	}
	// The items and the manual cut flag change together or not at all, since the flag decides
	// whether the selected index is restored and saved.
	if (controls.cutterList != CutterList::Unchanged) {
		_cutterItems = CutterItems(controls.cutterList);
		_manualCut = controls.manualCut;
	}
}

// Counterpart of saveCutterComboSelected(). Both do nothing unless the cutter list is a manual
// one, so a choice made in another list neither overwrites the saved one nor is replaced by it.
void PrintPreview::setCutterCombo() {
	if (!_manualCut) {
		return;
	}
	const auto restored = RestoredCutterIndex(
		CurrentSettings().cutterChoice(),
		_cutter->count());
	if (restored) {
		_cutter->setCurrentIndex(*restored);
	}
}

void PrintPreview::saveCutterComboSelected() {
	if (!_manualCut) {
		return;
	}
	auto &settings = CurrentSettings();
	const auto saved = SavedCutterChoice(
		settings.cutterChoice(),
		_cutter->currentIndex());
	// An empty result means there is nothing to store, and the settings are not written.
	if (saved) {
		settings.setCutterChoice(*saved);
		Core::WriteSettings();
	}
}

// The search is recursive, so it also reaches the editors inside the spin boxes. Losing the focus
// makes a CopyLineEdit correct its text to its bounds.
void PrintPreview::clearLineEditFocus() {
	for (const auto edit : findChildren<QLineEdit*>()) {
		if (edit->hasFocus()) {
			edit->clearFocus();
		}
	}
}

void PrintPreview::setLabelInfo() {
	// The preview's own scene takes precedence once it exists; until then the label comes from the
	// scene being edited.
	const auto stock = _previewScene
		? _previewScene->currentLabel()
		: _scene->currentLabel();
	_labelName->setText(stock.isCustom
		? Text(lng_new_label_custom)
		: QString("%1").arg(stock.labelName));
	_labelSize->setText(ShownLabelSize(stock.width, stock.height));
	_labelName->adjustSize();
	_labelSize->adjustSize();
}

void PrintPreview::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	_labelName->move(Scaled(24), Scaled(72));
	// Placed by its right edge: at scale 1 a caption 60 wide starts at 256 and ends at 316, 4
	// before the icon at 320.
	_directionCaption->move(Scaled(316) - _directionCaption->width(), Scaled(73));
	_directionIcon->move(Scaled(320), Scaled(73));
	_labelSize->move(Scaled(24), Scaled(94));
	// The right column depends on the width and height of the dialog, so it is laid out again
	// after each resize.
	refreshPageView();
}

// Lays out the right column from top to bottom, with y as the running position. Hidden rows do not
// advance y, so the rows below them close up. It also updates the printer box and the visibility
// of the darkness control.
void PrintPreview::refreshPageView() {
	checkLabelTypeAndCutModeByPrinterName();
	const auto &st = st::printPreview;
	const auto x = Scaled(360 + 24);
	const auto spacing = st.settingsSkip;
	const auto group = 3 * spacing;
	const auto boxSize = st.settingsRow;
	auto y = Scaled(30);
	// The caption is resized before its height is added to y. With y at 30, a caption 20 high,
	// spacing 8 and a box 36 high, the control lands at 58 and the next row starts at 58 + 36 + 24
	// = 118.
	const auto row = [&](QWidget *captionWidget, QWidget *control) {
		captionWidget->move(x, y);
		captionWidget->adjustSize();
		y += captionWidget->height() + spacing;
		control->setGeometry(x, y, boxSize.width(), boxSize.height());
		control->show();
		captionWidget->show();
		y += boxSize.height() + group;
	};
	const auto hideRow = [](QWidget *captionWidget, QWidget *control) {
		captionWidget->hide();
		control->hide();
	};

	row(_printerCaption, _printer);

	// Copies, with the darkness beside them.
	_copiesCaption->move(x, y);
	_copiesCaption->adjustSize();
	_darknessCaption->move(x + boxSize.width() + Scaled(12), y);
	_darknessCaption->adjustSize();
	// Both columns share one line, so y advances once, by the height of the copies caption.
	y += _copiesCaption->height() + spacing;
	_copies->setGeometry(x, y, boxSize.width(), boxSize.height());
	_darkness->setGeometry(
		x + boxSize.width() + Scaled(12),
		y,
		boxSize.width(),
		boxSize.height());
	y += boxSize.height() + group;

	if (_hasRows || _hasSerialNumbers) {
		_rangeCaption->move(x, y);
		_rangeCaption->adjustSize();
		_rangeCaption->show();
		y += _rangeCaption->height() + spacing;
		const auto field = QSize(Scaled(50), boxSize.height());
		if (_hasRows) {
			_all->adjustSize();
			_custom->adjustSize();
			// Centres the radio buttons on the input fields: a button 20 high beside a field 36
			// high is lowered by 8.
			const auto lower = (field.height() - _all->height()) / 2;
			_all->move(x, y + lower);
			_custom->move(_all->x() + _all->width() + Scaled(4), y + lower);
			const auto left = _custom->x() + _custom->width() + Scaled(8);
			_from->setGeometry(left, y, field.width(), field.height());
			_rangeDash->adjustSize();
			_rangeDash->move(
				_from->x() + _from->width(),
				y + (field.height() - _rangeDash->height()) / 2);
			_to->setGeometry(
				_rangeDash->x() + _rangeDash->width(),
				y,
				field.width(),
				field.height());
			// A QRect made from two points includes both corners. With the first field starting at
			// 100 and the second ending at 220, the corners are at 99 and 221 and the frame is 123
			// wide.
			_rangeFrame = QRect(
				QPoint(left - 1, y - 1),
				QPoint(_to->x() + _to->width() + 1, y + field.height() + 1));
		} else {
			// Without rows there are no radio buttons, so each field is centred in a slot of its
			// own. Before scaling, the first starts (112 - 50) / 2 = 31 from the left, the dash at
			// 112 and the second field at 143.
			const auto slot = Scaled(112);
			_from->setGeometry(x + (slot - field.width()) / 2, y, field.width(), field.height());
			_rangeDash->adjustSize();
			_rangeDash->move(x + slot, y + (field.height() - _rangeDash->height()) / 2);
			_to->setGeometry(
				x + slot + (slot - field.width()) / 2,
				y,
				field.width(),
				field.height());
			_rangeFrame = QRect(
				QPoint(x - 1, y - 1),
				QPoint(x + Scaled(230) + 1, y + field.height() + 1));
		}
		y += boxSize.height() + group;
	} else {
		_rangeCaption->hide();
		// Clears the frame so that none is left over from an earlier layout.
		_rangeFrame = QRect();
	}

	if (_labelTypeShown) {
		row(_labelTypeCaption, _labelType);
	} else {
		hideRow(_labelTypeCaption, _labelType);
	}
	// The cutter takes precedence over the print mode, so at most one of the two rows is visible.
	// The other is hidden explicitly because it may have been shown for a previous model.
	if (_cutterShown) {
		row(_cutterCaption, _cutter);
		hideRow(_printModeCaption, _printMode);
	} else if (_printModeShown) {
		hideRow(_cutterCaption, _cutter);
		row(_printModeCaption, _printMode);
	} else {
		hideRow(_cutterCaption, _cutter);
		hideRow(_printModeCaption, _printMode);
	}

	_offsetsCaption->move(x, y);
	_offsetsCaption->adjustSize();
	// Both arrow buttons are aligned to the same right edge, since one replaces the other on a
	// click.
	_offsetsExpand->move(width() - Scaled(24) - _offsetsExpand->width(), y);
	_offsetsCollapse->move(width() - Scaled(24) - _offsetsCollapse->width(), y);
	y += _offsetsCaption->height() + spacing;
	_offsets->move(x, y);

	// The bottom buttons are anchored to the corner of the dialog and do not depend on y. Cancel
	// is placed from the position of Print, so Print has to move first.
	_print->move(
		width() - Scaled(24) - _print->width(),
		height() - Scaled(24) - _print->height());
	_cancel->move(_print->x() - Scaled(12) - _cancel->width(), _print->y());

	// Needs a live connection as well as a name learned by prepare() or the connection handler.
	const auto connected = PrinterManager()->connection().isConnected()
		&& !_printerName.isEmpty();
	// The layout runs many times, and without clearing, each pass would add the same printer
	// again. The box holds a single entry: the connected printer, locked, or an empty text.
	_printer->clear();
	if (connected) {
		_printer->addItem(_printerName);
		_printer->setDisabled(true);
		_darknessCaption->show();
		_darkness->show();
	} else {
		_printer->addItem(QString());
		_printer->setDisabled(false);
		_darknessCaption->hide();
		_darkness->hide();
	}
	// A layout pass enables Print even with no printer, as printClicked() checks the connection
	// itself and shows a tip.
	_print->setDisabled(false);
}

// Goes through the obstacles in order: no connection, an error reported by the printer, an
// unrecognised label. Only when none applies does it go on to checkCodesAndPrint(). The choices
// and counters below are saved in every case.
void PrintPreview::printClicked() {
	_recordSaved = false;
	_verticalOffset = _offsets->getVerValue();
	_horizontalOffset = _offsets->getHorValue();
	clearLineEditFocus();

	auto &connection = PrinterManager()->connection();
	const auto reply = connection.deviceInfo();
	// Only the low six bits are looked at, and 0 counts as no error: 0x45 gives the key 5, while
	// 0x40 gives 0 and lets the run go on.
	const auto error = reply.bytes[4 - 4] & 0x3F;
	const auto deviceName = DeviceName(connection.connectedPrinter());
	const auto labelName = Ui::Platform::GetLabelType(reply);
	if (!connection.isConnected()) {
		// Nothing would ever print: say so instead of starting a run.
		ShowPrintTip(
			1,
			Text(lng_default_title),
			Text(lng_msg_1_9_0_41),
			LayerOption::KeepShown);
	} else if (error != 0) {
		const auto texts = PrinterErrorHandler().getErrorInfoByKey(error);
		ShowPrintTip(
			0,
			texts.errorTitle,
			texts.errorSubtitle + '\n' + texts.solution,
			LayerOption::KeepShown);
	} else if (Ui::Platform::UsbPrinter::isCheckLabel(deviceName)
			&& (labelName.contains("unknown") || labelName.startsWith("@#"))) {
		// Reached only for models that isCheckLabel() names. The text match is case sensitive:
		// "unknown" anywhere in the name, or "@#" at its start.
		ShowPrintTip(
			0,
			Text(lng_editor_msg4),
			Text(lng_editor_msg5),
			LayerOption::KeepShown);
	} else {
		checkCodesAndPrint();
	}

	saveCutterComboSelected();

	auto &settings = CurrentSettings();
	// Counts clicks on Print, including those that ended in a tip, and not printed pages or
	// copies.
	const auto count = settings.printCount() + 1;
	settings.setPrintCount(count);
	// The first prompt can come on the third click, when a stored count of 2 becomes 3. It repeats
	// on later clicks until it is marked as answered.
	if (settings.surveyAvailable()
		&& !settings.surveyUrl().isEmpty()
		&& count > 2
		&& !settings.surveyPromptAnswered()) {
		_surveyPrompted = true;
		Global::setGeneralNotificationEvents(6, 0, 0, QString());
	}
	// With no printer connected the box holds an empty text, and that is what gets stored. The
	// write below also saves the new count.
	settings.setLastPrinterName(_printer->currentText());
	Core::WriteSettings();
}

} // namespace Dialog
