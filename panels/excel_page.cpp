/*
 * Shows a spreadsheet-bound element: its source file, a read-only preview of its text, its kind,
 * and the property page for that kind embedded below. Excel passes calls on to Inner, which does
 * the work. bindExcel() stores the selection, switchGraphicsType() fetches the matching page from
 * the bar, binds it and puts it in the stack, and a new preview text then goes to that page's
 * checkEditText(). Layout takes two steps: resizeGetHeight() places the rows, and a delayed
 * fitEmbedded() gives the stack the height of the embedded page.
 */
#include "panels/excel_page.h"

#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "lang/lang_tag.h"
#include "lang_auto.h"
#include "panels/barcode_page.h"
#include "panels/panel_services.h"
#include "panels/qrcode_page.h"
#include "panels/rfid_page.h"
#include "panels/right_bar.h"
#include "styles/style_RightBar.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "ui/widgets/label.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/scroll_area.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/search_line_edit.h"
#include "ui/style/style_core_font.h"

#include <QtCore/QTimer>
#include <QtGui/QFontMetrics>
#include <QtGui/QTextDocument>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QVBoxLayout>

namespace RightBar {
namespace {

constexpr auto kToastTime = 3000;
// Both delays are milliseconds for single-shot timers that lay the page out again, after a bind
// and after a layout.
constexpr auto kBindSettleDelay = 100;
constexpr auto kFitDelay = 200;
constexpr auto kQrCodeTotal = 500;

// Each arg() call fills the lowest marker left, so the values must come in the order border width,
// radius, border colour, top padding and scroll bar width, although %3 stands before %2 in the
// text.
const auto kPreviewStyle = QStringLiteral(
	"QTextEdit#excelContentInput {background: #F7F7F7;border: %1px solid %3;"
	"border-radius: %2px;padding-top: %4px;}"
	"QTextEdit#excelContentInput QScrollBar{background:transparent; "
	"width:%5px; height:auto;}"
	"QTextEdit#excelContentInput QScrollBar::handle:vertical"
	"{background:#EBEBEB;}"
	"QTextEdit#excelContentInput QScrollBar::add-line:vertical,"
	"QTextEdit#excelContentInput QScrollBar::sub-line:vertical"
	"{height:0px;}");

[[nodiscard]] QString KindTitle(Core::GraphicsType kind) {
	switch (kind) {
	case Core::GraphicsType::BarCode:
		return Lang::details::Current(lng_leftbar_barcode);
	case Core::GraphicsType::QrCode:
		return Lang::details::Current(lng_leftbar_qrcode);
	case Core::GraphicsType::Rfid:
		return Lang::details::Current(lng_leftbar_rfid);
	default: return Lang::details::Current(lng_leftbar_text);
	}
}

[[nodiscard]] QString CounterText(int limit, int total) {
	return Lang::details::ReplaceUnwrap<lngtag_limit, lngtag_total>::Call(
		Lang::details::Current(lng_qrcode_count),
		QString::number(limit),
		QString::number(total));
}

} // namespace

// The order is that of the combo box and must agree with ExcelKindIndex() and ExcelIndexKind().
// RFID comes last, so leaving it out for continuous stock does not shift the other indexes.
QList<Core::GraphicsType> ExcelKinds(bool continuousStock) {
	auto result = QList<Core::GraphicsType>{
		Core::GraphicsType::Text,
		Core::GraphicsType::BarCode,
		Core::GraphicsType::QrCode,
	};
	if (!continuousStock) {
		result.push_back(Core::GraphicsType::Rfid);
	}
	return result;
}

int ExcelKindIndex(Core::GraphicsType kind) {
	switch (kind) {
	case Core::GraphicsType::BarCode: return 1;
	case Core::GraphicsType::QrCode: return 2;
	case Core::GraphicsType::Rfid: return 3;
	default: return 0;
	}
}

// An index outside 1 to 3, such as -1 for no selection, falls back to text.
Core::GraphicsType ExcelIndexKind(int index) {
	switch (index) {
	case 1: return Core::GraphicsType::BarCode;
	case 2: return Core::GraphicsType::QrCode;
	case 3: return Core::GraphicsType::Rfid;
	default: return Core::GraphicsType::Text;
	}
}

int ExcelBarCodeIndex(int codeType) {
	// For example 1 gives 0, 2 gives 1, 3 gives 3 and 13 gives 13. Values out of range, such as 0
	// or 14, give 2, which no code type in range maps to.
	if (codeType < 1 || codeType > 13) {
		return 2;
	}
	// Code type 3 and above keep their number; 1 and 2 come first.
	return (codeType <= 2) ? (codeType - 1) : codeType;
}

int ExcelQrCodeFormat(int codeType) {
	// Values 1 and 2 pass through; everything else becomes format 0.
	return (codeType == 1 || codeType == 2) ? codeType : 0;
}

ExcelPreviewGeometry ComputeExcelPreview(const ExcelPreviewInput &input) {
	auto result = ExcelPreviewGeometry();
	// Kinds with a fixed preview take the full height whatever the text, so the line figures are
	// not looked at.
	if (input.fixedKind) {
		result.margin = input.storedMargin;
		result.height = input.maxHeight;
		result.topPadding = 0;
		return result;
	}
	const auto n = input.lineCount;
	// With a base height of 32, a font height of 16 and a current height of 32, two lines give
	// height 32 and padding 0. Three lines give height 48 and padding -8, which is raised to 0
	// below.
	if (n >= 2) {
		result.margin = 0.;
		result.height = n * input.baseHeight / 2;
		result.topPadding = (input.currentHeight - n * input.fontHeight) / 2;
	} else if (input.overflows) {
		// A single line too wide for the box gets the document's own margin and measured height,
		// because it will wrap.
		result.margin = input.storedMargin;
		result.height = int(input.documentHeight);
		result.topPadding = 0;
	} else {
		// One short line is centred by padding: a current height of 32 and a font height of 16
		// give 8.
		result.margin = 0.;
		result.height = input.baseHeight;
		result.topPadding = (input.currentHeight - input.fontHeight) / 2;
	}
	// Long texts stop growing here; with a base height of 32 and a maximum of 80, six lines ask
	// for 96 and get 80.
	result.height = std::min(result.height, input.maxHeight);
	result.topPadding = std::max(result.topPadding, 0);
	return result;
}

Excel::Excel(QWidget *parent)
: Page(parent)
, _scroll(new Ui::ScrollArea(this, st::defaultScrollArea, true)) {
	// Inner finds its owner by casting the parent it is given here, so that must be this page. A
	// parent that is not a RightBar gives a null bar, and then no property page can be fetched.
	_inner = _scroll->setOwnedWidget(object_ptr<Inner>(new Inner(
		this,
		dynamic_cast<RightBar*>(parent))));
}

Excel::~Excel() = default;

Excel::Inner *Excel::inner() const {
	return _inner.data();
}

void Excel::bind(QList<QGraphicsItem*> items) {
	_scroll->scrollToY(0, -1);
	if (!_inner) {
		return;
	}
	// An empty list leaves the kind alone but still goes on to bindExcel(), which drops the old
	// binding.
	if (!items.isEmpty() && items.front()) {
		_inner->setBindKind(Core::GraphicsType(items.front()->type()));
	}
	_inner->bindExcel(items);
}

int Excel::type() const {
	return ExcelPage;
}

void Excel::onUndoCommand(int id, Graphics::Item::Command::Action action) {
	if (const auto page = _inner ? _inner->currentPage() : nullptr) {
		page->onUndoCommand(id, action);
	}
}

void Excel::setCurrentPage(Page *page) {
	// This copy is what currentPage() returns once the inner widget is gone. With the inner widget
	// alive a null page is ignored there, and its current page stays.
	_page = page;
	if (_inner) {
		_inner->setCurrentPage(page);
	}
}

Page *Excel::currentPage() const {
	return _inner ? _inner->currentPage() : _page.data();
}

Core::GraphicsType Excel::bindGraphicsType() const {
	return _inner ? _inner->bindKind() : Core::GraphicsType::Text;
}

void Excel::setExcelContent(const QString &text) {
	if (_inner) {
		// Setting the text raises textChanged, so the embedded page checks the new content as part
		// of this call.
		_inner->preview()->setPlainText(text);
	}
}

void Excel::setExcelCodeType(Core::GraphicsType type, int value) {
	if (_inner) {
		_inner->setExcelCodeType(type, value);
	}
}

void Excel::updateError(const QString &text) {
	if (_inner) {
		_inner->updateError(text);
	}
}

void Excel::updateContentLimit(const QString &text) {
	if (_inner) {
		_inner->updateContentLimit(text);
	}
}

QString Excel::excelContent() const {
	return _inner ? _inner->preview()->toPlainText() : QString();
}

QString Excel::errorText() const {
	return _inner ? _inner->errorLabel()->text() : QString();
}

QString Excel::contentLimit() const {
	return _inner ? _inner->counter()->text() : QString();
}

void Excel::resizeEvent(QResizeEvent *e) {
	Page::resizeEvent(e);
	if (_inner) {
		_inner->resizeToWidth(width());
	}
	const auto margins = _scroll->getMargins();
	_scroll->setGeometryToLeft(
		margins.left(),
		margins.top(),
		width() - margins.left() - margins.right(),
		height() - margins.top() - margins.bottom());
}

Excel::Inner::Inner(QWidget *parent, RightBar *bar)
: RpWidget(parent)
, _sourceTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_excel_property_data_file_name),
	st::excelPageStyle.sourceLabel))
