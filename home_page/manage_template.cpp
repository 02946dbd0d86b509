#include "home_page/manage_template.h"

#include "home_page/home_services.h"

#include <nlohmann/json.hpp>

namespace Util {
namespace {

std::map<int, std::shared_ptr<ManageTemplate::GroupTemplate>> &Opened() {
	static auto opened = std::map<
		int,
		std::shared_ptr<ManageTemplate::GroupTemplate>>();
	return opened;
}

} // namespace

int ManageTemplate::LanguageIndex(const QString &code) {
	for (auto i = 0; i != int(kLanguages.size()); ++i) {
		if (code == QLatin1String(kLanguages[i])) {
			return i;
		}
	}
	return -1;
}

ManageTemplate::ManageTemplate() = default;

ManageTemplate::~ManageTemplate() = default;

QMutex &ManageTemplate::lock() {
	return _lock;
}

rpl::producer<ManageTemplate::TemplateListItem> ManageTemplate::noticEvent() {
	if (!_notices) {
		_notices = std::make_unique<rpl::event_stream<TemplateListItem>>();
	}
	return _notices->events();
}

void ManageTemplate::initData(QString text) {
	Q_UNUSED(text);
	Graphics::LogMissingHomeService("configurable template list");
	if (_notices) {
		_notices->fire(TemplateListItem());
	}
}

bool ManageTemplate::getAdminTemplateById(int templateId) {
	Q_UNUSED(templateId);
	Graphics::LogMissingHomeService("configurable template fetch");
	return false;
}

auto ManageTemplate::getGroupTemplate(int templateId)
-> std::shared_ptr<GroupTemplate> {
	const auto i = Opened().find(templateId);
	return (i != Opened().end()) ? i->second : nullptr;
}

void ManageTemplate::storeGroupTemplate(
		std::shared_ptr<GroupTemplate> group) {
	if (group) {
		const auto id = group->templateId;
		Opened()[id] = std::move(group);
	}
}

QString ManageTemplate::getJson(const QString &code, GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	if (index < 0) {
		return QString();
	}
	group.editLanguage = code;
	const auto &json = group.versions[index].json;
	return json.isEmpty() ? getDefaultTemplatJson(group) : json;
}

QString ManageTemplate::getDefaultTemplatJson(const GroupTemplate &group) {
	Q_UNUSED(group);
	auto document = nlohmann::json::object();
	document["direct"] = 0;
	document["editorType"] = 2;
	document["isLockLabel"] = 0;
	document["version"] = 1000;
	document["layers"] = nlohmann::json::array();
	return QString::fromStdString(document.dump());
}

void ManageTemplate::setGTemplatJson(
		const QString &code,
		const QString &json,
		GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	if (index >= 0) {
		group.versions[index].json = json;
	}
}

QString ManageTemplate::getGTemplatPreImage(
		const QString &code,
		const GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	return (index >= 0) ? group.versions[index].preview : QString();
}

void ManageTemplate::setGTemplatPreImage(
		const QString &code,
		const QString &path,
		GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	if (index >= 0) {
		group.versions[index].preview = path;
	}
}

QString ManageTemplate::getTemplateName(
		const QString &code,
		const GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	return (index >= 0) ? group.versions[index].templateName : QString();
}

void ManageTemplate::saveAllToCloude(const GroupTemplate &group) {
	Graphics::LogMissingHomeService("configurable template submission");
	SyncNotices().fire({ 1, 2, group.templateId });
}

rpl::event_stream<std::tuple<int, int, int>> &ManageTemplate::SyncNotices() {
	static auto stream = rpl::event_stream<std::tuple<int, int, int>>();
	return stream;
}

} // namespace Util
