// The print preview's half of a print run: the print scene, the page
// image at printer resolution, the job of each page and the print record.
#include "dialogs/print_preview.h"

#include "Data/data_excel_document.h"
#include "Data/data_excel_network.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_excel.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_rfid.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "core/core_settings.h"
#include "dialogs/confirm_box.h"
#include "dialogs/device_access.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/loading_box.h"
#include "dialogs/print_offset.h"
#include "dialogs/print_rules.h"
#include "lang/lang_instance.h"
#include "Graphics/Item/code_image.h"
#include "printing/page_fit.h"
#include "printing/usb_printer.h"
#include "styles/style_Dialog.h"
#include "ui/image/image_prepare.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/combo_box.h"
#include "util/text_util.h"
#include "widgets_extra/custom_double_spin_box.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QPainter>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QStyleOptionGraphicsItem>

#include <algorithm>
#include <cmath>
#include <utility>

namespace Dialog {
namespace {

// Pages ahead whose codes are always with the encodings worker, and the
// rows whose codes go to it at once; their codes stay within what it
// queues and keeps.
constexpr auto kPagesAhead = 2;
constexpr auto kRowsAhead = 3;
// The print check goes through a book's rows in slices of this time; one
// that takes more than a slice shows the waiting box.
constexpr auto kCheckSliceMs = 30;
// Rows whose codes are asked of the encodings worker ahead of the check;
// more are asked once the check is half way through them, so that the
// worker is not waited for while it keeps up. (Of the first rows' codes,
// those past what the worker queues are made by the check itself.)
constexpr auto kCheckRowsAhead = 12;

[[nodiscard]] int RoundAway(double value) {
	return int(std::round(value));
}

// An ARGB32 image of the size, on the buffer's pixels when they fit; its
// pixels are left as they are.
[[nodiscard]] QImage CanvasBuffer(QImage &&buffer, QSize size) {
	auto result = (buffer.size() == size
		&& buffer.format() == QImage::Format_ARGB32
		&& buffer.isDetached())
		? std::move(buffer)
		: QImage(size, QImage::Format_ARGB32);
	result.setDevicePixelRatio(1.);
	return result;
}

// A white ARGB32 image of the size, on the buffer's pixels when they fit;
// a buffer already white is not filled again.
[[nodiscard]] QImage WhiteBuffer(QImage &&buffer, bool white, QSize size) {
	const auto reused = (buffer.size() == size
		&& buffer.format() == QImage::Format_ARGB32
		&& buffer.isDetached());
	auto result = CanvasBuffer(std::move(buffer), size);
	if (!reused || !white) {
		result.fill(Qt::white);
	}
	return result;
}

// The pixel work after the scene is painted: the page framed in the
// label's margins, turned and made grey. The image that was painted on
// is handed back for the next page.
[[nodiscard]] QImage FinishPage(
		QImage image,
		const PrintPreview::PageFinish &finish,
		QImage &&grayBuffer,
		QImage &renderBack) {
	if (finish.framed) {
		auto framed = QImage(finish.whole, QImage::Format_ARGB32_Premultiplied);
		framed.fill(Qt::white);
		{
			auto p = QPainter(&framed);
			p.setRenderHint(QPainter::SmoothPixmapTransform);
			p.drawImage(finish.at, image);
		}
		image = std::move(framed);
	}
	if (finish.degrees != 0) {
		image = image.transformed(
			QTransform().rotate(finish.degrees),
			Qt::FastTransformation);
	}
	auto result = Images::ConvertToGrayscaleInto(image, std::move(grayBuffer));
	renderBack = std::move(image);
	return result;
}

// The page put on the printer's canvas and shifted by the offsets: the
// job's page. The canvas's pixels stay in the buffer for the next page.
[[nodiscard]] QImage PlacePage(
		const QImage &image,
		const PrintPreview::PagePlacement &placement,
		QImage &canvasBuffer) {
	// The two-level page is opaque: one of the canvas's size at its
	// corner covers it as it is, with no copy.
	if (image.size() == placement.canvas
		&& placement.left == 0
		&& image.format() == QImage::Format_ARGB32
		&& image.devicePixelRatio() == 1.) {
		return ShiftPageImage(image, placement.dx, placement.dy);
	}
	auto canvas = CanvasBuffer(std::move(canvasBuffer), placement.canvas);
	auto target = QRect(QPoint(), image.size());
	if (placement.left != 0) {
		target.moveTo(placement.left, 0);
	}
	if (placement.turned) {
		const auto area = canvas.rect().intersected(target);
		PlacePageOnCanvas(
			canvas,
			area.topLeft(),
			image,
			QRect(QPoint(), area.size()));
	} else {
		PlacePageOnCanvas(canvas, target.topLeft(), image, image.rect());
	}
	auto result = ShiftPageImage(canvas, placement.dx, placement.dy);
	canvasBuffer = std::move(canvas);
	return result;
}

// The job's page fitted to the print head as the printer manager fits
// it, which then takes it as it is; the page itself for a head the
// manager does not print on.
[[nodiscard]] QImage FitPage(
		QImage page,
		const PrintPreview::PagePlacement &placement) {
	if (placement.headWidth < 1 || placement.mouldType > 2) {
		return page;
	}
	return Ui::Platform::FitPageToHead(
		page,
		placement.headWidth,
		placement.mouldType,
		true);
}

[[nodiscard]] QString DeviceName() {
	const auto info = PrinterManager()->connection().connectedPrinter();
	return QString::fromUtf8(
		info.deviceName,
		int(strnlen(info.deviceName, sizeof(info.deviceName))));
}

[[nodiscard]] QString ReportedLabelName() {
	return Ui::Platform::GetLabelType(PrinterManager()->connection().deviceInfo());
}

// Element kinds whose texts the record carries.
[[nodiscard]] bool RecordsText(int kind) {
	using Kind = Core::GraphicsType;
	switch (Kind(kind)) {
	case Kind::Text:
	case Kind::Address:
	case Kind::Time:
	case Kind::QrCode:
	case Kind::BarCode:
		return true;
	default:
		return false;
	}
}

// The kind of a code and the start of its content, as the print check
// names it.
[[nodiscard]] QString NamedContent(const QString &kind, const QString &content) {
	constexpr auto kShownCharacters = 24;
	const auto shown = (content.size() > kShownCharacters)
		? (content.left(kShownCharacters - 1) + QChar(0x2026))
		: content;
	return Lang::details::Current(lng_print_codes_outgrown_item)
		.arg(kind, shown);
}

[[nodiscard]] QString CodeName(
		const Graphics::Item::QrCode &code,
		const QString &text) {
	using Format = Graphics::Item::QrcodeFormat;
	const auto kind = [&] {
		switch (Format(code.codeFormat())) {
		case Format::PDF417: return QString("PDF417");
		case Format::DataMatrix: return QString("Data Matrix");
		default: return QString("QR Code");
		}
	}();
	return NamedContent(kind, text);
}

[[nodiscard]] QString CodeName(const Graphics::Item::QrCode &code) {
	return CodeName(code, code.text());
}

[[nodiscard]] QString CodeName(
		const Graphics::Item::BarCode &code,
		const QString &text) {
	using Type = Graphics::Item::BarCodeType;
	const auto kind = [&] {
		switch (code.codeType()) {
		case Type::code39: return "Code 39";
		case Type::code93: return "Code 93";
		case Type::ean8: return "EAN-8";
		case Type::ean13: return "EAN-13";
		case Type::code128a: return "Code 128 A";
		case Type::code128b: return "Code 128 B";
		case Type::code128c: return "Code 128 C";
		case Type::upca: return "UPC-A";
		case Type::upce: return "UPC-E";
		case Type::gs1128: return "GS1-128";
		case Type::codabar: return "Codabar";
		case Type::itf14: return "ITF-14";
		case Type::itf25: return "Interleaved 2 of 5";
		default: return "Code 128";
		}
	}();
	return NamedContent(QString::fromLatin1(kind), code.displayTextOf(text));
}

[[nodiscard]] QString CodeName(const Graphics::Item::BarCode &code) {
	return CodeName(code, code.text());
}

// The turn of an element on the page, in degrees.
[[nodiscard]] double PageTurn(const Graphics::Item::Base &element) {
	const auto t = element.sceneTransform();
	return std::atan2(t.m12(), t.m11()) * 180. / M_PI;
}

// A turn other than by quarters: the code's dots are turned off the
// printer's raster.
[[nodiscard]] bool OffQuarters(const Graphics::Item::Base &element) {
	constexpr auto kSlack = 1e-6;
	const auto turn = std::fmod(std::abs(PageTurn(element)), 90.);
	return turn > kSlack && turn < 90. - kSlack;
}

// Whether the code, painted alone as the page paints it (one bit a dot),
// is read.
[[nodiscard]] bool ReadsAsPrinted(Graphics::Item::Base &element) {
	using namespace Graphics::Item;
	constexpr auto kQuiet = 16;
	const auto area = element.sceneBoundingRect().toAlignedRect();
	if (area.isEmpty()) {
		return false;
	}
	auto image = QImage(
		area.size() + QSize(2 * kQuiet, 2 * kQuiet),
		QImage::Format_ARGB32_Premultiplied);
	image.fill(Qt::white);
	{
		auto painter = QPainter(&image);
		painter.setRenderHint(QPainter::Antialiasing, false);
		painter.setRenderHint(QPainter::TextAntialiasing, false);
		painter.translate(QPointF(kQuiet, kQuiet) - QPointF(area.topLeft()));
		painter.setTransform(element.sceneTransform(), true);
		auto option = QStyleOptionGraphicsItem();
		element.paint(&painter, &option, nullptr);
	}
	// The printer's dots: black or white.
	auto dots = image.convertToFormat(QImage::Format_Grayscale8);
	for (auto y = 0; y != dots.height(); ++y) {
		const auto line = dots.scanLine(y);
		for (auto x = 0; x != dots.width(); ++x) {
			line[x] = (line[x] < 128) ? 0 : 255;
		}
	}
	return ReadsCode(dots);
}

} // namespace

// What the print check remembers: for each code with its mirror copy,
// where it has one (a unit it settles together), where each state and
// contents it met settled and whether they outgrew.
struct PrintPreview::CheckMemo {
	struct Outcome {
		QByteArray after;
		std::vector<char> outgrown;
	};
	struct Unit {
		// Indices of the check's codes.
		std::vector<int> members;
		// The state before the next row, as the rows before left it.
		QByteArray state;
		// The elements stand where a row before the last left them: the
		// last rows were taken from memory.
		bool behind = false;
		// By the state before and the contents' keys.
		QHash<QByteArray, Outcome> outcomes;
	};
	std::vector<Unit> units;
	// The texts of the codes as the row before left them.
	std::vector<QString> texts;
	QHash<const QGraphicsObject*, int> indices;
	// The units' contents' keys met so far, and the last row looked at
	// ahead for new ones.
	QSet<QByteArray> seen;
	int lookedAhead = 0;