, _unlink(new Ui::PushButton(
	Lang::details::Current(lng_excel_property_data_file_disconnect),
	this,
	st::excelPageStyle.unlinkButton))
, _source(new Ui::TextSwitchEditor(this))
, _kindTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_excel_property_format),
	st::excelPageStyle.formatLabel))
, _kinds(new Ui::ComboBox(this))
, _contentTitle(new Ui::Label(
	this,
	Lang::details::Current(lng_excel_property_content),
	st::excelPageStyle.contentLabel))
, _preview(new QTextEdit(this))
, _errorIcon(new Ui::PlainLabel(this))
, _errorText(new Ui::Label(this, QString(), st::errorLabel))
, _counter(new Ui::Label(
	this,
	CounterText(0, kQrCodeTotal),
	st::qrCodeStyle.counterLabel))
, _stack(new QStackedWidget(this))
, _bar(bar)
, _owner(dynamic_cast<Excel*>(parent))
, _currentPage(bar ? bar->getPage(TextPage) : nullptr)
, _rfidNotice(new QWidget(this))
, _rfidNoticeIcon(new Ui::PlainLabel(_rfidNotice.data()))
, _rfidNoticeText(new Ui::Label(
	_rfidNotice.data(),
	Lang::details::Current(lng_rfid_property_tips),
	st::rfidPageStyle.tipsLabel)) {
	const auto &st = st::excelPageStyle;
	auto names = QStringList();
	for (const auto kind : ExcelKinds(false)) {
		names.push_back(KindTitle(kind));
	}
	// The list is filled before its signal is connected below, so this does not count as the user
	// choosing a kind.
	_kinds->addItems(names);

	_preview->setObjectName("excelContentInput");
	_preview->setReadOnly(true);
	_preview->setTextInteractionFlags(Qt::NoTextInteraction);
	_preview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	_preview->setLineWrapMode(QTextEdit::WidgetWidth);
	_preview->setWordWrapMode(QTextOption::WrapAnywhere);
	// The default size of the text, at the interface scale.
	_preview->setFont(style::AtInterfaceScale(_preview->font()));
	// The margin must be read now: updateContentInputStyle() later sets it to 0 for short texts,
	// and this value is needed to bring it back.
	_previewMargin = _preview->document()->documentMargin();

	_errorIcon->setFixedSize(st.fileIconSize);
	_errorIcon->setPixmap(ScaledImage(st.fileIcon, st.fileIconSize));
	_errorText->setTextWrapMode(Qt::TextWordWrap);
	_errorIcon->hide();
	_errorText->hide();
	_counter->hide();

	// The text page is the starting page, so it needs its owner even before the first bind.
	if (_currentPage) {
		_currentPage->setExcelParent(_owner);
	}

	const auto &rfid = st::rfidPageStyle;
	_rfidNoticeIcon->setFixedSize(rfid.tipsIconSize);
	_rfidNoticeIcon->setPixmap(ScaledImage(rfid.tipsIcon, rfid.tipsIconSize));
	_rfidNotice->setObjectName("excelRfidNotice");
	_rfidNotice->setAttribute(Qt::WA_StyledBackground);
	Ui::SetStyleSheet(_rfidNotice, QString("background: %1; border-radius: %2")
		.arg(rfid.tipsBg->c.name(QColor::HexArgb))
		.arg(rfid.tipsRadius));
	_rfidNoticeText->setTextWrapMode(Qt::TextWordWrap);
	const auto notice = new QHBoxLayout(_rfidNotice.data());
	notice->setContentsMargins(
		rfid.tipsPadding,
		rfid.tipsPadding,
		rfid.tipsPadding,
		rfid.tipsPadding);
	notice->setSpacing(0);
	const auto column = new QVBoxLayout();
	column->setContentsMargins(0, 0, 0, 0);
	column->setSpacing(0);
	column->addSpacing(style::ConvertScale(2));
	column->addWidget(_rfidNoticeIcon.data());
	// The stretch keeps the icon at the top when the notice text wraps to several lines.
	column->addStretch();
	notice->addLayout(column);
	notice->addSpacing(rfid.tipsIconSkip);
	notice->addWidget(_rfidNoticeText.data(), 0, Qt::AlignTop);
	_rfidNotice->hide();

	QObject::connect(_preview.data(), &QTextEdit::textChanged, this, [this] {
		previewChanged();
	});
	QObject::connect(
		_kinds.data(),
		QOverload<int>::of(&Ui::CustomComboBox::currentIndexChanged),
		this,
		[this](int index) { kindChosen(index); });
	_unlink->assignClickCallback([this] { confirmUnlink(); });
	_source->modelSwitchClicked(
	) | rpl::start_with_next([this](rpl::empty_value) {
		// Without a scene from bindExcel() the click does nothing.
		if (_scene) {
			_scene->importExcel(QString(), QString(), nullptr, nullptr, nullptr);
		}
	}, lifetime());
}

