// Codes as the printer gets them: a label printed through the print
// preview to the printer simulator, the page rebuilt from the raster
// frames it received, its bars measured and the codes decoded.
#define ZX_USE_UTF8
#include "print_codes.h"
#include "print_scene_fixture.h"
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_qrcode.h"
#include "dialogs/loading_box.h"
#include "support/memory_book.h"
#include "support/read_with_tool.h"
#include "support/slowness.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtGui/QPainter>

#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <numeric>
#include <optional>
#include <tuple>

namespace test::dialogs {
namespace {

using Dialog::PrintPreview;
using F = ZXing::BarcodeFormat;

constexpr auto kEditorDpi = 203.;
constexpr auto kWidthMm = 50.f;
constexpr auto kHeightMm = 30.f;

using Code = PrintedCode;

[[nodiscard]] bool Black(const QImage &image, int x, int y) {
	return qGray(image.pixel(x, y)) < 128;
}

// The runs of black and white dots along a row, first to last black dot.
std::vector<int> BarRuns(const QImage &page, int y, int from, int till) {
	auto result = std::vector<int>();
	while (from < till && !Black(page, from, y)) {
		++from;
	}
	while (till > from && !Black(page, till - 1, y)) {
		--till;
	}
	for (auto x = from; x < till;) {
		const auto colour = Black(page, x, y);
		auto end = x;
		while (end < till && Black(page, end, y) == colour) {
			++end;
		}
		result.push_back(end - x);
		x = end;
	}
	return result;
}

::testing::AssertionResult WholeModules(
		const std::vector<int> &runs,
		double modules) {
	if (runs.empty()) {
		return ::testing::AssertionFailure() << "no bars";
	}
	// The narrowest bar or space is one module; the symbol may end in
	// spaces that the row does not show.
	const auto module = *std::min_element(runs.begin(), runs.end());
	const auto span = std::accumulate(runs.begin(), runs.end(), 0);
	if (std::abs(span - module * modules) > 2 * module) {
		return ::testing::AssertionFailure() << span << " dots for "
			<< modules << " modules of " << module;
	}
	for (auto i = 0; i != int(runs.size()); ++i) {
		if (runs[i] % module) {
			return ::testing::AssertionFailure() << "run " << i << " of "
				<< runs[i] << " dots, module " << module;
		}
	}
	return ::testing::AssertionSuccess();
}

// The first and last black dot of a row, or nothing.
std::optional<std::pair<int, int>> BlackSpan(const QImage &image, int y) {
	auto first = -1;
	auto last = -1;
	for (auto x = 0; x != image.width(); ++x) {
		if (Black(image, x, y)) {
			last = x;
			first = (first < 0) ? x : first;
		}
	}
	return (first < 0) ? std::nullopt : std::make_optional(std::pair{ first, last });
}

// The black span of a row, in dots.
int BlackWidth(const QImage &image, int y) {
	const auto span = BlackSpan(image, y);
	return span ? (span->second - span->first + 1) : 0;
}

// Where the symbols of the size test are measured: a row through the
// bars, above the digits, and through the QR Code's finder patterns.
constexpr auto kMeasuredRow = 30.;

class PrintFidelityTest : public PrintCodesTest {
public:
	[[nodiscard]] Core::Label label() const override {
		auto result = Core::Label();
		result.labelName = "50x30";
		result.width = kWidthMm;
		result.height = kHeightMm;
		return result;
	}

	// Presses Print in the preview, takes the codes the check names and
	// cancels at its question.
	QStringList checkedNames() {
		preview->printClicked();
		EXPECT_TRUE(WaitLong([&] {
			return dynamic_cast<Dialog::Confirm*>(topBody()) != nullptr;
		}));
		const auto names = preview->outgrownCodes();
		const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
		EXPECT_TRUE(frame && frame->button(1));
		if (frame && frame->button(1)) {
			Click(frame->button(1));
			EXPECT_TRUE(WaitLong([&] {
				return !dynamic_cast<Dialog::Confirm*>(topBody());
			}));
		}
		return names;
	}

	// Binds a one-column book (its first row the header) as that kind
	// of code, every row chosen; the one bound element.
	Graphics::Item::Base *bindColumn(
			const std::vector<std::vector<QString>> &data,
			Core::GraphicsType type) {
		auto rows = std::set<int>();
		for (auto row = 1; row < int(data.size()); ++row) {
			rows.insert(row);
		}
		const auto book = test::MemoryBook(data);
		auto binding = std::make_shared<Data::DataExcelSelected>();
		binding->firstRowAsHeader = true;
		binding->selectedSheet = 0;
		binding->setRowSelected(rows);
		binding->setColSelected(std::vector<int>{ 0 });
		auto kind = QMap<Core::GraphicsType, int>();
		kind.insert(type, 0);
		binding->columnTypes = { { kind } };
		scene->bindExcelText(book, binding);
		const auto bound = scene->excelTextItems();
		return (bound.size() == 1) ? bound.front() : nullptr;
	}

	// Lays a label out with no printer of its resolution: `body` runs with
	// the connected printer at 300 dpi and the editor laid out at 203, then
	// the other way.
	void eachCrossing(const std::function<void(Simulator &printer, int dpi)> &body) {
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.labelPrinterDpi = [this] { return layoutDpi; };
		Graphics::SetEditorHooks(std::move(hooks));
		auto &printer = plug(203);
		for (const auto dpi : { 300, 203 }) {
			ASSERT_TRUE(setResolution(printer, dpi));
			layoutDpi = (dpi == 203) ? 300 : 203;
			Graphics::NotifyLabelPrinterDpiChanged();
			body(printer, dpi);
		}
	}
};

TEST_F(PrintFidelityTest, BarsStayWholeModulesAtEveryPosition) {
	// Wide codes: more than 500 dots at 300 dpi, where fitting the scene
	// into the rounded page used to lose a dot column.
	const Code codes[] = {
		{ 9, "code128", 0, "KORVID-2026-0001-ABCDE", "KORVID-2026-0001-ABCDE", F::Code128, "KORVID-2026-0001-ABCDE" },
		{ 9, "codabar", 0, "A123456789012345B", "A123456789012345B", F::Codabar, "A123456789012345B" },
		{ 9, "gs1128", 0, "(01)12345678901231(10)AB12", "0112345678901231" "10AB12", F::Code128, "0112345678901231" "10AB12" },
		{ 5, nullptr, 1, "Korvid PDF417 0042", "Korvid PDF417 0042", F::PDF417, nullptr },
		{ 9, "ean8", 0, "55123457", "55123457", F::EAN8, "55123457" },
	};
	auto &printer = plug(203);
	for (const auto dpi : { 203, 300 }) {
		ASSERT_TRUE(setResolution(printer, dpi));
		for (const auto &c : codes) {
			for (auto position = 0; position != 12; ++position) {
				const auto where = ::testing::Message() << c << " at " << dpi
					<< " dpi, position " << position;
				clear();
				// Nearly the label's width, moved by fractions of a dot.
				const auto at = QPointF(2. + 0.37 * position, 8. + 9.1 * position);
				const auto width = 370. - 1.5 * position;
				// A PDF417 takes its height's proportions: 11 rows of
				// three modules at two dots fit 70.
				const auto height = (c.kind == 9) ? 100. : 70.;
				const auto element = add(CodeRecord(c, at, width, height));
				ASSERT_NE(element, nullptr) << where;
				const auto bar = dynamic_cast<Graphics::Item::BarCode*>(element);
				const auto code = dynamic_cast<Graphics::Item::QrCode*>(element);
				const auto modules = bar ? bar->symbolModules() : code->symbolModules();
				ASSERT_FALSE(modules.isEmpty()) << where;
				const auto page = print(printer);
				ASSERT_TRUE(page.has_value()) << where;

				// A row through the bars, above the digits.
				const auto scale = dpi / kEditorDpi;
				const auto y = int(std::round((at.y() + height / 2.) * scale));
				const auto runs = BarRuns(*page, y, 0, page->width());
				if (c.kind == 9 && std::string(c.codes) == "ean8") {
					// The quiet zones are modules too: the guards' span.
					EXPECT_TRUE(WholeModules(runs, 67.)) << where;
				} else {
					EXPECT_TRUE(WholeModules(runs, modules.width())) << where;
				}
				EXPECT_EQ(ReadWithZXing(*page, c.reader), c.expected) << where;
				const auto span = std::accumulate(runs.begin(), runs.end(), 0);
				// zbarimg needs two dots per module.
				if (c.zbar && span >= 2 * modules.width()) {
					if (const auto zbar = test::ReadWithTool("zbarimg", { "-q", "--raw" }, *page)) {
						EXPECT_EQ(*zbar, c.zbar) << where << " (zbarimg)";
					}
				}
			}
		}
	}
}

// How a square code asked `asked` units, shown `shown` by an editor,
// settles on a printer of `dpi`: the frame asked for and the rectangle
// shown in the printer's dots, and the dots a module that fit both.
struct Settle {
	double asked = 0.;
	QSizeF shown;
	int module = 0;
};
Settle Fit(double asked, QSizeF shown, int dpi, double modules = 0.) {
	// The print scene's ratio is a float.
	const auto ratio = double(float(dpi / kEditorDpi));
	auto result = Settle();
	result.asked = double(std::lround(asked * ratio));
	result.shown = QSizeF(
		std::floor(shown.width() * ratio + 1e-3),
		std::floor(shown.height() * ratio + 1e-3));
	if (modules > 0.) {
		result.module = int(std::floor(
			std::min(result.asked, std::min(result.shown.width(), result.shown.height()))
			/ modules));
	}
	return result;
}

// Cases of one kind and direction: how many, how many fit, the dots a
// module they took.
struct Tally {
	int count = 0;
	int fitting = 0;
	int fewest = 0;
	int most = 0;

	void add(int dots, bool fits) {
		++count;
		fitting += fits ? 1 : 0;
		fewest = count > 1 ? std::min(fewest, dots) : dots;
		most = std::max(most, dots);
	}
};
std::ostream &operator<<(std::ostream &out, const Tally &t) {
	return out << t.count << " cases, " << t.fitting << " fit, "
		<< t.fewest << "-" << t.most << " dots a module";
}

// The size sweep in four parts, each a test of its own: laid out at the
// printer's resolution or at the other one, printed at 203 or 300 dpi.
struct MatrixPart {
	bool elsewhere = false;
	int dpi = 0;