	// The texts of the codes for a row, over those of `base`.
	[[nodiscard]] std::vector<QString> rowTexts(
			const std::vector<std::pair<Graphics::Item::Excel*, QString>> &shown,
			std::vector<QString> base) const {
		for (const auto &[element, text] : shown) {
			const auto i = indices.value(element, -1);
			if (i < 0) {
				continue;
			}
			base[i] = text;
			// A copy takes its source's text.
			const auto partner = (element->getIsMirrorSelected()
				|| element->mirrorId().isEmpty())
				? nullptr
				: element->mirrorItem();
			if (const auto j = indices.value(partner, -1);
				j >= 0 && partner->scene()) {
				base[j] = text;
			}
		}
		return base;
	}
};

namespace {

// What the contents of a unit's codes settle by.
[[nodiscard]] QByteArray ContentKeys(
		const std::vector<QPointer<QGraphicsObject>> &codes,
		const std::vector<int> &members,
		const std::vector<QString> &texts) {
	using namespace Graphics::Item;
	auto result = QByteArray();
	for (const auto i : members) {
		const auto element = codes[i].data();
		if (const auto code = dynamic_cast<const QrCode*>(element)) {
			result += code->settleKey(texts[i]);
		} else if (const auto bar = dynamic_cast<const BarCode*>(element)) {
			result += bar->settleKey(texts[i]);
		}
		result += '\0';
	}
	return result;
}

} // namespace

void PrintPreview::checkCodesAndPrint() {
	if (_loop->running() || _checkingCodes) {
		return;
	}
	setPrintRange();
	initPrintScene();
	_outgrown.clear();
	_outgrownSeen.clear();
	const auto selection = _printScene->excelSelected();
	const auto rows = selection ? int(selection->selectedRows.size()) : 0;
	const auto last = std::min(_lastPage, rows);
	if (last < _firstPage) {
		collectOutgrownCodes();
		codesChecked();
		return;
	}
	// Every row of a book that prints: a slice at a time, with the
	// waiting box over the window from the second slice on.
	_checkingCodes = true;
	_checkCodes = CodesOf(_printScene.get());
	_checkRow = _firstPage;
	_checkAsked = _firstPage;
	_checkSettledRows = 0;
	setCodesSettling(!_checkPaints);
	startCheckMemo();
	checkCodeRows();
}

void PrintPreview::startCheckMemo() {
	using namespace Graphics::Item;
	_checkMemo = nullptr;
	if (!_checkRemembers || _checkPaints) {
		return;
	}
	auto memo = std::make_shared<CheckMemo>();
	const auto count = int(_checkCodes.size());
	for (auto i = 0; i != count; ++i) {
		const auto element = static_cast<Base*>(_checkCodes[i].data());
		if (!element || OffQuarters(*element)) {
			// A code turned off the printer's raster is read row by row.
			return;
		}
		memo->indices.insert(element, i);
		memo->texts.push_back(element->text());
	}
	// A copy goes with its source.
	auto unitOf = std::vector<int>(count, -1);
	for (auto i = 0; i != count; ++i) {
		const auto element = static_cast<Base*>(_checkCodes[i].data());
		const auto source = element->getIsMirrorSelected()
			? element->mirrorItem()
			: nullptr;
		const auto j = source ? memo->indices.value(source, -1) : -1;
		if (j >= 0 && !source->getIsMirrorSelected()) {
			continue;
		}
		unitOf[i] = int(memo->units.size());
		memo->units.push_back({ { i } });
	}
	for (auto i = 0; i != count; ++i) {
		if (unitOf[i] >= 0) {
			continue;
		}
		const auto element = static_cast<Base*>(_checkCodes[i].data());
		const auto j = memo->indices.value(element->mirrorItem(), -1);
		memo->units[unitOf[j]].members.push_back(i);
		unitOf[i] = unitOf[j];
	}
	for (auto &unit : memo->units) {
		unit.state = checkUnitState(unit.members);
	}
	_checkMemo = std::move(memo);
}

QByteArray PrintPreview::checkUnitState(const std::vector<int> &members) const {
	using namespace Graphics::Item;
	auto result = QByteArray();
	for (const auto i : members) {
		const auto element = static_cast<const Base*>(_checkCodes[i].data());
		if (!element) {
			continue;
		}
		const auto t = element->sceneTransform();
		const auto rect = element->boundingRect();
		auto by = QPointF();
		for (const auto &move : _codeMoves) {
			if (move.element == element) {
				by = move.by;
			}
		}
		const double values[] = {
			t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(),
			rect.x(), rect.y(), rect.width(), rect.height(),
			by.x(), by.y(),
		};
		result.append(reinterpret_cast<const char*>(values), sizeof(values));
		if (const auto code = dynamic_cast<const QrCode*>(element)) {
			code->appendSettleState(result);
		} else if (const auto bar = dynamic_cast<const BarCode*>(element)) {
			bar->appendSettleState(result);
		}
	}
	return result;
}

bool PrintPreview::checkRowFromMemo(int row) {
	using namespace Graphics::Item;
	auto &memo = *_checkMemo;
	const auto scene = _printScene.get();
	const auto texts = memo.rowTexts(scene->excelCodeTexts(row - 1), memo.texts);
	const auto keyOf = [&](int u) {
		const auto &unit = memo.units[u];
		auto contents = ContentKeys(_checkCodes, unit.members, texts);
		memo.seen.insert(QByteArray::number(u) + ' ' + contents);
		auto result = unit.state + contents;
		// The same text again is no new content.
		for (const auto i : unit.members) {
			result += (texts[i] == memo.texts[i]) ? '=' : '+';
		}
		return result;
	};
	// The texts a unit's codes take (a code without one in the row keeps
	// its own, as does a copy of its source's).
	const auto textsOf = [&](
			const CheckMemo::Unit &unit,
			const std::vector<QString> &from) {
		auto result = std::vector<std::pair<Excel*, QString>>();
		for (const auto i : unit.members) {
			const auto element = static_cast<Excel*>(
				static_cast<Base*>(_checkCodes[i].data()));
			if (element) {
				result.emplace_back(element, from[i]);
			}
		}
		return result;
	};
	auto outgrown = std::vector<char>(_checkCodes.size(), 0);
	auto missed = std::vector<std::pair<int, QByteArray>>();
	for (auto u = 0; u != int(memo.units.size()); ++u) {
		auto &unit = memo.units[u];
		auto key = keyOf(u);
		const auto i = unit.outcomes.constFind(key);
		if (i == unit.outcomes.cend()) {
			missed.emplace_back(u, std::move(key));
			continue;
		}
		for (auto m = 0; m != int(unit.members.size()); ++m) {
			outgrown[unit.members[m]] = i->outgrown[m];
		}
		unit.state = i->after;
		unit.behind = true;
	}
	if (!missed.empty()) {
		++_checkSettledRows;
		// The codes taken from memory since they were last settled are
		// brought to where the row before left them, and must stand
		// where memory said.
		auto again = std::vector<std::pair<Excel*, QString>>();
		for (const auto &[u, key] : missed) {
			if (memo.units[u].behind) {
				const auto list = textsOf(memo.units[u], memo.texts);
				again.insert(again.end(), list.begin(), list.end());
			}
		}
		if (!again.empty()) {
			scene->showExcelCodeTexts(again);
			placeOnPrintPage();
		}
		for (const auto &[u, key] : missed) {
			auto &unit = memo.units[u];
			if (unit.behind && checkUnitState(unit.members) != unit.state) {
				return false;
			}
		}
		auto now = std::vector<std::pair<Excel*, QString>>();
		for (const auto &[u, key] : missed) {
			const auto list = textsOf(memo.units[u], texts);
			now.insert(now.end(), list.begin(), list.end());
		}
		scene->showExcelCodeTexts(now);
		placeOnPrintPage();
		const auto live = outgrownNow();
		for (const auto &[u, key] : missed) {
			auto &unit = memo.units[u];
			auto outcome = CheckMemo::Outcome();
			outcome.after = checkUnitState(unit.members);
			for (const auto m : unit.members) {
				outgrown[m] = live[m];
				outcome.outgrown.push_back(live[m]);
			}
			unit.state = outcome.after;
			unit.behind = false;
			unit.outcomes.insert(key, std::move(outcome));
		}
	}
	memo.texts = texts;
	nameOutgrown(outgrown, memo.texts);
	return true;
}

bool PrintPreview::checkMemoMeetsNew(int row) {
	auto &memo = *_checkMemo;
	const auto texts = memo.rowTexts(
		_printScene->excelCodeTexts(row - 1),
		memo.texts);
	auto result = false;
	for (auto u = 0; u != int(memo.units.size()); ++u) {
		const auto key = QByteArray::number(u) + ' '
			+ ContentKeys(_checkCodes, memo.units[u].members, texts);
		if (!memo.seen.contains(key)) {
			memo.seen.insert(key);
			result = true;
		}
	}
	return result;
}

std::vector<char> PrintPreview::outgrownNow() const {
	using namespace Graphics::Item;
	auto result = std::vector<char>(_checkCodes.size(), 0);
	for (auto i = 0; i != int(_checkCodes.size()); ++i) {
		const auto element = static_cast<Base*>(_checkCodes[i].data());
		if (const auto code = dynamic_cast<QrCode*>(element)) {
			result[i] = !code->fitsFrame() || CodeRender::PastLabel(*code);
		} else if (const auto bar = dynamic_cast<BarCode*>(element)) {
			result[i] = !bar->isError()
				&& (!bar->fitsFrame() || CodeRender::PastLabel(*bar));
		}
	}
	return result;
}

void PrintPreview::nameOutgrown(
		const std::vector<char> &outgrown,
		const std::vector<QString> &texts) {
	using namespace Graphics::Item;
	for (auto i = 0; i != int(_checkCodes.size()); ++i) {
		const auto element = static_cast<Base*>(_checkCodes[i].data());
		if (!outgrown[i] || !element) {
			continue;
		}
		auto name = QString();
		if (const auto code = dynamic_cast<QrCode*>(element)) {
			name = CodeName(*code, texts[i]);
		} else if (const auto bar = dynamic_cast<BarCode*>(element)) {
			name = CodeName(*bar, texts[i]);
		}
		const auto key = QString::number(quintptr(element), 16) + ' ' + name;
		if (!_outgrownSeen.contains(key)) {
			_outgrownSeen.insert(key);
			_outgrown.push_back(std::move(name));
		}
	}
}

void PrintPreview::checkCodeRows() {
	const auto selection = _printScene->excelSelected();
	const auto rows = selection ? int(selection->selectedRows.size()) : 0;
	const auto last = std::min(_lastPage, rows);
	auto timer = QElapsedTimer();
	timer.start();
	while (_checkRow <= last) {
		if (_checkMemo) {
			// The encodings worker makes the codes of the rows ahead
			// whose contents are new to the memory: those the check
			// settles.
			const auto ahead = std::min(_checkRow + kCheckRowsAhead / 2, last);
			auto &looked = _checkMemo->lookedAhead;
			for (auto row = std::max(looked, _checkRow) + 1; row <= ahead; ++row) {
				if (checkMemoMeetsNew(row)) {
					_printScene->prepareExcelText(row - 1);
				}
			}
			looked = std::max(looked, ahead);
			if (!checkRowFromMemo(_checkRow)) {
				// Memory and the codes part: every row is settled
				// again, from the first.
				_checkMemo = nullptr;
				_outgrown.clear();
				_outgrownSeen.clear();
				_checkRow = _firstPage;
				_checkAsked = _firstPage;
				_checkSettledRows = 0;
				_printScene->previewExcelCodes(_sceneRow - 1);
				placeOnPrintPage();
				continue;
			}
			++_checkRow;
			if (timer.elapsed() >= kCheckSliceMs) {
				break;
			}
			continue;
		}
		// The encodings worker makes the codes of the rows a little
		// ahead while this thread settles the row it is on; asked half
		// the rows ahead at once, it is woken at most once for them.
		if (_checkAsked - _checkRow <= kCheckRowsAhead / 2) {
			const auto ahead = std::min(_checkRow + kCheckRowsAhead, last);
			for (auto row = std::max(_checkAsked, _checkRow) + 1; row <= ahead; ++row) {
				_printScene->prepareExcelText(row - 1);
			}
			_checkAsked = std::max(_checkAsked, ahead);
		}
		_printScene->previewExcelCodes(_checkRow - 1);
		placeOnPrintPage();
		collectOutgrownCodes();
		++_checkSettledRows;
		++_checkRow;
		if (timer.elapsed() >= kCheckSliceMs) {
			break;
		}
	}
	if (_checkRow <= last) {
		// The window works between slices: the box keeps it waiting.
		if (!_checkBox) {
			_checkBox = showLoading(this, LayerOption::KeepShown);
		}
		QTimer::singleShot(0, this, [=, this] { checkCodeRows(); });
		return;
	}
	// The print scene shows the row it showed again.
	_printScene->previewExcelText(_sceneRow - 1);
	setCodesSettling(false);
	_printScene->update();
	_checkingCodes = false;
	_checkCodes.clear();
	_checkMemo = nullptr;
	if (const auto box = _checkBox.data()) {
		_checkBox = nullptr;
		box->dissmiss();
	}
	codesChecked();
}

void PrintPreview::codesChecked() {
	const auto &names = _outgrown;
	if (names.isEmpty()) {
		preparePrint();
		return;
	}
	// A few names tell which codes; the rest are counted.
	constexpr auto kNamesShown = 5;
	auto lines = names.mid(0, kNamesShown);
	if (names.size() > kNamesShown) {
		lines.push_back(Lang::details::Current(lng_print_codes_outgrown_more)
			.arg(names.size() - kNamesShown));
	}
	const auto weak = QPointer<PrintPreview>(this);
	showConfirm(ConfirmArgs{
		.title = Lang::details::Current(lng_print_codes_outgrown_title),
		.text = Lang::details::Current(lng_print_codes_outgrown)
			.arg(lines.join('\n')),
		.description = Lang::details::Current(lng_print_codes_outgrown_choice),
		.confirmText = Lang::details::Current(lng_continue_printing),
		.cancelText = Lang::details::Current(lng_cancel),
		.st = st::codesOutgrownConfirm,
		.confirmTitle = true,
		.options = LayerOption::KeepShown,
	}, [=](bool) {
		if (weak) {
			weak->preparePrint();
		}
	}, nullptr);
}

void PrintPreview::collectOutgrownCodes() {
	if (!_printScene) {
		return;
	}
	using namespace Graphics::Item;
	// An element is named once for each content it outgrows with.
	const auto add = [&](const Base *element, QString name) {
		const auto key = QString::number(quintptr(element), 16) + ' ' + name;
		if (!_outgrownSeen.contains(key)) {
			_outgrownSeen.insert(key);
			_outgrown.push_back(std::move(name));
		}
	};
	auto own = Codes();
	const auto &codes = _checkingCodes
		? _checkCodes
		: (own = CodesOf(_printScene.get()));
	for (const auto &pointer : codes) {
		const auto element = static_cast<Base*>(pointer.data());
		if (!element) {
			continue;
		} else if (const auto code = dynamic_cast<QrCode*>(element)) {
			if (!code->fitsFrame() || CodeRender::PastLabel(*code)) {
				add(element, CodeName(*code));
			} else if (OffQuarters(*code)) {
				judgeTurned(*code, code->moduleDots(), CodeName(*code));
			}
		} else if (const auto bar = dynamic_cast<BarCode*>(element)) {
			if (!bar->isError()
				&& (!bar->fitsFrame() || CodeRender::PastLabel(*bar))) {
				add(element, CodeName(*bar));
			} else if (!bar->isError() && OffQuarters(*bar)) {
				judgeTurned(*bar, bar->moduleDots(), CodeName(*bar));
			}
		}
	}
}

void PrintPreview::judgeTurned(
		Graphics::Item::Base &element,
		int moduleDots,
		const QString &name) {
	// Turned off the raster a module of fewer than two dots breaks up;
	// at more the code is read as it prints. A code settled without its
	// picture (the check of a book's rows) is painted for it.
	const auto key = QString::number(quintptr(&element), 16) + ' ' + name;
	if (_outgrownSeen.contains(key)) {
		return;
	}
	using namespace Graphics::Item;
	auto reads = false;
	if (moduleDots >= 2) {
		const auto code = dynamic_cast<QrCode*>(&element);
		const auto bar = dynamic_cast<BarCode*>(&element);
		const auto settling = _checkingCodes && !_checkPaints;
		if (settling) {
			if (code) {
				code->setSettling(false);
			} else if (bar) {
				bar->setSettling(false);
			}
		}
		reads = ReadsAsPrinted(element);
		if (settling) {
			if (code) {
				code->setSettling(true);
			} else if (bar) {
				bar->setSettling(true);
			}
		}
	}
	if (!reads) {
		_outgrownSeen.insert(key);
		_outgrown.push_back(name);
	}
}

void PrintPreview::setCodesSettling(bool settling) {
	if (!_printScene) {
		return;
	}
	for (const auto item : _printScene->itemList(false)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(element)) {
			code->setSettling(settling);
		} else if (const auto bar = dynamic_cast<Graphics::Item::BarCode*>(element)) {
			bar->setSettling(settling);
		}
	}
}