Excel::Inner::~Inner() = default;

Page *Excel::Inner::currentPage() const {
	return _currentPage.data();
}

QTextEdit *Excel::Inner::preview() const {
	return _preview.data();
}

Ui::ComboBox *Excel::Inner::kindList() const {
	return _kinds.data();
}

Ui::PushButton *Excel::Inner::unlinkButton() const {
	return _unlink.data();
}

Ui::TextSwitchEditor *Excel::Inner::sourceField() const {
	return _source.data();
}

Ui::Label *Excel::Inner::errorLabel() const {
	return _errorText.data();
}

Ui::PlainLabel *Excel::Inner::errorIcon() const {
	return _errorIcon.data();
}

Ui::Label *Excel::Inner::counter() const {
	return _counter.data();
}

QWidget *Excel::Inner::rfidNotice() const {
	return _rfidNotice.data();
}

QStackedWidget *Excel::Inner::pageStack() const {
	return _stack.data();
}

bool Excel::Inner::isMultiple() const {
	return _bound.isMultiple();
}

void Excel::Inner::bindExcel(QList<QGraphicsItem*> items) {
	// The old selection and its lock subscription go first, so an early return below cannot leave
	// the page tied to earlier elements.
	_bound = BoundItems<Graphics::Item::Base>();
	_bindLifetime.destroy();
	if (items.isEmpty()) {
		return;
	}
	_bound = BoundItems<Graphics::Item::Base>(
		ElementsOf<Graphics::Item::Base>(items));
	// The selection keeps every base element, while the first spreadsheet-bound one serves as the
	// reference for lock state, kind, scene and preview text. With no such element the controls
	// stay as they were.
	const auto bindable = ElementsOf<Graphics::Item::Excel>(items);
	const auto reference = bindable.isEmpty() ? nullptr : bindable.front();
	if (!reference) {
		return;
	}
	_kinds->setEnabled(!reference->isLocked());
	reference->lockedChanges(
	) | rpl::start_with_next([this](bool locked) {
		_kinds->setEnabled(!locked);
	}, _bindLifetime);

	_kind = Core::GraphicsType(reference->ID());
	_scene = dynamic_cast<Graphics::Scene*>(reference->scene());
	if (!_scene) {
		return;
	}
	{
		// Clearing and refilling the list changes its index. Unblocked, that would run
		// kindChosen() and convert the elements in the scene during a mere bind.
		const auto blocker = QSignalBlocker(_kinds.data());
		_kinds->clear();
		auto names = QStringList();
		for (const auto kind : ExcelKinds(_scene->isContinueLabel())) {
			names.push_back(KindTitle(kind));
		}
		_kinds->addItems(names);
	}
	// This has to precede the switch, which restyles the preview and takes the border colour from
	// the flag.
	_errorShown = false;
	// The page is switched before the preview text is set, so the check started by textChanged
	// reaches the page of the new kind.
	switchGraphicsType(_kind);

	const auto selection = _scene->excelSelected();
	_source->setText(selection ? selection->fileName : QString());

	// Several elements have no single text to show, so the preview is emptied and hidden;
	// previewChanged() skips the page check in this case.
	if (isMultiple()) {
		_preview->hide();
		_preview->clear();
		_counter->hide();
	} else {
		_preview->show();
		_preview->setPlainText(reference->text());
	}
	QTimer::singleShot(kBindSettleDelay, this, [this] {
		resizeToWidth(width());
	});
}