	[[nodiscard]] bool takes(bool otherLayout, int printedAt) const {
		return (otherLayout == elsewhere) && (printedAt == dpi);
	}
};

std::ostream &operator<<(std::ostream &out, const MatrixPart &part) {
	return out << (part.elsewhere ? "laid out elsewhere" : "laid out here")
		<< ", printed at " << part.dpi;
}

class PrintFidelityMatrixSweep
	: public PrintFidelityTest
	, public ::testing::WithParamInterface<MatrixPart> {
};

TEST_P(PrintFidelityMatrixSweep, MatrixCodesScanAtEverySize) {
	// QR Codes at the lowest and highest level and Data Matrix, with a
	// short, a 38-character and a 200-character content, printed at every
	// size from 40 to 240 at both resolutions, on one label a size, every
	// second size turned by 90 degrees; laid out by an editor of the
	// printer's resolution, then of the other one.
	struct Symbol {
		int format = 0;
		int level = 0;
		F reader = F::None;
		const char *name = "";
	};
	const Symbol symbols[] = {
		{ 0, 0, F::QRCode, "QR-L" },
		{ 0, 3, F::QRCode, "QR-H" },
		{ 2, 0, F::DataMatrix, "DM" },
	};
	auto longText = std::string();
	while (longText.size() < 200) {
		longText += "Korvid lot " + std::to_string(1000 + longText.size()) + ", ";
	}
	longText.resize(200);
	const std::string contents[] = {
		"KV100042",
		"https://korvid.example/l?id=1300&lot=7",
		longText,
	};
	constexpr auto kCell = 260.;
	constexpr auto kLabelMm = 100.f;
	auto stock = header->label();
	stock.width = kLabelMm;
	stock.height = kLabelMm;
	scene->setCurrentLabel(stock);
	auto follow = QObject();
	Dialog::InstallLabelPrinterDpi(&follow);
	// The editor's resolution when not the printer's.
	auto pinned = 0;
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [&pinned] {
		return pinned ? pinned : Dialog::CurrentPrinterDPI(QString());
	};
	Graphics::SetEditorHooks(std::move(hooks));
	const auto zbar = !QStandardPaths::findExecutable("zbarimg").isEmpty();
	const auto dmtx = !QStandardPaths::findExecutable("dmtxread").isEmpty();
	// Set to print who read what, and to sweep in other steps; the pages
	// go to a folder named in KORVID_CODE_PAGES.
	const auto table = !qEnvironmentVariableIsEmpty("KORVID_CODE_TABLE");
	const auto step = qEnvironmentVariableIntValue("KORVID_CODE_STEP");
	auto cases = std::map<std::tuple<int, int, std::string>, Tally>();
	auto &printer = plug(203);
	for (const auto elsewhere : { false, true })
	for (const auto dpi : { 203, 300 }) {
		if (!GetParam().takes(elsewhere, dpi)) {
			continue;
		}
		ASSERT_TRUE(setResolution(printer, dpi));
		const auto layout = !elsewhere ? dpi : (dpi == 203) ? 300 : 203;
		pinned = elsewhere ? layout : 0;
		Graphics::NotifyLabelPrinterDpiChanged();
		ASSERT_TRUE(WaitLong([&] { return Graphics::LabelPrinterDpi() == layout; }));
		const auto scale = dpi / kEditorDpi;
		// The sanitizer build, three times slower, prints every third
		// size (still turned every second one).
		const auto every = (step > 0) ? step : test::kSanitizerBuild ? 30 : 10;
		for (auto size = 40; size <= 240; size += every) {
			clear();
			const auto turned = ((size / 10) % 2) ? 90 : 0;
			struct Placed {
				const Symbol *symbol = nullptr;
				const std::string *content = nullptr;
				Graphics::Item::QrCode *element = nullptr;
				QPoint cell;
			};
			auto placed = std::vector<Placed>();
			for (auto row = 0; row != 3; ++row) {
				for (auto column = 0; column != 3; ++column) {
					const auto &symbol = symbols[column];
					const auto &content = contents[row];
					const auto c = Code{ 5, nullptr, symbol.format, content.c_str() };
					auto record = CodeRecord(
						c,
						QPointF(10. + kCell * column, 10. + kCell * row),
						size,
						size);
					record["errorCorrectionLevel"] = symbol.level;
					record["rotationAngle"] = turned;
					const auto element = dynamic_cast<Graphics::Item::QrCode*>(add(record));
					ASSERT_NE(element, nullptr);
					placed.push_back({ &symbol, &content, element, QPoint(column, row) });
				}
			}
			auto named = QStringList();
			auto unfit = 0;
			const auto page = print(printer, &named);
			ASSERT_TRUE(page.has_value()) << size << " at " << dpi;
			if (const auto folder = qEnvironmentVariable("KORVID_CODE_PAGES"); !folder.isEmpty()) {
				page->save(QDir(folder).filePath(
					QString("%1-%2-%3.png").arg(layout).arg(dpi).arg(size)));
			}
			// The head centres the label.
			const auto left = (page->width()
				- int(std::lround(kLabelMm * dpi / 25.4))) / 2;
			if (table) {
				std::cout << layout << " laid out, " << dpi << " dpi, " << size
					<< ", " << turned << ":";
			}
			for (const auto &one : placed) {
				const auto symbol = one.symbol;
				const auto &content = one.content;
				const auto element = one.element;
				const auto where = ::testing::Message() << symbol->name << ", "
					<< content->size() << " characters, " << size << " laid out at "
					<< layout << ", printed at " << dpi << " dpi, turned " << turned;
				const auto modules = element->symbolModules();
				ASSERT_FALSE(modules.isEmpty()) << where;
				// The element's cell, in the page's dots: the rectangle the
				// editor shows, and all round it the room a symbol of two
				// dots a module takes more (a turned code grows from its
				// own corner).
				const auto grows = std::max(
					2. * modules.width() / scale - element->sceneContentRect().width(),
					0.);
				const auto cell = element->sceneContentRect().adjusted(
					-grows - 5., -grows - 5., grows + 5., grows + 5.);
				const auto area = QRect(
					QPoint(
						left + int(std::ceil(cell.left() * scale)),
						int(std::ceil(cell.top() * scale))),
					QPoint(
						left + int(std::floor(cell.right() * scale)),
						int(std::floor(cell.bottom() * scale))));
				const auto symbolBox = InkBox(*page, area);
				const auto module = EqualModuleDots(*page, symbolBox, modules);
				EXPECT_TRUE(module.has_value()) << where << ": "
					<< symbolBox.width() << " x " << symbolBox.height()
					<< " dots for " << modules.width() << " modules";
				const auto dots = module.value_or(0);
				EXPECT_GE(dots, 2) << where;
				// The largest symbol of whole dots a module within both the
				// size asked for and the rectangle the editor shows, at two
				// dots a module or more; where none is, two dots a module,
				// and the print check names the code.
				const auto across = modules.width();
				const auto fit = Fit(size, element->sceneContentRect().size(), dpi, across);
				if (fit.module >= 2) {
					EXPECT_LE(symbolBox.width(), fit.shown.width()) << where;
					EXPECT_LE(symbolBox.height(), fit.shown.height()) << where;
					EXPECT_GT(symbolBox.width(), std::min(fit.asked, fit.shown.width()) - across) << where;
				} else {
					EXPECT_EQ(dots, 2) << where;
					++unfit;
				}
				if (table) {
					cases[{ layout, dpi, symbol->name }].add(dots, fit.module >= 2);
				}
				const auto crop = QuietCrop(*page, symbolBox, std::max(4 * dots, 8));
				auto readers = std::vector<std::string>();
				const auto expect = [&](const std::string &name, const std::optional<std::string> &read) {
					if (read && *read == *content) {
						readers.push_back(name);
					}
				};
				expect("ZXing", ReadWithZXing(crop, symbol->reader));
				if (symbol->reader == F::QRCode && zbar) {
					expect("zbar", test::ReadWithTool("zbarimg", { "-q", "--raw" }, crop));
				} else if (symbol->reader == F::DataMatrix && dmtx) {
					expect("dmtxread", test::ReadWithTool("dmtxread", { "-n", "-m", "5000" }, crop));
				}
				const auto tools = 1 + ((symbol->reader == F::QRCode) ? zbar : dmtx);
				EXPECT_EQ(int(readers.size()), tools) << where << ", "
					<< dots << " dots a module, read by " << readers.size();
				if (table) {
					std::cout << " " << symbol->name << "/" << content->size()
						<< "=" << dots << ":";
					for (const auto &name : readers) {
						std::cout << name[0];
					}
				}
			}
			EXPECT_EQ(int(named.size()), unfit) << size << " laid out at " << layout
				<< ", printed at " << dpi;
			if (table) {
				std::cout << std::endl;
			}
		}
	}
	for (const auto &[key, tally] : cases) {
		std::cout << std::get<0>(key) << " -> " << std::get<1>(key) << " "
			<< std::get<2>(key) << ": " << tally << std::endl;
	}
}

INSTANTIATE_TEST_SUITE_P(
	Parts,
	PrintFidelityMatrixSweep,
	::testing::Values(
		MatrixPart{ false, 203 },
		MatrixPart{ false, 300 },
		MatrixPart{ true, 203 },
		MatrixPart{ true, 300 }),
	[](const ::testing::TestParamInfo<MatrixPart> &info) {
		const auto layout = !info.param.elsewhere
			? info.param.dpi
			: (info.param.dpi == 203) ? 300 : 203;
		return "LaidOutAt" + std::to_string(layout)
			+ "PrintedAt" + std::to_string(info.param.dpi);
	});

TEST_F(PrintFidelityTest, CodesLaidOutForOneResolutionPrintWithinTheirRectangleOnTheOther) {
	// Laid out by an editor of one resolution and printed on a printer of
	// the other: each code takes the largest size of equal whole-dot
	// modules within the size asked for and the rectangle the editor
	// shows, in modules that two readers read (zbar here has no PDF417
	// decoder: ZXing alone reads those). A PDF417 follows the height it
	// was given.
	struct Case {
		int format = 0;
		const char *content = nullptr;
		double width = 0.;
		double height = 0.;
		F reader = F::None;
	};
	const Case cases[] = {
		{ 0, "123456789", 58., 58., F::QRCode },
		{ 2, "https://korvid.example/l?id=1300", 60., 60., F::DataMatrix },
		{ 1, "Korvid PDF417 0042", 200., 110., F::PDF417 },
	};
	const auto zbar = !QStandardPaths::findExecutable("zbarimg").isEmpty();
	const auto dmtx = !QStandardPaths::findExecutable("dmtxread").isEmpty();
	auto stock = header->label();
	stock.width = 80.f;
	scene->setCurrentLabel(stock);
	eachCrossing([&](Simulator &printer, int dpi) {
		const auto scale = dpi / kEditorDpi;
		for (const auto &c : cases) {
			const auto where = ::testing::Message() << c.content
				<< ", laid out at " << layoutDpi << ", printed at " << dpi;
			clear();
			const auto element = dynamic_cast<Graphics::Item::QrCode*>(add(
				CodeRecord(Code{ 5, nullptr, c.format, c.content }, QPointF(20., 20.), c.width, c.height)));
			ASSERT_NE(element, nullptr) << where;
			ASSERT_DOUBLE_EQ(element->dotsPerUnit(), layoutDpi / kEditorDpi) << where;
			const auto modules = element->symbolModules();
			ASSERT_FALSE(modules.isEmpty()) << where;
			const auto shown = element->sceneContentRect();
			const auto page = print(printer);
			ASSERT_TRUE(page.has_value()) << where;
			const auto symbol = InkBox(*page, page->rect());
			const auto module = EqualModuleDots(*page, symbol, modules);
			ASSERT_TRUE(module.has_value()) << where << ": " << symbol.width()
				<< " x " << symbol.height() << " dots for " << modules.width()
				<< " x " << modules.height() << " modules";
			EXPECT_GE(*module, 2) << where;
			// A PDF417 asked a height other than its width follows it.
			const auto byHeight = (c.format == 1);
			const auto printed = byHeight ? symbol.height() : symbol.width();
			const auto across = byHeight ? modules.height() : modules.width();
			const auto asked = (byHeight ? c.height : c.width) * scale;
			const auto editor = (byHeight ? shown.height() : shown.width()) * scale;
			EXPECT_GT(printed, std::min(asked, editor) - across) << where;
			EXPECT_LE(printed, asked + 1.) << where << ", " << *module
				<< " dots a module";
			EXPECT_LE(symbol.width(), shown.width() * scale + 0.01) << where;
			EXPECT_LE(symbol.height(), shown.height() * scale + 0.01) << where;
			const auto crop = QuietCrop(*page, symbol, 4 * *module);
			EXPECT_EQ(ReadWithZXing(crop, c.reader), c.content) << where;
			if (c.reader == F::QRCode && zbar) {
				EXPECT_EQ(test::ReadWithTool("zbarimg", { "-q", "--raw" }, crop).value_or(""), c.content) << where;
			} else if (c.reader == F::DataMatrix && dmtx) {
				EXPECT_EQ(test::ReadWithTool("dmtxread", { "-n", "-m", "5000" }, crop).value_or(""), c.content) << where;
			}
		}
	});
}

TEST_F(PrintFidelityTest, BarCodesLaidOutForOneResolutionPrintOnTheOther) {
	// Every symbology the bar code offers, at its smallest width and wider,
	// laid out by an editor of one resolution and printed on a printer of
	// the other: bars of equal whole dots, none narrower than a dot,
	// within the rectangle the editor shows unless the printer's dots need
	// more (the print check names those), within the label, read by ZXing
	// and zbar.
	struct Bar {
		const char *codes = nullptr;
		const char *content = nullptr;
		F reader = F::None;
		// What the readers give: ZXing's text, zbar's.
		const char *zxing = nullptr;
		const char *zbar = nullptr;
	};
	const Bar bars[] = {
		{ "code128", "KV-2026-0001", F::Code128, "KV-2026-0001", "KV-2026-0001" },
		{ "code128b", "Korvid lot 2026-0001, line 42.", F::Code128, "Korvid lot 2026-0001, line 42.", "Korvid lot 2026-0001, line 42." },
		{ "code128a", "KORVID 42", F::Code128, "KORVID 42", "KORVID 42" },
		{ "code128c", "12345678", F::Code128, "12345678", "12345678" },
		{ "gs1128", "(01)12345678901231(10)AB12", F::Code128, "0112345678901231" "10AB12", "0112345678901231" "10AB12" },
		{ "code39", "KORVID42", F::Code39, "KORVID42", "KORVID42" },
		{ "code93", "KORVID42", F::Code93, "KORVID42", "KORVID42" },
		{ "codabar", "A123456B", F::Codabar, "A123456B", "A123456B" },
		{ "itf14", "1234567890123", F::ITF, "12345678901231", "12345678901231" },
		{ "itf25", "12345678", F::ITF, "12345678", "12345678" },
		{ "ean8", "5512345", F::EAN8, "55123457", "55123457" },
		{ "ean13", "400638133393", F::EAN13, "4006381333931", "4006381333931" },
		{ "upca", "03600029145", F::UPCA, "036000291452", "0036000291452" },
		// zbar gives a UPC-E as the EAN-13 it stands for.
		{ "upce", "0123456", F::UPCE, "01234565", "0012345000065" },
	};
	// Shares of the smallest width the editor gives: 0 asks for less.
	const auto widths = test::kSanitizerBuild
		? std::vector<double>{ 0., 1.7 }
		: std::vector<double>{ 0., 1.2, 1.7 };
	constexpr auto kLabelMm = 100.f;
	auto stock = header->label();
	stock.width = kLabelMm;
	scene->setCurrentLabel(stock);
	const auto zbar = !QStandardPaths::findExecutable("zbarimg").isEmpty();
	const auto table = !qEnvironmentVariableIsEmpty("KORVID_CODE_TABLE");
	auto tallies = std::map<std::pair<int, int>, Tally>();
	auto read = std::map<std::pair<int, int>, int>();
	eachCrossing([&](Simulator &printer, int dpi) {
		const auto scale = dpi / kEditorDpi;
		for (const auto &c : bars) {
			for (const auto share : widths) {
				clear();
				const auto code = Code{ 9, c.codes, 0, c.content };
				const auto at = QPointF(20., 20.);
				auto element = dynamic_cast<Graphics::Item::BarCode*>(
					add(CodeRecord(code, at, 1., 100.)));
				ASSERT_NE(element, nullptr) << c.codes;
				const auto smallest = element->paintRect().width();
				if (share > 0.) {
					clear();
					element = dynamic_cast<Graphics::Item::BarCode*>(add(
						CodeRecord(code, at, std::round(smallest * share), 100.)));
					ASSERT_NE(element, nullptr) << c.codes;
				}
				const auto where = ::testing::Message() << c.codes << ", "
					<< element->paintRect().width() << " of " << smallest
					<< " at least, laid out at " << layoutDpi << ", printed at " << dpi;
				ASSERT_FALSE(element->isError()) << where;
				ASSERT_GE(element->moduleDots(), 1) << where;
				const auto shown = element->sceneContentRect();
				auto named = QStringList();
				const auto page = print(printer, &named);
				ASSERT_TRUE(page.has_value()) << where;
				const auto left = (page->width()
					- int(std::lround(kLabelMm * dpi / 25.4))) / 2;
				// A row through the bars, above the digits.
				const auto y = int(std::round((shown.top() + 20.) * scale));
				const auto runs = BarRuns(*page, y, 0, page->width());
				const auto type = Graphics::Item::barCodeTypeFromStr(c.codes);
				const auto geometry = Graphics::Item::CodeRender::EanUpcGeometry(type);
				const auto modules = (geometry.symbol > 0)
					? double(geometry.symbol)
					: element->symbolModules().width();
				EXPECT_TRUE(WholeModules(runs, modules)) << where;
				const auto module = runs.empty()
					? 0
					: *std::min_element(runs.begin(), runs.end());
				EXPECT_GE(module, Graphics::Item::CodeRender::MinModuleDots(type)) << where;
				const auto span = BlackSpan(*page, y);
				ASSERT_TRUE(span.has_value()) << where;
				// Within the label, and within the rectangle shown unless
				// the print check named the code.
				EXPECT_GE(span->first, left) << where;
				EXPECT_LT(span->second, left + int(std::lround(kLabelMm * dpi / 25.4))) << where;
				const auto inside = (span->first >= left + std::floor(shown.left() * scale) - 1)
					&& (span->second <= left + std::ceil(shown.right() * scale) + 1);
				if (!inside) {
					EXPECT_EQ(int(named.size()), 1) << where << ": bars "
						<< span->first << " to " << span->second << ", shown "
						<< shown.left() * scale << " to " << shown.right() * scale;
				}
				auto readers = 0;
				const auto zx = ReadWithZXing(*page, c.reader);
				EXPECT_EQ(zx, c.zxing) << where;
				readers += (zx == c.zxing) ? 1 : 0;
				if (zbar) {
					const auto z = test::ReadWithTool("zbarimg", { "-q", "--raw" }, *page);
					EXPECT_EQ(z.value_or(""), c.zbar) << where << ", " << module
						<< " dots a module (zbarimg)";
					readers += (z.value_or("") == c.zbar) ? 1 : 0;
				}
				tallies[{ layoutDpi, dpi }].add(module, inside);
				read[{ layoutDpi, dpi }] += (readers == 1 + (zbar ? 1 : 0)) ? 1 : 0;
			}
		}
	});
	if (table) {
		for (const auto &[key, tally] : tallies) {
			std::cout << "1-D " << key.first << " -> " << key.second << ": "
				<< tally << " (within the rectangle shown), "
				<< read[key] << " read by both" << std::endl;
		}
	}
}

// What one printed symbol of the edge and mirror sweep shows: its ink
// box, the dots a module, and the names of the readers that read it.
struct Printed {
	QRect box;
	int module = 0;
	// Bar codes: the dots from the first bar to the last, and where they
	// stand.
	int span = 0;
	QRect bars;
	bool whole = false;
	std::vector<std::string> readers;
};

// The edge and mirror sweep in six parts, each a test of its own: one
// direction of layout and print, every other kind of code.
struct EdgePart {
	int layout = 0;
	int dpi = 0;
	// The kinds of this index modulo two.
	int kinds = 0;

