// The property panels' remote fonts through the main widget's services and
// the program's remote-font services.
#include "database/database.h"
#include "main_widget/main_services.h"
#include "main_widget/panel_services_impl.h"
#include "network/cloud_data_services.h"
#include "network/data_font.h"
#include "panels/custom_list_view.h"
#include "panels/font_property.h"
#include "panels/panel_services.h"
#include "util/json_util.h"
#include "widgets_extra/drop_down_controller.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace {

// One font entry of the catalogue; the id also names the file, so 7 gives an address ending in
// "7.ttf".
[[nodiscard]] QJsonObject CloudFont(int id, int type, const QString &name) {
	return QJsonObject{
		{ "fontID", id },
		{ "fontName", name },
		{ "fontTypeID", type },
		{ "fontResourceUrl", "https://cdn.korvid.example/" + QString::number(id) + ".ttf" },
	};
}

TEST(RemoteFontsOffscreen, TheFontChooserListsTheCachedCategories) {
	const auto folder = Data::Font::FontFolder();
	ASSERT_TRUE(QDir().mkpath(folder));
	// The third category has no "fontList". It is expected to show a heading but no list, which is
	// why three headings and two lists are checked below.
	const auto catalogue = QJsonArray{
		QJsonObject{ { "fontTypeID", 1 }, { "fontType", "Serif" },
			{ "fontList", QJsonArray{ CloudFont(7, 1, "Korvid Serif"), CloudFont(8, 1, "Other") } } },
		QJsonObject{ { "fontTypeID", 2 }, { "fontType", "Script" },
			{ "fontList", QJsonArray{ CloudFont(9, 2, "Hand") } } },
		QJsonObject{ { "fontTypeID", 3 }, { "fontType", "Waiting" } },
	};
	// The file has to exist before the chooser is built, because its lists are checked right after
	// construction without waiting for any reply.
	ASSERT_TRUE(Util::JsonUtil::saveJsonToFile(
		catalogue,
		folder + Data::Font::kCacheFileName));
	const auto database = Database::Database::instance()->database();
	// Emptied first, so that font 7 is the only one with a saved file.
	database->deleteObjects(Database::kRemoteFontTable);
	database->insertOrReplaceObject(
		Database::Dao::RemoteFont(7, "Korvid Serif", "7.ttf", "Korvid Serif", "https://cdn.korvid.example/7.ttf"),
		Database::kRemoteFontTable);

	auto services = Main::InstalledServices();
	// Kept to be put back at the end, so that later tests find the services they had.
	const auto previous = services.remoteFonts;
	services.remoteFonts = Net::CreateRemoteFontServices();
	Main::SetServices(services);
	RightBar::SetPanelServices(std::make_shared<Main::PanelServices>(nullptr));

	{
		// The inner block ends the chooser's life before the panel services are taken away below.
		auto parent = QWidget();
		const auto field = new Ui::DropDownController(&parent, false, false);
		const auto chooser = new RightBar::FontProperty(field);
		field->setDropDownWidget(chooser);
		parent.resize(300, 60);
		parent.show();

		const auto lists = chooser->remoteLists();
		// Stops the test here on a wrong count, since the next lines index both lists.
		ASSERT_EQ(lists.size(), 2);
		EXPECT_EQ(lists[0]->model()->rowCount(), 2);
		EXPECT_EQ(lists[1]->model()->rowCount(), 1);
		auto headings = QStringList();
		// Headings are found by object name, which is the category id as text; a missing one
		// shortens the result and fails the comparison.
		for (const auto id : { "1", "2", "3" }) {
			if (const auto heading = chooser->findChild<QWidget*>(id)) {
				headings.push_back(id);
			}
		}
		EXPECT_EQ(headings, (QStringList{ "1", "2", "3" }));

		// The downloaded font's row comes from the table through the
		// services; the others are not on disk.
		const auto seven = chooser->remoteFontFromListMap("Korvid Serif");
		ASSERT_NE(seven, nullptr);
		EXPECT_EQ(seven->savedName, "7.ttf");
		EXPECT_EQ(seven->fontDatabaseName, "Korvid Serif");
		// "Hand" is in the catalogue but has no table row, so the entry exists with an empty saved
		// name.
		EXPECT_TRUE(chooser->remoteFontFromListMap("Hand")->savedName.isEmpty());
		EXPECT_EQ(RightBar::Services().fontCacheFilePath(), folder + "RemoteFontFile");
		EXPECT_EQ(RightBar::Services().fontCoverFolder(), folder + "Cover");
	}

	RightBar::SetPanelServices(nullptr);
	services.remoteFonts = previous;
	Main::SetServices(services);
	database->deleteObjects(Database::kRemoteFontTable);
}

} // namespace
