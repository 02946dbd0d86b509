/*
 * Checks how a label document becomes a Template: its own values and change streams, reading from
 * JSON, and opening from a file. Reading takes size and name from the document, then stock details
 * from the local label table, and asks the catalogue through a hook only when the table has no
 * such label. The catalogue's answer may come later, so the tests keep the callback and call it
 * when they choose. The label table, the editor hooks and the working directory are global, so a
 * test that sets them must put them back.
 */
#include "Graphics/graphics_template.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/label_file.h"
#include "Storage/passcode_store.h"
#include "Storage/storage.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "core/settings_globals.h"
#include "graphics_fixture.h"
#include "lang/lang_instance.h"
#include "support/crafted_pictures.h"
#include "support/fake_clock.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

namespace {

using Graphics::Template;
using Graphics::LabelDetail;

// The tests rest on details of this text: the id and machine type are strings, the name has a
// space at both ends, and there are no layers.
constexpr auto kPlain = R"({"size":{"labelId":"7","labelName":" K50-30 ","width":50,"height":30,"machineType":"12"},"layers":[]})";

// Index 0 of the variant is std::monostate, a load that failed, and gives null here. Index 1 holds
// the template together with the parsed document.
std::shared_ptr<Template> Header(const Template::Loaded &loaded) {
	const auto tuple = std::get_if<1>(&loaded);
	return tuple ? std::get<0>(*tuple) : nullptr;
}

std::shared_ptr<Template> Load(const QString &json) {
	return Header(Template::loadFromJson("Doc", json));
}

// Stands in for the local database. A test fills the rows before it loads, and the list of ids
// asked for shows whether the table was consulted. The write methods report failure and change
// nothing.
class FakeLabels final : public Global::LabelTable {
public:
	std::optional<Core::Label> findById(const QString &labelId) override {
		asked.push_back(labelId);
		const auto i = rows.find(labelId);
		return (i != rows.end()) ? std::make_optional(i->second) : std::nullopt;
	}
	std::optional<Core::Label> findByName(const QString &) override {
		return std::nullopt;
	}
	bool insertOrReplace(const Core::Label &, int) override {
		return false;
	}
	bool updatePreviewLocalPath(const QString &, const QString &) override {
		return false;
	}

	std::map<QString, Core::Label> rows;
	QStringList asked;
};

// One catalogue call with its callback kept, so a test can answer it in time, too late, or after
// the document is gone.
struct Request {
	std::optional<int> machineType;
	QString name;
	crl::time timeout = 0;
	std::function<void(std::optional<LabelDetail>)> done;
};

// Puts a fake table and a recording hook in place around each test. The table starts empty, so
// unless a test adds a row the load goes on to the catalogue.
class HeaderLoadTest : public testing::Test {
protected:
	void SetUp() override {
		Global::SetLabelTable(labels);
		auto hooks = Graphics::EditorHooks();
		hooks.requestLabelDetail = [this](
				std::optional<int> machineType,
				const QString &name,
				crl::time timeout,
				std::function<void(std::optional<LabelDetail>)> done) {
			// Only stored, never answered here; an answer given at once would hide what the
			// document looks like while it waits.
			requests.push_back({ machineType, name, timeout, std::move(done) });
		};
		guard = std::make_unique<test::graphics::HooksGuard>(std::move(hooks));
	}
	void TearDown() override {
		// The hook captures this fixture, so it is taken out first, before the members it writes
		// to are destroyed.
		guard = nullptr;
		Global::SetLabelTable(nullptr);
	}

	// Carries the id 7, the same as the plain document.
	static LabelDetail Detail() {
		auto result = LabelDetail();
		result.labelType = 1;
		result.labelId = "7";
		result.previewUrl = "https://example.invalid/k50.png";
		result.printBackground = 2;
		result.sceneType = "1,10";
		result.elementSelectColor = "#112233";
		result.labelSize = "50 x 30";
		return result;
	}

