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
#include "base/algorithm.h"
#include "rpl/lifetime.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <optional>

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

// The update offer waits while the first-run guide is up: the welcome box
// replaces the dialogs shown and the overlay stands over them.
struct HeldOffer {
	std::optional<RightBar::Sticker::UpdateOffer> pending;
	QPointer<QWidget> shown;
	RightBar::Sticker::UpdateOffer shownOffer;
	rpl::lifetime lifetime;
};

HeldOffer &Offers() {
	static auto result = HeldOffer();
	return result;
}

void ShowUpdateOffer(const RightBar::Sticker::UpdateOffer &offer) {
	auto &offers = Offers();
	if (NewbieGuide::isGuideUp()) {
		offers.pending = offer;
		return;
	}
	const auto window = Window::DialogWindow();
	if (!window) {
		return;
	}
	offers.pending = std::nullopt;
	const auto box = new Update(window, offer.note, offer.version, offer.url);
	offers.shown = box;
	offers.shownOffer = offer;
	Dialog::show(object_ptr<Content>(box), LayerOption::KeepShown);
}

void HoldOffersDuringTheGuide() {
	// The guide's streams are made first: they outlive the subscriptions.
	auto coming = NewbieGuide::welcomeBoxComing();
	auto ended = NewbieGuide::guideEnded();
	auto &offers = Offers();
	offers.lifetime.destroy();
	std::move(
		coming
	) | rpl::start_with_next([](rpl::empty_value) {
		auto &held = Offers();
		if (held.shown) {
			// The welcome box replaces it: it comes back after the guide.
			held.pending = held.shownOffer;
		}
	}, offers.lifetime);
	std::move(
		ended
	) | rpl::start_with_next([](rpl::empty_value) {
		if (const auto offer = base::take(Offers().pending)) {
			ShowUpdateOffer(*offer);
		}
	}, offers.lifetime);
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

	HoldOffersDuringTheGuide();
	RightBar::Sticker::SetUpdateDialogHook(ShowUpdateOffer);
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
