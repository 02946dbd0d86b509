#include "dialogs/label/template_dialogs.h"

#include "Graphics/widgets/view_services.h"
#include "dialogs/label/login_notice.h"
#include "dialogs/label/rename_label.h"
#include "dialogs/label/template_save_as.h"
#include "main_widget/main_services.h"

namespace Dialog {

void InstallTemplateDialogs() {
	auto main = Main::InstalledServices();
	main.showLoginNotice = RunLoginNotice;
	main.showTemplateSaveAs = ShowTemplateSaveAs;
	Main::SetServices(std::move(main));

	auto view = Graphics::InstalledViewServices();
	view.showRenameLabel = [](int tabIndex, const QString &name) {
		ShowRenameLabel(-1, tabIndex, -1, name);
	};
	Graphics::SetViewServices(std::move(view));
}

} // namespace Dialog
