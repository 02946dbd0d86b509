#include "dialogs/guide/guide_install.h"

#include "Graphics/widgets/view_services.h"
#include "core/global.h"
#include "dialogs/dialog_hooks.h"
#include "dialogs/guide/guide_steps.h"
#include "dialogs/guide/newbie_guide.h"
#include "dialogs/guide/software_update.h"
#include "dialogs/guide/usage_policy.h"
#include "dialogs/tip_box.h"
#include "main_widget/main_services.h"
#include "panels/version_check.h"
#include "dialogs/guide/guide_environment.h"
#include "main_widget/main_widget.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

namespace Dialog::Guide {
namespace {

constexpr auto kQuitWatch = 250;

// Asks about the unsaved labels as a quit does; `proceed` takes the place
// of the quit's last step. A cancelled prompt stops the quit and with it
// everything here.
void ConfirmQuit(std::function<void()> proceed) {
	const auto main = CurrentMainWidget();
	if (!main) {
		proceed();
		return;
	}
	const auto previous = Main::InstalledServices().quit;
	const auto consumed = std::make_shared<bool>(false);
	const auto restore = [=] {
		auto services = Main::InstalledServices();
		services.quit = previous;
		Main::SetServices(std::move(services));
	};
	auto services = Main::InstalledServices();
	services.quit = [=] {
		if (std::exchange(*consumed, true)) {
			return;
		}
		// This very function is replaced: only copies are used after.
		const auto run = proceed;
		QTimer::singleShot(0, QCoreApplication::instance(), restore);
		run();
	};
	Main::SetServices(std::move(services));
	main->requestQuitApp();
	if (*consumed) {
		return;
	}
	const auto watch = new QTimer(main);
	watch->setInterval(kQuitWatch);
	QObject::connect(watch, &QTimer::timeout, main, [=] {
		if (*consumed) {
			watch->deleteLater();
		} else if (!main->exitPending() && !Global::isQuitingApp()) {
			// The quit was stopped: a save prompt was cancelled.
			*consumed = true;
			restore();
			watch->deleteLater();
		}
	});
	watch->start();
}

} // namespace

void StartWelcomeGuide(QWidget *homePage, QWidget *printerIndicator) {
	NewbieGuide::ShowHomePageGuide(homePage, printerIndicator);
}

bool IsShowingGuide() {
	return NewbieGuide::isShowingLayer();
}

void ShowUsagePolicy(int kind, std::function<void()> destroyed) {
	const auto window = Window::DialogWindow();
	if (!window) {
		if (destroyed) {
			destroyed();
		}
		return;
	}
	const auto box = new UsagePolicy(kind, window);
	if (destroyed) {
		QObject::connect(box, &QObject::destroyed, [=] { destroyed(); });
	}
	// The start's form keeps what is shown; the browse-only one replaces.
	Dialog::show(
		object_ptr<Content>(box),
		(kind == 0 && !destroyed) ? LayerOption(2) : LayerOption(1));
}

void Install() {
	auto environment = CurrentEnvironment();
	if (!environment.confirmQuit) {
		environment.confirmQuit = ConfirmQuit;
	}
	SetEnvironment(std::move(environment));

	SetAgreementViewer([](int type, const QFont &font, QWidget *parent) {
		RunAgreementView(type, font, parent);
	});
	SetUsagePolicyFactory([](int mode, QWidget *parent) {
		return object_ptr<Content>(new UsagePolicy(mode, parent));
	});

	auto services = Main::InstalledServices();
	services.showUsagePolicy = ShowUsagePolicy;
	Main::SetServices(std::move(services));

	auto view = Graphics::InstalledViewServices();
	view.guideShowing = [] { return NewbieGuide::isShowingLayer(); };
	view.closeGuide = [] { NewbieGuide::closeLayer(); };
	view.showEditLabelGuide = [] { NewbieGuide::ShowEditLabelGuide(); };
	view.showContinueLabelGuide = [](QWidget *field, const QString &text) {
		NewbieGuide::ShowContinueLabelGuide(field, text);
	};
	Graphics::SetViewServices(std::move(view));

	RightBar::Sticker::SetUpdateDialogHook([](
			const RightBar::Sticker::UpdateOffer &offer) {
		const auto window = Window::DialogWindow();
		if (!window) {
			return;
		}
		Dialog::show(
			object_ptr<Content>(
				new Update(window, offer.note, offer.version, offer.url)),
			LayerOption::KeepShown);
	});
	RightBar::Sticker::SetTipBoxHook([](
			const RightBar::Sticker::TipBoxRequest &request) {
		const auto window = Window::DialogWindow();
		if (!window) {
			return;
		}
		showTipBox(std::make_unique<TipBox>(
			TipBox::Option{
				.type = request.kind,
				.title = request.title,
				.info = request.text,
				.confirmText = request.confirm,
			},
			window,
			nullptr,
			nullptr), LayerOption::KeepShown);
	});
}

} // namespace Dialog::Guide