	[[nodiscard]] bool takes(int laidOutAt, int printedAt) const {
		return (laidOutAt == layout) && (printedAt == dpi);
	}
	[[nodiscard]] bool takesKind(int index) const {
		return (index % 2) == kinds;
	}
};

std::ostream &operator<<(std::ostream &out, const EdgePart &part) {
	return out << part.layout << "->" << part.dpi
		<< (part.kinds ? ", odd kinds" : ", even kinds");
}

class PrintFidelityEdgeSweep
	: public PrintFidelityTest
	, public ::testing::WithParamInterface<EdgePart> {
};

TEST_P(PrintFidelityEdgeSweep, CodesKeepWholeDotsAtTheLabelsEdgesAndInMirrorCopies) {
	// Every kind of code at its floor on a 50 x 30 mm label, a label of no
	// whole number of dots at 203: inside it, flush with each of its
	// edges, and with a mirror copy, laid out at 203 and printed at 300,
	// laid out at 300 and printed at 203, and with the printer of the
	// editor's resolution. Every module takes the same whole dots, no
	// fewer than the kind needs, the symbol lies within the page whole,
	// and two readers read it (ZXing alone for a PDF417, which zbar does
	// not decode). A copy prints as its source does and is previewed so.
	const auto &kinds = kEveryCode;
	enum class Place { Inside, Left, Right, Top, Bottom, Mirror, MirrorLarger };
	const std::pair<Place, const char*> places[] = {
		{ Place::Inside, "inside" },
		{ Place::Left, "flush left" },
		{ Place::Right, "flush right" },
		{ Place::Top, "flush top" },
		{ Place::Bottom, "flush bottom" },
		{ Place::Mirror, "mirror copy" },
		// Asked a size between two of whole dots a module.
		{ Place::MirrorLarger, "larger, mirror copy" },
	};
	const auto zbar = !QStandardPaths::findExecutable("zbarimg").isEmpty();
	const auto dmtx = !QStandardPaths::findExecutable("dmtxread").isEmpty();
	const auto table = !qEnvironmentVariableIsEmpty("KORVID_CODE_TABLE");
	const auto lighter = test::kSanitizerBuild
		|| (qEnvironmentVariableIntValue("KORVID_TEST_SLOWNESS") > 1);
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [this] { return layoutDpi; };
	Graphics::SetEditorHooks(std::move(hooks));
	auto &printer = plug(203);
	// (cases, read by both, failed) of a kind and direction.
	auto tally = std::map<std::pair<std::string, std::string>, std::tuple<int, int, int>>();
	const std::pair<int, int> directions[] = { { 203, 300 }, { 300, 203 }, { 203, 203 } };
	for (const auto &[layout, dpi] : directions) {
		if (!GetParam().takes(layout, dpi)) {
			continue;
		}
		ASSERT_TRUE(setResolution(printer, dpi));
		layoutDpi = layout;
		Graphics::NotifyLabelPrinterDpiChanged();
		const auto direction = std::to_string(layout) + "->" + std::to_string(dpi);
		for (const auto &kind : kinds) {
			if (!GetParam().takesKind(int(&kind - kinds))) {
				continue;
			}
			const auto &c = kind;
			for (const auto &[place, placeName] : places) {
				// The slow builds print the edges that lose dots and the
				// copies.
				if (lighter
					&& place != Place::Right
					&& place != Place::Bottom
					&& place != Place::Mirror
					&& place != Place::MirrorLarger) {
					continue;
				}
				const auto where = ::testing::Message() << kind.name << " "
					<< placeName << ", laid out at " << layout << ", printed at " << dpi;
				clear();
				// At their floor: bar codes asked for less than they
				// need, two-dimensional codes at two dots a module.
				const auto bar = (c.kind == 9);
				const auto mirrored = (place == Place::Mirror || place == Place::MirrorLarger);
				const auto larger = (place == Place::MirrorLarger);
				const auto element = AddAtFloor(*this, c, larger);
				ASSERT_NE(element, nullptr) << where;
				Flush();
				const auto label = scene->sceneRect();
				const auto content = element->sceneContentRect();
				switch (place) {
				case Place::Left: element->moveBy(label.left() - content.left(), 0.); break;
				case Place::Right: element->moveBy(label.right() - content.right(), 0.); break;
				case Place::Top: element->moveBy(0., label.top() - content.top()); break;
				case Place::Bottom: element->moveBy(0., label.bottom() - content.bottom()); break;
				case Place::Mirror:
				case Place::MirrorLarger:
					element->moveBy(10. - content.left(), 10. - content.top());
					break;
				case Place::Inside: break;
				}
				auto copy = (Graphics::Item::Base*)nullptr;
				if (mirrored) {
					copy = scene->addMirrorItem(element);
					ASSERT_NE(copy, nullptr) << where;
					copy->setSelected(false);
				}
				Flush();
				const auto modules = [&] {
					if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(element)) {
						return code->symbolModules();
					}
					const auto b = dynamic_cast<Graphics::Item::BarCode*>(element);
					const auto type = b->codeType();
					const auto geometry = Graphics::Item::CodeRender::EanUpcGeometry(type);
					return (geometry.symbol > 0)
						? QSizeF(geometry.symbol, 1.)
						: b->symbolModules();
				}();
				ASSERT_FALSE(modules.isEmpty()) << where;
				const auto least = bar
					? Graphics::Item::CodeRender::MinModuleDots(
						Graphics::Item::barCodeTypeFromStr(c.codes))
					: 2;

				// The preview's symbols, at 8 dots a millimetre.
				auto previewed = std::vector<QRect>();
				auto previewedBars = std::vector<QRect>();
				auto previewSize = QSize();
				{
					openPreview();
					ASSERT_TRUE(preview) << where;
					const auto shown = preview->rePaintImage(1, false)
						.convertToFormat(QImage::Format_Grayscale8);
					previewSize = shown.size();
					const auto half = shown.height() / 2;
					// A bar code's bars from the first to the last, on a
					// row off its digits.
					const auto symbol = [&](const QRect &area, bool turned) {
						const auto box = InkBox(shown, area);
						auto bars = QRect();
						if (bar && !box.isEmpty()) {
							const auto y = turned ? (box.bottom() - 2) : (box.top() + 2);
							const auto row = shown.copy(area.left(), y, area.width(), 1);
							if (const auto span = BlackSpan(row, 0)) {
								bars = QRect(
									area.left() + span->first,
									box.top(),
									span->second - span->first + 1,
									box.height());
							}
						}
						previewedBars.push_back(bars);
						return box;
					};
					if (copy) {
						for (const auto turned : { false, true }) {
							const auto area = turned
								? QRect(0, half, shown.width(), shown.height() - half)
								: QRect(0, 0, shown.width(), half);
							previewed.push_back(symbol(area, turned));
						}
					} else {
						previewed.push_back(symbol(shown.rect(), false));
					}
					delete preview.data();
					Flush();
				}
				// Codes that need more room at the printer's resolution than
				// the editor shows are named; a copy with its source.
				auto named = QStringList();
				const auto page = print(printer, &named);
				if (copy) {
					EXPECT_EQ(named.size() % 2, 0) << where << ": "
						<< named.join("; ").toStdString();
				}
				ASSERT_TRUE(page.has_value()) << where;
				// The label on the page: the head centres it.
				const auto labelDots = int(std::lround(kWidthMm * dpi / 25.4));
				const auto left = (page->width() - labelDots) / 2;
				const auto measure = [&](const QRect &area, bool turned) {
					auto result = Printed();
					result.box = InkBox(*page, area);
					if (result.box.isEmpty()) {
						return result;
					}
					if (bar) {
						// A row through the bars, off the digits.
						const auto y = turned
							? (result.box.bottom() - 3)
							: (result.box.top() + 3);
						const auto runs = BarRuns(*page, y, area.left(), area.right() + 1);
						const auto span = std::accumulate(runs.begin(), runs.end(), 0);
						result.module = runs.empty() ? 0 : *std::min_element(runs.begin(), runs.end());
						result.span = span;
						const auto row = page->copy(area.left(), y, area.width(), 1);
						if (const auto bars = BlackSpan(row, 0)) {
							result.bars = QRect(
								area.left() + bars->first,
								result.box.top(),
								bars->second - bars->first + 1,
								result.box.height());
						}
						// A Codabar's last module is the space after its
						// stop character.
						const auto codabar = (std::string(c.codes) == "codabar");
						const auto count = int(std::lround(modules.width())) - (codabar ? 1 : 0);
						result.whole = WholeModules(runs, modules.width())
							&& (span == result.module * count);
					} else {
						const auto module = EqualModuleDots(*page, result.box, modules);
						result.module = module.value_or(0);
						result.whole = module.has_value();
					}
					const auto crop = QuietCrop(*page, result.box, std::max(10 * result.module, 12));
					if (ReadWithZXing(crop, c.reader) == c.expected) {
						result.readers.push_back("ZXing");
					}
					if (c.reader == F::DataMatrix) {
						if (dmtx && test::ReadWithTool("dmtxread", { "-n", "-m", "5000" }, crop).value_or("") == c.expected) {
							result.readers.push_back("dmtxread");
						}
					} else if (c.zbar && zbar) {
						if (test::ReadWithTool("zbarimg", { "-q", "--raw" }, crop).value_or("") == c.zbar) {
							result.readers.push_back("zbarimg");
						}
					}
					return result;
				};
				const auto readers = 1 + ((c.reader == F::DataMatrix) ? dmtx : (c.zbar && zbar));
				const auto half = page->height() / 2;
				const auto labelArea = QRect(left, 0, labelDots, page->height());
				auto symbols = std::vector<Printed>();
				if (copy) {
					symbols.push_back(measure(labelArea.intersected(QRect(0, 0, page->width(), half)), false));
					symbols.push_back(measure(labelArea.intersected(QRect(0, half, page->width(), page->height() - half)), true));
				} else {
					symbols.push_back(measure(labelArea, false));
				}
				for (auto i = 0; i != int(symbols.size()); ++i) {
					const auto &s = symbols[i];
					const auto which = ::testing::Message() << where << (i ? ", the copy" : "")
						<< ": " << s.box.width() << " x " << s.box.height() << " dots at "
						<< s.box.x() - left << ", " << s.box.y() << ", " << s.module
						<< " dots a module, bars " << s.span << " for " << modules.width();
					ASSERT_FALSE(s.box.isEmpty()) << which;
					EXPECT_TRUE(s.whole) << which;
					EXPECT_GE(s.module, least) << which;
					EXPECT_GE(s.box.left(), left) << which;
					EXPECT_LT(s.box.right(), left + labelDots) << which;
					EXPECT_EQ(int(s.readers.size()), readers) << which << ", read by "
						<< s.readers.size();
				}
				// The preview shows each symbol on the label where it prints,
				// within a dot of the preview's page.
				auto previewedWhere = true;
				for (auto i = 0; i != int(previewed.size()); ++i) {
					const auto &shown = previewed[i];
					// A bar code by the left of its bars: the preview's coarser
					// dots may drop a thin bar at either end, a preview's dot
					// and two of the printer's.
					const auto &printed = bar ? symbols[i].bars : symbols[i].box;
					const auto &placed = bar ? previewedBars[i] : shown;
					const auto dx = placed.left() / 8. - (printed.left() - left) * 25.4 / dpi;
					const auto dy = placed.top() / 8. - printed.top() * 25.4 / dpi;
					const auto tolerance = bar ? (1. / 8. + 2. * 25.4 / dpi) : 0.2;
					const auto near = !placed.isEmpty()
						&& !printed.isEmpty()
						&& std::abs(dx) <= tolerance
						&& std::abs(dy) <= tolerance;
					const auto inside = QRect(QPoint(), previewSize).contains(shown);
					EXPECT_TRUE(near && inside) << where << (i ? ", the copy" : "")
						<< " previewed at " << placed.x() << ", " << placed.y() << " of "
						<< previewSize.width() << " x " << previewSize.height() << ", "
						<< dx << ", " << dy << " mm off the print";
					previewedWhere = previewedWhere && near && inside;
				}
				if (copy) {
					if (bar) {
						EXPECT_EQ(symbols[1].span, symbols[0].span) << where;
					} else {
						EXPECT_EQ(symbols[1].box.size(), symbols[0].box.size()) << where;
					}
					EXPECT_EQ(symbols[1].module, symbols[0].module) << where;
					ASSERT_EQ(previewed.size(), 2u) << where;
					// Within a dot of the preview's page either way.
					const auto mm = [](int dots, double perMm) { return dots / perMm; };
					const auto perMm = dpi / 25.4;
					// The copy is previewed as its source; a matrix code as
					// it prints.
					EXPECT_NEAR(previewed[1].width(), previewed[0].width(), 1) << where << " previewed";
					for (auto i = 0; !bar && i != 2; ++i) {
						EXPECT_NEAR(mm(previewed[i].width(), 8.), mm(symbols[i].box.width(), perMm), 0.2)
							<< where << (i ? ", the copy" : "") << " previewed";
					}
				}
				auto &[count, read, failed] = tally[{ direction, kind.name }];
				++count;
				const auto allRead = std::all_of(symbols.begin(), symbols.end(), [&](const Printed &s) {
					return int(s.readers.size()) == readers;
				});
				read += allRead ? 1 : 0;
				const auto good = std::all_of(symbols.begin(), symbols.end(), [&](const Printed &s) {
					return s.whole
						&& s.module >= least
						&& s.box.left() >= left
						&& s.box.right() < left + labelDots;
				}) && (!copy || ((bar
					? (symbols[1].span == symbols[0].span)
					: (symbols[1].box.size() == symbols[0].box.size()))
					&& named.size() % 2 == 0
					&& std::abs(previewed[1].width() - previewed[0].width()) <= 1
					&& (bar || std::abs(previewed[0].width() / 8. - symbols[0].box.width() * 25.4 / dpi) <= 0.2)
					&& (bar || std::abs(previewed[1].width() / 8. - symbols[1].box.width() * 25.4 / dpi) <= 0.2)));
				failed += (good && allRead && previewedWhere) ? 0 : 1;
			}
		}
	}
	if (table) {
		for (const auto &[key, value] : tally) {
			const auto &[count, read, failed] = value;
			std::cout << key.first << " " << key.second << ": " << count
				<< " cases, " << read << " read by both, " << failed
				<< " failed" << std::endl;
		}
	}
}

INSTANTIATE_TEST_SUITE_P(
	Parts,
	PrintFidelityEdgeSweep,
	::testing::Values(
		EdgePart{ 203, 300, 0 },
		EdgePart{ 203, 300, 1 },
		EdgePart{ 300, 203, 0 },
		EdgePart{ 300, 203, 1 },
		EdgePart{ 203, 203, 0 },
		EdgePart{ 203, 203, 1 }),
	[](const ::testing::TestParamInfo<EdgePart> &info) {
		return "LaidOutAt" + std::to_string(info.param.layout)
			+ "PrintedAt" + std::to_string(info.param.dpi)
			+ (info.param.kinds ? "OddKinds" : "EvenKinds");
	});

TEST_F(PrintFidelityTest, CodesThatOutgrowTheLabelPrintAtTheirFloorCutAtItsEdge) {
	// Laid out at their smallest at 300 dpi, flush with the label's left
	// or right edge or turned either way, on a printer of 203: at whole
	// dots a module no narrower than the kind needs they are wider than
	// the label. The check names them; printed anyway through its choice,
	// each takes its floor in whole dots, is moved by the least that makes
	// it cover the whole page and is cut at the edge it passes, never
	// squeezed into it: one left where it stood showed a few of its bars.
	const Code codes[] = {
		{ 9, "code128b", 0, "Korvid lot 2026-0001, line 42, b17" },
		{ 9, "codabar", 0, "A12345678901234567890B" },
		{ 5, nullptr, 1, nullptr },
	};
	auto longText = std::string();
	while (longText.size() < 240) {
		longText += "Korvid lot " + std::to_string(1000 + longText.size()) + ", ";
	}
	longText.resize(240);
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.labelPrinterDpi = [this] { return layoutDpi; };
	Graphics::SetEditorHooks(std::move(hooks));
	auto &printer = plug(203);
	ASSERT_TRUE(setResolution(printer, 203));
	layoutDpi = 300;
	Graphics::NotifyLabelPrinterDpiChanged();
	enum class Place { Left, Right, Turned, TurnedBack };
	const std::pair<Place, const char*> places[] = {
		{ Place::Left, "flush left" },
		{ Place::Right, "flush right" },
		{ Place::Turned, "turned, flush top" },
		{ Place::TurnedBack, "turned back, flush bottom" },
	};
	// Turned, shorter ones outgrow the label's height.
	const char *turnedContents[] = {
		"Korvid lot 2026-0001 L42",
		"A1234567890123B",
		nullptr,
	};
	auto turnedText = longText;
	turnedText.resize(100);
	for (auto i = 0; i != int(std::size(codes)); ++i)
	for (const auto &[place, placeName] : places) {
		clear();
		auto c = codes[i];
		const auto bar = (c.kind == 9);
		const auto turned = (place == Place::Turned || place == Place::TurnedBack);
		const auto back = (place == Place::TurnedBack);
		c.content = turned
			? (bar ? turnedContents[i] : turnedText.c_str())
			: (bar ? c.content : longText.c_str());
		auto record = CodeRecord(c, QPointF(0., 10.), bar ? 1. : 100., bar ? 90. : 100.);
		record["rotationAngle"] = back ? 270 : turned ? 90 : 0;
		if (bar) {
			// Digits narrower than the bars.
			record["textAttribution"]["fontSize"] = 10;
		}
		const auto element = add(record);
		ASSERT_NE(element, nullptr) << c;
		Flush();
		const auto content = element->sceneContentRect();
		const auto label = scene->sceneRect();
		switch (place) {
		case Place::Left: element->moveBy(label.left() - content.left(), 0.); break;
		case Place::Right: element->moveBy(label.right() - content.right(), 0.); break;
		case Place::Turned:
			element->moveBy(20. - content.left(), label.top() - content.top());
			break;
		case Place::TurnedBack:
			element->moveBy(20. - content.left(), label.bottom() - content.bottom());
			break;
		}
		const auto where = ::testing::Message() << c << " " << placeName << ", "
			<< content.width() << " x " << content.height() << " units laid out at 300";
		ASSERT_TRUE(label.contains(element->sceneContentRect())) << where;
		auto named = QStringList();
		const auto printed = print(printer, &named);
		ASSERT_TRUE(printed.has_value()) << where;
		EXPECT_EQ(named.size(), 1) << where;
		// The printer prints whole dots of the label; the head centres it.
		const auto labelDots = int(kWidthMm * 203 / 25.4);
		const auto left = (printed->width() - labelDots) / 2;
		// A turned code is measured on the page turned back.
		const auto page = turned
			? printed->transformed(QTransform().rotate(back ? 90 : -90))
			: *printed;
		const auto area = !turned
			? QRect(left, 0, labelDots, printed->height())
			: back
			? QRect(0, left, printed->height(), labelDots)
			: QRect(0, printed->width() - left - labelDots, printed->height(), labelDots);
		const auto box = InkBox(page, area);
		ASSERT_FALSE(box.isEmpty()) << where;
		// A row through the bars, above the digits.
		const auto y = box.top() + 3;
		auto runs = BarRuns(page, y, area.left(), area.right() + 1);
		ASSERT_GT(runs.size(), 2u) << where;
		// Over the whole page, from its start: the first and the last dots
		// may be a space.
		EXPECT_LE(box.left(), area.left() + 4) << where;
		EXPECT_GT(box.right(), area.right() - 4 * 2) << where;
		runs.pop_back();
		const auto module = *std::min_element(runs.begin(), runs.end());
		const auto floor = bar
			? Graphics::Item::CodeRender::MinModuleDots(
				Graphics::Item::barCodeTypeFromStr(c.codes))
			: 2;
		EXPECT_EQ(module, floor) << where << " " << ::testing::PrintToString(runs);
		for (auto i = 0; i != int(runs.size()); ++i) {
			EXPECT_EQ(runs[i] % module, 0) << where << ": run " << i << " of "
				<< runs[i] << " dots";
		}
	}
}

TEST_F(PrintFidelityTest, SizesHoldThroughPrinterSwitches) {
	// The connected printer turns from 203 to 300 dpi and back, three
	// times: every code comes back to the size it had, and takes the same
	// size at 300 each time.
	auto context = QObject();
	Dialog::InstallLabelPrinterDpi(&context);
	auto stock = header->label();
	stock.width = 100.f;
	stock.height = 60.f;
	scene->setCurrentLabel(stock);
	auto &printer = plug(203);
	ASSERT_TRUE(WaitLong([&] { return Graphics::LabelPrinterDpi() == 203; }));
	const Code codes[] = {
		{ 9, "ean13", 0, "400638133393" },
		{ 9, "code128b", 0, "Korvid lot 2026-0001, line 42." },
		{ 9, "upce", 0, "0123456" },
		{ 5, nullptr, 0, "https://korvid.example/l?id=1300&lot=7" },
		{ 5, nullptr, 2, "KV100042" },
		{ 5, nullptr, 1, "Korvid PDF417 0042" },
	};
	auto elements = std::vector<Graphics::Item::Base*>();
	for (auto i = 0; i != int(std::size(codes)); ++i) {
		const auto &c = codes[i];
		// Bar codes asked for less than they need, the others a size
		// between two module sizes.
		const auto width = (c.kind == 9) ? 1. : 77.;
		const auto height = (c.kind == 9) ? 90. : 77.;
		elements.push_back(add(CodeRecord(c, QPointF(10. + 260. * (i % 3), 10. + 200. * (i / 3)), width, height)));
		ASSERT_NE(elements.back(), nullptr) << c;
	}
	const auto sizes = [&] {
		auto result = std::vector<QSizeF>();
		for (const auto element : elements) {
			result.push_back(element->paintRect().size());
		}
		return result;
	};
	const auto at203 = sizes();
	auto at300 = std::optional<std::vector<QSizeF>>();
	for (auto round = 0; round != 3; ++round) {
		ASSERT_TRUE(setResolution(printer, 300));
		ASSERT_TRUE(WaitLong([&] { return Graphics::LabelPrinterDpi() == 300; }));
		Flush();
		if (!at300) {
			at300 = sizes();
			// The EAN-13 needs more units at 300: whole dots for its digits.
			EXPECT_NE((*at300)[0], at203[0]);
		} else {
			EXPECT_EQ(sizes(), *at300) << "round " << round;
		}
		ASSERT_TRUE(setResolution(printer, 203));
		ASSERT_TRUE(WaitLong([&] { return Graphics::LabelPrinterDpi() == 203; }));
		Flush();
		EXPECT_EQ(sizes(), at203) << "round " << round;
	}
}

TEST_F(PrintFidelityTest, PrintCheckNamesCodesThatOutgrowTheirFrameOrTheLabel) {
	// At two dots a module a QR Code of 200 characters asked 48 units
	// grows past the right edge; a Code 128 reaches past the bottom. Both
	// are marked and named before anything prints; the EAN-13 fits and is
	// not. Cancelled, nothing prints; printed anyway, the page comes.
	auto longText = std::string();
	while (longText.size() < 200) {
		longText += "Korvid lot " + std::to_string(1000 + longText.size()) + ", ";
	}
	longText.resize(200);
	auto &printer = plug(203);
	const auto qr = dynamic_cast<Graphics::Item::QrCode*>(add(CodeRecord(
		Code{ 5, nullptr, 0, longText.c_str() }, QPointF(330., 20.), 48., 48.)));
	ASSERT_NE(qr, nullptr);
	EXPECT_FALSE(qr->fitsFrame());
	EXPECT_TRUE(Graphics::Item::CodeRender::PastLabel(*qr));
	EXPECT_EQ(qr->moduleDots(), 2);
	const auto bar = add(CodeRecord(
		Code{ 9, "code128", 0, "KV100042" }, QPointF(20., 200.), 200., 80.));
	ASSERT_NE(bar, nullptr);
	EXPECT_TRUE(Graphics::Item::CodeRender::PastLabel(*bar));
	const auto ean = add(CodeRecord(
		Code{ 9, "ean13", 0, "400638133393" }, QPointF(20., 20.), 1., 90.));
	ASSERT_NE(ean, nullptr);
	EXPECT_FALSE(Graphics::Item::CodeRender::PastLabel(*ean));

	const auto before = printer.pages().size();
	openPreview();
	ASSERT_TRUE(preview);
	preview->printClicked();
	ASSERT_NE(dynamic_cast<Dialog::Confirm*>(topBody()), nullptr);
	const auto names = preview->outgrownCodes();
	ASSERT_EQ(names.size(), 2) << names.join("; ").toStdString();
	const auto joined = names.join('\n');
	EXPECT_TRUE(joined.contains("QR Code “Korvid lot 1000")) << joined.toStdString();
	EXPECT_TRUE(joined.contains("Code 128 “KV100042”")) << joined.toStdString();
	auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	ASSERT_TRUE(frame && frame->button(1));
	Click(frame->button(1));
	ASSERT_TRUE(WaitLong([&] { return !dynamic_cast<Dialog::Confirm*>(topBody()); }));
	EXPECT_TRUE(preview);
	EXPECT_EQ(printer.pages().size(), before);

	preview->printClicked();
	ASSERT_NE(dynamic_cast<Dialog::Confirm*>(topBody()), nullptr);
	frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	ASSERT_TRUE(frame && frame->button(0));
	Click(frame->button(0));
	ASSERT_TRUE(WaitLong([&] { return !preview; }));
	EXPECT_EQ(printer.pages().size(), before + 1);
}

TEST_F(PrintFidelityTest, PrintCheckNamesCodesOfEveryRowThatPrints) {
	// A QR Code bound to a book of 60 rows, in a frame that holds the
	// short contents at two dots a module; rows 7 and 60 hold 200
	// characters, which outgrow it. The check goes through every row
	// that prints and names those two and no other. Cancelled, nothing
	// prints; rows 1 to 5 print without a word.
	constexpr auto kRows = 60;
	const auto longText = [](int row) {
		auto result = QString("Row %1 of the book: ").arg(row);
		while (result.size() < 200) {
			result += "lot " + QString::number(1000 + result.size()) + ", ";
		}
		return result.left(200);
	};
	auto data = std::vector<std::vector<QString>>{ { "Link" } };
	for (auto row = 1; row <= kRows; ++row) {
		data.push_back({ (row == 7 || row == kRows)
			? longText(row)
			: QString("KV-%1").arg(100 + row) });
	}
	const auto qr = dynamic_cast<Graphics::Item::QrCode*>(
		bindColumn(data, Core::GraphicsType::QrCode));
	ASSERT_NE(qr, nullptr);
	qr->setPos(20., 20.);
	qr->updateCode(QRectF(qr->paintRect().topLeft(), QSizeF(80., 80.)));
	ASSERT_TRUE(qr->fitsFrame());

	auto &printer = plug(203);
	const auto before = printer.pages().size();
	openPreview();
	ASSERT_TRUE(preview);
	ASSERT_EQ(preview->pageCount(), kRows);
	preview->printClicked();
	ASSERT_TRUE(WaitLong([&] {
		return dynamic_cast<Dialog::Confirm*>(topBody()) != nullptr;
	}));
	EXPECT_FALSE(preview->checkingCodes());
	const auto names = preview->outgrownCodes();
	ASSERT_EQ(names.size(), 2) << names.join("; ").toStdString();
	EXPECT_TRUE(names[0].contains("QR Code “Row 7 of the book")) << names[0].toStdString();
	EXPECT_TRUE(names[1].contains("QR Code “Row 60 of the book")) << names[1].toStdString();
	auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	ASSERT_TRUE(frame && frame->button(1));
	Click(frame->button(1));
	ASSERT_TRUE(WaitLong([&] { return !dynamic_cast<Dialog::Confirm*>(topBody()); }));
	ASSERT_TRUE(preview);
	EXPECT_EQ(printer.pages().size(), before);

	preview->fromField()->setText("1");
	preview->toField()->setText("5");
	preview->printClicked();
	ASSERT_TRUE(WaitLong([&] {
		return !preview || dynamic_cast<Dialog::Confirm*>(topBody());
	}));
	EXPECT_FALSE(preview) << "the check names codes of rows that do not print";
	if (preview) {
		EXPECT_TRUE(preview->outgrownCodes().isEmpty())
			<< preview->outgrownCodes().join("; ").toStdString();
		return;
	}
	ASSERT_TRUE(WaitLong([&] { return printer.pages().size() == before + 5; }));
}

TEST_F(PrintFidelityTest, PrintCheckNamesTheSameRowsSettlingAsPainting) {
	// A Code 128, an EAN-13 and a QR Code bound to a book whose rows are
	// short, long and bad by turns, the Code 128 near the label's right
	// edge. The check that settles the codes names the same codes of
	// the same rows, in the same order, as one that paints every row as
	// the print does; the long rows are named, bad and short ones not.
	const auto longQr = [](int row) {
		return QString("Row %1 of the book: ").arg(row) + QString(180, 'k');
	};
	struct Row {
		QString code128;
		QString ean13;
		QString qr;
	};
	const auto rows = std::vector<Row>{
		{ "KV100001", "400638133393", "KV-1" },
		{ QString(40, 'K'), "123", longQr(2) },
		{ QString(80, 'K'), "12AB", "" },
		{ "KV100004", "400638133393", "KV-4" },
		{ "KV1", QString(14, '7'), longQr(5) },
		{ QString(44, 'W'), "40063813339", "KV-6" },
		{ QString::fromUtf8("\xce\xa9mega"), "", "KV-7" },
	};
	auto data = std::vector<std::vector<QString>>{ { "Code", "Ean", "Link" } };
	for (const auto &row : rows) {
		data.push_back({ row.code128, row.ean13, row.qr });
	}
	const auto book = test::MemoryBook(data);
	auto binding = std::make_shared<Data::DataExcelSelected>();
	binding->firstRowAsHeader = true;
	binding->selectedSheet = 0;
	auto selected = std::set<int>();
	for (auto row = 1; row <= int(rows.size()); ++row) {
		selected.insert(row);
	}
	binding->setRowSelected(selected);
	binding->setColSelected(std::vector<int>{ 0, 1, 2 });
	const auto kind = [](Core::GraphicsType type, int code) {
		auto result = QMap<Core::GraphicsType, int>();
		result.insert(type, code);
		return result;
	};
	binding->columnTypes = {
		{ kind(Core::GraphicsType::BarCode, Graphics::Item::barCodeFileNumber(Graphics::Item::BarCodeType::code128)) },
		{ kind(Core::GraphicsType::BarCode, Graphics::Item::barCodeFileNumber(Graphics::Item::BarCodeType::ean13)) },
		{ kind(Core::GraphicsType::QrCode, 0) },
	};
	scene->bindExcelText(book, binding);
	auto bars = std::vector<Graphics::Item::BarCode*>();
	auto qr = static_cast<Graphics::Item::QrCode*>(nullptr);
	for (const auto element : scene->excelTextItems()) {
		if (const auto bar = dynamic_cast<Graphics::Item::BarCode*>(element)) {
			bars.push_back(bar);
		} else if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(element)) {
			qr = code;
		}
	}
	ASSERT_EQ(bars.size(), 2u);
	ASSERT_NE(qr, nullptr);
	const auto code128 = (bars[0]->codeType() == Graphics::Item::BarCodeType::ean13)
		? bars[1]
		: bars[0];
	const auto ean = (code128 == bars[0]) ? bars[1] : bars[0];
	ASSERT_EQ(ean->codeType(), Graphics::Item::BarCodeType::ean13);
	code128->updateCode(QRectF(code128->paintRect().topLeft(), QSizeF(200., 70.)));
	code128->setPos(150., 20.);
	ean->updateCode(QRectF(ean->paintRect().topLeft(), QSizeF(1., 80.)));
	ean->setPos(20., 110.);
	qr->updateCode(QRectF(qr->paintRect().topLeft(), QSizeF(80., 80.)));
	qr->setPos(250., 110.);
	Flush();
	ASSERT_TRUE(code128->fitsFrame());
	ASSERT_TRUE(qr->fitsFrame());

