// The pages of a bound print run, where each page after the first is
// painted ahead while the printer takes the one before, against the same
// rows printed one page a run: every dot the same, at 203 and 300 dpi.
#include "print_scene_fixture.h"
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_barcode.h"
#include "Graphics/Item/item_factory.h"
#include "Graphics/Item/item_qrcode.h"
#include "Graphics/Item/item_text.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/graphics_hooks.h"
#include "dialogs/print_preview.h"
#include "dialogs/print_rules.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "printing/printer_models.h"
#include "support/memory_book.h"
#include "ui/widgets/combo_box.h"

#include <QtWidgets/QLabel>

#include <atomic>
#include <chrono>
#include <thread>

namespace test::dialogs {
namespace {

using Dialog::PrintPreview;
using Type = Core::GraphicsType;

constexpr auto kRows = 4;

[[nodiscard]] QMap<Type, int> Kind(Type type) {
	auto result = QMap<Type, int>();
	result.insert(type, 0);
	return result;
}

// Rows of texts that wrap, an emoji, a vertical text, an EAN-13, a Code
// 128 and a QR Code link; the EAN-13 of the bad row holds letters.
[[nodiscard]] QString BadEan(int row) {
	return "59012AB" + QString::number(row);
}

[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> Book(int badRow = 0) {
	auto data = std::vector<std::vector<QString>>{
		{ "Name", "Note", "Code", "Ean", "Link" },
	};
	for (auto row = 0; row != kRows; ++row) {
		const auto n = QString::number(row + 1);
		data.push_back({
			"Korvid label number " + n + " with a name long enough to wrap",
			"Tea \u2615 \U0001F375 " + n,
			"KV-" + QString::number(100040 + row * 37),
			(row + 1 == badRow)
				? BadEan(row + 1)
				: (QString("590123412345").left(11) + n),
			"https://korvid.example/item?sku=" + n,
		});
	}
	return test::MemoryBook(data);
}

[[nodiscard]] std::shared_ptr<Data::DataExcelSelected> Binding() {
	auto result = std::make_shared<Data::DataExcelSelected>();
	result->firstRowAsHeader = true;
	result->selectedSheet = 0;
	auto rows = std::set<int>();
	for (auto row = 1; row <= kRows; ++row) {
		rows.insert(row);
	}
	result->setRowSelected(rows);
	result->setColSelected(std::vector<int>{ 0, 1, 2, 3, 4 });
	result->columnTypes = {
		{ Kind(Type::Text), Kind(Type::Text) },
		{ Kind(Type::Text) },
		{ Kind(Type::BarCode) },
		{ Kind(Type::BarCode) },
		{ Kind(Type::QrCode) },
	};
	return result;
}

class PrintRunPixelsTest : public PreviewSceneTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		Graphics::Item::RegisterStandardKinds();
		openScene(label());
		scene->bindExcelText(book(), Binding());
		arrange();
	}

	[[nodiscard]] virtual std::shared_ptr<Data::DataExcelDocument> book() const {
		return Book();
	}

	[[nodiscard]] virtual Core::Label label() const {
		auto result = Core::Label();
		result.labelName = "50x30";
		result.width = 50.f;
		result.height = 30.f;
		return result;
	}

	// Each element in a place of its own, with the styles under test.
	void arrange() {
		auto texts = 0;
		auto codes = 0;
		for (const auto element : scene->excelTextItems()) {
			if (const auto text = dynamic_cast<Graphics::Item::Text*>(element)) {
				switch (texts++) {
				case 0: // Wrapped, spaced letters.
					text->setPos(8., 4.);
					text->setPixelSize(14);
					text->setIsFixedWidth(true);
					text->setTextWidth(150.);
					text->setLetterSpacing(1.5);
					break;
				case 1: // Vertical, italic.
					text->setPos(330., 4.);
					text->setPixelSize(12);
					text->setItalic(true);
					text->setDirection(Graphics::Item::VerticalText);
					break;
				default: // Emoji, bold.
					text->setPos(175., 8.);
					text->setPixelSize(16);
					text->setBold(true);
					break;
				}
			} else if (const auto bar = dynamic_cast<Graphics::Item::BarCode*>(element)) {
				if (codes++ == 0) {
					bar->setPos(8., 100.);
				} else {
					bar->setCodeType(Graphics::Item::BarCodeType::ean13);
					bar->setPos(150., 140.);
				}
			} else if (const auto qr = dynamic_cast<Graphics::Item::QrCode*>(element)) {
				// A frame that holds the links at two dots a module.
				qr->setPos(175., 50.);
				qr->updateCode(QRectF(qr->paintRect().topLeft(), QSizeF(80., 80.)));
			} else {
				element->setPos(175., 50.);
			}
		}
	}