void Excel::Inner::switchGraphicsType(Core::GraphicsType kind) {
	_errorIcon->hide();
	_errorText->hide();
	auto type = TextPage;
	{
		// The index is set here to match the kind, not by the user, so kindChosen() must not hear
		// of it.
		const auto blocker = QSignalBlocker(_kinds.data());
		switch (kind) {
		case Core::GraphicsType::BarCode:
			type = BarCodePage;
			_kinds->setCurrentIndex(1);
			_counter->hide();
			break;
		case Core::GraphicsType::Rfid:
			type = RfidPage;
			_kinds->setCurrentIndex(3);
			_counter->hide();
			break;
		case Core::GraphicsType::QrCode:
			type = QrCodePage;
			_kinds->setCurrentIndex(2);
			// The error text was hidden at the top of this method, so a single QR code starts with
			// its counter visible.
			_counter->setVisible(!isMultiple() && _errorText->isHidden());
			break;
		default:
			_kinds->setCurrentIndex(0);
			_counter->hide();
			break;
		}
	}
	_rfidNotice->setVisible(kind == Core::GraphicsType::Rfid);
	const auto page = _bar ? _bar->getPage(type) : nullptr;
	// Without a bar, or when it has no such page, the previous page stays embedded. Otherwise the
	// page is sized and bound before it is put into the stack.
	if (page) {
		_currentPage = page;
		page->resizeToWidth(width());
		page->bind(ToItems(_bound.all()));
		setCurrentPage(page);
	}
	updateContentInputStyle();
}

