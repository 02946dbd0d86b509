/*
 * Checks the dialog that previews a stock label and creates it, using an in-memory label table, a
 * temporary preview folder and loopback HTTP servers. A test builds a detail with Stock(), hands
 * it to open(), and then reads the dialog's accessors, the table's rows and the `created` list,
 * which a subscription to createLabelChanged fills. The environment and the label table are
 * process-wide, so SetUp installs them before a dialog exists and TearDown resets them after the
 * window has gone. Flush() follows opening and closing, before the result is looked at.
 */
#include "label_test_support.h"
#include "main_fixture.h"

#include "core/global.h"
#include "dialogs/label/new_label.h"
#include "dialogs/tip_box.h"
#include "lang/lang_instance.h"
#include "support/loopback_http.h"
#include "rpl/lifetime.h"
#include "ui/widgets/label.h"
#include "window/dialog_host.h"

#include <QtCore/QBuffer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <gtest/gtest.h>

#include <map>

namespace {

using Dialog::NewLabel;
using test::label::Flush;
using test::label::TopBody;
using test::label::WaitUntil;

// The stored stocks, by id, with the preview paths recorded for them.
class FakeLabelTable final : public Global::LabelTable {
public:
	std::optional<Core::Label> findById(const QString &labelId) override {
		const auto i = rows.find(labelId);
		return (i != rows.end()) ? std::make_optional(i->second) : std::nullopt;
	}
	// Finds nothing even when a row carries that name, so only a lookup by id can hit a stored
	// stock.
	std::optional<Core::Label> findByName(const QString &) override {
		return std::nullopt;
	}
	bool insertOrReplace(const Core::Label &label, int) override {
		// A repeated id overwrites its row. The size test stores "L-17" three times and still
		// counts one row.
		rows[label.labelId] = label;
		return true;
	}
	bool updatePreviewLocalPath(
			const QString &labelId,
			const QString &path) override {
		// Keeps each call in order, duplicates included, so a test can tell one recorded path from
		// two.
		previewPaths.push_back(path);
		rows[labelId].previewLocalPath = path;
		return true;
	}

	std::map<QString, Core::Label> rows;
	QStringList previewPaths;
};

[[nodiscard]] QByteArray Png() {
	// Width and height differ, so a preview with swapped sides would fail the check for 8 by 5.
	auto image = QImage(8, 5, QImage::Format_RGB32);
	image.fill(Qt::red);
	auto bytes = QByteArray();
	auto buffer = QBuffer(&bytes);
	buffer.open(QIODevice::WriteOnly);
	image.save(&buffer, "PNG");
	return bytes;
}

[[nodiscard]] Data::Label::Detail Stock(QString previewUrl) {
	auto result = Data::Label::Detail();
	result.labelId = "L-17";
	result.typeId = 3;
	result.labelType = 2;
	// The fractions matter: the whole millimetres of 50.8 x 30.2 are 50 x 30, while 51 would mean
	// rounding.
	result.width = 50.8;
	result.height = 30.2;
	result.labelSize = "30*50mm";
	result.labelName = "Gap 50 x 30";
	// Text here, but the dialog's label() is expected to carry it as the number 12.
	result.machineType = "12";
	result.previewUrl = std::move(previewUrl);
	result.sceneType = "1,2";
	return result;
}

class NewLabelTest : public ::testing::Test {
protected:
	void SetUp() override {
		fixture = std::make_unique<test::main::Fixture>();
		ASSERT_TRUE(previews.isValid());
		auto environment = Global::Environment();
		// The lambda holds its own copy of the path, ending in a slash. stored() adds the slash
		// itself because previews.path() has none.
		environment.labelFolder = [path = previews.path() + '/'] {
			return path;
		};
		Global::SetEnvironment(std::move(environment));
		Global::SetLabelTable(table);
		test::LoopbackHttpServer::TrustCertificate();
		Global::createLabelChanged(
		) | rpl::start_with_next([this](const Core::Label &label) {
			created.push_back(label);
		}, lifetime);
	}
	void TearDown() override {
		// Ends the subscription first, as its callback writes to `created` through `this`.
		lifetime.destroy();
		// The window goes and its pending events run while the table and the environment are still
		// installed. Resetting those first would leave a dialog that is being destroyed to work
		// with the defaults.
		fixture = nullptr;
		Flush();
		Global::SetLabelTable(nullptr);
		Global::SetEnvironment(Global::Environment());
	}
	// The layer owns the new dialog. The returned pointer is dead once the dialog is closed and
	// Flush() has run, so tests that look later keep a QPointer.
	NewLabel *open(const Data::Label::Detail &detail) {
		Dialog::show(
			object_ptr<Dialog::Content>(new NewLabel(
				detail.previewUrl,
				detail,
				Window::DialogWindow())),
			Dialog::LayerOption::KeepShown);
		Flush();
		return TopBody<NewLabel>();
	}
	// The file name is the last part of the URL path: "/p/stock.png" is kept as "stock.png".
	[[nodiscard]] QString stored() const {
		return previews.path() + "/stock.png";
	}