void PrintPreview::setPrintRange() {
	if (_all->isChecked()) {
		_firstPage = 1;
		_lastPage = _pageCount;
	} else if (_custom->isChecked()) {
		_firstPage = _from->text().toInt();
		_lastPage = _to->text().toInt();
	} else {
		_firstPage = _lastPage = 1;
	}
	_firstPage = std::max(_firstPage, 1);
	_lastPage = std::max(_lastPage, _firstPage);
}

void PrintPreview::preparePrint() {
	if (_loop->running()) {
		return;
	}
	setPrintRange();
	initPrintScene();
	dropPrefetched();
	_lastJob = LastJob();
	_preparedRow = -1;
	auto setup = PrintLoop::Setup();
	setup.firstPage = _firstPage;
	setup.lastPage = _lastPage;
	setup.copies = std::max(int(_copies->value()), 1);
	setup.printModeShown = _printModeShown;
	setup.singlePrint = _printModeShown && (_printMode->currentIndex() == 1);
	_loop->preparePrint(setup);
	_record.totalJobs = _loop->totalJobs();
}

void PrintPreview::initPrintScene() {
	if (_printScene) {
		return;
	}
	const auto json = labelDocument();
	const auto source = _scene->Template();
	const auto stock = source->label();
	const auto header = std::make_shared<Graphics::Template>(
		stock.labelName,
		stock);
	header->setPageDirect(source->getPageDirect());
	const auto ratio = float(CurrentPrinterDPI(_printer->currentText()) / 203.);
	const auto background = (stock.printBackground != 0)
		? _stockPicture
		: nullptr;
	const auto ig = ReportedLabelName().contains("IG");
	_printScene = std::make_shared<Graphics::Scene>(
		header,
		json,
		ratio,
		_firstPage,
		background,
		false,
		true,
		nullptr,
		ig,
		false);
	// The print scene is only painted, its elements change with each row:
	// no index of their places to keep up.
	_printScene->setItemIndexMethod(QGraphicsScene::NoIndex);
	shareLabelSheet(_printScene.get());
	_printScene->setCurrentLabel(_scene->currentLabel());
	_printScene->setNeededAdaptiveContinousLabel(
		_scene->isNeededAdaptiveContinousLabel());
	_hasSerialNumbers = isExistSerialNo(_printScene->itemList(false));
	_printScene->previewExcelText(_sceneRow - 1);
	_printScene->update();
	applyAdaptiveLength(_printScene.get(), ratio, false);
	placeOnPrintPage();
	fillRecordFromScene();
}

