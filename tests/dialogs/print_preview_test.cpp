/*
 * Runs the print preview over a label scene, from opening it and choosing pages to the pages that
 * reach a simulated printer. The base fixture opens an empty label; the derived ones add a serial
 * number or bind a sheet, which gives the label many pages. A layer owns the preview and the tests
 * hold just a QPointer to it, so a null pointer is the sign that a run has ended and closed the
 * dialog. The printer has to be connected before printClicked(), or a tip is shown instead of a
 * run.
 */
#include "print_scene_fixture.h"
#include "Data/data_excel_document.h"
#include "Data/data_excel_selected.h"
#include "Graphics/Item/item_image.h"
#include "Graphics/Item/item_serial_number.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/print_preview.h"
#include "dialogs/print_progress.h"
#include "dialogs/print_record.h"
#include "dialogs/tip_box.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/push_button.h"
#include "widgets_extra/custom_double_spin_box.h"
#include "support/memory_book.h"
#include "util/file_util.h"

#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

#include <atomic>
#include <mutex>

#include <gsl/gsl>

namespace test::dialogs {
namespace {

using Dialog::PrintPreview;

// Sizes are in millimetres: 50 and 30 show up as "50mm*30mm" in the preview.
Core::Label Stock(float width, float height) {
	auto result = Core::Label();
	result.labelName = "50x30";
	result.width = width;
	result.height = height;
	return result;
}

class PrintPreviewTest : public PreviewSceneTest {
public:
	void SetUp() override {
		DeviceTest::SetUp();
		// The scene has to exist before show(), which hands it to the preview's constructor.
		openScene(Stock(50.f, 30.f));
	}

	QPointer<PrintPreview> show() {
		const auto body = new PrintPreview(scene);
		preview = body;
		// The object_ptr passes ownership to the layer, so from here on the tests may use the
		// preview only through the QPointer. The check is an EXPECT because gtest's ASSERT macros
		// work only in functions that return void.
		EXPECT_EQ(Dialog::show(object_ptr<Dialog::Content>(body), Dialog::LayerOption::KeepShown), 0);
		Flush();
		return preview;
	}

};

TEST_F(PrintPreviewTest, OpenFlagFollowsTheDialog) {
	EXPECT_FALSE(PrintPreview::isInitPrintView);
	show();
	EXPECT_TRUE(PrintPreview::isInitPrintView);
	EXPECT_EQ(preview->labelSizeLabel()->text(), "50mm*30mm");
	EXPECT_EQ(preview->pageCount(), 1);
	EXPECT_FALSE(preview->hasRows());
	EXPECT_FALSE(preview->hasSerialNumbers());
	// The flag is cleared by the time delete returns; no turn of the event loop is needed.
	delete preview.data();
	EXPECT_FALSE(PrintPreview::isInitPrintView);
}

TEST_F(PrintPreviewTest, PrintWithoutPrinterShowsTipAndStartsNoRun) {
	show();
	ASSERT_TRUE(preview);
	EXPECT_TRUE(preview->printButton()->isEnabled());
	preview->printClicked();
	Flush();
	EXPECT_FALSE(preview->loop()->running());
	EXPECT_FALSE(preview->loop()->progress());
	// The cast gives null when another kind of layer is on top, so the next check also proves
	// which dialog was opened.
	const auto tip = dynamic_cast<Dialog::TipBox*>(top());
	ASSERT_NE(tip, nullptr);
	// The click is counted even though no run started.
	EXPECT_EQ(settings->printCount(), 1);
	EXPECT_TRUE(preview);
}

TEST_F(PrintPreviewTest, PrintOnConnectedPrinterCountsToTheEnd) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-0001", printer));
	show();
	ASSERT_TRUE(preview);
	preview->copiesBox()->setValue(2);
	preview->printClicked();
	// Checked straight after the click: the run starts inside printClicked(), not in a later
	// event.
	ASSERT_TRUE(preview->loop()->running());
	ASSERT_TRUE(WaitLong([&] { return !preview; }));
	// One page in two copies reaches the printer as two pages.
	EXPECT_EQ(printer.pages().size(), 2u);
}

// Takes the records of the print history.
class KeptRecords final : public Dialog::PrintRecordSink {
public:
	void saveToUserPrintRecord(Dialog::PrintRecordConect record) override {
		const auto lock = std::lock_guard(_mutex);
		_records.push_back(std::move(record));
	}
	[[nodiscard]] std::vector<Dialog::PrintRecordConect> records() {
		const auto lock = std::lock_guard(_mutex);
		// The copy is made while the lock is still held, so the caller gets a list that no later
		// save can change.
		return _records;
	}

private:
	std::mutex _mutex;
	std::vector<Dialog::PrintRecordConect> _records;

};

// Counts the uploads asked of it on the GUI thread; each fails at once.
class GuiThreadUploads final : public Util::ObjectUploader {
public:
	bool uploadFile(const std::string &, const std::string &, Done, Progress) override {
		if (QThread::currentThread() == qApp->thread()) {
			++onGuiThread;
		}
		// Refuses the upload without calling Done or Progress.
		return false;
	}
	QString publicDomain() const override {
		return "https://objects.example/";
	}