void Excel::Inner::setCurrentPage(Page *page) {
	if (!page) {
		return;
	}
	_currentPage = page;
	// The page may have served a serial number before, so that tie is cut as this one is made.
	page->setSerialNumberParent(nullptr);
	page->setExcelParent(_owner);
	// The stack holds one page at a time. Removing a page does not delete it, so the bar can hand
	// it out again.
	if (_stack->count() > 0 && _stack->widget(0) != page) {
		_stack->removeWidget(_stack->widget(0));
	}
	if (_stack->indexOf(page) < 0) {
		_stack->addWidget(page);
	}
	_stack->setCurrentWidget(page);
	page->show();
}

void Excel::Inner::kindChosen(int index) {
	// One locked element refuses the change for the whole selection, before the page or the scene
	// is touched.
	for (const auto element : _bound.all()) {
		if (dynamic_cast<Graphics::Item::Excel*>(element)
			&& element->isLocked()) {
			Ui::Toast::showToast(
				window(),
				Lang::details::Current(lng_existence_element_locked),
				Ui::Toast::Warning,
				kToastTime);
			return;
		}
	}
	_kind = ExcelIndexKind(index);
	switchGraphicsType(_kind);
	resizeToWidth(width());
	// The scene converts the elements last, when the page and the layout already show the new
	// kind.
	if (_scene) {
		_scene->changeItemsType(_kind);
	}
}

