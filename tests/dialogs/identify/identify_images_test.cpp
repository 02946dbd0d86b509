#include "dialogs/identify/identify_images.h"
#include "dialogs/identify/decoder_thread.h"

#include "code_fixtures.h"
#include "dialogs/dialog_fixture.h"
#include "dialogs/dialog_layer_widget.h"
#include "dialogs/dialog_title.h"
#include "support/crafted_pictures.h"
#include "support/own_label_text.h"
#include "support/text_fit.h"
#include "ui/image/image_process.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/progress_widget.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QUrl>
#include <QtGui/QDropEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

using Dialog::BarcodeResult;
using Dialog::IdentifyImages;
using Dialog::IdentifyRegion;
using test::identify::Blank;
using test::identify::MakeCode;

QStringList ShownToasts() {
	auto result = QStringList();
	for (const auto widget : QApplication::allWidgets()) {
		const auto toast = qobject_cast<Ui::Toast*>(widget);
		if (toast && toast->isVisible()) {
			result.push_back(toast->text());
		}
	}
	return result;
}

void HideToasts() {
	for (const auto widget : QApplication::allWidgets()) {
		if (const auto toast = qobject_cast<Ui::Toast*>(widget)) {
			toast->hide();
		}
	}
}

// Straight to the widget: the application delivers drops only during a
// drag of its own.
void Deliver(QWidget *widget, QEvent *e) {
	static_cast<QObject*>(widget)->event(e);
}

// Whether the widget took a drop of the data.
[[nodiscard]] bool Dropped(QWidget *widget, QMimeData &data) {
	auto drop = QDropEvent(
		QPointF(10, 10),
		Qt::CopyAction,
		&data,
		Qt::LeftButton,
		Qt::NoModifier);
	Deliver(widget, &drop);
	return drop.isAccepted();
}

class IdentifyImagesTest : public test::dialogs::DialogsTest {
public:
	void SetUp() override {
		DialogsTest::SetUp();
		ASSERT_TRUE(files.isValid());
		IdentifyImages::SetResultSinks({
			.single = [=, this](BarcodeResult result) {
				singles.push_back(std::move(result));
			},
			.multiple = [=, this](std::vector<BarcodeResult> results) {
				multiples.push_back(std::move(results));
			},
		});
		HideToasts();
	}
	void TearDown() override {
		IdentifyRegion::SetFilesChooser(nullptr);
		IdentifyImages::SetResultSinks({});
		HideToasts();
		DialogsTest::TearDown();
	}

	QString save(const QString &name, const QImage &image) {
		const auto path = files.filePath(name);
		EXPECT_TRUE(image.save(path, "PNG"));
		return path;
	}
	QString write(const QString &name, const QByteArray &bytes) {
		const auto path = files.filePath(name);
		auto file = QFile(path);
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return path;
	}

	IdentifyImages *openDialog() {
		IdentifyImages::Show();
		test::dialogs::Flush();
		return dynamic_cast<IdentifyImages*>(topBody());
	}

	bool waitIdle(IdentifyRegion *region) {
		return test::identify::WaitFor([&] {
			return !region->busy() && !region->thread()->isRunning();
		});
	}

	QTemporaryDir files;
	std::vector<BarcodeResult> singles;
	std::vector<std::vector<BarcodeResult>> multiples;

};

