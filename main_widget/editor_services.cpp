/*
 * Connects the graphics editor to the main widget, the font records and the program's services by
 * filling two sets of callbacks. InstallEditorServices remembers the widget and stores closures
 * that hold it weakly, so a widget-bound call made after the widget is gone does nothing or
 * returns an empty result. Label details arrive asynchronously, with the answer and an optional
 * timeout competing for one callback. ClearEditorServices takes the callbacks out again, but only
 * for the widget that installed last.
 */
#include "main_widget/editor_services.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/scene_services.h"
#include "Graphics/widgets/view_services.h"
#include "core/application.h"
#include "database/database.h"
#include "main_widget/main_services.h"
#include "main_widget/main_widget.h"
#include "main_widget/main_window.h"
#include "main_widget/window_controller.h"

#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <memory>

namespace Main {
namespace {

// The widget whose callbacks are installed now; ClearEditorServices compares against it before it
// removes anything.
QPointer<MainWidget> Installer;

[[nodiscard]] std::string Text(const QString &value) {
	return value.toStdString();
}

// Downloaded fonts are recorded in the program's database, which exists
// only once the application has set up its working folder.
[[nodiscard]] Orm::Database *FontDatabase() {
	// This test comes before Database::instance(), so an early font lookup ends with null and does
	// not touch the database.
	if (!Core::IsAppLaunched()) {
		return nullptr;
	}
	const auto database = Database::Database::instance();
	return database ? database->database() : nullptr;
}

[[nodiscard]] std::optional<Database::Dao::RemoteFont> RemoteFontById(
		int fontId) {
	const auto database = FontDatabase();
	return database
		? database->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontID") == fontId)
		: std::nullopt;
}

[[nodiscard]] std::optional<Database::Dao::RemoteFont> RemoteFontByFamily(
		const QString &family) {
	const auto database = FontDatabase();
	// An empty family stops here, otherwise it would match a row whose name column is empty.
	if (!database || family.isEmpty()) {
		return std::nullopt;
	}
	// The family Qt knows first, then the name the catalogue shows.
	auto result = database->getFirstObject<Database::Dao::RemoteFont>(
		Database::kRemoteFontTable,
		Orm::Column("fontDatabaseName") == Text(family));
	if (!result) {
		result = database->getFirstObject<Database::Dao::RemoteFont>(
			Database::kRemoteFontTable,
			Orm::Column("fontName") == Text(family));
	}
	return result;
}

[[nodiscard]] Graphics::LabelDetail ToDetail(const Core::Label &label) {
	return {
		.labelType = label.labelType,
		.labelId = label.labelId,
		.previewUrl = label.previewUrl,
		.printBackground = label.printBackground,
		.sceneType = label.sceneType,
		.elementSelectColor = label.elementSelectColor,
		.labelSize = label.labelSize,
	};
}

// Asks the catalogue of the view services; `done` runs once, later, with
// nothing on a failure, without a catalogue or after `timeout` ms.
void RequestLabelDetail(
		QObject *context,
		const QString &labelName,
		crl::time timeout,
		std::function<void(std::optional<Graphics::LabelDetail>)> done) {
	// The timer and the request each hold a copy of finish, so the callback sits behind a shared
	// pointer and both see when it has been used.
	const auto shared = std::make_shared<decltype(done)>(std::move(done));
	const auto finish = [=](std::optional<Graphics::LabelDetail> detail) {
		// The first caller takes the callback out and leaves null for the other. With a timeout of
		// 3000 ms and an answer after 3200 ms, done gets nothing at 3000 and the late answer is
		// dropped.
		if (const auto callback = std::exchange(*shared, nullptr)) {
			callback(std::move(detail));
		}
	};
	const auto &request = Graphics::InstalledViewServices().requestLabelDetail;
	if (!request) {
		// Posted through the event loop so that done does not run inside this call; the timer is
		// dropped if context is destroyed first.
		QTimer::singleShot(0, context, [=] { finish(std::nullopt); });
		return;
	}
	// A timeout of zero or less starts no timer, and the wait then lasts as long as the request
	// takes.
	if (timeout > 0) {
		QTimer::singleShot(int(timeout), context, [=] {
			finish(std::nullopt);
		});
	}
	request(labelName, [=](std::optional<Core::Label> label) {
		finish(label ? std::make_optional(ToDetail(*label)) : std::nullopt);
	});
}

void InstallHooks(QPointer<MainWidget> weak) {
	// Starts from the hooks already installed, so members that are not set here keep their values.
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.currentScene = [=]() -> Graphics::Scene* {
		return (weak && weak->currentView()) ? weak->currentScene() : nullptr;
	};
	hooks.mainWidget = [=]() -> QWidget* {
		return weak.data();
	};
	hooks.showStickerList = [=](int showType, Graphics::Item::Image *image) {
		if (weak) {
			weak->showStickerList(showType, image);
		}
	};
	hooks.runCanvasCommand = [=](Graphics::Scene *scene, int index) {
		if (weak && scene) {
			scene->onToolBarClicked(ToolBar::Index(index));
		}
	};
	hooks.requestLabelDetail = [=](
			std::optional<int> machineType,
			const QString &labelName,
			crl::time timeout,
			std::function<void(std::optional<Graphics::LabelDetail>)> done) {
		// The catalogue is looked up by name; its records are of the
		// printer's own machine type already.
		Q_UNUSED(machineType);
		if (!weak) {
			return;
		}
		RequestLabelDetail(weak, labelName.trimmed(), timeout, std::move(done));
	};
	// These two need no widget: they find the database themselves and return nothing while there
	// is none.
	hooks.remoteFontById = RemoteFontById;
	hooks.remoteFontByFamily = RemoteFontByFamily;
	Graphics::SetEditorHooks(std::move(hooks));
}

void InstallSceneServices(
		QPointer<MainWidget> weak,
		std::function<void(Graphics::View*)> updateTitleMenu) {
	auto services = Graphics::InstalledSceneServices();
	services.openFileName = [=](
			const QString &caption,
			const QString &folder,
			const QString &filter) {
		// The window is looked up at call time, and the cast gives null when the widget sits in
		// some other kind of window; the result is then an empty string.
		const auto window = weak
			? qobject_cast<MainWindow*>(weak->window())
			: nullptr;
		const auto controller = window ? window->windowController() : nullptr;
		return controller
			? controller->getFileDialog(caption, folder, filter)
			: QString();
	};
	services.openLabelFile = [=](const QString &path) {
		if (weak) {
			weak->loadTemplateFromFile(path, -1, QString());
		}
	};
	services.updateTitleMenuBar = [=](Graphics::View *view) {
		if (weak && updateTitleMenu) {
			updateTitleMenu(view);
		}
	};
	services.showAlignPopup = [=] {
		if (weak) {
			weak->toolbarAlignView();
		}
	};
	services.addUsageEvent = [](const QString &key, const QString &value) {
		// Looked up for each event, so a handler installed after this closure is still reached.
		// The scene gives no element or type, hence the two empty strings.
		if (const auto &add = InstalledServices().addUsageEvent) {
			add(key, value, QString(), QString());
		}
	};
	services.showTipBox = [](
			const QString &title,
			const QString &text,
			const QString &confirm) {
		if (const auto &show = InstalledServices().showTipBox) {
			show({
				.title = title,
				.text = text,
				.confirm = confirm,
			});
		}
	};
	Graphics::SetSceneServices(std::move(services));
}

} // namespace

void InstallEditorServices(
		MainWidget *widget,
		std::function<void(Graphics::View*)> updateTitleMenu) {
	// A second installation simply takes over: the closures of the first are overwritten and its
	// widget can no longer clear them.
	Installer = widget;
	const auto weak = QPointer<MainWidget>(widget);
	InstallHooks(weak);
	InstallSceneServices(weak, std::move(updateTitleMenu));
}

void ClearEditorServices(MainWidget *widget) {
	// A widget that has been replaced must not remove the callbacks of its successor.
	if (Installer.data() != widget) {
		return;
	}
	Installer = nullptr;

	// Resets the same members that InstallHooks fills and writes the rest back unchanged. A hook
	// added there needs its reset here, or its closure stays installed after the clear.
	auto hooks = Graphics::InstalledEditorHooks();
	hooks.currentScene = nullptr;
	hooks.mainWidget = nullptr;
	hooks.showStickerList = nullptr;
	hooks.runCanvasCommand = nullptr;
	hooks.requestLabelDetail = nullptr;
	hooks.remoteFontById = nullptr;
	hooks.remoteFontByFamily = nullptr;
	Graphics::SetEditorHooks(std::move(hooks));

	// The same pairing holds with InstallSceneServices; dropping updateTitleMenuBar also releases
	// the caller's updateTitleMenu captured in it.
	auto services = Graphics::InstalledSceneServices();
	services.openFileName = nullptr;
	services.openLabelFile = nullptr;
	services.updateTitleMenuBar = nullptr;
	services.showAlignPopup = nullptr;
	services.addUsageEvent = nullptr;
	services.showTipBox = nullptr;
	Graphics::SetSceneServices(std::move(services));
}

} // namespace Main
