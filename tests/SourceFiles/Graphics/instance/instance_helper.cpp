// The program's start-up with a window of label tabs, for the tests of
// the files another instance hands over. Appends to "events.txt" in the
// working folder: "open <path>" as a file opens, "shown <path> <ms>" on
// the event loop's first turn after its tab was added and "placed <path>
// <ms>" once its last picture is in place (milliseconds of the steady
// clock). With KORVID_HOLD_PICTURES set, the pictures read off the GUI
// thread wait for a file "release" in the working folder. With
// KORVID_HOLD_SECRETS set, the start-up's preparation (where the secret
// store waits for the user to unlock it) records "secrets" and waits for
// a file "unlock".
#include "Graphics/Item/item_image.h"
#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/tab_bar.h"
#include "core/application.h"
#include "core/launcher.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"
#include "ui/image/image_process.h"
#include "ui/rp_widget.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace {

void Record(const QString &line) {
	auto file = QFile(gWorkingDir + "events.txt");
	if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
		file.write((line + '\n').toUtf8());
	}
}

[[nodiscard]] QString Now() {
	using namespace std::chrono;
	return QString::number(duration_cast<milliseconds>(
		steady_clock::now().time_since_epoch()).count());
}

[[nodiscard]] int Coming(const QGraphicsScene *scene) {
	auto result = 0;
	for (const auto item : scene->items()) {
		const auto image = dynamic_cast<const Graphics::Item::Image*>(item);
		result += (image && image->pictureComing()) ? 1 : 0;
	}
	return result;
}

class Language final : public Core::Service {
public:
	Language() {
		Lang::SetInstance(&_table);
	}
	~Language() {
		Lang::SetInstance(nullptr);
	}

private:
	Lang::Instance _table;

};

class TabsWindow final : public Core::MainWindowHandle {
public:
	TabsWindow() {
		_parent.resize(800, 600);
		_parent.show();
		auto hooks = Graphics::InstalledEditorHooks();
		hooks.mainWidget = [this] { return &_parent; };
		hooks.currentScene = [this]() -> Graphics::Scene* {
			const auto view = _tabs->currentView();
			return view ? view->Scene() : nullptr;
		};
		Graphics::SetEditorHooks(std::move(hooks));
	}
	void activate() override {
		Record("activate");
	}
	void openFile(const QString &path) override {
		checkPlaced();
		Record("open " + path);
		auto file = QFile(path);
		if (!file.open(QIODevice::ReadOnly)) {
			return;
		}
		auto loaded = Graphics::Template::loadFromJson(
			QFileInfo(path).baseName(),
			QString::fromUtf8(file.readAll()));
		const auto result = std::get_if<1>(&loaded);
		if (!result) {
			Record("refused " + path);
			return;
		}
		const auto &[header, document] = *result;
		_tabs->addTab(header->templateName(), header, document);
		QTimer::singleShot(0, [=] {
			Record("shown " + path + ' ' + Now());
		});
		_opening.emplace_back(_tabs->currentView(), path);
		if (!_poll.isActive()) {
			QObject::connect(&_poll, &QTimer::timeout, [this] { checkPlaced(); });
			_poll.start(5);
		}
	}
	QWidget *widget() override {
		return &_parent;
	}

private:
	void checkPlaced() {
		for (auto i = _opening.begin(); i != _opening.end();) {
			if (!i->first || !Coming(i->first->Scene())) {
				Record("placed " + i->second + ' ' + Now());
				i = _opening.erase(i);
			} else {
				++i;
			}
		}
	}

	std::vector<std::pair<QPointer<Graphics::View>, QString>> _opening;
	QTimer _poll;
	Ui::RpWidget _parent;
	TabBar::TabBar *_strip = new TabBar::TabBar(&_parent);
	Graphics::TabWidget *_tabs = new Graphics::TabWidget(&_parent, _strip);

};

} // namespace

int main(int argc, char *argv[]) {
	if (qEnvironmentVariableIsSet("KORVID_HOLD_PICTURES")) {
		Images::Outside::SetAskHook([](Images::Outside::Kind kind) {
			const auto app = QCoreApplication::instance();
			if (kind != Images::Outside::Kind::Picture
				|| !app
				|| QThread::currentThread() == app->thread()) {
				return;
			}
			while (!QFile::exists(gWorkingDir + "release")) {
				QThread::msleep(10);
			}
		});
	}
	const auto holdSecrets = qEnvironmentVariableIsSet("KORVID_HOLD_SECRETS");
	Core::SetApplicationHooks({
		.prepare = !holdSecrets
			? std::function<std::function<void()>()>()
			: []() -> std::function<void()> {
				Record("secrets");
				while (!QFile::exists(gWorkingDir + "unlock")) {
					QThread::msleep(10);
				}
				return nullptr;
			},
		.createLanguage = []() -> std::unique_ptr<Core::Service> {
			return std::make_unique<Language>();
		},
		.createMainWindow = [] {
			Record("window");
			return std::make_unique<TabsWindow>();
		},
	});
	return Core::Launcher::Create(argc, argv)->exec();
}
