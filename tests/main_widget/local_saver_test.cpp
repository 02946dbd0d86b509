/*
 * Tests saving documents to the local folder and database. A save writes a document file and a
 * preview picture with the same base name, plus a template record and a recently-used row, and
 * binds the document to them through its template id and file name. The tests follow that binding
 * through later saves, save as, reopening and the save dialog, and check that a refused save
 * leaves no document behind. One test runs a writer thread against a reader to show that the
 * picture is replaced whole.
 */
#include "main_fixture.h"

#include "Graphics/graphics_template.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_view.h"
#include "database/database.h"
#include "database/tables.h"
#include "main_widget/local_saver.h"
#include "main_widget/window_controller.h"
#include "main_widget/main_widget.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

namespace {

using test::main::Fixture;

// Looks records up by name, so the number of rows tells whether a save added a record or reused
// one. Each test therefore needs names of its own.
[[nodiscard]] std::vector<Database::Dao::TemplateRecord> Records(
		const QString &name) {
	return Database::Database::instance()->database()->getAllObjects<
		Database::Dao::TemplateRecord>(
			Database::kTemplateRecordTable,
			Orm::Column("templateName") == name.toStdString());
}

[[nodiscard]] std::vector<Database::Dao::RecentlyUsed> Recent(int id) {
	return Database::Database::instance()->database()->getAllObjects<
		Database::Dao::RecentlyUsed>(
			Database::kRecentlyUsedTable,
			Orm::Column("templateId") == id);
}

TEST(LocalSaverTest, FirstSaveBindsTheDocumentAndLaterSavesReuseItsFiles) {
	auto fixture = Fixture();
	fixture.open();
	fixture.change(0);
	const auto view = fixture.view(0);
	const auto header = view->Template();

	fixture.dialogName = "Pantry";
	ASSERT_TRUE(fixture.main()->save());
	EXPECT_EQ(fixture.nameAsked, 1);
	EXPECT_TRUE(view->alreadySaved());
	const auto id = header->templateId;
	ASSERT_GT(id, 0);
	const auto path = header->filename();
	const auto info = QFileInfo(path);
	EXPECT_EQ(info.absolutePath() + '/', fixture.folder.path() + '/');
	EXPECT_EQ(info.suffix(), "korvid");
	// A base name of 32 characters is not taken from "Pantry"; the picture below shares it.
	EXPECT_EQ(info.completeBaseName().size(), 32);
	const auto picture = info.absolutePath() + '/'
		+ info.completeBaseName() + ".png";
	EXPECT_TRUE(QFile::exists(path));
	EXPECT_TRUE(QFile::exists(picture));
	ASSERT_EQ(Records("Pantry").size(), 1u);
	// The `json` column holds the path of the document file, not its contents.
	EXPECT_EQ(Records("Pantry")[0].json, path.toStdString());
	EXPECT_EQ(Recent(id).size(), 1u);

	// The file reads back as the same document.
	auto loaded = Graphics::Template::loadFromFile(path);
	// Yields null when the load gave its other result, so a failed load stops at the assertion
	// below.
	const auto read = std::get_if<
		std::tuple<std::shared_ptr<Graphics::Template>, nlohmann::json>>(
			&loaded);
	ASSERT_NE(read, nullptr);
	// The default keeps a file without layers from throwing; it counts as 0 and fails the
	// comparison. The single change made above accounts for the one layer.
	EXPECT_EQ(std::get<1>(*read).value("layers", nlohmann::json()).size(), 1u);

	fixture.change(0);
	ASSERT_TRUE(fixture.main()->save());
	EXPECT_EQ(fixture.nameAsked, 1);
	EXPECT_EQ(header->templateId, id);
	EXPECT_EQ(header->filename(), path);
	EXPECT_EQ(Records("Pantry").size(), 1u);
	EXPECT_EQ(Recent(id).size(), 1u);

	// Save as: a new record and new files, the document untouched.
	EXPECT_TRUE(fixture.main()->saveAsLocalProc("Pantry copy"));
	ASSERT_EQ(Records("Pantry copy").size(), 1u);
	// The copy has a path of its own, so saving either document cannot overwrite the other.
	EXPECT_NE(Records("Pantry copy")[0].json, path.toStdString());
	EXPECT_EQ(header->templateId, id);
	EXPECT_EQ(header->filename(), path);
	EXPECT_EQ(header->templateName(), "Pantry");
}

TEST(LocalSaverTest, CancelledOrMissingRecordSavesNothing) {
	auto fixture = Fixture();
	fixture.open();
	fixture.change(0);
	const auto view = fixture.view(0);
	// An empty optional is the answer of a name dialog that was cancelled.
	fixture.dialogName = std::nullopt;
	fixture.main()->save();
	EXPECT_FALSE(view->alreadySaved());
	EXPECT_EQ(view->Template()->templateId, 0);

	// A record id that the table does not know fails without a file.
	view->Template()->templateId = 999999;
	fixture.main()->save();
	EXPECT_FALSE(view->alreadySaved());
	// Covers both attempts: neither the cancelled save nor the failed one may leave a file.
	EXPECT_TRUE(QDir(fixture.folder.path()).entryList(QDir::Files).isEmpty());
}

TEST(LocalSaverTest, AnOpenedLocalFileIsSavedIntoItsOwnRecord) {
	auto fixture = Fixture();
	fixture.open();
	fixture.change(0);
	fixture.dialogName = "Larder";
	ASSERT_TRUE(fixture.main()->save());
	const auto id = fixture.view(0)->Template()->templateId;
	const auto path = fixture.view(0)->Template()->filename();
	fixture.main()->closeTabWithNotSave();
	ASSERT_EQ(fixture.count(), 0);

	Window::Controller::SetFileDialogs([&](QString, QString folder, QString) {
		EXPECT_EQ(folder, fixture.folder.path() + '/');
		return path;
	}, nullptr);
	fixture.main()->openFile();
	Window::Controller::SetFileDialogs(nullptr, nullptr);
	// Opening may finish after openFile() has returned, so the tab is waited for.
	fixture.waitFor([&] { return fixture.count() == 1; });
	const auto header = fixture.view(0)->Template();
	EXPECT_EQ(header->templateName(), "Larder");
	EXPECT_EQ(header->templateId, id);

	fixture.change(0);
	ASSERT_TRUE(fixture.main()->save());
	// Still 1 from the first save: the reopened document was matched to its record and no name was
	// asked for.
	EXPECT_EQ(fixture.nameAsked, 1);
	EXPECT_EQ(Records("Larder").size(), 1u);
}

// Save, Local, OK: a cloud document gets a local record of its own, also
// where its cloud id is the id of another local template, and later saves
// go into that record.
TEST(LocalSaverTest, ADocumentSavedLocallyThroughTheDialogGetsItsOwnRecord) {
	auto fixture = Fixture();
	fixture.open();
	fixture.change(0);
	fixture.dialogName = "Kept";
	ASSERT_TRUE(fixture.main()->save());
	const auto kept = fixture.view(0)->Template()->templateId;
	const auto keptPath = fixture.view(0)->Template()->filename();
	// Gives an empty array when the file cannot be opened. The assertion below rules that out for
	// the first read, as two failed reads would otherwise compare equal.
	const auto contents = [](const QString &path) {
		auto file = QFile(path);
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	};
	const auto keptBytes = contents(keptPath);
	ASSERT_FALSE(keptBytes.isEmpty());

	auto dialogs = 0;
	auto chosen = QString();
	// Answers within the call, as if the user had confirmed at once. `chosen` is captured by
	// reference, so each case sets the name before it saves.
	Main::LocalTemplateSaver::SetSaveDialog([&](
			Graphics::View *,
			Graphics::SaveRequest,
			Main::SaveChooser choose) {
		++dialogs;
		EXPECT_TRUE(choose(Main::SaveChoice{ .name = chosen }));
	});
	// Kind 2 is a cloud document and 1 a local one. The first case has the id of the "Kept" record
	// on purpose: a save that looked at the id alone would overwrite that record.
	const struct {
		const char *name;
		int kind;
		int id;
	} cases[] = {
		{ "Cloud, id of Kept", 2, kept },
		{ "Cloud, id unknown", 2, kept + 1000 },
		{ "Never saved", 1, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		fixture.open();
		// Tabs of earlier cases stay open, so the new one is the last: "Kept" is at 0 and the
		// cases use 1, 2 and 3.
		const auto index = fixture.count() - 1;
		fixture.change(index);
		const auto view = fixture.view(index);
		const auto header = view->Template();
		header->templateKind = c.kind;
		header->templateId = c.id;
		chosen = QString::fromUtf8(c.name);
		const auto before = dialogs;
		ASSERT_TRUE(fixture.main()->save());
		EXPECT_EQ(dialogs, before + 1);
		EXPECT_TRUE(view->alreadySaved());
		const auto rows = Records(chosen);
		ASSERT_EQ(rows.size(), 1u);
		// Together with the new id this makes the document a local one, so the next save needs no
		// dialog.
		EXPECT_EQ(header->templateKind, 1);
		EXPECT_EQ(header->templateId, rows[0].id);
		EXPECT_NE(header->templateId, kept);
		EXPECT_EQ(header->filename().toStdString(), rows[0].json);
		EXPECT_EQ(Recent(rows[0].id).size(), 1u);

		// The other template keeps its name and its file.
		ASSERT_EQ(Records("Kept").size(), 1u);
		EXPECT_EQ(Records("Kept")[0].id, kept);
		EXPECT_EQ(contents(keptPath), keptBytes);

		// Ctrl+S goes into the new record without asking.
		fixture.change(index);
		ASSERT_TRUE(fixture.main()->save());
		EXPECT_EQ(dialogs, before + 1);
		EXPECT_EQ(Records(chosen).size(), 1u);
		EXPECT_EQ(header->templateId, rows[0].id);
	}
	Main::LocalTemplateSaver::SetSaveDialog(nullptr);
}

// A reader that looks at the picture while it is being saved again always
// finds a whole picture: the old one or the new one, never none.
TEST(LocalSaverTest, PreviewPictureIsReplacedWholeWhileItIsRead) {
	auto folder = QTemporaryDir();
	ASSERT_TRUE(folder.isValid());
	const auto path = folder.filePath("preview.png");
	auto small = QImage(64, 40, QImage::Format_RGB32);
	small.fill(Qt::white);
	auto large = QImage(400, 240, QImage::Format_RGB32);
	large.fill(Qt::black);
	// Written before the threads start, so the reader has a whole picture to find from its first
	// read.
	ASSERT_TRUE(Main::WritePreviewPicture(small, path));

	auto stop = std::atomic<bool>(false);
	auto writes = std::atomic<int>(0);
	auto writer = std::thread([&] {
		for (auto i = 0; i != 60; ++i) {
			// Starts with the large picture and alternates, so each write replaces the file with a
			// picture of another size.
			Main::WritePreviewPicture((i % 2) ? small : large, path);
			++writes;
		}
		// Set after the last write, so the reader stays busy during all 60.
		stop = true;
	});
	auto broken = 0;
	auto reads = 0;
	while (!stop) {
		++reads;
		if (QImage(path).isNull()) {
			++broken;
		}
	}
	// A thread must be joined before its object is destroyed, and the checks below need the folder
	// at rest.
	writer.join();
	EXPECT_EQ(writes, 60);
	// Without at least one read, a count of no broken pictures would prove nothing.
	EXPECT_GT(reads, 0);
	EXPECT_EQ(broken, 0);
	// No temporary file may remain beside the picture.
	EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList{ "preview.png" });

	// A picture that cannot be written keeps the old one.
	EXPECT_FALSE(Main::WritePreviewPicture(QImage(), path));
	EXPECT_FALSE(QImage(path).isNull());
}

// A label past the element limit of label documents is not saved, with
// its message: the program writes no document it would refuse to open.
TEST(LocalSaverTest, ALabelPastTheElementLimitIsNotSaved) {
	auto fixture = Fixture();
	fixture.open();
	// Each change adds one element, so the document ends up one past the limit.
	for (auto i = 0; i != Graphics::LabelFile::kDocumentMaxElements + 1; ++i) {
		fixture.change(0);
	}
	const auto view = fixture.view(0);
	fixture.dialogName = "Crowded";
	fixture.main()->save();
	EXPECT_FALSE(view->alreadySaved());
	EXPECT_TRUE(Records("Crowded").empty());
	EXPECT_TRUE(QDir(fixture.folder.path()).entryList({ "*.korvid" }, QDir::Files).isEmpty());
	// The texts are collected first so that a failure prints what was shown instead. The expected
	// message comes from LimitMessage itself, so its wording can change without touching this
	// test.
	auto texts = QStringList();
	for (const auto toast : Window::DialogWindow()->findChildren<Ui::Toast*>()) {
		texts.push_back(toast->text());
	}
	EXPECT_TRUE(texts.contains(Graphics::LabelFile::LimitMessage(
		Graphics::LabelFile::DocumentLimit::Elements,
		true))) << texts.join('\n').toStdString();
}

} // namespace