QRectF PrintPreview::printPageDots(const Graphics::Scene *scene) const {
	const auto stock = scene->currentLabel();
	return QRectF(QPointF(), QSizeF(ContentSizeDots(
		stock.width,
		stock.height,
		stock.editLeft,
		stock.editTop,
		stock.editRight,
		stock.editBottom,
		CurrentPrinterDots(_printer->currentText()),
		int(scene->Template()->getPageDirect()))));
}

QRectF PrintPreview::editorLabel(
		const Graphics::Scene *scene,
		double dotsPerMm) const {
	const auto stock = scene->currentLabel();
	const auto result = QRectF(
		0.,
		0.,
		(stock.width - stock.editLeft - stock.editRight) * dotsPerMm,
		(stock.height - stock.editTop - stock.editBottom) * dotsPerMm);
	return (scene->Template()->getPageDirect() == 1)
		? result.transposed()
		: result;
}

void PrintPreview::placeOnPrintPage() {
	const auto scene = _printScene.get();
	if (!scene) {
		return;
	}
	const auto page = printPageDots(scene);
	if (page.isEmpty()) {
		return;
	}
	// The label of the scene is the page: painted at one dot a unit from
	// its corner, what lies past it does not print, and the print check
	// measures the codes against it.
	if (scene->sceneRect() != page) {
		// The scene was laid out on the label in units of the editor; the
		// rows shown on the page after are laid out on the page.
		scene->setSceneRect(page);
		scene->fitToLabel();
	}
	auto own = Codes();
	placeCodesOnPage(
		_checkingCodes ? _checkCodes : (own = CodesOf(scene)),
		page,
		editorLabel(scene, CurrentPrinterDots(_printer->currentText())),
		_codeMoves);
}

