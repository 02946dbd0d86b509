#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace Data {

// The logged-in user's side of the cloud data: the five template lists of
// the home page. The token and the user id are those of
// Data::CurrentLogin(). Everything here runs on the GUI thread.
class Login final {
public:
	// One entry of a home page list, copied by value. Strings hold UTF-8.
	struct TemplateRecord {
		int id = 0;
		bool isExcel = false;
		bool isCloud = false;
		// 0 recent, 1 local, 2 cloud, 3 print record, 4 industry.
		int type = 0;
		int labelType = -1;
		int templateId = 0;
		bool isCustom = false;
		std::string image;
		std::string labelSize;
		std::string templateName;
		std::string typeName;
		std::string createTime;
		std::string msgKey;
		std::string labelName;

		friend bool operator==(
			const TemplateRecord &,
			const TemplateRecord &) = default;
	};
	// Keyed by a time in seconds, newest first.
	using TemplateList = std::map<
		unsigned int,
		TemplateRecord,
		std::greater<unsigned int>>;

	// Category id (none below 0), width and height texts (none when they
	// start with "-") and a text that is not used.
	using SceneFilter = std::tuple<int, QString, QString, QString>;

	// What the lists take from the catalogue worker: its kept reply body of
	// a kind (1 cloud, 2 print records, 3 industry), which may start a
	// refresh of it, and the drop of every kept body.
	struct Catalogue {
		std::function<QString(int kind, QString text, bool refresh)> keptBody;
		std::function<void()> clearCacheData;
	};
	static void SetCatalogue(Catalogue catalogue);

	static constexpr auto kLocalLimit = 50;
	static constexpr auto kRecentLimit = 50;

	[[nodiscard]] static Login *instance();

	void initRecentlyUsed(QString text);
	void initLocalTemplates(QString text);
	void initCloudTemplates(QString text, bool unused = false);
	void initPrintTemplates(QString text);
	void initSceneTemplates(QString text);

	// Synchronous requests; a refused reply or a transfer error leaves the
	// list as it was.
	void searchCloudTemplates(QString text);
	void searchPrintTemplates(QString text);
	void searchSceneTemplates(QString text, SceneFilter filter);

	// Types -1 and 0 recent, 1 local, 2 cloud, 3 print records, 7 industry.
	void getTemplatesData(int type, TemplateList &list) const;
	// Types -1 and 0 recent, 1 local, 2 cloud, 3 print records, 4 industry:
	// refills the list and gives its size.
	[[nodiscard]] int getTemplatesDataSize(int type);
	[[nodiscard]] int getCloudTemplateNums();

	// Forgets the logged-in user's data in memory; the industry list stays.
	void clearCacheData();
	// Deletes the local template, recent and spreadsheet rows, the user
	// folder's cache files, the recent stickers and the spreadsheet files.
	void clearLocalUserData();

	[[nodiscard]] rpl::producer<bool> recentlyUsedIsEmpty() const;
	[[nodiscard]] rpl::producer<int> cloudTemplateNumsEvent() const;

	// The readers of the reply rows, each emptying its list first; now is
	// the key of an item without a readable "createTime".
	static void ReadCloudTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);
	static void ReadPrintTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);
	static void ReadSceneTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);
	static void ReadSceneSearchTemplates(
		const nlohmann::json &rows,
		TemplateList &list,
		unsigned int now);

	// The industry search body.
	[[nodiscard]] static std::string SceneSearchBody(
		const QString &text,
		const SceneFilter &filter,
		int languageType);

	// The key of a "createTime" text ("yyyy-MM-dd HH:mm:ss", local time);
	// now when it does not parse.
	[[nodiscard]] static unsigned int CreateTimeKey(
		const QString &text,
		unsigned int now);

	// Puts an entry under its key; a taken key moves to the next free one
	// below, so that no entry hides another.
	static void PutBelow(
		TemplateList &list,
		unsigned int key,
		TemplateRecord record);
	// The cloud list's rule: a taken key grows by 20, then by 19 and so on
	// for at most 20 tries; after that the entry replaces the old one.
	static void PutCloud(
		TemplateList &list,
		unsigned int key,
		TemplateRecord record);

private:
	Login() = default;

	[[nodiscard]] static unsigned int Now();

	TemplateList recentTemplates;
	TemplateList localTemplates;
	TemplateList cloudTemplates;
	TemplateList printTemplates;
	TemplateList sceneTemplates;

	int cloudTemplateTotal = 0;
	int cloudTemplateCount = 0;
	QString cloudSearchText;

	rpl::event_stream<bool> _recentlyUsedIsEmpty;
	rpl::event_stream<int> _cloudTemplateNumsEvent;

};

} // namespace Data