void Excel::Inner::previewChanged() {
	if (!isMultiple()) {
		_lastPreview = _preview->toPlainText();
		if (const auto page = _currentPage.data()) {
			page->checkEditText(_lastPreview);
		}
	}
	updateContentInputStyle();
}

void Excel::Inner::updateError(const QString &text) {
	// Restyling the preview below must not come back through textChanged and start another check.
	const auto blocker = QSignalBlocker(_preview.data());
	_errorText->setText(text);
	_errorText->setToolTip(text, true);
	_errorText->setVisible(!text.isEmpty());
	_errorIcon->setVisible(!text.isEmpty());
	// An error takes the counter's place. Clearing the error does not bring the counter back;
	// updateContentLimit() shows it again.
	if (!_counter->isHidden() && !text.isEmpty()) {
		_counter->hide();
	}
	_errorShown = !text.isEmpty();
	updateContentInputStyle();
	resizeToWidth(width());
}

void Excel::Inner::updateContentLimit(const QString &text) {
	// Bar codes and plain text have no counter on this page, so a limit sent for them only hides
	// it.
	if (_kind == Core::GraphicsType::BarCode
		|| _kind == Core::GraphicsType::Text) {
		_counter->hide();
	} else if (!isMultiple()) {
		_counter->setText(text);
		_counter->show();
	}
	resizeToWidth(width());
}

void Excel::Inner::setExcelCodeType(
		Core::GraphicsType type,
		const int &value) {
	// The value applies only if the embedded page is of the given kind; otherwise the cast gives
	// null and the value is dropped. Bar-code and QR values are translated to the page's own
	// numbering, RFID values pass unchanged.
	const auto page = _currentPage.data();
	if (type == Core::GraphicsType::BarCode) {
		if (const auto barCode = dynamic_cast<BarCode*>(page)) {
			barCode->setCodeFormat(
				Graphics::Item::BarCodeType(ExcelBarCodeIndex(value)));
		}
	} else if (type == Core::GraphicsType::QrCode) {
		if (const auto qrCode = dynamic_cast<QrCode*>(page)) {
			qrCode->setCodeFormat(
				Graphics::Item::QrcodeFormat(ExcelQrCodeFormat(value)));
		}
	} else if (type == Core::GraphicsType::Rfid) {
		if (const auto rfid = dynamic_cast<Rfid*>(page)) {
			rfid->setDataType(value);
		}
	}
}