	std::atomic<int> onGuiThread = 0;
};

// A label's local picture is not sent from the GUI thread while it
// prints: the record goes to the history's sink with the picture's path,
// which the sink uploads off the GUI thread.
TEST_F(PrintPreviewTest, PrintSendsNoPictureFromTheGuiThread) {
	// Declared first and so destroyed last: the folder with the picture is there for the whole
	// run.
	const auto folder = QTemporaryDir();
	const auto path = folder.filePath("logo.png");
	auto picture = QImage(8, 8, QImage::Format_RGB32);
	picture.fill(Qt::black);
	ASSERT_TRUE(picture.save(path, "PNG"));
	Graphics::Item::RememberChosenImage(path);
	auto context = Graphics::Item::ReadContext();
	context.ratio = 1.;
	context.header = header;
	auto element = Graphics::Item::BuildFromRecord(nlohmann::json{
		{ "type", 0 },
		{ "x", 4 },
		{ "y", 4 },
		{ "width", 20 },
		{ "height", 20 },
		{ "rotationAngle", 0 },
		{ "locked", false },
		{ "zIndex", 1 },
		{ "data", path.toStdString() },
	}, context);
	ASSERT_NE(element, nullptr);
	// release() gives the item up and the scene takes ownership, so it is deleted once.
	scene->addItem(element.release());

	const auto uploads = std::make_shared<GuiThreadUploads>();
	Util::FileUtil::SetObjectUploader(uploads);
	const auto records = std::make_shared<KeptRecords>();
	Dialog::SetPrintRecordSink(records);
	// The sink and the uploader are global. A failed ASSERT returns from the test early, and the
	// guard resets both on that path too, so later tests don't inherit them.
	const auto restore = gsl::finally([] {
		Dialog::SetPrintRecordSink(nullptr);
		Util::FileUtil::SetObjectUploader(nullptr);
	});

	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-0001", printer));
	show();
	ASSERT_TRUE(preview);
	preview->printClicked();
	ASSERT_TRUE(WaitLong([&] { return !preview; }));
	EXPECT_EQ(printer.pages().size(), 1u);
	EXPECT_EQ(uploads->onGuiThread.load(), 0);
	const auto kept = records->records();
	ASSERT_EQ(kept.size(), 1u);
	// The record holds the label as JSON in Base64. The layer's data must still be the local path,
	// not an address under the uploader's public domain.
	const auto document = nlohmann::json::parse(
		QByteArray::fromBase64(kept[0].labelJson.toLatin1()).toStdString());
	EXPECT_EQ(document.at("layers").at(0).at("data"), path.toStdString());
}

} // namespace
} // namespace test::dialogs

namespace test::dialogs {
namespace {

class SerialPreviewTest : public PrintPreviewTest {
public:
	void SetUp() override {
		PrintPreviewTest::SetUp();
		scene->addItem(new Graphics::Item::SerialNumber(QPointF(40., 40.)));
	}

	void leave(QLineEdit *field) {
		// The event is sent directly, so the field need not have the real focus. sendEvent()
		// delivers before it returns and does not take ownership, which allows an event on the
		// stack.
		auto e = QFocusEvent(QEvent::FocusOut);
		QCoreApplication::sendEvent(field, &e);
	}
};

TEST_F(SerialPreviewTest, OpensOnTheFirstFivePages) {
	show();
	ASSERT_TRUE(preview);
	EXPECT_TRUE(preview->hasSerialNumbers());
	// The label has 999 pages but the range opens as 1 to 5, and the counter counts pages of the
	// range, hence "1/5".
	EXPECT_EQ(preview->pageCount(), 999);
	EXPECT_TRUE(preview->customButton()->isChecked());
	EXPECT_EQ(preview->fromField()->text(), "1");
	EXPECT_EQ(preview->toField()->text(), "5");
	EXPECT_EQ(preview->pageCounterText(), "1/5");
	EXPECT_FALSE(preview->allButton()->isVisible());
}

TEST_F(SerialPreviewTest, RangeFields) {
	show();
	ASSERT_TRUE(preview);
	const auto from = preview->fromField();
	const auto to = preview->toField();
	to->setText("9");
	EXPECT_EQ(to->text(), "9");
	// The upper limit is applied as soon as the text is set, without leaving the field.
	to->setText("1200");
	EXPECT_EQ(to->text(), "999");
	to->setText("3");
	// A start after the end is corrected only when the field loses focus: 7 becomes 3, the end of
	// the range. An empty field is filled in at the same moment.
	from->setText("7");
	leave(from);
	EXPECT_EQ(from->text(), "3");
	EXPECT_EQ(to->text(), "3");
	to->setText("");
	leave(to);
	EXPECT_EQ(to->text(), "3");

	// The range 3 to 6 has 6 - 3 + 1 = 4 pages and the counter starts over at 1. Three steps lead
	// to 4/4, which is page 6 of the label, and the next button is hidden there.
	to->setText("6");
	leave(to);
	EXPECT_EQ(preview->pageCounterText(), "1/4");
	for (const auto counter : { "2/4", "3/4", "4/4" }) {
		preview->stepPage(true);
		EXPECT_EQ(preview->pageCounterText(), counter);
	}
	EXPECT_EQ(preview->shownPage(), 6);
	EXPECT_TRUE(preview->nextButton()->isHidden());
}

TEST_F(SerialPreviewTest, PrintsTheFivePages) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-0001", printer));
	show();
	ASSERT_TRUE(preview);
	preview->printClicked();
	ASSERT_TRUE(preview->loop()->running());
	auto counter = QString();
	// Each look keeps the latest counter text, because the label is gone once the wait ends. The
	// preview is tested first, since the QPointer turns null as soon as the run closes it.
	ASSERT_TRUE(WaitLong([&] {
		if (preview && preview->loop()->progress()) {
			counter = preview->loop()->progress()->counterLabel()->text();
		}
		return !preview;
	}));
	EXPECT_EQ(printer.pages().size(), 5u);
	// The counter counts of five pages. Its last value may go with the
	// preview between two looks of a slow run: the progress box's own
	// test shows that each value set is shown.
	EXPECT_TRUE(counter.endsWith("/5")) << counter.toStdString();
}

} // namespace
} // namespace test::dialogs