TEST_F(IdentifyImagesTest, CollectsFilesAndSaysWhatWasLeft) {
	const auto small = Blank(8, 8);
	const auto good = [&](const QString &name) {
		return save(name, small);
	};
	const auto notPicture = [&](const QString &name) {
		return write(name, "not a picture at all");
	};
	auto many = [&](int count, int bad, const QString &prefix) {
		auto result = QStringList();
		for (auto i = 0; i != count; ++i) {
			const auto name = QStringLiteral("%1%2.png").arg(prefix).arg(i);
			result.push_back((i < bad) ? notPicture(name) : good(name));
		}
		return result;
	};
	auto sub = QDir(files.path());
	sub.mkdir("other");
	const auto gif = files.filePath("only.gif");
	ASSERT_TRUE(small.save(gif, "GIF") || QFile(good("x.png")).copy(gif));
	struct Case {
		const char *name;
		QStringList paths;
		int taken;
		bool limit;
		QString toast;
	};
	const auto onlySupports = QString("Only supports PNG,JPG,JPEG");
	const auto cases = std::vector<Case>{
		{ "three, one bad",
			{ good("a.png"), notPicture("b.png"), good("c.png") },
			2, false, onlySupports },
		{ "a GIF only", { gif }, 0, false, "File parsing failed" },
		{ "1005 good", many(1005, 0, "g"), 1000, true, QString() },
		{ "1200, 300 bad", many(1200, 300, "h"), 900, false, QString() },
		{ "upper-case suffix", { [&] {
			const auto path = files.filePath("photo.JPG");
			EXPECT_TRUE(small.save(path, "JPEG"));
			return path;
		}() }, 1, false, QString() },
		{ "two of one name",
			{ good("code.png"), [&] {
				const auto path = files.filePath("other/code.png");
				EXPECT_TRUE(small.save(path, "PNG"));
				return path;
			}() },
			1, false, onlySupports },
		{ "a PNG header on a JPEG name is fine, text is not",
			{ write("fake.jpg", "\xFF\xD8\xFF but no picture") },
			0, false, "File parsing failed" },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		const auto batch = IdentifyRegion::CollectFiles(c.paths);
		EXPECT_EQ(batch.taken, c.taken);
		EXPECT_EQ(batch.limitReached, c.limit);
		const auto toast = IdentifyRegion::InvalidImageToast(
			batch.taken,
			batch.given);
		EXPECT_EQ(toast ? toast->first : QString(), c.toast);
	}
	// The later of two files of one name is taken.
	const auto twins = IdentifyRegion::CollectFiles({
		files.filePath("code.png"),
		files.filePath("other/code.png") });
	EXPECT_EQ(twins.images.value("code.png").path, files.filePath("other/code.png"));
}

// A file is taken only when the decoder would read it: a progressive
// JPEG whose frame claims 16000 x 16000 has more pixels than a picture
// may; one of 10000 x 10000 is within the limit and is read.
TEST_F(IdentifyImagesTest, CollectsOnlyWhatTheGateReads) {
	const auto costly = write(
		"costly.jpg",
		test::ClaimingJpeg(QSize(16000, 16000), true));
	EXPECT_TRUE(IdentifyRegion::AcceptableImageFile(write(
		"within.jpg",
		test::ClaimingJpeg(QSize(10000, 10000), true))));
	const auto plain = write(
		"plain.jpg",
		test::ClaimingJpeg(QSize(1000, 1000), false));
	EXPECT_FALSE(IdentifyRegion::AcceptableImageFile(costly));
	EXPECT_TRUE(IdentifyRegion::AcceptableImageFile(plain));
	const auto batch = IdentifyRegion::CollectFiles({ costly, plain });
	EXPECT_EQ(batch.taken, 1);
	EXPECT_TRUE(batch.images.contains("plain.jpg"));
}

TEST_F(IdentifyImagesTest, SuffixListFollowsTheLanguage) {
	EXPECT_EQ(IdentifyRegion::SuffixList(), "PNG,JPG,JPEG");
}

TEST_F(IdentifyImagesTest, RunsRouteByTheNumberOfResults) {
	const auto dialog = openDialog();
	ASSERT_NE(dialog, nullptr);
	const auto region = dialog->region();
	const auto one = save("one.png", MakeCode(BARCODE_QRCODE, "only"));
	const auto two = save("two.png", test::identify::SideBySide({
		MakeCode(BARCODE_QRCODE, "first"),
		MakeCode(BARCODE_QRCODE, "second") }, 2));
	const auto blank = save("blank.png", Blank());

	region->takeFiles({ one });
	EXPECT_TRUE(region->busy());
	ASSERT_TRUE(waitIdle(region));
	test::dialogs::Flush();
	ASSERT_EQ(singles.size(), 1u);
	EXPECT_EQ(singles[0].text, "only");
	EXPECT_EQ(singles[0].fileName, "one.png");

	region->takeFiles({ two });
	ASSERT_TRUE(waitIdle(region));
	test::dialogs::Flush();
	ASSERT_EQ(multiples.size(), 1u);
	EXPECT_EQ(multiples[0].size(), 2u);

	// A code and a code-less picture: two rows, one of them empty.
	region->takeFiles({ one, blank });
	ASSERT_TRUE(waitIdle(region));
	test::dialogs::Flush();
	ASSERT_EQ(multiples.size(), 2u);
	ASSERT_EQ(multiples[1].size(), 2u);
	EXPECT_EQ(multiples[1][0].fileName, "blank.png");
	EXPECT_EQ(multiples[1][0].format, 0);

	region->takeFiles({ blank });
	ASSERT_TRUE(waitIdle(region));
	test::dialogs::Flush();
	EXPECT_EQ(singles.size(), 1u);
	EXPECT_EQ(multiples.size(), 2u);
	EXPECT_TRUE(ShownToasts().contains("No content detected"));
	EXPECT_TRUE(region->uploadButton()->isVisible());
	EXPECT_FALSE(region->cancelButton()->isVisible());
}

