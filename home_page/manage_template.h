#pragma once

#include "core/label.h"
#include "rpl/producer.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <tuple>

namespace Util {

// The administrators' template service: the list of configurable industry
// templates, one template with its nine language versions, and their
// submission.
//
// A list load and a submission each run on a detached thread that holds
// the object's lock from start to end. The thread keeps the object's
// shared state (lock, entry stream) alive by itself, so the object may be
// destroyed while one runs: its entry stream then ends, a list load still
// in flight is cancelled, and a submission completes and reports on the
// shared result stream. Both streams deliver on the worker thread;
// receivers hand the values to the GUI thread (crl::on_main) guarded by
// themselves. Subscribing and unsubscribing are safe at any time.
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
		int templateId = -1;
		QString startLanguage = "zh";
		QString editLanguage = "zh";
		std::array<Version, 9> versions;
		Core::Label label;
		float customWidth = -1.f;
		float customHeight = -1.f;
	};

	static constexpr auto kLanguages = std::array<const char*, 9>{
		"zh", "en", "de", "fr", "it", "ja", "pt", "es", "ko",
	};
	// The index of a language code, -1 for another code.
	[[nodiscard]] static int LanguageIndex(const QString &code);
	// The back end's language type of a code, -1 for another code.
	[[nodiscard]] static int getLanguage(const QString &code);

	ManageTemplate();
	~ManageTemplate();

	ManageTemplate(const ManageTemplate &) = delete;
	ManageTemplate &operator=(const ManageTemplate &) = delete;

	// Held while a list load or a submission of this object runs.
	[[nodiscard]] QMutex &lock();

	// The list entries, then one with template id -1 (end of list), on the
	// loading thread.
	[[nodiscard]] rpl::producer<TemplateListItem> noticEvent();
	void initData(QString text);

	// Fetches the template with its versions and keeps it; done runs on
	// the GUI thread, never inside the call, with false when it could not.
	void getAdminTemplateById(
		int templateId,
		std::function<void(bool fetched)> done);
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

	// Submits every version of a copy of the group taken now; the result
	// arrives on syncNoticEvent as kind 1.
	void saveAllToCloude(const GroupTemplate &group);

	// Kind, status (0 success, 1 refused, 2 request failed), template id;
	// the submissions of every object, on the submitting thread.
	[[nodiscard]] static rpl::producer<std::tuple<int, int, int>>
		syncNoticEvent();

	// Worker threads of every object that have not ended yet.
	[[nodiscard]] static int RunningTasks();

private:
	struct Shared;

	// Runs the body on a detached thread under the lock, after the tasks
	// started earlier on the object.
	static void Start(
		std::shared_ptr<Shared> shared,
		std::function<void()> body);

	std::shared_ptr<Shared> _shared;

};

} // namespace Util
