#include "dialogs/label/label_services.h"

#include "Data/data_login_state.h"
#include "main_widget/main_services.h"
#include "Graphics/graphics_hooks.h"
#include "main_widget/main_widget.h"
#include "network/data_login.h"

namespace Dialog {
namespace {

LabelDialogServices &Services() {
	static auto result = LabelDialogServices();
	return result;
}

} // namespace

void SetLabelDialogServices(LabelDialogServices services) {
	Services() = std::move(services);
}

const LabelDialogServices &LabelServices() {
	return Services();
}

int CloudTemplateCount() {
	if (const auto &count = Services().cloudTemplateCount) {
		return count();
	}
	return Data::Login::instance()->getCloudTemplateNums();
}

int ReloadCloudTemplateCount() {
	if (const auto &count = Services().reloadCloudTemplateCount) {
		return count();
	}
	return Data::Login::instance()->getTemplatesDataSize(2);
}

bool HasLoginToken() {
	return !Data::CurrentLogin().token().isEmpty();
}

void AddLabelUsageEvent(const QString &key, const QString &value) {
	if (const auto &add = Main::InstalledServices().addUsageEvent) {
		add(key, value, QString(), QString());
	}
}

Data::Login::TemplateList CloudTemplateList() {
	if (const auto &list = Services().cloudTemplates) {
		return list();
	}
	const auto login = Data::Login::instance();
	login->initCloudTemplates(QString(), true);
	auto result = Data::Login::TemplateList();
	login->getTemplatesData(2, result);
	return result;
}

bool TemplateOpened(int templateId) {
	const auto &hooks = Graphics::InstalledEditorHooks();
	const auto widget = hooks.mainWidget ? hooks.mainWidget() : nullptr;
	const auto main = dynamic_cast<MainWidget*>(widget);
	return main && main->isOpened(templateId);
}

void ShowLoginDialog() {
	const auto &services = Main::InstalledServices();
	if (const auto &over = services.showLoginOverDialogs) {
		over();
	} else if (const auto &show = services.showLogin) {
		show();
	}
}

} // namespace Dialog