	plug(203);
	openPreview();
	ASSERT_TRUE(preview);
	ASSERT_EQ(preview->pageCount(), int(rows.size()));
	const auto check = [&] { return checkedNames(); };
	const auto settled = check();
	ASSERT_TRUE(preview);
	preview->setCheckPaints(true);
	const auto painted = check();
	ASSERT_TRUE(preview);
	EXPECT_EQ(settled, painted) << settled.join("; ").toStdString()
		<< "\n" << painted.join("; ").toStdString();
	// The long rows of the Code 128 and the QR Code, and no other; a
	// row's codes in the scene's order.
	const auto expected = std::vector<const char*>{
		"QR Code “Row 2 of the book",
		"Code 128 “KKKK",
		"QR Code “Row 5 of the book",
		"Code 128 “WWWW",
	};
	ASSERT_EQ(settled.size(), int(expected.size())) << settled.join("; ").toStdString();
	for (auto i = 0; i != int(expected.size()); ++i) {
		EXPECT_TRUE(settled[i].contains(QString::fromUtf8(expected[i])))
			<< settled[i].toStdString();
	}
}

TEST_F(PrintFidelityTest, PrintCheckThatRemembersRowsNamesTheSameRowsAsOneThatSettlesEvery) {
	// A Code 128 turned 270 degrees, a QR Code turned 90 with its mirror
	// copy and a Data Matrix, each at its floor for the first row's
	// digits, bound to a
	// book whose rows are digits, capitals and small letters of the same
	// lengths, in runs and by turns, and empty now and then: letters make
	// longer symbols than digits of the same length (and small letters a
	// larger QR Code than capitals), which outgrow the frames. The check
	// that takes rows from memory names the same codes of the same rows,
	// in the same order, as the one that settles every row, at the
	// printer of the editor's resolution and at the other; and it
	// settles fewer rows than the book has.
	const auto digits = [](int row, int length) {
		auto result = QString();
		for (auto i = 0; i != length; ++i) {
			result += QChar('0' + (row * 7 + i * 3) % 10);
		}
		return result;
	};
	const auto letters = [](int row, int length, char first) {
		auto result = QString();
		for (auto i = 0; i != length; ++i) {
			result += QChar(first + (row * 5 + i) % 26);
		}
		return result;
	};
	// 'd' digits, 'A' capitals, 'a' small letters, '-' empty.
	const auto kinds = std::string("dddAAdadddAdAaaddd-dAAAaddaAd-ddddAaAd");
	auto data = std::vector<std::vector<QString>>{ { "Code", "Link", "Lot" } };
	for (auto row = 0; row != int(kinds.size()); ++row) {
		const auto kind = kinds[row];
		const auto of = [&](int length) {
			return (kind == 'd') ? digits(row, length)
				: (kind == '-') ? QString()
				: letters(row, length, kind);
		};
		data.push_back({ of(8), of(40), of(10) });
	}
	const auto book = test::MemoryBook(data);
	auto binding = std::make_shared<Data::DataExcelSelected>();
	binding->firstRowAsHeader = true;
	binding->selectedSheet = 0;
	auto selected = std::set<int>();
	for (auto row = 1; row <= int(kinds.size()); ++row) {
		selected.insert(row);
	}
	binding->setRowSelected(selected);
	binding->setColSelected(std::vector<int>{ 0, 1, 2 });
	const auto kind = [](Core::GraphicsType type, int code) {
		auto result = QMap<Core::GraphicsType, int>();
		result.insert(type, code);
		return result;
	};
	binding->columnTypes = {
		{ kind(Core::GraphicsType::BarCode, Graphics::Item::barCodeFileNumber(Graphics::Item::BarCodeType::code128)) },
		{ kind(Core::GraphicsType::QrCode, 0) },
		{ kind(Core::GraphicsType::QrCode, 2) },
	};
	scene->bindExcelText(book, binding);
	auto bar = static_cast<Graphics::Item::BarCode*>(nullptr);
	auto qr = static_cast<Graphics::Item::QrCode*>(nullptr);
	auto matrix = static_cast<Graphics::Item::QrCode*>(nullptr);
	for (const auto element : scene->excelTextItems()) {
		if (const auto code = dynamic_cast<Graphics::Item::BarCode*>(element)) {
			bar = code;
		} else if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(element)) {
			((code->codeFormat() == 2) ? matrix : qr) = code;
		}
	}
	ASSERT_TRUE(bar && qr && matrix);
	bar->updateCode(QRectF(bar->paintRect().topLeft(), QSizeF(1., 70.)));
	bar->setPos(20., 20.);
	bar->rotate(false);
	qr->updateCode(QRectF(qr->paintRect().topLeft(), qr->frameHolding({ data[1][1] })));
	qr->setPos(150., 40.);
	qr->rotate(true);
	matrix->updateCode(QRectF(
		matrix->paintRect().topLeft(),
		matrix->frameHolding({ data[1][2] })));
	matrix->setPos(280., 40.);
	Flush();
	// The QR Code's mirror copy settles with it.
	const auto copy = scene->addMirrorItem(qr);
	ASSERT_NE(copy, nullptr);
	copy->setSelected(false);
	Flush();
	ASSERT_TRUE(bar->fitsFrame());
	ASSERT_TRUE(qr->fitsFrame());
	ASSERT_TRUE(matrix->fitsFrame());

	auto &printer = plug(203);
	for (const auto dpi : { 203, 300 }) {
		SCOPED_TRACE(dpi);
		ASSERT_TRUE(setResolution(printer, dpi));
		openPreview();
		ASSERT_TRUE(preview);
		ASSERT_EQ(preview->pageCount(), int(kinds.size()));
		const auto check = [&] { return checkedNames(); };
		const auto remembered = check();
		ASSERT_TRUE(preview);
		EXPECT_LT(preview->checkSettledRows(), int(kinds.size()));
		preview->setCheckRemembers(false);
		const auto settled = check();
		ASSERT_TRUE(preview);
		EXPECT_EQ(preview->checkSettledRows(), int(kinds.size()));
		EXPECT_EQ(remembered, settled) << remembered.join("; ").toStdString()
			<< "\n" << settled.join("; ").toStdString();
		// Letters outgrow each kind laid out for this printer (at 300 the
		// matrix codes take the dots a module nearest their size at 203,
		// and hold); no digits do.
		EXPECT_FALSE(settled.isEmpty());
		const auto joined = settled.join('\n');
		for (const auto name : { "Code 128", "QR Code", "Data Matrix" }) {
			EXPECT_TRUE(dpi != 203 || joined.contains(name))
				<< name << "\n" << joined.toStdString();
		}
		for (const auto &name : settled) {
			const auto quoted = name.indexOf(QChar(0x201C));
			ASSERT_GE(quoted, 0) << name.toStdString();
			EXPECT_FALSE(name.at(quoted + 1).isDigit()) << name.toStdString();
		}
		delete preview.data();
		Flush();
	}
}