	test::FakeClock clock;
	std::shared_ptr<FakeLabels> labels = std::make_shared<FakeLabels>();
	std::vector<Request> requests;
	std::unique_ptr<test::graphics::HooksGuard> guard;
};

TEST(Header, PrintableAreaAndElementWidth) {
	auto label = Core::Label();
	label.width = 50.f;
	label.height = 30.f;
	label.editTop = label.editBottom = label.editLeft = label.editRight = 1.;
	auto header = Template("Doc", label);
	// Margins of 1 on each side leave 48 by 28 mm. At 203 dots per inch that is 48 / 25.4 * 203,
	// about 383.62, and 28 / 25.4 * 203, about 223.78.
	EXPECT_EQ(header.rect(203), QRectF(0., 0., 383.6220474243164, 223.77952766418457));
	header.setPageDirect(Graphics::DirectionTurned);
	// A turned page swaps the two sides and does not compute them anew.
	EXPECT_EQ(header.rect(203), QRectF(0., 0., 223.77952766418457, 383.6220474243164));
	EXPECT_EQ(header.elementWidth(), 65);
}

TEST(Header, NamesAndStreams) {
	auto label = Core::Label();
	label.labelName = "A";
	label.templateName = QString(40, 'n');
	auto header = Template("Doc", label);
	// A name that comes with a label is cut to 30 characters, while one set directly keeps all 40.
	// Clearing it falls back to the name given to the constructor.
	EXPECT_EQ(header.templateName(), QString(30, 'n'));
	header.setTemplateName(QString(40, 'm'));
	EXPECT_EQ(header.templateName(), QString(40, 'm'));
	header.setTemplateName(QString());
	EXPECT_EQ(header.templateName(), "Doc");

	auto fired = std::map<QString, int>();
	auto lifetime = rpl::lifetime();
	// The inner lambda accepts any arguments, so one counter serves streams that carry a value and
	// those that don't.
	const auto count = [&](const char *name) {
		return [&fired, name](auto &&...) { ++fired[name]; };
	};
	header.update() | rpl::start_with_next(count("update"), lifetime);
	header.sizeChanges() | rpl::start_with_next(count("size"), lifetime);
	header.directionChanges() | rpl::start_with_next(count("direction"), lifetime);
	header.labelChanged() | rpl::start_with_next(count("label"), lifetime);
	header.labelSwitched() | rpl::start_with_next(count("switch"), lifetime);

	// The direction is already normal, and setting the same one again fires nothing.
	header.setDirection(Graphics::DirectionNormal);
	EXPECT_EQ(fired["direction"], 0);
	// Each call flips the direction, so two calls return to normal and fire twice.
	header.autoSetDirection();
	EXPECT_EQ(header.direction(), Graphics::DirectionTurned);
	header.autoSetDirection();
	EXPECT_EQ(header.direction(), Graphics::DirectionNormal);
	EXPECT_EQ(fired["direction"], 2);

	// Unlike the direction, an equal size set again still fires, hence two.
	header.setSize(QSizeF(60., 40.));
	header.setSize(QSizeF(60., 40.));
	EXPECT_EQ(fired["size"], 2);
	EXPECT_EQ(header.size(), QSizeF(60., 40.));

	label.templateName = QString(40, 'x');
	// The label name is still A, so this counts as a change of the label and not as a switch to
	// another one.
	header.bindLabel(label);
	EXPECT_EQ(fired["switch"], 0);
	EXPECT_EQ(fired["label"], 1);
	EXPECT_EQ(fired["update"], 3);
	EXPECT_EQ(header.templateName(), QString(30, 'x'));
	label.labelName = "B";
	// A different label name is enough for a switch; the id was not touched.
	header.bindLabel(label);
	EXPECT_EQ(fired["switch"], 1);

	// The lock is ignored on a label of type 0. After a label of type 1 is bound the same call
	// takes effect.
	header.setLockLabel(true);
	EXPECT_EQ(header.label().isLockLabel, 0);
	label.labelType = 1;
	header.bindLabel(label);
	header.setLockLabel(true);
	EXPECT_EQ(header.label().isLockLabel, 1);
}

TEST_F(HeaderLoadTest, DocumentValues) {
	struct Case {
		const char *name;
		QString json;
		std::function<void(const Template&)> check;
	};
	const auto cases = std::vector<Case>{
		{ "directions", R"({"size":{"width":50,"height":30},"direct":2,"pageDirect":-1})", [](const Template &h) {
			EXPECT_EQ(h.direction(), Graphics::DirectionTurned);
			EXPECT_EQ(h.getPageDirect(), Graphics::DirectionTurned);
		} },
		{ "wrong types ignored", R"({"size":{"width":50,"height":30},"editorType":"1","isLockLabel":true})", [](const Template &h) {
			// A string where a number belongs and a boolean where 0 or 1 belongs both leave the
			// default of 0, and the load still succeeds.
			EXPECT_EQ(h.label().labelType, 0);
			EXPECT_EQ(h.label().isLockLabel, 0);
		} },
		{ "numeric label id", R"({"size":{"labelId":12345,"width":50,"height":30}})", [](const Template &h) {
			EXPECT_EQ(h.label().labelId, "12345");
		} },
		{ "missing label id", R"({"size":{"labelId":"","width":50,"height":30}})", [](const Template &h) {
			// An empty id becomes the text 0, not an empty string.
			EXPECT_EQ(h.label().labelId, "0");
		} },
		{ "sizes as text", R"({"size":{"width":"60.5","height":"30.5"}})", [](const Template &h) {
			// From text the width loses its fraction, 60.5 to 60, while the height keeps it. The
			// size text is built from the resulting values, not from the strings.
			EXPECT_EQ(h.width(), 60.f);
			EXPECT_EQ(h.height(), 30.5f);
			EXPECT_EQ(h.label().labelSize, "60mm*30.5mm");
		} },
		{ "continuous label", R"({"editorType":1,"width":60.9,"height":"25x","isLockLabel":1,"size":{"width":10,"height":10}})", [](const Template &h) {
			// With editorType 1 the outer width and height win over the 10 by 10 inside size. 60.9
			// is cut to 60, and 25x is read up to its first character that is not a digit.
			EXPECT_EQ(h.width(), 60.f);
			EXPECT_EQ(h.height(), 25.f);
			EXPECT_EQ(h.label().isLockLabel, 1);
		} },
		{ "size text", R"({"size":{"width":50.5,"height":30}})", [](const Template &h) {
			EXPECT_EQ(h.label().labelSize, "50.5mm*30mm");
		} },
		{ "machine type without digits", R"({"size":{"machineType":"abc","width":50,"height":30}})", [](const Template &h) {
			EXPECT_EQ(h.label().machineType, 0);
		} },
		{ "long name", R"({"size":{"width":50,"height":30}})", [](const Template &h) {
			EXPECT_EQ(h.templateName(), "Doc");
		} },
	};
	for (const auto &[name, json, check] : cases) {
		// Adds the name of the case to a failure, which would otherwise point at the same line for
		// all of them.
		SCOPED_TRACE(name);
		const auto header = Load(json);
		ASSERT_NE(header, nullptr);
		check(*header);
	}
	// Empty text, broken text, an array, no size and a size without sides all end as
	// std::monostate.
	for (const auto json : { "", "{", "[]", R"({"layers":[]})", R"({"size":{}})" }) {
		EXPECT_TRUE(std::holds_alternative<std::monostate>(
			Template::loadFromJson("Doc", json))) << json;
	}
	const auto loaded = Template::loadFromJson(QString(40, 'd'), R"({"size":{"width":50,"height":30},"layers":[1]})");
	ASSERT_NE(Header(loaded), nullptr);
	EXPECT_EQ(Header(loaded)->templateName(), QString(30, 'd'));
	// The layers come back as they were parsed. Even a bare 1, which is no element record, does
	// not stop the header from loading.
	EXPECT_EQ(std::get<1>(std::get<1>(loaded))["layers"], nlohmann::json::array({ 1 }));
}

TEST_F(HeaderLoadTest, StockFromTheLocalDatabase) {
	auto row = Core::Label();
	row.labelId = "7";
	row.labelType = 1;
	row.previewUrl = "https://example.invalid/k50.png";
	row.previewLocalPath = "k50.png";
	row.printBackground = 3;
	row.sceneType = "10";
	row.elementSelectColor = "#445566";
	row.labelSize = "50 x 30 mm";
	// Width and name differ from the document on purpose, so the checks below can tell which
	// source was used.
	row.width = 99.f;
	row.labelName = "Other";
	labels->rows[row.labelId] = row;

	const auto header = Load(kPlain);
	ASSERT_NE(header, nullptr);
	const auto label = header->label();
	EXPECT_EQ(label.labelType, 1);
	EXPECT_EQ(label.previewLocalPath, "k50.png");
	EXPECT_EQ(label.printBackground, 3);
	EXPECT_EQ(label.sceneType, "10");
	EXPECT_EQ(label.elementSelectColor, "#445566");
	EXPECT_EQ(label.labelSize, "50 x 30 mm");
	// The row's size text fills both fields.
	EXPECT_EQ(label.savedLabelSize, "50 x 30 mm");
	// The document's own size and name win.
	EXPECT_EQ(label.width, 50.f);
	EXPECT_EQ(label.labelName, " K50-30 ");
	// A row found locally settles the matter and the catalogue is not asked.
	EXPECT_TRUE(requests.empty());
}

TEST_F(HeaderLoadTest, StockFromTheCatalogueArrivesLater) {
	const auto header = Load(kPlain);
	ASSERT_NE(header, nullptr);
	// The local table is asked first, and its miss is what leads to the request.
	EXPECT_EQ(labels->asked, QStringList{ "7" });
	ASSERT_EQ(requests.size(), 1);
	EXPECT_EQ(requests[0].machineType, 12);
	// The name is trimmed for the request only; the label itself keeps its spaces. The machine
	// type has become a number on the way.
	EXPECT_EQ(requests[0].name, "K50-30");
	EXPECT_EQ(requests[0].timeout, 15000);
	// Returned at once with what the document says.
	EXPECT_EQ(header->label().labelType, 0);
	EXPECT_EQ(header->label().labelSize, "50mm*30mm");

	auto changed = std::vector<Core::Label>();
	auto lifetime = rpl::lifetime();
	header->labelChanged() | rpl::start_with_next([&](const Core::Label &label) {
		changed.push_back(label);
	}, lifetime);
	// One second inside the 15000 asked for, so the answer is still accepted.
	clock.advance(14000);
	requests[0].done(Detail());
	ASSERT_EQ(changed.size(), 1);
	EXPECT_EQ(changed[0].labelType, 1);
	EXPECT_EQ(changed[0].elementSelectColor, "#112233");
	EXPECT_EQ(changed[0].labelSize, "50 x 30");
	// The stock details are filled in, but the size stays that of the document.
	EXPECT_EQ(changed[0].width, 50.f);
	EXPECT_EQ(header->label().previewUrl, "https://example.invalid/k50.png");
}

TEST_F(HeaderLoadTest, CatalogueMissTimeOutAndClosedDocuments) {
	const auto unchanged = [&](const std::shared_ptr<Template> &header) {
		auto fired = 0;
		auto lifetime = rpl::lifetime();
		header->labelChanged() | rpl::start_with_next([&](const Core::Label &) {
			++fired;
		}, lifetime);
		return fired;
	};
	{
		const auto header = Load(kPlain);
		// An empty answer means the catalogue has no such label, and the label stays as the
		// document gave it.
		requests.back().done(std::nullopt);
		EXPECT_EQ(unchanged(header), 0);
		EXPECT_EQ(header->label().labelType, 0);
	}
	{
		const auto header = Load(kPlain);
		// One past the limit. The answer does come, but it is dropped.
		clock.advance(Template::kCatalogueTimeout + 1);
		requests.back().done(Detail());
		EXPECT_EQ(header->label().labelType, 0);
	}
	{
		const auto header = Load(kPlain);
		auto label = header->label();
		label.labelName = "Switched";
		// The request was made for the label before this one, so its answer must not be applied to
		// the new label.
		header->bindLabel(label);
		requests.back().done(Detail());
		EXPECT_EQ(header->label().labelType, 0);
	}
	// The answer to a closed document goes nowhere.
	Load(kPlain);
	// The returned template was not kept, so the callback has to cope with its document being
	// gone.
	requests.back().done(Detail());
	// One request for each of the four loads.
	EXPECT_EQ(requests.size(), 4);
}

// Storage takes a passcode store when it is made; this one has nothing to load and refuses to
// save.
class FakePasscodes final : public Storage::PasscodeStore {
public:
	bool available() override {
		return false;
	}
	std::optional<QByteArray> load() override {
		return std::nullopt;
	}
	bool save(const QByteArray &) override {
		return false;
	}
};

TEST(HeaderFile, NamedByTheFileAndMissingFilesWarn) {
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	// Set before the storage is made. The inner block ends the storage, the widget and the hooks
	// before the path is cleared and the directory removed.
	gWorkingDir = dir.path() + '/';
	{
		auto settings = Core::Settings();
		auto storage = Storage::Storage(settings, std::make_unique<FakePasscodes>());
		auto main = QWidget();
		auto hooks = Graphics::EditorHooks();
		hooks.mainWidget = [&] { return &main; };
		auto downloads = QStringList();
		auto fontsDone = std::function<void()>();
		// Keeps the callback instead of calling it, so the test decides when the fonts are ready.
		hooks.downloadFonts = [&](
				const QStringList &documents,
				std::function<void()> done) {
			downloads += documents;
			fontsDone = std::move(done);
		};
		// Made after the widget and the variables that the hooks refer to, so it is destroyed
		// before them.
		const auto guard = test::graphics::HooksGuard(std::move(hooks));

		const auto path = dir.filePath("office.front.korvid");
		auto file = QFile(path);
		ASSERT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(kPlain);
		file.close();
		// The name ends at the first dot, not the last, so office.front.korvid gives office. This
		// form, without a callback, asks for no fonts.
		EXPECT_EQ(Header(Template::loadFromFile(path))->templateName(), "office");
		EXPECT_TRUE(downloads.isEmpty());

		// Opened, the document comes once its fonts are in place.
		auto opened = std::optional<std::shared_ptr<Template>>();
		// The optional around the pointer tells a callback that has not run from one that ran and
		// brought no document.
		Template::loadFromFile(path, [&](Template::Loaded loaded) {
			opened = Header(loaded);
		});
		EXPECT_EQ(downloads, QStringList{ kPlain });
		ASSERT_TRUE(fontsDone);
		EXPECT_FALSE(opened.has_value());
		fontsDone();
		ASSERT_TRUE(opened.has_value() && *opened);
		EXPECT_EQ((*opened)->templateName(), "office");

		// A file that is not there asks for no fonts and gives nothing.
		opened = std::nullopt;
		downloads.clear();
		Template::loadFromFile(dir.filePath("gone.korvid"), [&](Template::Loaded loaded) {
			opened = Header(loaded);
		});
		EXPECT_TRUE(downloads.isEmpty());
		// For a missing file the callback is not called at all; the message is the only sign.
		EXPECT_FALSE(opened.has_value());
		EXPECT_EQ(
			test::graphics::ToastTexts(&main),
			QStringList{ Lang::details::Current(lng_homepae_login_fail) });

		// A file whose label cannot be laid out warns, as a missing one does.
		const auto empty = dir.filePath("empty.korvid");
		auto second = QFile(empty);
		ASSERT_TRUE(second.open(QIODevice::WriteOnly));
		second.write(R"({"size":{"width":0,"height":0},"layers":[]})");
		second.close();
		EXPECT_TRUE(std::holds_alternative<std::monostate>(
			Template::loadFromFile(empty)));
		EXPECT_EQ(
			test::graphics::ToastTexts(&main),
			QStringList{ Lang::details::Current(lng_homepae_login_fail) });

		EXPECT_TRUE(std::holds_alternative<std::monostate>(
			Template::loadFromFile(dir.filePath("missing.korvid"))));
		EXPECT_EQ(
			test::graphics::ToastTexts(&main),
			QStringList{ Lang::details::Current(lng_homepae_login_fail) });
	}
	gWorkingDir = QString();
}

// A document past the size or the element limit is refused with its own
// message, a file past the size before it is read; one at the limits is
// read.
TEST(HeaderFile, DocumentsPastTheLimitsAreRefusedWithAMessage) {
	using Graphics::LabelFile::kDocumentMaxBytes;
	using Graphics::LabelFile::kDocumentMaxElements;
	auto dir = QTemporaryDir();
	ASSERT_TRUE(dir.isValid());
	gWorkingDir = dir.path() + '/';
	{
		auto settings = Core::Settings();
		auto storage = Storage::Storage(settings, std::make_unique<FakePasscodes>());
		auto main = QWidget();
		auto hooks = Graphics::EditorHooks();
		hooks.mainWidget = [&] { return &main; };
		const auto guard = test::graphics::HooksGuard(std::move(hooks));
		// Makes a document with as many equal records as asked for, to stand exactly at the
		// element limit or one past it.
		const auto lines = [](int count) {
			auto layers = QStringList();
			for (auto i = 0; i != count; ++i) {
				layers.push_back(R"({"type":5,"x":1,"y":1,"width":20,"height":1})");
			}
			return QString(R"({"size":{"width":50,"height":30},"layers":[%1]})").arg(
				layers.join(','));
		};
		const auto many = Graphics::LabelFile::LimitMessage(
			Graphics::LabelFile::DocumentLimit::Elements,
			false);
		const auto large = Graphics::LabelFile::LimitMessage(
			Graphics::LabelFile::DocumentLimit::Size,
			false);
		// An empty message would make the comparisons with the toasts below prove little.
		EXPECT_FALSE(many.isEmpty());
		EXPECT_FALSE(large.isEmpty());

		// The limit itself is allowed: a document of exactly that many elements loads and shows no
		// message.
		EXPECT_NE(Header(Template::loadFromJson("Doc", lines(kDocumentMaxElements))), nullptr);
		EXPECT_TRUE(test::graphics::ToastTexts(&main).isEmpty());
		EXPECT_EQ(Header(Template::loadFromJson("Doc", lines(kDocumentMaxElements + 1))), nullptr);
		EXPECT_EQ(test::graphics::ToastTexts(&main), QStringList{ many });
		// Counted as the text is read, before it is parsed: the records
		// past the limit are not read at all.
		auto cut = lines(kDocumentMaxElements + 1);
		// Removes the closing bracket and brace, so that an unfinished record can follow the last
		// one. The text is then no valid JSON, and the element message can only come from a count
		// made before parsing.
		cut.chop(2);
		EXPECT_EQ(
			Graphics::LabelFile::PassedLimitBeforeReading((cut + ",{\"never read").toUtf8()),
			Graphics::LabelFile::DocumentLimit::Elements);
		EXPECT_EQ(
			Graphics::LabelFile::PassedLimitBeforeReading(lines(kDocumentMaxElements).toUtf8()),
			Graphics::LabelFile::DocumentLimit::None);
		EXPECT_EQ(Header(Template::loadFromJson("Doc", cut + ",{\"never read")), nullptr);
		EXPECT_EQ(test::graphics::ToastTexts(&main), QStringList{ many });

		// A document of a long text, a byte past the limit.
		const auto head = QByteArray(R"({"size":{"width":50,"height":30},"layers":[],"pad":")");
		const auto tail = QByteArray(R"("})");
		const auto path = dir.filePath("large.korvid");
		{
			// The file is closed, and so flushed, at the end of this block; its size is read right
			// after it.
			auto file = QFile(path);
			ASSERT_TRUE(file.open(QIODevice::WriteOnly));
			file.write(head);
			const auto block = QByteArray(1024 * 1024, 'p');
			// What is left for the padding once the text before and after it is counted, so the
			// file ends up exactly one byte over. It is written in blocks of 1 MiB, the last one
			// shorter.
			auto left = kDocumentMaxBytes + 1 - head.size() - tail.size();
			while (left > 0) {
				left -= file.write(block.constData(), std::min<qint64>(left, block.size()));
			}
			file.write(tail);
		}
		// Makes sure the file has the intended size, as a shorter one would not pass the limit.
		ASSERT_EQ(QFileInfo(path).size(), kDocumentMaxBytes + 1);
		auto loaded = Template::Loaded();
		const auto cost = test::Measure([&] { loaded = Template::loadFromFile(path); });
		test::ExpectBounded(cost, "a label file a byte past the size limit");
		EXPECT_EQ(Header(loaded), nullptr);
		EXPECT_EQ(test::graphics::ToastTexts(&main), QStringList{ large });
	}
	gWorkingDir = QString();
}

} // namespace
