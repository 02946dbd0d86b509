#pragma once

#include <QtCore/QString>

#include <functional>
#include <map>
#include <memory>

namespace Data {

class Label;
class Template;
class Font;
class FontRemoteCache;
class EventTracking;
class Image;
class MachineType;

// The makers of the hub members that the cloud-data layer owns; installed
// before the hub is first used. A member without a maker stays empty.
struct ManagerMembers {
	std::function<std::shared_ptr<Label>()> label;
	std::function<std::shared_ptr<Template>()> templat;
	std::function<std::shared_ptr<Font>()> font;
	std::function<std::shared_ptr<FontRemoteCache>()> fontRemoteCache;
	std::function<std::shared_ptr<EventTracking>()> eventTracking;
};

// The data hub of the back-end client: owns the objects that fetch and
// cache cloud data, gives the language id that requests carry and finds a
// printer's model by its name. Its static members build the endpoint URLs.
class Manager final {
public:
	~Manager();

	[[nodiscard]] static Manager *instance();
	static void SetMembers(ManagerMembers members);

	// A member that was not installed is a programming error.
	[[nodiscard]] Label &label() const;
	[[nodiscard]] Template &templat() const;
	[[nodiscard]] MachineType &machineType() const;
	[[nodiscard]] Font &font() const;
	[[nodiscard]] FontRemoteCache &fontRemoteCache() const;
	[[nodiscard]] EventTracking &eventTracking() const;
	[[nodiscard]] Image &image() const;

	// The effective language id of the settings.
	[[nodiscard]] int languageType() const;

	[[nodiscard]] std::map<int, QString> machineTypes() const;
	[[nodiscard]] std::map<int, QString> machineSerialNumberPrefixs() const;
	// The type id of the model a printer's name belongs to; -1 for none.
	[[nodiscard]] int getMachineTypeFromPrinterName(const QString &name) const;

	[[nodiscard]] static QString BaseOssPath();

	[[nodiscard]] static QString labelTypeUrl();
	[[nodiscard]] static QString listLabelUrl();
	[[nodiscard]] static QString getPreciseLabelUrl();
	[[nodiscard]] static QString labelSearchUrl();
	[[nodiscard]] static QString listTemplateUrl();
	[[nodiscard]] static QString templateByIdUrl();
	[[nodiscard]] static QString listTemplateTypeUrl();
	[[nodiscard]] static QString listTemplateSizeUrl();
	[[nodiscard]] static QString getAdminTemplateByIdUrl();
	[[nodiscard]] static QString editAdminTemplatedUrl();
	[[nodiscard]] static QString templateSearch();
	[[nodiscard]] static QString searchCloudTemplateUrl();
	[[nodiscard]] static QString listUserTemplateUrl();
	[[nodiscard]] static QString userTemplateByIdUrl();
	[[nodiscard]] static QString savedTemplateUrl(bool add);
	[[nodiscard]] static QString deleteSavedTemplateUrl();
	[[nodiscard]] static QString savePrintHistoryUrl();
	[[nodiscard]] static QString printHistoryListUrl();
	[[nodiscard]] static QString printHistoryInfoUrl();
	[[nodiscard]] static QString deletePrintHistoryUrl();
	[[nodiscard]] static QString uploadExcelUrl();
	[[nodiscard]] static QString excelFileListUrl();
	[[nodiscard]] static QString excelDeleteFileUrl();
	[[nodiscard]] static QString fontTypeListUrl();
	[[nodiscard]] static QString fontListUrl();
	[[nodiscard]] static QString fontListByIDListUrl();
	[[nodiscard]] static QString listMachineTypeUrl();
	[[nodiscard]] static QString printLogUrl();
	[[nodiscard]] static QString firmwareUrl();
	[[nodiscard]] static QString alibabaSts();
	[[nodiscard]] static QString configLinkUrl();
	[[nodiscard]] static QString sendCodeEmailUrl();
	[[nodiscard]] static QString sendCodePhoneUrl();
	[[nodiscard]] static QString emailLoginUrl();
	[[nodiscard]] static QString phoneLoginUrl();
	[[nodiscard]] static QString userInfoUrl();
	[[nodiscard]] static QString captchaImageUrl();
	[[nodiscard]] static QString createQrcodeUrl();
	[[nodiscard]] static QString waitingScanUrl();
	[[nodiscard]] static QString disconnectScanUrl();
	[[nodiscard]] static QString userLogoffUrl();
	[[nodiscard]] static QString revokePrivacyUrl();
	[[nodiscard]] static QString excelAgreementUrl();
	[[nodiscard]] static QString feedbackV2Url();
	[[nodiscard]] static QString eventTrackingUrl();
	[[nodiscard]] static QString userDeviceInfoUrl();

private:
	Manager();

	std::shared_ptr<Label> _label;
	std::shared_ptr<Template> _templat;
	std::unique_ptr<MachineType> _machineType;
	std::shared_ptr<Font> _font;
	std::shared_ptr<FontRemoteCache> _fontRemoteCache;
	std::shared_ptr<EventTracking> _eventTracking;
	std::unique_ptr<Image> _image;

};

// The model of a printer's name within a model list: the longest matching
// serial-number prefix (any case), else the first model, by type id, whose
// name occurs in the printer's name; -1 for none.
[[nodiscard]] int FindMachineType(
	const std::map<int, QString> &names,
	const std::map<int, QString> &prefixes,
	const QString &printerName);

} // namespace Data