TEST_F(PrintFidelityTest, PrintCheckOfManyRowsWaitsUnderTheLoadingBox) {
	// A bound Code 128 over thousands of rows, the last one long: the
	// check takes more than one slice, and between slices the window
	// waits under the loading box; the box goes once the check names
	// the last row.
	constexpr auto kRows = 20000;
	auto data = std::vector<std::vector<QString>>{ { "Code" } };
	for (auto row = 1; row <= kRows; ++row) {
		data.push_back({ (row == kRows) ? QString(40, 'K') : QString("KV%1").arg(100000 + row) });
	}
	const auto bar = dynamic_cast<Graphics::Item::BarCode*>(
		bindColumn(data, Core::GraphicsType::BarCode));
	ASSERT_NE(bar, nullptr);
	bar->updateCode(QRectF(bar->paintRect().topLeft(), QSizeF(200., 70.)));
	bar->setPos(20., 20.);
	Flush();

	plug(203);
	openPreview();
	ASSERT_TRUE(preview);
	ASSERT_EQ(preview->pageCount(), kRows);
	// Twice: the box of the first check is gone before the second.
	for (auto round = 0; round != 2; ++round) {
		SCOPED_TRACE(round);
		preview->printClicked();
		ASSERT_TRUE(preview->checkingCodes());
		EXPECT_NE(dynamic_cast<Dialog::Loading*>(topBody()), nullptr);
		ASSERT_TRUE(WaitLong([&] { return !preview->checkingCodes(); }));
		EXPECT_NE(dynamic_cast<Dialog::Confirm*>(topBody()), nullptr);
		const auto names = preview->outgrownCodes();
		ASSERT_EQ(names.size(), 1) << names.join("; ").toStdString();
		EXPECT_TRUE(names[0].contains("Code 128 “KKKK")) << names[0].toStdString();
		const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
		ASSERT_TRUE(frame && frame->button(1));
		Click(frame->button(1));
		ASSERT_TRUE(WaitLong([&] {
			return !dynamic_cast<Dialog::Confirm*>(topBody())
				&& !dynamic_cast<Dialog::Loading*>(topBody());
		}));
		ASSERT_TRUE(preview);
	}
}

