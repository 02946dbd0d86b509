#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <array>
#include <map>
#include <memory>
#include <tuple>

namespace Util {

// The administrators' template service: the list of configurable industry
// templates, one template with its nine language versions, and their
// submission.
class ManageTemplate {
public:
	struct TemplateListItem {
		int index = 0;
		int templateId = -1;
		int width = -1;
		int height = -1;
		QString templateName;
		QString labelName;
		QString imageUrl;
	};

	// One version per language: zh, en, de, fr, it, ja, pt, es, ko.
	struct Version {
		bool present = false;
		QString json;
		QString templateName;
		QString imageUrl;
		QString preview;
	};
	struct GroupTemplate {
		int templateId = 0;
		QString startLanguage = "zh";
		QString editLanguage = "zh";
		std::array<Version, 9> versions;
		float customWidth = -1.f;
		float customHeight = -1.f;
	};

	static constexpr auto kLanguages = std::array<const char*, 9>{
		"zh", "en", "de", "fr", "it", "ja", "pt", "es", "ko",
	};
	// The index of a language code, -1 for another code.
	[[nodiscard]] static int LanguageIndex(const QString &code);

	ManageTemplate();
	~ManageTemplate();

	// Held while a list load or a submission runs.
	[[nodiscard]] QMutex &lock();

	// The list entries, then one with template id -1 (end of list).
	[[nodiscard]] rpl::producer<TemplateListItem> noticEvent();
	void initData(QString text);

	// Fetches the template with its versions; false when it could not.
	bool getAdminTemplateById(int templateId);
	[[nodiscard]] static std::shared_ptr<GroupTemplate> getGroupTemplate(
		int templateId);
	// Keeps a fetched template, replacing an earlier one of its id.
	static void storeGroupTemplate(std::shared_ptr<GroupTemplate> group);

	// Makes the code the language being edited and gives its JSON (an
	// empty document of the template's label when the version is empty).
	[[nodiscard]] static QString getJson(
		const QString &code,
		GroupTemplate &group);
	[[nodiscard]] static QString getDefaultTemplatJson(
		const GroupTemplate &group);
	static void setGTemplatJson(
		const QString &code,
		const QString &json,
		GroupTemplate &group);
	[[nodiscard]] static QString getGTemplatPreImage(
		const QString &code,
		const GroupTemplate &group);
	static void setGTemplatPreImage(
		const QString &code,
		const QString &path,
		GroupTemplate &group);
	[[nodiscard]] static QString getTemplateName(
		const QString &code,
		const GroupTemplate &group);

	// Submits every version; the result arrives on SyncNotices as kind 1.
	void saveAllToCloude(const GroupTemplate &group);

	// Kind, status (0 success, 1 refused, 2 request failed), template id.
	[[nodiscard]] static rpl::event_stream<std::tuple<int, int, int>>
		&SyncNotices();

private:
	QMutex _lock;
	std::unique_ptr<rpl::event_stream<TemplateListItem>> _notices;

};

} // namespace Util