	std::unique_ptr<test::main::Fixture> fixture;
	QTemporaryDir previews;
	std::shared_ptr<FakeLabelTable> table = std::make_shared<FakeLabelTable>();
	std::vector<Core::Label> created;
	rpl::lifetime lifetime;
};

TEST_F(NewLabelTest, SizeTextAndPreviewFollowTheWholeMillimetres) {
	// `whole` is what gets drawn and named, `labelWidth` what the label keeps: 50.8 stays 50.8
	// there although 50 is shown. For type 1 both become 40, whatever width came in, here 76.
	struct Case {
		int labelType;
		double width, height;
		QSize whole;
		float labelWidth;
	};
	for (const auto &[labelType, width, height, whole, labelWidth] : {
			Case{ 2, 50.8, 30.2, { 50, 30 }, 50.8f },
			// Continuous paper is always drawn 40 mm wide.
			Case{ 1, 76.0, 30.9, { 40, 30 }, 40.f },
			Case{ 2, 30.0, 80.0, { 30, 80 }, 30.f },
	}) {
		SCOPED_TRACE(testing::Message() << width << "x" << height);
		auto detail = Stock(QString());
		detail.labelType = labelType;
		detail.width = width;
		detail.height = height;
		const auto box = open(detail);
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->wholeSize(), whole);
		EXPECT_FLOAT_EQ(box->label().width, labelWidth);
		EXPECT_EQ(box->label().machineType, 12);
		EXPECT_FALSE(box->label().isCustom);
		// The height comes first: a whole size of 50 x 30 ends in "30mm*50mm".
		EXPECT_EQ(
			box->sizeText(),
			QString("%1 %2mm*%3mm").arg(
				Lang::details::Current(lng_template_label),
				QString::number(whole.height()),
				QString::number(whole.width())));
		// Pixel rounding shifts the ratio a little, so the allowance is two divided by the shorter
		// side. For 50 x 30 a rectangle of 100 x 61 gives 1.639 against 1.667, which is within
		// 2/61.
		const auto rect = box->previewRect();
		ASSERT_FALSE(rect.isEmpty());
		// The proportions of the whole millimetres, within a pixel.
		EXPECT_NEAR(
			double(rect.width()) / rect.height(),
			double(whole.width()) / whole.height(),
			2. / std::min(rect.width(), rect.height()));
		// Constructing it already stored the stock.
		ASSERT_EQ(table->rows.count("L-17"), 1u);
		EXPECT_FLOAT_EQ(table->rows["L-17"].width, labelWidth);
		box->closeDialog();
		Flush();
	}
}

TEST_F(NewLabelTest, PreviewIsFetchedOverHttpsOnlyAndKeptInTheFolder) {
	const auto picture = Png();
	auto secure = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	auto plain = test::LoopbackHttpServer();
	ASSERT_NE(secure.port(), 0);
	ASSERT_NE(plain.port(), 0);
	// Both servers get the same routes, so the scheme alone can explain why one of them is never
	// asked.
	for (auto server : { &secure, &plain }) {
		server->route("/p/stock.png", [=](const test::HttpRequest &) {
			auto response = test::HttpResponse();
			response.body = picture;
			return response;
		});
		server->route("/p/missing.png", [](const test::HttpRequest &) {
			return test::HttpResponse::Status(404);
		});
		server->route("/p/text.png", [](const test::HttpRequest &) {
			auto response = test::HttpResponse();
			response.body = "no picture";
			return response;
		});
	}

	// Plain http is never asked; the placeholder stays.
	auto box = open(Stock(plain.url("/p/stock.png")));
	ASSERT_NE(box, nullptr);
	// A request that must not happen can't be waited for, so the loop runs for a fixed time before
	// the count is read.
	test::label::Spin(300);
	EXPECT_EQ(plain.requests().size(), 0u);
	EXPECT_TRUE(box->preview().isNull());
	EXPECT_FALSE(QFile::exists(stored()));
	box->closeDialog();
	Flush();

	// A failed download and an answer that is no picture leave the
	// placeholder and write nothing.
	for (const auto path : { "/p/missing.png", "/p/text.png" }) {
		SCOPED_TRACE(path);
		// Without this the request of the previous pass would satisfy waitForRequests(1) at once.
		secure.clearRequests();
		box = open(Stock(secure.url(path)));
		ASSERT_NE(box, nullptr);
		ASSERT_TRUE(secure.waitForRequests(1));
		// A request seen by the server says nothing about the answer. Only when fetching() turns
		// false has the dialog dealt with it, and the checks for "nothing written" mean something.
		EXPECT_TRUE(WaitUntil([&] { return !box->fetching(); }));
		EXPECT_TRUE(box->preview().isNull());
		EXPECT_TRUE(table->previewPaths.isEmpty());
		EXPECT_EQ(QDir(previews.path()).entryList(QDir::Files), QStringList());
		box->closeDialog();
		Flush();
	}

	box = open(Stock(secure.url("/p/stock.png")));
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(WaitUntil([&] { return !box->preview().isNull(); }));
	EXPECT_EQ(box->preview().size(), QSize(8, 5));
	auto file = QFile(stored());
	ASSERT_TRUE(file.open(QIODevice::ReadOnly));
	// The file holds the bytes as received, not a picture encoded again.
	EXPECT_EQ(file.readAll(), picture);
	EXPECT_EQ(box->label().previewLocalPath, stored());
	EXPECT_EQ(table->previewPaths, QStringList{ stored() });
	EXPECT_EQ(table->rows["L-17"].previewLocalPath, stored());
	// Only the picture is left in the folder, no temporary file.
	EXPECT_EQ(
		QDir(previews.path()).entryList(QDir::Files),
		QStringList{ "stock.png" });
	box->closeDialog();
	Flush();
}