TEST_F(PrintFidelityTest, BoundCodeMovedOntoThePageForOneRowStandsAtItsPlaceForTheNext) {
	// A QR Code bound to a book, near the label's right edge: the short
	// contents fit where it stands, the long one of row 2 grows past the
	// edge and is moved onto the page for that row only.
	const auto longText = QString("Row 2 of the book: lot 1000, lot 1012, lot 1024");
	auto data = std::vector<std::vector<QString>>{
		{ "Link" },
		{ "KV-101" },
		{ longText },
		{ "KV-103" },
	};
	const auto qr = dynamic_cast<Graphics::Item::QrCode*>(
		bindColumn(data, Core::GraphicsType::QrCode));
	ASSERT_NE(qr, nullptr);
	qr->updateCode(QRectF(qr->paintRect().topLeft(), QSizeF(50., 50.)));
	Flush();
	const auto content = qr->sceneContentRect();
	qr->moveBy(scene->sceneRect().right() - 4. - content.right(), 60. - content.top());
	Flush();
	const auto shown = qr->sceneContentRect();
	ASSERT_LT(shown.right(), scene->sceneRect().right());

	auto &printer = plug(203);
	const auto before = printer.pages().size();
	openPreview();
	ASSERT_TRUE(preview);
	ASSERT_EQ(preview->pageCount(), 3);
	preview->printClicked();
	ASSERT_TRUE(WaitLong([&] {
		return !preview || dynamic_cast<Dialog::Confirm*>(topBody());
	}));
	if (const auto asked = dynamic_cast<Dialog::Confirm*>(topBody())) {
		// Row 2 outgrows the frame asked for.
		EXPECT_EQ(preview->outgrownCodes().size(), 1)
			<< preview->outgrownCodes().join("; ").toStdString();
		const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
		ASSERT_TRUE(frame && frame->button(0));
		Click(frame->button(0));
	}
	ASSERT_TRUE(WaitLong([&] { return printer.pages().size() == before + 3; }));
	const auto pages = printer.pages();
	auto boxes = std::vector<QRect>();
	for (auto i = 0; i != 3; ++i) {
		const auto page = PageImage(pages[before + i]);
		const auto labelDots = int(kWidthMm * 203 / 25.4);
		const auto left = (page.width() - labelDots) / 2;
		const auto box = InkBox(page, QRect(left, 0, labelDots, page.height()));
		ASSERT_FALSE(box.isEmpty()) << "row " << i + 1;
		EXPECT_LT(box.right(), left + labelDots) << "row " << i + 1;
		const auto crop = QuietCrop(page, box, 16);
		const auto expected = (i == 1) ? longText.toStdString() : ("KV-10" + std::to_string(i + 1));
		EXPECT_EQ(ReadWithZXing(crop, F::QRCode), expected) << "row " << i + 1;
		boxes.push_back(box.translated(-left, 0));
	}
	EXPECT_GT(boxes[1].width(), boxes[0].width());
	EXPECT_LT(boxes[1].left(), boxes[0].left());
	// Back at its place for row 3.
	EXPECT_EQ(boxes[2].topLeft(), boxes[0].topLeft());
}

