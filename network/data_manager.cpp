#include "network/data_manager.h"

#include "Data/DataImage/data_image.h"
#include "Data/data_label_name_rule.h"
#include "base/assertion.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_environment.h"
#include "network/data_machine_type.h"

#include <algorithm>
#include <mutex>

namespace Data {
namespace {

std::mutex MembersMutex;
ManagerMembers Members;

template <typename Type>
[[nodiscard]] std::shared_ptr<Type> Make(
		const std::function<std::shared_ptr<Type>()> &maker) {
	return maker ? maker() : nullptr;
}

template <typename Type>
[[nodiscard]] Type &Checked(const std::shared_ptr<Type> &member) {
	Assert(member != nullptr);
	return *member;
}

[[nodiscard]] QString Url(const char *path) {
	return QString("%1%2").arg(baseUrl(), QString::fromLatin1(path));
}

} // namespace

Manager::Manager() {
	const auto members = [] {
		const auto lock = std::lock_guard(MembersMutex);
		return Members;
	}();
	_label = Make(members.label);
	_templat = Make(members.templat);
	_machineType = std::make_unique<MachineType>();
	_font = Make(members.font);
	_fontRemoteCache = Make(members.fontRemoteCache);
	_eventTracking = Make(members.eventTracking);
	_image = std::make_unique<Image>();
}

Manager::~Manager() {
	_image = nullptr;
	_eventTracking = nullptr;
	_fontRemoteCache = nullptr;
	_font = nullptr;
	_machineType = nullptr;
	_templat = nullptr;
	_label = nullptr;
}

Manager *Manager::instance() {
	static const auto result = std::unique_ptr<Manager>(new Manager());
	return result.get();
}

void Manager::SetMembers(ManagerMembers members) {
	const auto lock = std::lock_guard(MembersMutex);
	Members = std::move(members);
}

Label &Manager::label() const {
	return Checked(_label);
}

Template &Manager::templat() const {
	return Checked(_templat);
}

MachineType &Manager::machineType() const {
	return *_machineType;
}

Font &Manager::font() const {
	return Checked(_font);
}

FontRemoteCache &Manager::fontRemoteCache() const {
	return Checked(_fontRemoteCache);
}

EventTracking &Manager::eventTracking() const {
	return Checked(_eventTracking);
}

Image &Manager::image() const {
	return *_image;
}

int Manager::languageType() const {
	return Core::Application::Instance
		? int(Core::App().settings().language())
		: int(Core::Settings::Language::English);
}

std::map<int, QString> Manager::machineTypes() const {
	return _machineType->machineTypes();
}

std::map<int, QString> Manager::machineSerialNumberPrefixs() const {
	return _machineType->serialNumberPrefixs();
}

int Manager::getMachineTypeFromPrinterName(const QString &name) const {
	const auto hub = instance();
	return FindMachineType(
		hub->machineTypes(),
		hub->machineSerialNumberPrefixs(),
		name);
}

int FindMachineType(
		const std::map<int, QString> &names,
		const std::map<int, QString> &prefixes,
		const QString &printerName) {
	return FindMachineTypeAtStart(names, prefixes, printerName);
}

QString Manager::BaseOssPath() {
	return baseOssPath();
}

QString Manager::labelTypeUrl() { return Url("/label/listLabelType"); }
QString Manager::listLabelUrl() { return Url("/label/listLabel"); }
QString Manager::getPreciseLabelUrl() { return Url("/label/getPreciseLabel"); }
QString Manager::labelSearchUrl() { return Url("/label/listSearch"); }
QString Manager::listTemplateUrl() { return Url("/template/listTemplate"); }
QString Manager::templateByIdUrl() { return Url("/template/getTemplateById"); }
QString Manager::listTemplateTypeUrl() { return Url("/template/listType"); }
QString Manager::listTemplateSizeUrl() { return Url("/template/listShowSize"); }
QString Manager::getAdminTemplateByIdUrl() {
	return Url("/template/getAdminTemplateById");
}
QString Manager::editAdminTemplatedUrl() {
	return Url("/template/editAdminTemplate");
}
QString Manager::templateSearch() { return Url("/template/search"); }
QString Manager::searchCloudTemplateUrl() { return templateSearch(); }
QString Manager::listUserTemplateUrl() {
	return Url("/savedTemplate/listTemplate");
}
QString Manager::userTemplateByIdUrl() {
	return Url("/savedTemplate/getTemplateById");
}
QString Manager::savedTemplateUrl(bool add) {
	return add ? Url("/savedTemplate/add") : Url("/savedTemplate/update");
}
QString Manager::deleteSavedTemplateUrl() { return Url("/savedTemplate/delete"); }
QString Manager::savePrintHistoryUrl() { return Url("/printHistory/save"); }
QString Manager::printHistoryListUrl() { return Url("/printHistory/list"); }
QString Manager::printHistoryInfoUrl() { return Url("/printHistory/queryInfo"); }
QString Manager::deletePrintHistoryUrl() {
	return Url("/printHistory/deleteHistory");
}
QString Manager::uploadExcelUrl() { return Url("/userExcelFile/add"); }
QString Manager::excelFileListUrl() { return Url("/userExcelFile/list"); }
QString Manager::excelDeleteFileUrl() { return Url("/userExcelFile/delete"); }
QString Manager::fontTypeListUrl() { return Url("/font/listFontType"); }
QString Manager::fontListUrl() { return Url("/font/listFont"); }
QString Manager::fontListByIDListUrl() { return Url("/font/listFontById"); }
QString Manager::listMachineTypeUrl() {
	return Url("/machineType/listMachineType");
}
QString Manager::printLogUrl() { return Url("/printLog"); }
QString Manager::firmwareUrl() { return Url("/version/firmware"); }
QString Manager::alibabaSts() { return Url("/index/config/getSts"); }
QString Manager::configLinkUrl() { return Url("/index/config/link"); }
QString Manager::sendCodeEmailUrl() { return Url("/login/sendCodeEmail"); }
QString Manager::sendCodePhoneUrl() { return Url("/login/sendCodePhoneCheck"); }
QString Manager::emailLoginUrl() { return Url("/login/login/email"); }
QString Manager::phoneLoginUrl() { return Url("/login/login/phone"); }
QString Manager::userInfoUrl() { return Url("/login/login/user/info"); }
QString Manager::captchaImageUrl() { return Url("/login/captcha.jpg"); }
QString Manager::createQrcodeUrl() { return Url("/qrcode/v1/create"); }
QString Manager::waitingScanUrl() { return Url("/qrcode/v1/connect"); }
QString Manager::disconnectScanUrl() { return Url("/qrcode/v1/disconnect"); }
QString Manager::userLogoffUrl() { return Url("/logoff/off"); }
QString Manager::revokePrivacyUrl() { return Url("/logoff/revokePrivacy"); }
QString Manager::excelAgreementUrl() { return Url("/agreement/query"); }
QString Manager::feedbackV2Url() { return Url("/feedback/v2/addFeedback"); }
QString Manager::eventTrackingUrl() { return Url("/data/v1/event"); }
QString Manager::userDeviceInfoUrl() { return Url("/data/v1/user"); }

} // namespace Data