TEST_F(IdentifyImagesTest, ChooserDropsAndCancel) {
	const auto dialog = openDialog();
	ASSERT_NE(dialog, nullptr);
	const auto region = dialog->region();

	// A cancelled file dialog.
	IdentifyRegion::SetFilesChooser([](QString, QString, QString) {
		return QStringList();
	});
	region->openImageFile();
	EXPECT_TRUE(ShownToasts().contains("Invalid Image"));
	EXPECT_FALSE(region->busy());
	HideToasts();

	// A picture dropped as data: its bytes read in the decoder, one result
	// with an empty name.
	{
		auto png = QByteArray();
		{
			auto buffer = QBuffer(&png);
			buffer.open(QIODevice::WriteOnly);
			ASSERT_TRUE(MakeCode(BARCODE_QRCODE, "pasted").save(&buffer, "PNG"));
		}
		auto data = QMimeData();
		data.setData(QStringLiteral("image/png"), png);
		const auto asked = Images::Outside::AskedCount(Images::Outside::Kind::Picture);
		EXPECT_TRUE(Dropped(region, data));
		ASSERT_TRUE(waitIdle(region));
		test::dialogs::Flush();
		ASSERT_EQ(singles.size(), 1u);
		EXPECT_EQ(singles[0].fileName, QString());
		EXPECT_EQ(singles[0].text, "pasted");
		EXPECT_GT(Images::Outside::AskedCount(Images::Outside::Kind::Picture), asked);
	}
	// A picture only as a decoded object is not taken: what comes from
	// outside is decoded in the decoder alone.
	{
		auto data = QMimeData();
		data.setImageData(MakeCode(BARCODE_QRCODE, "object"));
		EXPECT_FALSE(Dropped(region, data));
		EXPECT_FALSE(region->busy());
	}

	// A long batch: drops are refused while it runs, Cancel ends it
	// without a result page.
	auto paths = QStringList();
	const auto code = MakeCode(BARCODE_QRCODE, "batch", 6);
	for (auto i = 0; i != 40; ++i) {
		paths.push_back(save(QStringLiteral("b%1.png").arg(i), code));
	}
	region->takeFiles(paths);
	ASSERT_TRUE(region->busy());
	EXPECT_TRUE(region->cancelButton()->isVisible());
	EXPECT_FALSE(region->uploadButton()->isVisible());
	{
		auto data = QMimeData();
		data.setUrls({ QUrl::fromLocalFile(paths.front()) });
		EXPECT_FALSE(Dropped(region, data));
	}
	test::dialogs::Click(region->cancelButton());
	EXPECT_TRUE(region->thread()->isFinished());
	ASSERT_TRUE(waitIdle(region));
	test::dialogs::Flush();
	EXPECT_FALSE(region->busy());
	EXPECT_TRUE(region->uploadButton()->isVisible());
	EXPECT_EQ(singles.size(), 1u);
	EXPECT_TRUE(multiples.empty());

	// Closing during a run waits for one image, not for the batch: the
	// thread is held as it starts a picture until the close asks it to
	// stop; it then ends that picture and starts no other (none, when the
	// close came before the first). A close that waited for the batch
	// would hold the thread for ever.
	const auto startedAtClose = std::make_shared<std::atomic<int>>(0);
	const auto finished = std::make_shared<std::atomic<int>>(0);
	const auto thread = region->thread();
	QObject::connect(
		thread,
		&Dialog::DecoderThread::decodeProgress,
		thread,
		[=](int, int) {
			while (!thread->isInterruptionRequested()) {
				QThread::yieldCurrentThread();
			}
			++*startedAtClose;
		},
		Qt::DirectConnection);
	QObject::connect(
		thread,
		&Dialog::DecoderThread::decodeFinished,
		thread,
		[=] { ++*finished; },
		Qt::DirectConnection);
	region->takeFiles(paths);
	ASSERT_TRUE(region->busy());
	Dialog::hideDialog();
	test::dialogs::Flush();
	EXPECT_EQ(topBody(), nullptr);
	EXPECT_LE(startedAtClose->load(), 1);
	EXPECT_EQ(finished->load(), 0);
	EXPECT_TRUE(multiples.empty());
}

