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

rpl::producer<std::tuple<int, int, int>> TemplateUtil::opResEvent() const {
	return _opResults.events();
}