TEST_F(NewLabelTest, ClosedWhileThePreviewIsFetched) {
	auto server = test::LoopbackHttpServer(test::LoopbackHttpServer::Scheme::Https);
	ASSERT_NE(server.port(), 0);
	const auto picture = Png();
	server.route("/p/stock.png", [=](const test::HttpRequest &) {
		auto response = test::HttpResponse();
		// Holds the answer back long enough to close the dialog first; the later Spin(900) runs
		// well past it.
		response.delay = 400;
		response.body = picture;
		return response;
	});
	const auto box = open(Stock(server.url("/p/stock.png")));
	ASSERT_NE(box, nullptr);
	ASSERT_TRUE(server.waitForRequests(1));
	EXPECT_TRUE(box->fetching());
	const auto guard = QPointer<NewLabel>(box);
	box->closeDialog();
	Flush();
	ASSERT_FALSE(guard);
	// The answer arrives for a dialog that is gone: nothing is touched.
	test::label::Spin(900);
	EXPECT_FALSE(QFile::exists(stored()));
	EXPECT_TRUE(table->previewPaths.isEmpty());
	EXPECT_TRUE(created.empty());
}

TEST_F(NewLabelTest, CreateAnnouncesTheStockAndAnEmptyNameIsRefused) {
	auto nameless = Stock(QString());
	nameless.labelName.clear();
	auto box = open(nameless);
	ASSERT_NE(box, nullptr);
	box->create();
	Flush();
	EXPECT_TRUE(created.empty());
	const auto stack = Dialog::WindowLayers::Instance().stack();
	ASSERT_NE(stack, nullptr);
	EXPECT_NE(dynamic_cast<Dialog::TipBox*>(stack->currentLayer()), nullptr);
	stack->currentLayer()->closeLayer();
	Flush();
	// The same dialog is on top again: a refused name costs the user only the tip box.
	ASSERT_EQ(TopBody<NewLabel>(), box);
	box->closeDialog();
	Flush();

	// Create and Cancel through the dialog's own buttons.
	struct Case {
		// Button 0 creates and button 1 cancels. `announced` is the running total, since `created`
		// is not cleared between passes: 0 after Cancel, then 1 after Create.
		int button;
		size_t announced;
	};
	for (const auto &[button, announced] : { Case{ 1, 0u }, Case{ 0, 1u } }) {
		SCOPED_TRACE(button);
		box = open(Stock(QString()));
		ASSERT_NE(box, nullptr);
		EXPECT_EQ(box->nameLabel()->text(), "Gap 50 x 30");
		const auto layer = dynamic_cast<Dialog::DialogLayerWidget*>(
			stack->currentLayer());
		ASSERT_NE(layer, nullptr);
		ASSERT_NE(layer->button(button), nullptr);
		const auto guard = QPointer<NewLabel>(box);
		test::label::Click(layer->button(button));
		Flush();
		// Either button must destroy the dialog, so the guard turning null is awaited in both
		// passes.
		EXPECT_TRUE(WaitUntil([&] { return !guard; }));
		ASSERT_EQ(created.size(), announced);
	}
	EXPECT_EQ(created.back().labelId, "L-17");
	EXPECT_EQ(created.back().labelName, "Gap 50 x 30");
	// The announced label keeps the fraction, 30.2 and not the 30 that is drawn.
	EXPECT_FLOAT_EQ(created.back().height, 30.2f);
	EXPECT_EQ(created.back().sceneType, "1,2");
}

} // namespace