TEST_F(PrintFidelityTest, BoundCodeThatOutgrowsTheLabelForOneRowCoversThePageCutAtItsEdge) {
	// A Codabar bound to a book, flush with the label's right edge: the
	// short contents fit there, the long one of row 2 is longer than the
	// label at two dots a module. Printed anyway through the check's
	// choice, row 2 takes its floor in whole dots over the whole page,
	// cut at its right edge; rows 1 and 3 stand where the editor shows
	// them and read.
	const auto longText = QString("A123456789012345678B");
	auto data = std::vector<std::vector<QString>>{
		{ "Link" },
		{ "A1234B" },
		{ longText },
		{ "A1235B" },
	};
	const auto bar = dynamic_cast<Graphics::Item::BarCode*>(
		bindColumn(data, Core::GraphicsType::BarCode));
	ASSERT_NE(bar, nullptr);
	bar->setCodeType(Graphics::Item::BarCodeType::codabar);
	bar->updateCode(QRectF(bar->paintRect().topLeft(), QSizeF(1., 90.)));
	Flush();
	const auto content = bar->sceneContentRect();
	bar->moveBy(scene->sceneRect().right() - content.right(), 60. - content.top());
	Flush();
	ASSERT_TRUE(scene->sceneRect().contains(bar->sceneContentRect()));

	auto &printer = plug(203);
	const auto before = printer.pages().size();
	openPreview();
	ASSERT_TRUE(preview);
	preview->printClicked();
	ASSERT_TRUE(WaitLong([&] {
		return dynamic_cast<Dialog::Confirm*>(topBody()) != nullptr;
	}));
	const auto names = preview->outgrownCodes();
	ASSERT_EQ(names.size(), 1) << names.join("; ").toStdString();
	EXPECT_TRUE(names[0].contains("A123456789")) << names[0].toStdString();
	const auto frame = dynamic_cast<Dialog::DialogLayerWidget*>(top());
	ASSERT_TRUE(frame && frame->button(0));
	Click(frame->button(0));
	ASSERT_TRUE(WaitLong([&] { return printer.pages().size() == before + 3; }));
	const auto pages = printer.pages();
	const auto labelDots = int(kWidthMm * 203 / 25.4);
	auto boxes = std::vector<QRect>();
	for (auto i = 0; i != 3; ++i) {
		const auto page = PageImage(pages[before + i]);
		const auto left = (page.width() - labelDots) / 2;
		const auto area = QRect(left, 0, labelDots, page.height());
		const auto box = InkBox(page, area);
		ASSERT_FALSE(box.isEmpty()) << "row " << i + 1;
		boxes.push_back(box.translated(-left, 0));
		auto runs = BarRuns(page, box.top() + 3, area.left(), area.right() + 1);
		ASSERT_GT(runs.size(), 2u) << "row " << i + 1;
		if (i == 1) {
			// Over the page from its left edge, cut at its right.
			EXPECT_LE(box.left(), area.left() + 4);
			EXPECT_GT(box.right(), area.right() - 8);
			runs.pop_back();
		} else {
			const auto expected = (i == 0) ? "A1234B" : "A1235B";
			EXPECT_EQ(ReadWithZXing(QuietCrop(page, box, 20), F::Codabar), expected)
				<< "row " << i + 1;
		}
		EXPECT_EQ(*std::min_element(runs.begin(), runs.end()), 2)
			<< "row " << i + 1 << " " << ::testing::PrintToString(runs);
		for (const auto run : runs) {
			EXPECT_EQ(run % 2, 0) << "row " << i + 1 << " " << ::testing::PrintToString(runs);
		}
	}
	// Back at its place for row 3.
	EXPECT_EQ(boxes[2], boxes[0]);
}