// The chooser is modal and runs its own event loop: a press on the region
// opens it after the press, and a box closed while it is open is not
// touched when it returns.
TEST_F(IdentifyImagesTest, BoxClosedWhileItsChooserIsOpen) {
	const auto dialog = QPointer<IdentifyImages>(openDialog());
	ASSERT_TRUE(dialog);
	const auto region = QPointer<IdentifyRegion>(dialog->region());
	const auto one = save("one.png", MakeCode(BARCODE_QRCODE, "only"));
	auto asked = 0;
	IdentifyRegion::SetFilesChooser([&](QString, QString, QString) {
		++asked;
		Dialog::hideDialog();
		test::dialogs::Flush();
		return QStringList{ one };
	});
	const auto local = region->rect().center();
	auto press = QMouseEvent(
		QEvent::MouseButtonPress,
		local,
		region->mapToGlobal(local),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	QCoreApplication::sendEvent(region, &press);
	EXPECT_TRUE(press.isAccepted());
	EXPECT_EQ(asked, 0);
	test::dialogs::Flush();
	EXPECT_EQ(asked, 1);
	EXPECT_TRUE(region.isNull());
	EXPECT_TRUE(dialog.isNull());
	test::dialogs::Flush();
	EXPECT_TRUE(singles.empty());
	EXPECT_TRUE(multiples.empty());
}

// The title's second line and the texts of the picture region are whole
// in each language, also in one whose words stand without spaces between
// them.
class IdentifyTitleFit
	: public IdentifyImagesTest
	, public ::testing::WithParamInterface<test::FitLanguage> {
public:
	void SetUp() override {
		IdentifyImagesTest::SetUp();
		_lang.switchToCustomFile(QString::fromLatin1(GetParam().file));
	}
};

TEST_P(IdentifyTitleFit, TextsAreWhole) {
	const auto box = openDialog();
	ASSERT_NE(box, nullptr);
	test::Settle(box->window());
	const auto layer = dynamic_cast<Dialog::DialogLayerWidget*>(box->parentWidget());
	ASSERT_NE(layer, nullptr);
	const auto title = dynamic_cast<Dialog::IdentifyTitle*>(layer->title());
	ASSERT_NE(title, nullptr);
	const auto subtitle = title->subtitle();
	ASSERT_NE(subtitle, nullptr);
	for (const auto root : { static_cast<QWidget*>(title), static_cast<QWidget*>(box) }) {
		const auto problems = test::TextFitProblems(root, test::ReadOwnLabel);
		EXPECT_TRUE(problems.isEmpty())
			<< GetParam().code << ": " << problems.join('\n').toStdString();
	}
	// The tips stand below the picture region.
	for (const auto tip : box->findChildren<Ui::IconButton*>()) {
		if (tip->parentWidget() == box && tip->isVisible()) {
			EXPECT_GE(tip->y(), box->region()->geometry().bottom())
				<< GetParam().code;
		}
	}
	// Every letter of the text stands on one of its lines.
	EXPECT_EQ(
		subtitle->brokenLines().join(QString()).remove(' '),
		subtitle->text().remove(' '))
		<< GetParam().code;
	Dialog::hideDialog();
	test::dialogs::Flush();
}

INSTANTIATE_TEST_SUITE_P(
	Languages,
	IdentifyTitleFit,
	::testing::ValuesIn(test::kFitLanguages),
	[](const auto &info) { return std::string(info.param.code); });

} // namespace