	// The connected printer reports the resolution.
	// Gives the printer that resolution and waits until the label follows
	// it too (the test installs the label's follower first).
	bool setResolution(Simulator &printer, int dpi) {
		printer.setHeadByte((dpi == 300) ? 1 : 0);
		return WaitLong([&] {
			return Dialog::CurrentPrinterDPI(QString()) == dpi
				&& Graphics::LabelPrinterDpi() == dpi;
		});
	}

	// Prints the rows from..till in one run: the printed pages' dots.
	std::vector<QByteArray> print(Simulator &printer, int from, int till) {
		const auto before = printer.pages().size();
		const auto body = new PrintPreview(scene);
		preview = body;
		Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown);
		Flush();
		EXPECT_TRUE(preview);
		if (!preview) {
			return {};
		}
		EXPECT_EQ(preview->pageCount(), kRows);
		if (from != 1 || till != kRows) {
			preview->fromField()->setText(QString::number(from));
			preview->toField()->setText(QString::number(till));
		}
		preview->printClicked();
		EXPECT_TRUE(WaitLong([&] { return !preview; }));
		const auto pages = printer.pages();
		auto result = std::vector<QByteArray>();
		for (auto i = before; i < pages.size(); ++i) {
			result.push_back(pages[i].bits);
		}
		return result;
	}

};

// A label with printing margins, printed turned: its pages are framed and
// turned after the scene is painted.
class FramedRunPixelsTest : public PrintRunPixelsTest {
public:
	[[nodiscard]] Core::Label label() const override {
		auto result = PrintRunPixelsTest::label();
		result.editLeft = 1.5;
		result.editTop = 1.;
		result.direction = 1;
		return result;
	}
};

void PrintAheadAndAlone(PrintRunPixelsTest &test) {
	// The editor lays the codes out for the connected printer, as the
	// program's does.
	auto follow = QObject();
	Dialog::InstallLabelPrinterDpi(&follow);
	auto &printer = test.plug(203);
	for (const auto dpi : { 203, 300 }) {
		ASSERT_TRUE(test.setResolution(printer, dpi));
		const auto run = test.print(printer, 1, kRows);
		ASSERT_EQ(run.size(), size_t(kRows)) << dpi;
		for (auto row = 1; row <= kRows; ++row) {
			const auto alone = test.print(printer, row, row);
			ASSERT_EQ(alone.size(), 1u) << dpi << " dpi, row " << row;
			EXPECT_TRUE(alone[0] == run[row - 1]) << dpi << " dpi, row " << row;
			if (row > 1) {
				EXPECT_FALSE(run[row - 1] == run[row - 2]) << dpi << " dpi, row " << row;
			}
		}
	}
}

TEST_F(PrintRunPixelsTest, PagesPaintedAheadMatchPagesPaintedAlone) {
	PrintAheadAndAlone(*this);
}

TEST_F(FramedRunPixelsTest, PagesPaintedAheadMatchPagesPaintedAlone) {
	PrintAheadAndAlone(*this);
}