void PrintPreview::placeOnPreviewPage() {
	const auto scene = _previewScene.get();
	if (!scene || !_printer) {
		return;
	}
	// The printer's page in the preview's units, which are the editor's.
	const auto units = CurrentPrinterDPI(_printer->currentText())
		/ double(Graphics::Scene::kEditorDpi);
	const auto page = printPageDots(scene);
	if (page.isEmpty() || units <= 0.) {
		return;
	}
	placeCodesOnPage(
		CodesOf(scene),
		QRectF(page.topLeft(), page.size() / units),
		editorLabel(scene, Graphics::Scene::kEditorDpi / 25.4),
		_previewCodeMoves);
}

PrintPreview::Codes PrintPreview::CodesOf(const Graphics::Scene *scene) {
	using namespace Graphics::Item;
	auto result = Codes();
	for (const auto item : scene->itemList(false)) {
		const auto element = CovertBaseItem(item);
		if (dynamic_cast<QrCode*>(element) || dynamic_cast<BarCode*>(element)) {
			result.emplace_back(element);
		}
	}
	return result;
}

void PrintPreview::placeCodesOnPage(
		const Codes &codes,
		QRectF page,
		QRectF editor,
		std::vector<CodeMove> &moves) {
	using namespace Graphics::Item;
	for (const auto &move : moves) {
		// One placed anew since (a row's content laid out again) is
		// where its own placing put it.
		if (move.element && move.element->pos() == move.to) {
			move.element->setPos(move.to - move.by);
		}
	}
	moves.clear();
	// The least move that brings a span onto the page; a span longer
	// than the page is moved by the least that makes it cover the page
	// whole, cut at the edge it passes (the check names it): left where
	// it stood, past one edge, the page would show a few of its modules.
	// One past both edges keeps its start (the end it grows from) at the
	// page's edge, cut at the other only.
	const auto onto = [](
			double from,
			double till,
			double first,
			double last,
			bool startsAtFrom) {
		constexpr auto kSlack = 1e-3;
		if (till - from > last - first + kSlack) {
			if (from > first + kSlack) {
				return first - from;
			} else if (till < last - kSlack) {
				return last - till;
			}
			return startsAtFrom ? (first - from) : (last - till);
		} else if (from < first - kSlack) {
			return first - from;
		} else if (till > last + kSlack) {
			return last - till;
		}
		return 0.;
	};
	// A code the editor shows within the label is moved onto the page;
	// one the user put past its edge stays there, and the check names it.
	// The rectangle the editor showed.
	const auto shownRect = [&](const Base *element) {
		auto shown = element->paintRect();
		if (const auto code = dynamic_cast<const QrCode*>(element)) {
			if (const auto size = code->shownFrame(); !size.isEmpty()) {
				shown.setSize(size);
			}
		} else if (const auto bar = dynamic_cast<const BarCode*>(element)) {
			if (const auto width = bar->shownWidth(); width > 0.) {
				shown.setWidth(width);
			}
		}
		return element->mapRectToScene(shown);
	};
	const auto shownInside = [&](const Base *element) {
		constexpr auto kSlack = 0.5;
		return editor.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(
			shownRect(element));
	};
	const auto record = [&](Base *element, QPointF move) {
		element->moveBy(move.x(), move.y());
		const auto i = std::find_if(moves.begin(), moves.end(), [&](const CodeMove &m) {
			return m.element == element;
		});
		if (i != moves.end()) {
			i->by += move;
			i->to = element->pos();
		} else {
			moves.push_back({ element, move, element->pos() });
		}
	};
	// A copy that its source grew into, or that grew into its source,
	// keeps the distance the editor showed from the source's far edge:
	// the two never print into each other.
	// Where the editor showed each, a copy turned about the label's
	// centre from its source.
	auto shownRects = std::vector<std::pair<const Base*, QRectF>>();
	for (const auto &pointer : codes) {
		const auto element = static_cast<Base*>(pointer.data());
		if (element && element->getIsMirrorSelected() && element->mirrorItem()) {
			element->moveMirrorItem();
		}
		if (element) {
			shownRects.emplace_back(element, shownRect(element));
		}
	}
	const auto shownBefore = [&](const Base *element) {
		for (const auto &[which, rect] : shownRects) {
			if (which == element) {
				return rect;
			}
		}
		return shownRect(element);
	};
	const auto apart = [&](Base *copy, const Base *source) {
		constexpr auto kSlack = 1e-3;
		const auto a = shownBefore(source);
		const auto b = shownBefore(copy);
		const auto p = source->sceneContentRect();
		const auto q = copy->sceneContentRect();
		if (!p.adjusted(kSlack, kSlack, -kSlack, -kSlack).intersects(q)) {
			return;
		}
		auto move = QPointF();
		if (b.top() >= a.bottom() - kSlack) {
			move.setY(std::max(p.bottom() + (b.top() - a.bottom()) - q.top(), 0.));
		} else if (b.bottom() <= a.top() + kSlack) {
			move.setY(std::min(p.top() - (a.top() - b.bottom()) - q.bottom(), 0.));
		} else if (b.left() >= a.right() - kSlack) {
			move.setX(std::max(p.right() + (b.left() - a.right()) - q.left(), 0.));
		} else if (b.right() <= a.left() + kSlack) {
			move.setX(std::min(p.left() - (a.left() - b.right()) - q.right(), 0.));
		}
		if (!move.isNull()) {
			record(copy, move);
		}
	};
	const auto place = [&](Base *element) {
		if (!shownInside(element)) {
			return;
		}
		const auto area = element->sceneContentRect();
		// The corner the code starts from, turned or not.
		const auto start = element->mapToScene(element->paintRect().topLeft());
		const auto centre = area.center();
		const auto move = QPointF(
			onto(area.left(), area.right(), page.left(), page.right(), start.x() < centre.x()),
			onto(area.top(), area.bottom(), page.top(), page.bottom(), start.y() < centre.y()));
		if (!move.isNull()) {
			record(element, move);
		}
	};
	// Sources first: a copy follows its source about the page's centre
	// and is moved on its own only where it still passes the edge.
	auto copies = std::vector<Base*>();
	for (const auto &pointer : codes) {
		const auto element = static_cast<Base*>(pointer.data());
		if (!element) {
			continue;
		} else if (element->getIsMirrorSelected() && element->mirrorItem()) {
			copies.push_back(element);
		} else {
			place(element);
		}
	}
	for (const auto copy : copies) {
		copy->moveMirrorItem();
		place(copy);
		if (const auto source = copy->mirrorItem()) {
			apart(copy, source);
		}
	}
}