// The width of the symbol the editor shows, in mm: the scene painted at
// four dots a unit.
double EditorSymbolMm(Graphics::Scene *scene) {
	constexpr auto kZoom = 4.;
	const auto area = scene->sceneRect();
	auto image = QImage(
		(area.size() * kZoom).toSize(),
		QImage::Format_ARGB32);
	image.fill(Qt::white);
	auto painter = QPainter(&image);
	scene->render(&painter, QRectF(image.rect()), area);
	painter.end();
	const auto y = int(std::round((kMeasuredRow - area.y()) * kZoom));
	return BlackWidth(image, y) / kZoom * 25.4 / kEditorDpi;
}

// The width of all that is black on a page, first to last column.
int InkWidth(const QImage &image) {
	auto first = image.width();
	auto last = -1;
	for (auto y = 0; y != image.height(); ++y) {
		if (const auto span = BlackSpan(image, y)) {
			first = std::min(first, span->first);
			last = std::max(last, span->second);
		}
	}
	return (last < first) ? 0 : (last - first + 1);
}

TEST_F(PrintFidelityTest, PreviewShowsCodesAsTheyPrintOnThePrinterOfTheOtherResolution) {
	// Codes laid out by an editor of one resolution, previewed and
	// printed on a printer of the other: the preview's symbol measures
	// what the printed page's does, though the editor shows another.
	const Code codes[] = {
		{ 5, nullptr, 0, "https://korvid.example/l?id=1300" },
		{ 9, "code128", 0, "KV100042" },
	};
	eachCrossing([&](Simulator &printer, int dpi) {
		for (const auto &c : codes) {
			clear();
			const auto element = add(CodeRecord(c, QPointF(20., 20.), 48., 48.));
			ASSERT_NE(element, nullptr) << c;
			const auto where = ::testing::Message() << c << ", laid out at "
				<< layoutDpi << ", printed at " << dpi;
			Flush();
			const auto editor = EditorSymbolMm(scene);

			openPreview();
			ASSERT_TRUE(preview) << where;
			// The preview's page: 8 dots a millimetre, the scene's units.
			const auto shown = preview->rePaintImage(1, false);
			ASSERT_FALSE(shown.isNull()) << where;
			// A bar code's bars, above its digits; a QR Code whole.
			const auto width = [&](const QImage &image, double dotsPerUnit) {
				return (c.kind == 9)
					? BlackWidth(image, int(std::round(kMeasuredRow * dotsPerUnit)))
					: InkWidth(image);
			};
			const auto previewed = width(
				shown.convertToFormat(QImage::Format_Grayscale8),
				1.) / 8.;
			delete preview.data();
			Flush();

			auto named = QStringList();
			const auto page = print(printer, &named);
			ASSERT_TRUE(page.has_value()) << where;
			const auto printed = width(*page, dpi / kEditorDpi) * 25.4 / dpi;
			EXPECT_GT(printed, 3.) << where;
			// A dot of the preview's page either way.
			EXPECT_NEAR(previewed, printed, 0.15) << where << ", editor " << editor;
			EXPECT_GT(std::abs(editor - printed), 0.5) << where
				<< ": the case shows no difference of the editor's";
		}
	});
}

TEST_F(PrintFidelityTest, EditorShowsTheSizeThePrinterPrints) {
	auto context = QObject();
	Dialog::InstallLabelPrinterDpi(&context);
	EXPECT_EQ(Graphics::LabelPrinterDpi(), 203);
	const Code codes[] = {
		{ 5, nullptr, 0, "https://korvid.example/l?id=1300" },
		{ 9, "code128", 0, "KV100042" },
	};
	auto &printer = plug(203);
	for (const auto &c : codes) {
		clear();
		// Laid out for the 203 dpi printer.
		const auto element = add(CodeRecord(c, QPointF(20., 20.), 80., 80.));
		ASSERT_NE(element, nullptr);
		const auto dots = [&] {
			const auto bar = dynamic_cast<Graphics::Item::BarCode*>(element);
			const auto code = dynamic_cast<Graphics::Item::QrCode*>(element);
			return bar ? bar->dotsPerUnit() : code->dotsPerUnit();
		};
		EXPECT_DOUBLE_EQ(dots(), 1.);
		// The connected printer turns to 300 dpi: the code is laid out
		// again in its dots.
		ASSERT_TRUE(setResolution(printer, 300));
		ASSERT_TRUE(WaitLong([&] { return dots() == 300. / kEditorDpi; }));
		Flush();
		const auto editor = EditorSymbolMm(scene);
		const auto page = print(printer);
		ASSERT_TRUE(page.has_value()) << c;
		const auto row = int(std::round(kMeasuredRow * 300. / kEditorDpi));
		const auto printed = BlackWidth(*page, row) * 25.4 / 300.;
		EXPECT_GT(printed, 5.) << c;
		EXPECT_NEAR(editor, printed, 0.05) << c;
		ASSERT_TRUE(setResolution(printer, 203));
		ASSERT_TRUE(WaitLong([&] { return dots() == 1.; }));
	}
	// Without a printer the editor lays codes out for 203 dpi.
	ASSERT_TRUE(setResolution(printer, 300));
	unplug();
	ASSERT_TRUE(WaitLong([&] { return Graphics::LabelPrinterDpi() == 203; }));
}

} // namespace
} // namespace test::dialogs