TEST_F(PrintRunPixelsTest, HaltedRunGoesOnInOrderOrCancels) {
	// The first job meets a printer error while the pages after it are
	// painted ahead: once the error clears, that page prints again and
	// the rest follow in order; cancelled instead, nothing more prints.
	auto follow = QObject();
	Dialog::InstallLabelPrinterDpi(&follow);
	auto &printer = plug(203);
	ASSERT_TRUE(setResolution(printer, 203));
	const auto reference = print(printer, 1, kRows);
	ASSERT_EQ(reference.size(), size_t(kRows));

	// The error comes once the run is under way, before its first job
	// (two job waits later).
	const auto start = [&] {
		const auto body = new PrintPreview(scene);
		preview = body;
		Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown);
		Flush();
		preview->printClicked();
		if (!WaitLong([&] { return preview && preview->loop()->running(); })) {
			return false;
		}
		printer.setErrorCode(3);
		return WaitLong([&] { return preview && preview->loop()->halted(); });
	};
	const auto before = printer.pages().size();
	ASSERT_TRUE(start());
	EXPECT_EQ(printer.pages().size(), before);
	printer.setErrorCode(0);
	ASSERT_TRUE(WaitLong([&] { return !preview; }));
	auto again = std::vector<QByteArray>();
	for (auto i = before; i < printer.pages().size(); ++i) {
		again.push_back(printer.pages()[i].bits);
	}
	ASSERT_EQ(again.size(), reference.size());
	for (auto i = size_t(0); i != again.size(); ++i) {
		EXPECT_TRUE(again[i] == reference[i]) << "page " << (i + 1);
	}

	const auto cancelled = printer.pages().size();
	ASSERT_TRUE(start());
	preview->loop()->cancel();
	ASSERT_TRUE(WaitLong([&] { return !preview; }));
	printer.setErrorCode(0);
	Flush();
	EXPECT_EQ(printer.pages().size(), cancelled);
}