void Excel::Inner::updateContentInputStyle() {
	const auto blocker = QSignalBlocker(_preview.data());
	const auto &st = st::excelPageStyle;
	const auto document = _preview->document();
	auto input = ExcelPreviewInput();
	input.fixedKind = (_kind == Core::GraphicsType::QrCode)
		|| (_kind == Core::GraphicsType::Rfid);
	input.lineCount = document->lineCount();
	input.storedMargin = _previewMargin;
	input.fontHeight = QFontMetrics(_preview->font()).height();
	input.currentHeight = _preview->height();
	input.baseHeight = st.contentLineHeight;
	input.maxHeight = st.contentHeight;
	if (!input.fixedKind && input.lineCount < 2) {
		const auto advance = QFontMetrics(_preview->font()).horizontalAdvance(
			_preview->toPlainText());
		// The room for text is the viewport less the margin and the frame on both sides: 200 wide
		// with margin 4 and frame 1 leaves 190.
		const auto room = _preview->viewport()->width()
			- 2 * document->documentMargin()
			- 2 * _preview->frameWidth();
		input.overflows = (advance > room);
		if (input.overflows) {
			// An earlier pass may have left the margin at 0, so it is restored before measuring;
			// otherwise the height would come out too small for the final margin.
			document->setDocumentMargin(_previewMargin);
			input.documentHeight = document->size().height();
		}
	}
	const auto geometry = ComputeExcelPreview(input);
	document->setDocumentMargin(geometry.margin);
	// The comparison ends a loop: a new height causes a new layout, whose timer runs
	// fitEmbedded(), which calls this method again. Once the height is settled the chain stops,
	// and that later pass computes the padding from the settled height.
	if (_preview->height() != geometry.height) {
		_preview->setFixedHeight(geometry.height);
		if (!input.fixedKind) {
			resizeToWidth(width());
		}
	}
	const auto sheet = kPreviewStyle
		.arg(style::ConvertScale(1))
		.arg(style::ConvertScale(4))
		.arg(_errorShown ? "#D43030" : "#EAEBEF")
		.arg(geometry.topPadding)
		.arg(style::ConvertScale(4));
	// Setting a style sheet makes the widget restyle itself, so an unchanged one is skipped.
	if (_preview->styleSheet() != sheet) {
		Ui::SetStyleSheet(_preview, sheet);
	}
}

void Excel::Inner::confirmUnlink() {
	auto request = ConfirmRequest();
	request.title = Lang::details::Current(
		lng_excel_property_data_file_disconnect_confirm_title);
	request.text = Lang::details::Current(
		lng_excel_property_data_file_disconnect_confirm_content);
	request.confirmText = Lang::details::Current(lng_sure);
	request.cancelText = Lang::details::Current(lng_cancel);
	request.style = ConfirmRequest::Style::DisconnectExcel;
	// The answer may arrive after this widget is destroyed, so the callback holds a weak pointer
	// and tests it before the scene.
	const auto weak = QPointer<Inner>(this);
	Services().showConfirm(request, [weak] {
		if (weak && weak->_scene) {
			weak->_scene->removeExcel();
		}
	});
}

Excel::Inner::Metrics Excel::Inner::metrics() const {
	// The rows around the embedded page take their spacing from the style of the same kind. The
	// values are positional: left, top, title gap, error gap and section gap.
	switch (_kind) {
	case Core::GraphicsType::BarCode: {
		const auto &st = st::barCodeStyle;
		return { st.paddingLeft, st.paddingTop, st.titleSkip, st.itemSkip,
			st.groupSkip };
	}
	case Core::GraphicsType::QrCode: {
		const auto &st = st::qrCodeStyle;
		return { st.paddingLeft, st.paddingTop, st.titleSkip, st.itemSkip,
			st.groupSkip };
	}
	case Core::GraphicsType::Rfid: {
		const auto &st = st::rfidPageStyle;
		return { st.paddingLeft, st.paddingTop, st.titleSkip, st.itemSkip,
			st.groupSkip };
	}
	default: {
		const auto &st = st::textPageStyle;
		return { st.paddingLeft, st.paddingTop, st.titleSkip, st.skip,
			st.groupSkip };
	}
	}
}

void Excel::Inner::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	const auto &rfid = st::rfidPageStyle;
	// The notice is as tall as its icon or its wrapped text, whichever is taller, plus both
	// paddings: icon 16, text 40 and padding 8 give 56. The next resizeGetHeight() reads this
	// height.
	const auto height = std::max(
		_rfidNoticeIcon->height(),
		_rfidNoticeText->height()) + 2 * rfid.tipsPadding;
	if (_rfidNotice->height() != height) {
		_rfidNotice->setFixedHeight(height);
	}
}