QImage PrintPreview::renderPrintImage(
		int page,
		float ratio,
		double dotsPerMm,
		PageBuffers &buffers,
		PageFinish &finish) {
	const auto scene = _printScene.get();
	const auto selection = scene->excelSelected();
	if (selection && page <= int(selection->selectedRows.size())) {
		scene->previewExcelText(page - 1);
		scene->update();
	}
	if (_hasSerialNumbers) {
		setSerialNoIndex(page - 1);
	}
	applyAdaptiveLength(scene, ratio, false);
	placeOnPrintPage();
	_sceneRow = page;

	const auto stock = scene->currentLabel();
	const auto pageDirection = int(scene->Template()->getPageDirect());
	const auto requested = ContentSizeDots(
		stock.width,
		stock.height,
		stock.editLeft,
		stock.editTop,
		stock.editRight,
		stock.editBottom,
		dotsPerMm,
		pageDirection);
	auto image = scene->toImage(
		1.0,
		false,
		WhiteBuffer(
			std::move(buffers.render),
			std::exchange(buffers.renderWhite, false),
			requested),
		requested,
		true);
	finish = PageFinish();
	if (stock.editTop != 0. || stock.editLeft != 0.) {
		finish.framed = true;
		finish.whole = QSize(
			PageDots(stock.width * dotsPerMm),
			PageDots(stock.height * dotsPerMm));
		if (pageDirection == 1) {
			finish.whole.transpose();
		}
		finish.at = QPoint(
			RoundAway(stock.editLeft * dotsPerMm),
			RoundAway(stock.editTop * dotsPerMm));
	}
	finish.degrees = PageTurnDegrees(pageDirection, stock.direction);
	// The codes of the next pages are encoded while this one prints, each
	// row once: the encodings worker is a few pages ahead of their use, so
	// that a worker waiting for its turn on a busy machine still has them
	// made in time. Rows are handed over a few at a time, so that it is
	// woken once for them.
	if (selection && page < _lastPage && _preparedRow < page + kPagesAhead) {
		const auto last = std::min(
			page + kPagesAhead - 1 + kRowsAhead,
			_lastPage - 1);
		for (auto row = std::max(page, _preparedRow + 1); row <= last; ++row) {
			scene->prepareExcelText(row);
		}
		_preparedRow = std::max(_preparedRow, last);
	}
	return image;
}