// Rows short, long, short, long: each element's content grows and shrinks
// from row to row.
[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> UnevenBook() {
	auto data = std::vector<std::vector<QString>>{
		{ "Name", "Note", "Code", "Ean", "Link" },
	};
	for (auto row = 0; row != kRows; ++row) {
		const auto n = QString::number(row + 1);
		const auto longer = (row % 2 == 1);
		data.push_back({
			longer
				? ("Korvid label number " + n + " with a name long enough to wrap")
				: ("Tag " + n),
			longer ? ("Tea \u2615 \U0001F375 " + n) : ("T" + n),
			longer ? ("KV-" + QString::number(100040 + row * 37)) : ("K" + n),
			QString("590123412345").left(11) + n,
			longer
				? ("https://korvid.example/item?sku=" + n)
				: ("k:" + n),
		});
	}
	return test::MemoryBook(data);
}

class UnevenRowsTest : public PrintRunPixelsTest {
public:
	[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> book() const override {
		return UnevenBook();
	}
};

class TurnedUnevenRowsTest : public FramedRunPixelsTest {
public:
	[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> book() const override {
		return UnevenBook();
	}
};

// A row's preview page laid out again after the other rows, paging
// forward and back, is the page it had the first time.
template <typename Test>
void RowPagedAgainIsTheSame(Test &test) {
	auto follow = QObject();
	Dialog::InstallLabelPrinterDpi(&follow);
	auto &printer = test.plug(203);
	ASSERT_TRUE(test.setResolution(printer, 203));
	const auto body = new PrintPreview(test.scene);
	test.preview = body;
	Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown);
	Flush();
	ASSERT_TRUE(test.preview);
	auto first = std::vector<QImage>();
	for (auto page = 1; page <= kRows; ++page) {
		first.push_back(test.preview->rePaintImage(page, false));
	}
	for (auto page = kRows; page >= 1; --page) {
		const auto again = test.preview->rePaintImage(page, false);
		EXPECT_TRUE(again == first[page - 1]) << "preview page " << page;
	}
	for (const auto page : { 2, 1, 3, 1 }) {
		const auto again = test.preview->rePaintImage(page, false);
		EXPECT_TRUE(again == first[page - 1]) << "preview page " << page;
	}
}

TEST_F(UnevenRowsTest, RowPagedAgainIsTheSame) {
	RowPagedAgainIsTheSame(*this);
}

TEST_F(TurnedUnevenRowsTest, RowPagedAgainIsTheSame) {
	RowPagedAgainIsTheSame(*this);
}

// The print scene's elements as they stand: where each is, its size and,
// for a text, its lines and width.
[[nodiscard]] QStringList Geometry(const Graphics::Scene &scene) {
	const auto rect = [](const QRectF &r) {
		return QString("%1,%2 %3x%4")
			.arg(r.x(), 0, 'g', 12)
			.arg(r.y(), 0, 'g', 12)
			.arg(r.width(), 0, 'g', 12)
			.arg(r.height(), 0, 'g', 12);
	};
	auto result = QStringList();
	for (const auto item : scene.itemList(false)) {
		const auto element = Graphics::Item::CovertBaseItem(item);
		if (!element) {
			continue;
		}
		auto line = QString::number(element->type())
			+ " at " + rect(QRectF(element->pos(), element->rect().size()))
			+ " paints " + rect(element->paintRect());
		if (const auto code = dynamic_cast<Graphics::Item::QrCode*>(element)) {
			line += " frame " + rect(QRectF(QPointF(), code->shownFrame()));
		} else if (const auto text = dynamic_cast<Graphics::Item::Text*>(element)) {
			line += QString(" width %1 lines ").arg(text->textWidth(), 0, 'g', 12)
				+ text->textList().join(" | ");
		}
		result.push_back(line);
	}
	// Elements of one stacking level come in no fixed order.
	result.sort();
	return result;
}

// The same rows with the note and the QR Code kept at the label's right
// edge, the code at its bottom too, and mirror copies of the wrapped text
// and of the code.
template <typename Rows>
class AlignedRows : public Rows {
public:
	void SetUp() override {
		Rows::SetUp();
		auto texts = 0;
		for (const auto element : this->scene->excelTextItems()) {
			const auto text = dynamic_cast<Graphics::Item::Text*>(element);
			const auto code = dynamic_cast<Graphics::Item::QrCode*>(element);
			if (text && texts++ == 0) {
				this->scene->addMirrorItem(text);
			} else if (text && !text->isFixedWidth()
				&& text->direction() != Graphics::Item::VerticalText) {
				text->horizontalAlign = 3;
				text->moveAlign();
			} else if (code) {
				code->horizontalAlign = 3;
				code->verticalAlign = 3;
				code->moveAlign();
				this->scene->addMirrorItem(code);
			}
		}
		this->scene->clearSelection();
		Flush();
	}
};

using AlignedRowsTest = AlignedRows<UnevenRowsTest>;
using TurnedAlignedRowsTest = AlignedRows<TurnedUnevenRowsTest>;

// A row laid out again in the print scene after the rows that follow it
// prints as it did the first time: the same dots, every element where
// and as it was, at 203 and 300 dpi. The print scene is made from the
// label as it shows the preview's row.
template <typename Test>
void RowPrintedAgainIsTheSame(Test &test, int shownRow = 1) {
	auto follow = QObject();
	Dialog::InstallLabelPrinterDpi(&follow);
	auto &printer = test.plug(203);
	for (const auto dpi : { 203, 300 }) {
		ASSERT_TRUE(test.setResolution(printer, dpi));
		const auto body = new PrintPreview(test.scene);
		test.preview = body;
		Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown);
		Flush();
		ASSERT_TRUE(test.preview);
		const auto name = test.preview->printerBox()->currentText();
		const auto ratio = float(Dialog::CurrentPrinterDPI(name) / 203.);
		const auto dotsPerMm = Dialog::CurrentPrinterDots(name);
		(void)test.preview->rePaintImage(shownRow, false);
		test.preview->initPrintScene();
		const auto scene = test.preview->printScene();
		ASSERT_NE(scene, nullptr);
		struct Page {
			QImage image;
			QStringList geometry;
		};
		const auto paint = [&](int row) {
			auto buffers = PrintPreview::PageBuffers();
			auto finish = PrintPreview::PageFinish();
			auto image = test.preview->renderPrintImage(
				row,
				ratio,
				dotsPerMm,
				buffers,
				finish);
			return Page{ std::move(image), Geometry(*scene) };
		};
		// The run begins at the shown row, whose texts the scene was made
		// with, as a range from it does.
		auto first = std::vector<Page>(kRows);
		for (auto i = 0; i != kRows; ++i) {
			const auto row = (shownRow - 1 + i) % kRows + 1;
			first[row - 1] = paint(row);
			// A text's mirror copy prints its source's lines at its size.
			for (const auto item : scene->itemList(false)) {
				const auto copy = dynamic_cast<Graphics::Item::Text*>(
					Graphics::Item::CovertBaseItem(item));
				const auto source = copy && copy->getIsMirrorSelected()
					? dynamic_cast<Graphics::Item::Text*>(copy->mirrorItem())
					: nullptr;
				if (source) {
					EXPECT_EQ(copy->textList().join('|').toStdString(),
						source->textList().join('|').toStdString())
						<< dpi << " dpi, row " << row;
					EXPECT_EQ(copy->rect().size(), source->rect().size())
						<< dpi << " dpi, row " << row;
				}
			}
		}
		for (const auto row : { 1, 2, 3, 4, 3, 1, 4, 2 }) {
			const auto again = paint(row);
			const auto &was = first[row - 1];
			EXPECT_EQ(again.geometry.join('\n').toStdString(),
				was.geometry.join('\n').toStdString())
				<< dpi << " dpi, row " << row;
			EXPECT_TRUE(again.image == was.image) << dpi << " dpi, row " << row;
		}
		EXPECT_FALSE(first[0].image == first[1].image) << dpi << " dpi";
		delete test.preview.data();
		Flush();
	}
}

TEST_F(UnevenRowsTest, RowPrintedAgainIsTheSame) {
	RowPrintedAgainIsTheSame(*this);
}

TEST_F(TurnedUnevenRowsTest, RowPrintedAgainIsTheSame) {
	RowPrintedAgainIsTheSame(*this);
}

TEST_F(AlignedRowsTest, RowPrintedAgainIsTheSame) {
	RowPrintedAgainIsTheSame(*this, 2);
}

TEST_F(TurnedAlignedRowsTest, RowPrintedAgainIsTheSame) {
	RowPrintedAgainIsTheSame(*this, 2);
}

// The third row's EAN-13 cannot be encoded.
class BadRowRunTest : public PrintRunPixelsTest {
public:
	static constexpr auto kBadRow = 3;

	[[nodiscard]] std::shared_ptr<Data::DataExcelDocument> book() const override {
		return Book(kBadRow);
	}
};

TEST_F(BadRowRunTest, BadRowStopsTheRunAtItsOwnJob) {
	// The pages after the bad row are painted ahead while the rows before
	// it print: the run still stops at the bad row's job, after the rows
	// before it, in order, and the message names that row and its code.
	auto follow = QObject();
	Dialog::InstallLabelPrinterDpi(&follow);
	auto &printer = plug(203);
	ASSERT_TRUE(setResolution(printer, 203));
	const auto before = print(printer, 1, kBadRow - 1);
	ASSERT_EQ(before.size(), size_t(kBadRow - 1));
	const auto run = print(printer, 1, kRows);
	EXPECT_EQ(run, before);
	const auto tip = [&] {
		return dynamic_cast<Dialog::TipBox*>(top());
	};
	ASSERT_TRUE(WaitLong([&] { return tip() != nullptr; }));
	auto shown = QStringList();
	for (const auto label : tip()->findChildren<QLabel*>()) {
		shown.push_back(label->text());
	}
	const auto message = Lang::details::Current(lng_print_barcode_excel_error)
		.arg(4)
		.arg(Dialog::BarcodeErrorRow(kBadRow, Binding()->rowSelected(), true))
		.arg(BadEan(kBadRow));
	EXPECT_TRUE(shown.contains(message)) << shown.join(" | ").toStdString();
}

// The page workers give results in the order the work was given, the
// earliest work finishing last among them, and their end waits for the
// work under way.
TEST(PageWorkTest, GivesResultsInOrderAndEndsAfterItsWork) {
	auto done = std::atomic<int>(0);
	{
		auto work = Dialog::PageWork<int>(3);
		EXPECT_FALSE(work.take().has_value());
		auto release = std::atomic<bool>(false);
		work.start([&] {
			while (!release) {
				std::this_thread::yield();
			}
			++done;
			return 1;
		});
		for (auto i = 2; i <= 6; ++i) {
			work.start([&, i] { ++done; return i; });
		}
		EXPECT_EQ(work.size(), 6);
		// The later ones are done by the other threads meanwhile.
		ASSERT_TRUE(WaitLong([&] { return done == 5; }));
		release = true;
		EXPECT_EQ(work.take(), std::optional<int>(1));
		EXPECT_EQ(work.takeAll(), (std::vector<int>{ 2, 3, 4, 5, 6 }));
		EXPECT_FALSE(work.take().has_value());
		EXPECT_EQ(work.size(), 0);
		auto started = std::atomic<bool>(false);
		work.start([&] {
			started = true;
			std::this_thread::sleep_for(std::chrono::milliseconds(20));
			++done;
			return 7;
		});
		ASSERT_TRUE(WaitLong([&] { return started.load(); }));
	}
	EXPECT_EQ(done, 7);
}

} // namespace
} // namespace test::dialogs
