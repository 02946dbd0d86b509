#include "home_page/template_util.h"

#include "home_page/home_services.h"

TemplateUtil::TemplateUtil() = default;

TemplateUtil::~TemplateUtil() = default;

void TemplateUtil::openFromLocal(int templateId, int recordId) {
	Q_UNUSED(templateId);
	Q_UNUSED(recordId);
	Graphics::LogMissingHomeService("local template opening");
}

void TemplateUtil::openFromCloud(
		int templateId,
		int recordId,
		QString previewPath,
		QString sizeText) {
	Q_UNUSED(templateId);
	Q_UNUSED(recordId);
	Q_UNUSED(previewPath);
	Q_UNUSED(sizeText);
	Graphics::LogMissingHomeService("cloud template opening");
}

void TemplateUtil::openFromPrintRecord(QString name, int recordId) {
	Q_UNUSED(name);
	Q_UNUSED(recordId);
	Graphics::LogMissingHomeService("print record opening");
}

bool TemplateUtil::openFromSceneRecord(QString name, int recordId) {
	Q_UNUSED(name);
	Q_UNUSED(recordId);
	Graphics::LogMissingHomeService("industry template opening");
	return false;
}

void TemplateUtil::copyLocalTemplate(int templateId) {
	Q_UNUSED(templateId);
	Graphics::LogMissingHomeService("local template copying");
}

void TemplateUtil::copyCloudTemplate(int templateId) {
	Q_UNUSED(templateId);
	Graphics::LogMissingHomeService("cloud template copying");
}

void TemplateUtil::getCloudTemplateToFile(int templateId, QString path) {
	Q_UNUSED(templateId);
	Q_UNUSED(path);
	Graphics::LogMissingHomeService("cloud template download");
	_opResults.fire({ 1, 1, 0 });
}

bool TemplateUtil::deleteItem(
		Data::Login::TemplateRecord record,
		QWidget *parent,
		bool templateToo,
		bool batch) {
	Q_UNUSED(record);
	Q_UNUSED(parent);
	Q_UNUSED(templateToo);
	Q_UNUSED(batch);
	Graphics::LogMissingHomeService("template deletion");
	return false;
}

rpl::producer<std::tuple<int, int, int>> TemplateUtil::opResEvent() const {
	return _opResults.events();
}