PrintPreview::PageLabel PrintPreview::printPageLabel() const {
	const auto stock = _printScene->currentLabel();
	return { stock.width, stock.height, stock.direction, stock.labelName };
}

PrintPreview::PagePlacement PrintPreview::pagePlacement(
		double dotsPerMm,
		const PageLabel &label) const {
	const auto scene = _printScene.get();
	auto width = label.width;
	auto height = label.height;
	if (label.direction == 1 || label.direction == 3) {
		std::swap(width, height);
	}
	auto result = PagePlacement();
	result.deviceName = DeviceName();
	result.canvas = PrinterCanvasSize(result.deviceName, width, height, dotsPerMm);
	result.left = K57PageLeft(
		result.deviceName,
		label.labelName,
		label.height,
		dotsPerMm);
	result.turned = (scene->Template()->getPageDirect() == 1);
	result.dx = int(_horizontalOffset * dotsPerMm);
	result.dy = int(_verticalOffset * dotsPerMm);
	auto &connection = PrinterManager()->connection();
	if (connection.isConnected()) {
		const auto &head = connection.printer();
		result.headWidth = head.getPrintHeaderWidth();
		result.mouldType = int(head.getMouldType());
	}
	return result;
}

void PrintPreview::readRowJob(int page, PreparedPage &prepared) {
	const auto scene = _printScene.get();
	// Content the printer cannot take ends the run before its job.
	for (const auto item : scene->itemList(false)) {
		const auto code = dynamic_cast<Graphics::Item::BarCode*>(
			Graphics::Item::CovertBaseItem(item));
		if (!code || !code->isError()) {
			continue;
		}
		const auto selection = scene->excelSelected();
		auto message = QString();
		if (code->isMatchExcel() && selection) {
			const auto row = BarcodeErrorRow(
				page,
				selection->rowSelected(),
				selection->firstRowAsHeader);
			message = Lang::details::Current(lng_print_barcode_excel_error)
				.arg(code->excelTextColumn + 1)
				.arg(row)
				.arg(code->text());
		} else {
			message = Lang::details::Current(lng_print_barcode_error)
				.arg(code->text());
		}
		prepared.stop = PrintStop{ message, true, 0 };
		return;
	}
	const auto rfidItem = dynamic_cast<Graphics::Item::Rfid*>(scene->getRfidItem());
	if (!rfidItem) {
		return;
	}
	const auto text = rfidItem->text();
	const auto hex = (rfidItem->rfidDataType() == 1);
	const auto invalid = hex
		? Util::TextUtil::hasInvalidHex(text)
		: Util::TextUtil::hasInvalidAscii(text);
	if (invalid) {
		prepared.stop = PrintStop{
			Lang::details::Current(lng_print_preview_rfid_content_error),
			false,
			100,
		};
		return;
	}
	prepared.hasRfid = true;
	if (rfidItem->rfidStorageArea() == 1) {
		prepared.rfid.epcDataType = rfidItem->rfidDataType();
		prepared.rfid.epcData = text;
	} else {
		prepared.rfid.userDataType = rfidItem->rfidDataType();
		prepared.rfid.userData = text;
	}
}

void PrintPreview::dropPrefetched() {
	_pagesAhead.clear();
	for (auto &prepared : _pageWork.takeAll()) {
		recycle(std::move(prepared));
	}
}

void PrintPreview::recycle(PreparedPage &&prepared) {
	prepared.job = QImage();
	auto &buffers = prepared.buffers;
	if (buffers.render.isNull()
		&& buffers.gray.isNull()
		&& buffers.canvas.isNull()) {
		return;
	}
	// One set for each page in flight and the one being made.
	if (int(_freeBuffers.size()) <= _pagesAheadLimit) {
		_freeBuffers.push_back(std::move(buffers));
	}
	buffers = PageBuffers();
}

PrintPreview::PageBuffers PrintPreview::freeBuffers() {
	if (_freeBuffers.empty()) {
		return PageBuffers();
	}
	auto result = std::move(_freeBuffers.back());
	_freeBuffers.pop_back();
	return result;
}

void PrintPreview::queuePage(int page) {
	const auto dotsPerMm = CurrentPrinterDots(_printer->currentText());
	const auto ratio = float(CurrentPrinterDPI(_printer->currentText()) / 203.0);
	auto prepared = PreparedPage();
	prepared.page = page;
	prepared.buffers = freeBuffers();
	auto finish = PageFinish();
	auto image = renderPrintImage(
		page,
		ratio,
		dotsPerMm,
		prepared.buffers,
		finish);
	// The row's checks are read while the print scene shows it: later
	// pages are painted before this one's job is made.
	readRowJob(page, prepared);
	prepared.label = printPageLabel();
	prepared.placement = pagePlacement(dotsPerMm, prepared.label);
	// Pages in flight hold three images of four bytes a dot each: their
	// bytes together stay within a bound.
	constexpr auto kPixelsInFlight = qint64(48) * 1024 * 1024;
	const auto pixels = std::max(
		qint64(image.width()) * image.height(),
		qint64(prepared.placement.canvas.width())
			* prepared.placement.canvas.height());
	_pagesAheadLimit = int(std::clamp(
		kPixelsInFlight / std::max(pixels * 12, qint64(1)),
		qint64(1),
		qint64(PrintLoop::kJobsAhead / 2)));
	// The scene is painted here; its pixels are finished and put on the
	// printer's canvas on the page worker while the printer is busy.
	_pageWork.start([
			image = std::move(image),
			finish,
			prepared = std::move(prepared)]() mutable {
		auto &buffers = prepared.buffers;
		buffers.gray = FinishPage(
			std::move(image),
			finish,
			std::move(buffers.gray),
			buffers.render);
		// The next page is painted on these pixels: they are made white
		// here rather than on the GUI thread.
		if (!buffers.render.isNull()) {
			buffers.render.fill(Qt::white);
			buffers.renderWhite = true;
		}
		prepared.job = FitPage(
			PlacePage(buffers.gray, prepared.placement, buffers.canvas),
			prepared.placement);
		return std::move(prepared);
	});
	_pagesAhead.push_back(page);
}