void Excel::Inner::fitEmbedded() {
	const auto page = _currentPage.data();
	// No page, or one that is not in this stack, gives height 0, and a negative height is raised
	// to 0.
	const auto height = (page && _stack->indexOf(page) >= 0)
		? std::max(page->resizeHeight(), 0)
		: 0;
	_stack->setFixedHeight(height);
	// The stack's top comes from the last resizeGetHeight(), so that must have run before this
	// does.
	resize(width(), _stackTop + height);
	updateContentInputStyle();
}

int Excel::Inner::resizeGetHeight(int newWidth) {
	const auto &st = st::excelPageStyle;
	const auto m = metrics();
	// The same left padding is taken on both sides: a width of 280 with padding 16 leaves 248.
	const auto full = newWidth - 2 * m.left;
	auto y = m.top;
	if (_kind == Core::GraphicsType::Rfid) {
		_rfidNotice->setGeometry(m.left, m.top, full, _rfidNotice->height());
		y = m.top + _rfidNotice->height() + m.sectionGap;
	}

	_sourceTitle->moveToLeft(m.left, y, newWidth);
	// The button is centred on the title's line: a title 20 high and a button 28 high put it 4
	// above the title's top.
	_unlink->moveToRight(
		m.left,
		y + (_sourceTitle->height() - _unlink->height()) / 2,
		newWidth);
	y += _sourceTitle->height() + m.titleGap;
	_source->setGeometry(m.left, y, full, st.rowHeight);
	y += st.rowHeight + m.sectionGap;

	_contentTitle->moveToLeft(m.left, y, newWidth);
	y += _contentTitle->height() + m.titleGap;
	_preview->setGeometry(
		m.left,
		y,
		full,
		(_kind == Core::GraphicsType::QrCode)
			? st.contentHeight
			: _preview->height());

	// With the preview hidden the error moves up into its place, without the gap.
	const auto errorTop = y + (_preview->isHidden()
		? 0
		: (_preview->height() + m.errorGap));
	const auto textLeft = m.left + _errorIcon->width() + st.fileIconSkip;
	// On a very narrow page the width could reach 0 or less, so at least 1 is passed.
	_errorText->resizeToWidth(std::max(newWidth - textLeft - m.left, 1));
	_errorText->moveToLeft(textLeft, errorTop, newWidth);
	// The icon is centred on the first line of the error, not on the whole text, so it stays at
	// the top when the text wraps.
	MoveToLeft(
		_errorIcon.data(),
		m.left,
		errorTop + (_errorText->lineHeight() - _errorIcon->height()) / 2,
		newWidth);
	const auto errorHeight = _errorText->isHidden()
		? 0
		: std::max(_errorIcon->height(), _errorText->height());
	_counter->moveToRight(m.left, errorTop + errorHeight, newWidth);
	y = errorTop
		+ errorHeight
		+ (_counter->isHidden() ? 0 : _counter->height())
		+ m.sectionGap;

	_kindTitle->moveToLeft(m.left, y, newWidth);
	y += _kindTitle->height() + m.titleGap;
	_kinds->setGeometry(m.left, y, full, st.rowHeight);
	y += st.rowHeight + m.sectionGap;

	_stackTop = y;
	// The stack is shifted left by the bar-code padding, as the embedded page brings padding of
	// its own. For bar codes this puts it at 0, across the full width.
	_stack->setGeometry(
		m.left - st::barCodeStyle.paddingLeft,
		y,
		newWidth,
		_stack->height());
	// The stack's height used here may still be that of the previous page. The delayed call sets
	// it from the current page and corrects the total height returned below.
	QTimer::singleShot(kFitDelay, this, [this] { fitEmbedded(); });
	return y + _stack->height();
}

} // namespace RightBar