namespace test::dialogs {
namespace {

// A label bound to a sheet held in memory: a header, then three rows of a
// name, a Code 128 value and a QR Code link.
class SheetPreviewTest : public PrintPreviewTest {
public:
	void SetUp() override {
		PrintPreviewTest::SetUp();
		const auto rows = std::vector<std::vector<QString>>{
			{ "Name", "Code", "Link" },
			{ "Alice", "A-111", "https://korvid.example/a" },
			{ "Bob", "B-222", "https://korvid.example/b" },
			{ "Cy", "C-333", "https://korvid.example/c" },
		};
		const auto book = test::MemoryBook(rows);

		const auto kind = [](Core::GraphicsType type) {
			auto result = QMap<Core::GraphicsType, int>();
			result.insert(type, 0);
			return result;
		};
		const auto selection = std::make_shared<Data::DataExcelSelected>();
		selection->firstRowAsHeader = true;
		selection->selectedSheet = 0;
		// Row 0 is the header, so the data rows are 1 to 3.
		selection->setRowSelected(std::set<int>{ 1, 2, 3 });
		selection->setColSelected(std::vector<int>{ 0, 1, 2 });
		// One entry per selected column, in the same order as the columns.
		selection->columnTypes = {
			{ kind(Core::GraphicsType::Text) },
			{ kind(Core::GraphicsType::BarCode) },
			{ kind(Core::GraphicsType::QrCode) },
		};
		scene->bindExcelText(book, selection);
		// A fatal failure in SetUp() makes gtest skip the test body, so no test runs on a label
		// that is not bound.
		ASSERT_EQ(scene->excelTextItemsCount(), 3);
	}

	// Prints the range through a new preview; the preview closes at the end.
	std::vector<Ui::Platform::Testing::PrintedPage> print(
			Simulator &printer,
			int from,
			int to) {
		// The simulator keeps the pages of earlier runs. Only those added by this run are
		// returned: after a run of three, the next result starts at index 3.
		const auto before = printer.pages().size();
		show();
		EXPECT_TRUE(preview);
		// EXPECT does not leave the function, so a null preview has to be caught here.
		if (!preview) {
			return {};
		}
		EXPECT_EQ(preview->pageCount(), 3);
		EXPECT_TRUE(preview->hasRows());
		if (from != 1 || to != 3) {
			preview->fromField()->setText(QString::number(from));
			preview->toField()->setText(QString::number(to));
		}
		preview->printClicked();
		EXPECT_TRUE(WaitLong([&] { return !preview; }));
		// Kept in a local so that both iterators below come from the same container.
		const auto pages = printer.pages();
		return { pages.begin() + before, pages.end() };
	}
};

TEST_F(SheetPreviewTest, EveryPageCarriesItsOwnRow) {
	auto &printer = simulator();
	ASSERT_TRUE(connect("K57-0001", printer));
	show();
	ASSERT_TRUE(preview);
	EXPECT_TRUE(preview->allButton()->isChecked());
	EXPECT_EQ(preview->pageCounterText(), "1/3");
	// Closed without printing, so that print() starts with a new preview.
	delete preview.data();
	Flush();

	const auto all = print(printer, 1, 3);
	ASSERT_EQ(all.size(), 3u);
	// All three pairs are compared, as two differing neighbours would still allow the first and
	// last page to be equal.
	EXPECT_TRUE(all[0].bits != all[1].bits);
	EXPECT_TRUE(all[1].bits != all[2].bits);
	EXPECT_TRUE(all[0].bits != all[2].bits);

	// The second row alone prints the same page as in the whole run.
	const auto second = print(printer, 2, 2);
	ASSERT_EQ(second.size(), 1u);
	EXPECT_TRUE(second[0].bits == all[1].bits);
}

} // namespace
} // namespace test::dialogs