void PrintPreview::prefetchPages(const std::vector<int> &pages) {
	if (!_printScene) {
		return;
	}
	// The pages in flight are those of the jobs that follow, or none.
	const auto following = (_pagesAhead.size() <= pages.size())
		&& std::equal(_pagesAhead.begin(), _pagesAhead.end(), pages.begin());
	if (!following) {
		dropPrefetched();
	}
	const auto count = std::min(int(pages.size()), _pagesAheadLimit);
	for (auto i = int(_pagesAhead.size()); i < count; ++i) {
		queuePage(pages[i]);
	}
}

PrintJobOutcome PrintPreview::buildJob(int page, int index, int total) {
	(void)index;
	_record.totalJobs = total;
	const auto dotsPerMm = CurrentPrinterDots(_printer->currentText());
	// A page painted ahead is the page of this job only when it is the
	// first in flight; the page of the last job is that job's again; any
	// other is painted now.
	auto prepared = PreparedPage();
	const auto again = _lastJob.page == page
		&& !_lastJob.job.isNull()
		&& _lastJob.placement == pagePlacement(dotsPerMm, _lastJob.label);
	if (!_pagesAhead.empty() && _pagesAhead.front() == page) {
		_pagesAhead.pop_front();
		prepared = std::move(*_pageWork.take());
	} else if (again) {
		prepared.page = page;
		prepared.job = _lastJob.job;
		prepared.label = _lastJob.label;
		prepared.placement = _lastJob.placement;
		prepared.hasRfid = _lastJob.hasRfid;
		prepared.rfid = _lastJob.rfid;
	} else {
		dropPrefetched();
		queuePage(page);
		_pagesAhead.pop_front();
		prepared = std::move(*_pageWork.take());
	}
	// The page's pixels are kept for the next pages.
	const auto kept = gsl::finally([&] {
		recycle(std::move(prepared));
	});
	if (prepared.stop) {
		return *prepared.stop;
	}

	auto job = PrintJob();
	job.darkness = int(_darkness->value());
	job.labelType = LabelTypeFor(_labelTypeShown, _labelType->currentIndex());
	auto choice = CutChoice();
	choice.cutterShown = _cutterShown;
	choice.cutterIndex = _cutter->currentIndex();
	choice.manualCut = _manualCut;
	choice.printModeShown = _printModeShown;
	choice.printModeIndex = _printMode->currentIndex();
	job.cutOption = CutOptionFor(choice);
	job.singlePrint = (_cutterShown && job.cutOption == 4)
		|| (_printModeShown && _printMode->currentIndex() == 1);

	// A record is only left by a run whose first job is handed over.
	if (!_recordSaved) {
		completeRecord();
		_recordSaved = true;
	}

	job.printerName = PrinterManager()->connection().isConnected()
		? QString()
		: _printer->currentText();
	// The printer or the offsets may have changed since the page was
	// painted: it is placed again then.
	const auto placement = pagePlacement(dotsPerMm, prepared.label);
	if (!prepared.job.isNull() && prepared.placement == placement) {
		job.page = std::move(prepared.job);
	} else {
		prepared.job = QImage();
		job.page = PlacePage(
			prepared.buffers.gray,
			placement,
			prepared.buffers.canvas);
	}
	job.hasRfid = prepared.hasRfid;
	job.rfid = prepared.rfid;
	_lastJob = LastJob{
		page,
		job.page,
		prepared.label,
		placement,
		prepared.hasRfid,
		std::move(prepared.rfid),
	};
	const auto shown = _previewScene
		? _previewScene->currentLabel()
		: _scene->currentLabel();
	job.labelSize = QSize(int(shown.width), int(shown.height));
	return job;
}

void PrintPreview::fillRecordFromScene() {
	_record = PrintRecordConect();
	const auto stock = _scene->Template()->label();
	FillRecordStock(_record, RecordStock{
		stock.isCustom,
		stock.labelType,
		stock.labelName,
		stock.width,
		stock.height,
	});
	// Local images keep their paths: the record's sink uploads them with
	// the preview picture, off the GUI thread.
	auto json = QString::fromStdString(_scene->contentsJson(0, true).dump());
	_record.labelJson = EncodeRecordJson(json);
	_record.excelFileFlag = 0;
	_record.excelFileId = -1;
	_record.printRangeStart = _record.printRangeEnd = 1;
	_record.templateName = _scene->Template()->templateName();
	_record.totalJobs = _loop->totalJobs();

	auto texts = QStringList();
	auto items = _printScene->itemList(false);
	std::reverse(items.begin(), items.end());
	for (const auto item : items) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (element && RecordsText(element->type())) {
			texts.push_back(element->text());
		}
	}
	_record.elementTexts = texts.join('#');

	const auto document = _scene->excelDoc();
	if (document && _scene->excelTextItemsCount() > 0) {
		const auto path = document->path;
		const auto found = Data::DataExcelNetwork::instance()
			->getFileParamsFromDatabase(path);
		_record.printRangeStart = _firstPage;
		_record.printRangeEnd = _lastPage;
		if (!found) {
			_record.excelFilePath = path;
		} else {
			_record.excelFileFlag = 1;
			_record.excelFileId = found->rFileId;
			if (!found->rFileName.empty()) {
				json.replace(path, QString::fromStdString(found->rFileUrl));
				_record.labelJson = EncodeRecordJson(json);
			}
		}
	}
}

void PrintPreview::completeRecord() {
	auto picture = rePaintImage(_currentPreviewPage, false);
	picture.setDevicePixelRatio(style::DevicePixelRatio());
	const auto folder = CurrentSettings().userFolder();
	QDir().mkpath(folder);
	_record.previewImagePath = NewPreviewPicturePath(folder);
	// The record goes out whether the picture could be saved or not.
	picture.save(_record.previewImagePath, "PNG");
	PrintRecordSink::getInstance()->saveToUserPrintRecord(_record);
}

} // namespace Dialog
