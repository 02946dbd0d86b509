/*
 * Joins the document tabs, the start page and two sets of editor bars, general and cable, into one
 * main widget and carries events between them. The constructor installs services that point back
 * to this widget, then subscribes to tabs, bars and global events; the destructor takes them back.
 * `_kind` selects the bars in use and `_showingHomePage` hides them, so both must be set before a
 * layout or a bar lookup. Quitting and restarting share one loop, requestRestartApp, which settles
 * unsaved documents one by one and resumes after each answer or finished save.
 */
#include "main_widget/main_widget.h"

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/crash_records.h"
#include "editor_bars/cable_left_bar.h"
#include "editor_bars/editor_chromes.h"
#include "editor_bars/left_bar.h"
#include "editor_bars/left_bar_button.h"
#include "editor_bars/tool_bar.h"
#include "editor_bars/workspace.h"
#include "main_widget/chrome_services_impl.h"
#include "main_widget/editor_services.h"
#include "main_widget/panel_services_impl.h"
#include "panels/label_info.h"
#include "panels/property_change.h"
#include "panels/right_bar.h"
#include "ui/widgets/icon_button.h"
#include "base/algorithm.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_tab_widget.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/label_name.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/view_services.h"
#include "base/logs.h"
#include "core/application.h"
#include "core/crash_reports.h"
#include "core/global.h"
#include "core/sandbox.h"
#include "core/settings_globals.h"
#include "lang/lang_instance.h"
#include "main_widget/local_saver.h"
#include "main_widget/main_services.h"
#include "ui/widgets/toast.h"
#include "window/dialog_host.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMimeData>
#include <QtCore/QTimer>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>

namespace {

constexpr auto kToastDuration = 3000;
constexpr auto kUsagePolicyDelay = 50;

} // namespace

// The close and quit steps.
class MainWidget::Impl {
public:
	// Owned by the widget, so `this` in its callbacks lives only as long as the widget does; late
	// callbacks test a guarded pointer first.
	explicit Impl(gsl::not_null<MainWidget*> widget) : _widget(widget) {
	}

	void closeCurrentTab();
	void quit();
	void checkNextView(
		std::function<void()> onDone,
		std::function<void()> onCancel,
		bool closeSaved);
	void promptToSave(
		Graphics::View *view,
		std::function<void()> onDone,
		std::function<void()> onCancel,
		bool closeTab);

	// Removes the view's tab and shows the home page when none is left.
	void removeTab(Graphics::View *view);

private:
	const gsl::not_null<MainWidget*> _widget;

};

std::map<Ui::Platform::MenuActionType, MainWidget::Method>
	MainWidget::_methods;

namespace {

// The start page while no home page is installed: an empty page.
class BlankHomePage final : public Main::HomePage {
public:
	explicit BlankHomePage(QWidget *parent) : _page(new QWidget(parent)) {
	}

	QWidget *widget() override {
		return _page.data();
	}
	void reloadData() override {
	}
	void startGuide() override {
	}
	void updatePrinterIndicator() override {
	}

private:
	// The Qt parent owns the page. The pointer turns null when the parent deletes it, so widget()
	// may return null and showHomePage tests for that.
	QPointer<QWidget> _page;

};

} // namespace

namespace {

// False when no prompt could be shown.
bool AskToSave(
		Graphics::View *view,
		std::function<void(Graphics::SavePromptAnswer)> answer) {
	// On false `answer` is dropped without being called, so a caller that marked itself as waiting
	// must take that mark back.
	const auto &ask = Graphics::InstalledViewServices().askToSave;
	if (!ask) {
		LOG(("Main widget: no save prompt installed."));
		return false;
	}
	ask(
		Lang::details::Current(lng_save_template_title),
		Lang::details::Current(lng_save_file_desc1).arg(
			view->Template()->templateName()),
		Lang::details::Current(lng_save),
		Lang::details::Current(lng_save_not),
		std::move(answer));
	return true;
}

[[nodiscard]] int IndexOfView(
		const Graphics::TabWidget *tabs,
		const Graphics::View *view) {
	// A view that has left the tabs is simply not found, so callers may pass one that has just
	// been closed and test for -1.
	for (auto i = 0; i != tabs->count(); ++i) {
		if (tabs->view(i) == view) {
			return i;
		}
	}
	return -1;
}

[[nodiscard]] bool IsCable(const Graphics::View *view) {
	// Kind 2 is the cable editor; a null view counts as not cable.
	return view && view->editorKind == 2;
}

// A code change the scene made while binding becomes the matching undo
// command of the property panel.
void ForwardCodePropertyUndo(
		RightBar::PropertyChange *change,
		const Graphics::Scene::CodePropertyUndoRequest &request) {
	using Type = Core::GraphicsType;
	switch (request.type) {
	case Type::BarCode:
		change->onBarCodeTypeChanged(
			request.items,
			request.oldValues,
			request.newValue,
			request.oldSelected,
			request.newSelected);
		break;
	case Type::QrCode:
		change->onQrCodeFormatChanged(
			request.items,
			request.oldValues,
			request.newValue,
			request.oldSelected,
			request.newSelected);
		break;
	case Type::Rfid:
		// The command takes a single item, and front() on an empty list is not allowed, so an
		// empty request is dropped. Missing old values count as 0.
		if (!request.items.isEmpty()) {
			change->onRfidPropertysChanged(
				request.items.front(),
				request.oldValues.isEmpty() ? 0 : request.oldValues.front(),
				request.oldStorageArea,
				request.oldText,
				request.newValue,
				request.newStorageArea,
				request.newText,
				request.oldSelected,
				request.newSelected);
		}
		break;
	// Other element types have no code command here and leave no undo step.
	default:
		break;
	}
}

} // namespace

void MainWidget::Impl::removeTab(Graphics::View *view) {
	const auto tabs = _widget->tabWidget();
	tabs->removeTabWithView(view);
	// Counted after the removal, so closing the last tab leads to the start page.
	if (!tabs->count()) {
		_widget->showHomePage(true, true);
	}
}

void MainWidget::Impl::closeCurrentTab() {
	const auto view = _widget->currentView();
	if (!view || view->closingAfterSave) {
		// A save under way closes the tab once it is saved.
		return;
	}
	// Only a general document with changes asks; a saved one or a cable one goes straight to
	// removeTab below.
	if (!IsCable(view) && !view->alreadySaved()) {
		// The prompt can outlast the document, so the answer tests this pointer before it touches
		// the view.
		const auto weak = QPointer<Graphics::View>(view);
		AskToSave(view, [=, this](Graphics::SavePromptAnswer answer) {
			if (!weak) {
				return;
			}
			switch (answer) {
			case Graphics::SavePromptAnswer::Save: {
				// If another tab has become current since the question, Save does nothing and this
				// tab stays open.
				if (_widget->tabWidget()->currentView() != weak) {
					return;
				}
				// The tab stays until the save settled (a document without
				// a name has its save dialog open first); a failed save
				// keeps it.
				const auto widget = QPointer<MainWidget>(_widget.get());
				// The save may settle much later. `widget` is tested before removeTab because this
				// Impl dies with the widget, and `weak` because the tab may have been closed
				// meanwhile.
				weak->saveBeforeClose(-1, [=, this](bool saved) {
					if (saved && widget && weak) {
						removeTab(weak);
					}
				});
				if (widget) {
					widget->updateTitleMenu();
				}
			} return;
			case Graphics::SavePromptAnswer::DontSave:
				removeTab(weak);
				return;
			case Graphics::SavePromptAnswer::Closed:
				return;
			}
		});
		return;
	}
	removeTab(view);
}

// The last stage of a quit, reached from requestRestartApp once its loop finds nothing left to ask
// about. It closes the current document, lets checkNextView work through the rest, and ends the
// program only when no view is left.
void MainWidget::Impl::quit() {
	const auto done = [] {
		// The printer list's operations end before the printer manager.
		Chrome::Current().stopPrinterWork();
		Graphics::clearCrashRecordFiles();
		if (const auto &quit = Main::InstalledServices().quit) {
			quit();
		} else {
			Core::Quit(Core::QuitReason::Normal);
		}
	};
	const auto widget = QPointer<MainWidget>(_widget.get());
	// Runs when the user keeps a document open. It calls quitStopped directly because _exitPending
	// is already false here and stopExit would return at once.
	const auto stopped = [=] {
		if (widget) {
			widget->quitStopped();
		}
	};
	const auto view = _widget->currentView();
	if (!view) {
		done();
		return;
	}
	if (view->alreadySaved() || IsCable(view)) {
		_widget->tabWidget()->removeTabWithView(view);
		checkNextView(done, stopped, true);
	} else {
		promptToSave(view, done, stopped, true);
	}
}

// Closes one document per call and calls itself for the next, relying on the tab widget to make
// another tab current after each removal. With three saved documents, three calls remove them and
// the fourth finds no view and runs `onDone`.
void MainWidget::Impl::checkNextView(
		std::function<void()> onDone,
		std::function<void()> onCancel,
		bool closeSaved) {
	const auto view = _widget->currentView();
	if (!view) {
		if (onDone) {
			onDone();
		}
		return;
	}
	if (view->alreadySaved()) {
		if (closeSaved) {
			_widget->tabWidget()->removeTabWithView(view);
		}
		checkNextView(std::move(onDone), std::move(onCancel), true);
	} else {
		promptToSave(view, std::move(onDone), std::move(onCancel), true);
	}
}

void MainWidget::Impl::promptToSave(
		Graphics::View *view,
		std::function<void()> onDone,
		std::function<void()> onCancel,
		bool closeTab) {
	// Guards against a document deleted while its prompt is open.
	const auto weak = QPointer<Graphics::View>(view);
	AskToSave(view, [=, this](Graphics::SavePromptAnswer answer) {
		if (!weak) {
			return;
		}
		switch (answer) {
		case Graphics::SavePromptAnswer::Save:
			// saveView saves the current view, not `view`, so this relies on callers passing the
			// current view, as quit and checkNextView do.
			if (!_widget->saveView(false)) {
				if (onCancel) {
					onCancel();
				}
				return;
			}
			// True from saveView does not prove that the document is stored: an unnamed one may
			// still have its save dialog open. So alreadySaved decides whether the tab may go.
			if (weak && weak->alreadySaved() && closeTab) {
				_widget->tabWidget()->removeTabWithView(weak);
				checkNextView(onDone, onCancel, true);
			} else if (onCancel) {
				// Its save dialog is open: the chain stops here.
				onCancel();
			}
			return;
		case Graphics::SavePromptAnswer::DontSave:
			if (closeTab) {
				// The changes are given up with the tab, then the chain moves on to the next
				// document.
				_widget->tabWidget()->removeTabWithView(weak);
				checkNextView(onDone, onCancel, true);
			}
			return;
		case Graphics::SavePromptAnswer::Closed:
			if (onCancel) {
				onCancel();
			}
			return;
		}
	});
}

// The order matters: the panel and chrome services are in place before the two chromes are built,
// and the chromes exist before the bind calls ask them for their bars. The destructor removes the
// chromes before those services.
MainWidget::MainWidget(
	QWidget *parent,
	std::function<void(Graphics::View*)> titleMenuUpdater)
: RpWidget(parent)
, _impl(std::make_unique<Impl>(this))
, _tabBar(new TabBar::TabBar(this))
, _tabWidget(new Graphics::TabWidget(this, _tabBar.data()))
, _updateTitleMenu(std::move(titleMenuUpdater))
, _saver(std::make_shared<Main::LocalTemplateSaver>()) {
	const auto &services = Main::InstalledServices();
	_homePage = services.createHomePage
		? services.createHomePage(this)
		: std::make_unique<BlankHomePage>(this);
	_panelServices = std::make_shared<Main::PanelServices>(this);
	RightBar::SetPanelServices(_panelServices);
	_chromeServices = std::make_unique<Main::ChromeServices>(this);
	Chrome::SetServices(_chromeServices.get());
	// Both chromes are kept for the widget's whole life; switching editors only changes which one
	// is active.
	_generalChrome = std::make_unique<Editors::General::Chrome>(this);
	_cableChrome = std::make_unique<Editors::Cable::Chrome>(this);
	Main::InstallEditorServices(this, _updateTitleMenu);

	bind();
	bindSaver();
	// New tabs start with the general canvas until setEditorKind swaps the factory.
	_tabWidget->setCanvasFactory(_generalChrome->canvasFactory());
	bindToolBar(_generalChrome->toolBar());
	bindToolBar(_cableChrome->toolBar());
	// The chrome hands out its right bar as a more general type. If the cast fails the result is
	// null and bindSharedRightBar does nothing.
	bindSharedRightBar(
		dynamic_cast<RightBar::RightBar*>(_generalChrome->rightBar()));
	bindSharedRightBar(
		dynamic_cast<RightBar::RightBar*>(_cableChrome->rightBar()));

	subscribeToTabs();

	// Subscriptions tied to lifetime() end with the widget, so their handlers can use `this`
	// freely.
	Ui::Platform::Triggered(
	) | rpl::start_with_next([=, this](Ui::Platform::MenuActionType action) {
		invokeMenuAction(action);
	}, lifetime());

	if (const auto palette = leftBar()) {
		palette->graphicsApplies(
		) | rpl::start_with_next([=, this](LeftBar::Button *button) {
			// Stickers go through the picker, which is asked for even when no document is open;
			// other elements need a current view.
			if (button->type() == Core::GraphicsType::Sticker) {
				showStickerList(0);
			} else if (const auto view = currentView()) {
				view->onGraphicsApplies(button->type(), QString(), false);
			}
		}, lifetime());
		palette->graphicsChoose(
		) | rpl::start_with_next([=, this](Core::GraphicsType type) {
			if (const auto view = currentView()) {
				view->onGraphicsChoose(type);
			}
		}, lifetime());
	}

	_tabWidget->labelChanged(
	) | rpl::start_with_next([=, this](const Core::Label &label) {
		if (const auto right = rightBar()) {
			right->setLabel(label);
		}
	}, lifetime());

	Global::saveTemplateNameChanged(
	) | rpl::start_with_next([=, this](const QString &name) {
		// currentScene() requires a view, so this test has to come first.
		if (!currentView()) {
			return;
		}
		const auto scene = currentScene();
		auto label = scene->currentLabel();
		label.templateName = name;
		scene->setCurrentLabel(label);
		if (const auto right = rightBar()) {
			// The label is read back from the scene, so the panel and the label store both get
			// what the scene holds after the change.
			right->setLabel(scene->currentLabel());
		}
		Global::insertOrReplaceLabel(scene->currentLabel());
	}, lifetime());

	Global::createLabelChanged(
	) | rpl::start_with_next([=, this](const Core::Label &label) {
		createDocument(label);
	}, lifetime());

	Global::switchLabelChanged(
	) | rpl::start_with_next([=, this](
			const std::tuple<Core::Label, bool> &value) {
		switchLabel(std::get<0>(value), std::get<1>(value));
	}, lifetime());

	Global::notifySaveTemplateDialogClosed(
	) | rpl::start_with_next([=, this](int) {
		// The name dialog of a document the exit waits for may just have closed. The loop then
		// looks again: a saved document loses its tab, an unsaved one keeps the exit waiting.
		if (_exitPending) {
			continueExitLater();
		}
	}, lifetime());

	if (const auto clipboard = QGuiApplication::clipboard()) {
		// With `this` as context the connection ends with the widget, although the clipboard lives
		// on.
		connect(clipboard, &QClipboard::dataChanged, this, [=, this] {
			clipboardDataChanged();
		});
	}

	// False marks the check at start, as opposed to one asked for from the menu.
	if (services.checkVersion) {
		services.checkVersion(false);
	}

	showHomePage(true, true);

	// Core::App() is used only after the launch test. A negative state opens the usage policy, 50
	// ms later and only if this widget still exists.
	if (Core::IsAppLaunched()
		&& Core::App().settings().usagePolicyState() < 0) {
		QTimer::singleShot(kUsagePolicyDelay, this, [] {
			// The service is looked up when the timer fires, so one installed in the meantime is
			// used.
			if (const auto &show = Main::InstalledServices().showUsagePolicy) {
				show(0, nullptr);
			}
		});
	}

	installBrowseOnlyGuard();
}

MainWidget::~MainWidget() {
	removeBrowseOnlyGuard();
	Main::ClearEditorServices(this);
	// The chromes go while the services they were built with are still installed; only then are
	// the service pointers cleared.
	_cableChrome = nullptr;
	_generalChrome = nullptr;
	Chrome::SetServices(nullptr);
	RightBar::SetPanelServices(nullptr);
	auto services = Graphics::InstalledViewServices();
	// Another main widget may have installed its own callbacks since. They are cleared only if the
	// saver is still this one, so a newer widget keeps its own.
	if (services.saver == _saver) {
		services.saver = nullptr;
		services.showHomePage = nullptr;
		services.isHomePageShown = nullptr;
		services.enableSave = nullptr;
		services.tabWidget = nullptr;
		services.addDefaultNewTable = nullptr;
		services.showLabelList = nullptr;
		services.openCableEditor = nullptr;
		services.checkLabelAgain = nullptr;
		Graphics::SetViewServices(std::move(services));
	}
	// The saver is shared and can outlive this widget. Its callbacks hold a bare `this`, so they
	// are taken away here.
	_saver->setFinished(nullptr);
	_saver->setNameAsker(nullptr);
}

// Gives the saver its two callbacks and puts this widget's functions into the view services. All
// of them capture `this`, so whatever is added here must also be cleared in the destructor.
void MainWidget::bindSaver() {
	_saver->setFinished([=, this](Graphics::View *view, bool saved) {
		saveFinished(view, saved);
	});
	_saver->setNameAsker([=, this](
			Graphics::View *view,
			const QString &proposed,
			std::function<void(std::optional<QString>)> done) {
		Q_UNUSED(view);
		const auto dialog = new Graphics::LabelName(proposed, window());
		// The dialog deletes itself on closing, which sets off the `destroyed` handler below.
		dialog->setAttribute(Qt::WA_DeleteOnClose);
		// Confirming, cancelling and the dialog's destruction share this flag so that `done` runs
		// exactly once. After a confirm, std::exchange has left it true, and the later `destroyed`
		// sends nothing.
		const auto answered = std::make_shared<bool>(false);
		// The three handlers share one callback through this pointer rather than each holding its
		// own copy.
		const auto shared = std::make_shared<decltype(done)>(std::move(done));
		dialog->show([=](const QString &name) {
			if (!std::exchange(*answered, true)) {
				(*shared)(name);
			}
		}, [=] {
			if (!std::exchange(*answered, true)) {
				(*shared)(std::nullopt);
			}
		});
		// Covers a dialog that goes away without either callback, for example together with its
		// parent window. The saver then still gets its answer: no name.
		QObject::connect(dialog, &QObject::destroyed, [=] {
			if (!std::exchange(*answered, true)) {
				(*shared)(std::nullopt);
			}
		});
		// Over the middle of the window; Return confirms the name.
		const auto host = window();
		// For an 800 by 600 window whose inside starts at (100, 100) on screen, the middle is
		// (499, 399); a dialog of 300 by 200 then moves to (349, 299).
		dialog->move(host->mapToGlobal(host->rect().center())
			- QPoint(dialog->width() / 2, dialog->height() / 2));
		QObject::connect(
			dialog->edit(),
			&QLineEdit::returnPressed,
			dialog,
			[=] { dialog->confirm(); });
	});

	// Works on a copy and writes it back whole, so fields set by others, such as askToSave, are
	// kept.
	auto services = Graphics::InstalledViewServices();
	services.saver = _saver;
	services.showHomePage = [=, this](bool home, bool reload) {
		showHomePage(home, reload);
	};
	services.isHomePageShown = [=, this] {
		return isShowingHomePage();
	};
	services.enableSave = [=, this](bool enabled) {
		enableSave(enabled);
	};
	services.tabWidget = [=, this] {
		return _tabWidget.data();
	};
	services.addDefaultNewTable = [=, this] {
		addDefaultNewTable();
	};
	services.showLabelList = [=, this] {
		showLabelPicker();
	};
	services.openCableEditor = [=, this] {
		openCableEditor();
	};
	services.checkLabelAgain = [=, this] {
		checkLabelAgain();
	};
	Graphics::SetViewServices(std::move(services));
}

void MainWidget::subscribeToTabs() {
	_tabWidget->viewCreated(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		// The event does not carry the view, so this relies on the new one already being current.
		bindGeneralCanvasUi(currentView());
	}, lifetime());

	// Must stay ahead of the other subscription to this event below: onCurrentViewChanged finds
	// its bars through _kind, so the kind has to be switched first.
	_tabWidget->currentViewChanged(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		// Behind the start page the kind is left alone; showHomePage(false) takes it from the
		// current view later.
		if (!_showingHomePage) {
			if (const auto view = currentView()) {
				setEditorKind(view->editorKind);
			}
		}
	}, lifetime());

	// Lets the widget take focus by click or Tab, which focusInEvent uses to refresh the title
	// menu.
	setFocusPolicy(Qt::StrongFocus);
	setAcceptDrops(true);

	_tabWidget->selectedChanges(
	) | rpl::start_with_next([=, this](const QList<QGraphicsItem*> &items) {
		onSelectionChanged(items);
	}, lifetime());

	_tabWidget->itemsNumsChanged(
	) | rpl::start_with_next([=, this](int) {
		updateTitleMenu();
	}, lifetime());

	_tabWidget->undoChanges(
	) | rpl::start_with_next([=, this](int flags) {
		if (const auto tool = toolBar()) {
			tool->updateUndoOrRedo(flags);
		}
	}, lifetime());

	_tabWidget->countChanged(
	) | rpl::start_with_next([=, this](int count) {
		if (const auto palette = leftBar()) {
			// The element palette can be used only while at least one document is open.
			palette->enable(count != 0);
		}
		// With no document left Undo and Redo have nothing to act on.
		if (!count) {
			if (const auto tool = toolBar()) {
				tool->updateUndoOrRedo(0);
			}
		}
		updateTitleMenu();
	}, lifetime());

	_tabWidget->viewChanges(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		updateTitleMenu();
	}, lifetime());

	_tabWidget->currentViewChanged(
	) | rpl::start_with_next([=, this](rpl::empty_value) {
		onCurrentViewChanged();
	}, lifetime());

	_tabWidget->labelSizeChanged(
	) | rpl::start_with_next([=, this](QSizeF size) {
		if (const auto right = rightBar()) {
			right->setLabelSize(size);
		}
	}, lifetime());

	_tabWidget->zoomValueChanged(
	) | rpl::start_with_next([=, this](int value) {
		if (const auto view = currentView()) {
			view->setZoomViewValue(value);
		}
	}, lifetime());
}

void MainWidget::onSelectionChanged(const QList<QGraphicsItem*> &items) {
	const auto tool = toolBar();
	const auto right = rightBar();
	// Losing the last document is treated like an empty selection, which also keeps currentScene()
	// from being called without a view.
	if (items.isEmpty() || !currentView()) {
		if (tool) {
			tool->onSelectedItemsChanged({}, false);
		}
		if (right) {
			right->onSelectedItemsChanged({});
		}
	} else {
		if (tool) {
			// The tool bar works on the list the scene itself gives, while the right bar gets the
			// items of the event.
			const auto own = currentScene()->selectedItemList(true);
			tool->onSelectedItemsChanged(own, Graphics::Scene::containsRfid(own));
		}
		if (right) {
			right->onSelectedItemsChanged(items);
		}
	}
	updateTitleMenu();
}

void MainWidget::updateToolBarForLabel(const Core::Label &label) {
	if (const auto tool = toolBar()) {
		// The mirror button shows for label types 0 and 2 only; type 1, for example, hides it.
		tool->setMirrorBtnVisable(label.labelType == 0 || label.labelType == 2);
		if (currentView()) {
			const auto selected = currentScene()->selectedItemList(false);
			tool->onSelectedItemsChanged(
				selected,
				Graphics::Scene::containsRfid(selected));
		}
	}
}

void MainWidget::updateToolBarForView(Graphics::View *view) {
	const auto tool = toolBar();
	if (!tool || !view) {
		return;
	}
	// A freshly shown document with no changes starts with Save disabled.
	tool->enableSave(!view->alreadySaved());
	tool->updateUndoOrRedo(view->undoStackFlag());
	const auto type = view->Template()->label().labelType;
	tool->setMirrorBtnVisable(type == 0 || type == 2);
}

// Brings the bars in line with the document now in front. With none left only the menu is
// refreshed here; the count handler in subscribeToTabs resets Undo and Redo.
void MainWidget::onCurrentViewChanged() {
	const auto view = currentView();
	if (!view) {
		updateTitleMenu();
		return;
	}
	if (const auto right = rightBar()) {
		right->onSelectedSceneChanged(view->Scene());
	}
	if (const auto side = cableLeftBar()) {
		// A general document passes null, so the cable side bar does not stay bound to the scene
		// of the tab just left.
		side->bindScene((view->editorKind == 2) ? view->Scene() : nullptr);
	}
	updateToolBarForView(view);
	updateTitleMenu();
}

void MainWidget::bindToolBar(ToolBar::ToolBar *bar) {
	if (!bar) {
		return;
	}
	bar->update();
	if (const auto right = bar->rightBar()) {
		if (const auto button = right->printButton()) {
			// Print has its own button callback and does not pass through the `clicked` handler
			// below.
			button->assignClickCallback([=, this] { print(); });
		}
	}
	bar->clicked(
	) | rpl::start_with_next([=, this](ToolBar::Index index) {
		// New and Open work without a document. Every other button goes to the current scene and
		// is ignored when there is none.
		if (index == ToolBar::Index::New) {
			newFile();
		} else if (index == ToolBar::Index::Open) {
			openFile();
		} else if (currentView()) {
			currentScene()->onToolBarClicked(index);
		}
	}, lifetime());
	bar->alignClicks(
	) | rpl::start_with_next([=, this](std::tuple<ToolBar::Index, int> value) {
		if (currentView()) {
			currentScene()->onToolBarAlignClicked(value);
		}
	}, lifetime());
}

// Called once for each chrome's right bar. The handlers act on the document current at the time of
// the event, so the bars need no new binding when tabs change.
void MainWidget::bindSharedRightBar(RightBar::RightBar *bar) {
	if (!bar) {
		return;
	}
	if (const auto info = bar->labelInfoPage()) {
		info->labelWidthChanged(
		) | rpl::start_with_next([=, this](int width) {
			onTemplateWidthEdited(width);
		}, lifetime());
		info->labelWidthAdaptiveChanged(
		) | rpl::start_with_next([=, this](bool adaptive) {
			onWidthAdaptiveEdited(adaptive);
		}, lifetime());
	}
	bar->labelInfoChangeEvent(
	) | rpl::start_with_next([=, this](std::tuple<int, Core::Label> value) {
		onLabelSizeEdited(std::get<1>(value));
	}, lifetime());
	if (const auto change = bar->propertyChange()) {
		// The panel only builds undo commands; the current scene receives them, so each lands with
		// the document being edited.
		change->undoCommandEvent(
		) | rpl::start_with_next([=, this](
				std::tuple<int, Graphics::Item::Command::Action> value) {
			if (currentView()) {
				currentScene()->onUndoCommandCallback(
					std::get<0>(value),
					std::get<1>(value));
			}
		}, lifetime());
	}
}

// Connects a new document's scene to the property panel. The subscriptions live as long as the
// view, not the widget, so closing a tab ends them. Each handler asks for rightBar() when it runs
// and so reaches the panel of the editor then in use.
void MainWidget::bindGeneralCanvasUi(Graphics::View *view) {
	if (!view) {
		return;
	}
	const auto scene = view->Scene();
	scene->excelCodeTypeChanged(
	) | rpl::start_with_next([=, this](
			std::tuple<Core::GraphicsType, int> value) {
		if (const auto right = rightBar()) {
			right->setExcelCodeType(std::get<0>(value), std::get<1>(value));
		}
	}, view->lifetime());
	scene->excelPreviewContentChanged(
	) | rpl::start_with_next([=, this](const QString &text) {
		if (const auto right = rightBar()) {
			right->setExcelPreviewContent(text);
		}
	}, view->lifetime());
	scene->codePropertyUndoRequested(
	) | rpl::start_with_next([=, this](
			const Graphics::Scene::CodePropertyUndoRequest &request) {
		const auto right = rightBar();
		const auto change = right ? right->propertyChange() : nullptr;
		if (change) {
			ForwardCodePropertyUndo(change, request);
		}
	}, view->lifetime());
	view->templateWidthUiChanged(
	) | rpl::start_with_next([=, this](int width) {
		if (const auto right = rightBar()) {
			if (const auto info = right->labelInfoPage()) {
				info->setTemplateWidth(width, true);
			}
		}
	}, view->lifetime());
	view->labelAdaptiveUiChanged(
	) | rpl::start_with_next([=, this](bool adaptive) {
		if (const auto right = rightBar()) {
			if (const auto info = right->labelInfoPage()) {
				info->setLabelWidthAdaptive(adaptive);
			}
		}
	}, view->lifetime());
}

ToolBar::ToolBar *MainWidget::toolBar() const {
	// Chosen by _kind even while the start page shows. The result is null before the chromes are
	// built and during destruction, so callers test it.
	if (_kind == 2) {
		return _cableChrome ? _cableChrome->toolBar() : nullptr;
	}
	return _generalChrome ? _generalChrome->toolBar() : nullptr;
}

RightBar::RightBar *MainWidget::rightBar() const {
	const auto bar = (_kind == 2)
		? (_cableChrome ? _cableChrome->rightBar() : nullptr)
		: (_generalChrome ? _generalChrome->rightBar() : nullptr);
	// Null as well when the chrome's bar is of another type.
	return dynamic_cast<RightBar::RightBar*>(bar);
}

LeftBar::LeftBar *MainWidget::leftBar() const {
	// Belongs to the general editor whatever _kind is; the cable editor has its own in
	// cableLeftBar().
	return _generalChrome ? _generalChrome->leftBar() : nullptr;
}

Editors::Cable::LeftBar *MainWidget::cableLeftBar() const {
	return _cableChrome ? _cableChrome->leftBar() : nullptr;
}

QWidget *MainWidget::guideInsertLayer() const {
	const auto palette = leftBar();
	// There is no insert layer to point at in the cable editor, so the result there is null.
	return (_kind != 2 && palette) ? palette->getCommonLayer() : nullptr;
}

void MainWidget::toolbarAlignView() {
	if (const auto tool = toolBar()) {
		tool->alignView();
	}
}

void MainWidget::enableSave(bool enabled) {
	const auto tool = toolBar();
	const auto &open = Main::InstalledServices().printPreviewOpen;
	// While a print preview is open the request is dropped, not kept for later.
	if (tool && !(open && open())) {
		tool->enableSave(enabled);
	}
}

Workspace::EditorChrome *MainWidget::currentChrome() const {
	if (_kind == 2) {
		return _cableChrome.get();
	}
	return _generalChrome.get();
}

void MainWidget::updateTitleMenu() {
	if (_updateTitleMenu) {
		// The view is null when no document is open, and the updater has to accept that.
		_updateTitleMenu(currentView());
	}
}

void MainWidget::clipboardDataChanged() {
	updateTitleMenu();
}

TabBar::TabBar *MainWidget::tab() const {
	return _tabBar.data();
}

Graphics::TabWidget *MainWidget::tabWidget() const {
	return _tabWidget.data();
}

Main::HomePage *MainWidget::homepage() const {
	return _homePage.get();
}

Main::LocalTemplateSaver *MainWidget::saver() const {
	return _saver.get();
}

Graphics::View *MainWidget::currentView() const {
	return _tabWidget ? _tabWidget->currentView() : nullptr;
}

Graphics::Scene *MainWidget::currentScene() const {
	const auto view = currentView();
	// A precondition: callers test currentView() first, as running without a document breaks this
	// check.
	Expects(view != nullptr);
	return view->Scene();
}

int MainWidget::tabWidgetCount() const {
	return _tabWidget->count();
}

bool MainWidget::tabWidgetVisible() const {
	return _tabWidget->isVisible() && !_showingHomePage;
}

bool MainWidget::isOpened(int templateId) const {
	return _tabWidget->isOpened(templateId);
}

int MainWidget::getOpenedIndex(int templateId) const {
	return _tabWidget->getOpenedIndex(templateId);
}

rpl::producer<std::tuple<int, int>> MainWidget::tabClosedEvent() const {
	return _tabWidget->tabClosedEvent();
}

bool MainWidget::isSaved() const {
	const auto view = currentView();
	// No document counts as saved, since there is nothing to lose.
	return !view || view->alreadySaved();
}

// True means only that nothing refused the save: it is also the result with no document open.
// Callers that need the document stored must ask alreadySaved() afterwards, as promptToSave does.
bool MainWidget::saveView(bool flag) {
	const auto view = currentView();
	if (!view) {
		return true;
	}
	if (!view->save(flag, -1, false)) {
		return false;
	}
	updateTitleMenu();
	return true;
}

void MainWidget::restSize() {
	if (const auto view = currentView()) {
		view->setZoomValue(100);
	}
}

void MainWidget::setIsShowingDeviceSearchDialog(bool shown) {
	_isShowingDeviceSearchDialog = shown;
}

int MainWidget::currentKind() const {
	// Gives 0 on the start page while _kind keeps the last editor. With _kind 2 and the start page
	// showing, this returns 0 although toolBar() still gives the cable bar.
	return _showingHomePage ? 0 : _kind;
}

int MainWidget::editorKind() const {
	return currentKind();
}

bool MainWidget::isShowingHomePage() const {
	return _showingHomePage;
}

void MainWidget::applyWorkspaceLayout() {
	const auto kind = currentKind();
	if (_generalChrome && _cableChrome) {
		if (kind == 1) {
			// The other chrome is switched off before this one is switched on, so the two are not
			// active together.
			_cableChrome->setActive(false);
			_generalChrome->setActive(true);
		} else if (kind == 2) {
			_generalChrome->setActive(false);
			_cableChrome->setActive(true);
		} else {
			// On the start page neither set of bars is active.
			_generalChrome->setActive(false);
			_cableChrome->setActive(false);
		}
	}
	const auto panels = Workspace::Panels{
		.tabBar = _tabBar.data(),
		.canvas = _tabWidget.data(),
		.homePage = _homePage->widget(),
	};
	// Follows the widget's width, so resizeEvent has to run this method again.
	_tabBar->setFixedWidth(width());
	// A chrome is needed even for kind 0, where the general one is passed; the kind argument tells
	// the layout that the start page is showing.
	Workspace::applyHostLayout(
		this,
		panels,
		(kind == 2)
			? static_cast<Workspace::EditorChrome*>(_cableChrome.get())
			: static_cast<Workspace::EditorChrome*>(_generalChrome.get()),
		Workspace::EditorKind(kind));
}

void MainWidget::setEditorKind(int kind) {
	if (kind == 0) {
		showHomePage(true, true);
		return;
	}
	// Stored before currentChrome() is asked, since that reads it.
	_kind = kind;
	const auto chrome = currentChrome();
	if (chrome) {
		// Set even behind the start page, so that the next document gets the right canvas; only
		// the layout below is put off.
		_tabWidget->setCanvasFactory(chrome->canvasFactory());
	}
	if (_showingHomePage) {
		return;
	}
	applyWorkspaceLayout();
	if (chrome) {
		chrome->raiseBars();
	}
	// Raised after the bars, so the canvas ends up above them where they overlap.
	_tabWidget->raise();
	updateToolBarForView(currentView());
}

void MainWidget::showHomePage(bool show, bool reload) {
	// Set first, because applyWorkspaceLayout and setEditorKind both read it.
	_showingHomePage = show;
	if (show) {
		applyWorkspaceLayout();
		if (reload) {
			_homePage->reloadData();
		}
		if (const auto home = _homePage->widget()) {
			home->show();
			// Raised after the layout so that it lies above the tabs and bars.
			home->raise();
		}
		Ui::Platform::setNotifyMenuOption(1);
		return;
	}
	if (const auto view = currentView()) {
		// Does the layout, the raising and the tool bar as well; the other branch does the first
		// two itself because there is no view to take a kind from.
		setEditorKind(view->editorKind);
	} else {
		applyWorkspaceLayout();
		if (const auto chrome = currentChrome()) {
			chrome->raiseBars();
		}
		_tabWidget->raise();
	}
	Ui::Platform::setNotifyMenuOption(2);
}

void MainWidget::showToast(const QString &text, int icon) {
	Ui::Toast::showToast(
		this,
		text,
		Ui::Toast::IconType(icon),
		kToastDuration);
}

bool MainWidget::refuseAtTabLimit() {
	// The last free place may still be filled: with a limit of N, a count of N - 1 passes and N is
	// refused. Callers must stop on true, as the message has already been shown.
	if (_tabWidget->count() < Graphics::TabWidget::kTabLimit) {
		return false;
	}
	showToast(
		Lang::details::Current(lng_tabbar_tab_limits),
		Ui::Toast::Warning);
	return true;
}

void MainWidget::focusInEvent(QFocusEvent *e) {
	RpWidget::focusInEvent(e);
	updateTitleMenu();
}

void MainWidget::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	auto p = QPainter(this);
	p.fillRect(rect(), QColor(230, 235, 233));
}

void MainWidget::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	_tabWidget->closeMenu();
	applyWorkspaceLayout();
}

// Closing and quitting.

void MainWidget::requestCloseTab() {
	_impl->closeCurrentTab();
}

void MainWidget::closeTabWithNotSave() {
	while (_tabWidget->count() > 0) {
		const auto view = currentView();
		// Without a current view nothing could be removed and the loop would never end.
		if (!view) {
			break;
		}
		_tabWidget->removeTabWithView(view);
	}
	showHomePage(true, true);
}

// The steps shared by quit and terminate, taken before any document closes. quitStopped takes back
// the guard and the quitting flag if the user stays. It can run twice when a quit is asked for
// again while dialogs are closing.
void MainWidget::beginQuit() {
	removeBrowseOnlyGuard();
	const auto &services = Main::InstalledServices();
	if (services.saveCatalogueCache) {
		services.saveCatalogueCache();
	}
	_tabWidget->closeMenu();
	Global::setIsQuitingApp(1);
	if (services.stopCatalogueDownloads) {
		services.stopCatalogueDownloads();
	}
}

void MainWidget::terminate() {
	// Nobody answers a prompt now: each unsaved label gets a record of what
	// it holds this moment, which the next start offers; with none, the
	// end is that of a quit.
	beginQuit();
	// Stopped before the loop below writes the records itself.
	Graphics::StopCrashRecordWatcher();
	auto unsaved = false;
	for (auto i = 0; i != _tabWidget->count(); ++i) {
		if (const auto view = _tabWidget->view(i)) {
			if (view->needCrashRecord() && !view->alreadySaved()) {
				view->crashRecord(true);
				unsaved = true;
			}
		}
	}
	if (unsaved) {
		// Together with the run marker this leaves the records in place for the next start; the
		// other branch deletes them.
		Graphics::SetCrashRecordsKept(true);
		Core::LocalCrashReports::KeepRunMarker();
	} else {
		Graphics::clearCrashRecordFiles();
	}
	// The program ends just below, so pending record writes have to finish first.
	Graphics::WaitForCrashRecordWrites();
	Chrome::Current().stopPrinterWork();
	Core::Quit(Core::QuitReason::Normal);
}

void MainWidget::requestQuitApp() {
	if (_exitPending && (_exitAsking || _exitSaving)) {
		// The quit already asks about a document.
		return;
	}
	beginQuit();
	_exitPending = true;
	// Tells the shared loop what to do at its end: 1 quits, 2 restarts.
	_exitAction = 1;
	if (Window::DialogLayerShown()) {
		// The window's dialogs close first: each prompt then stands over
		// the document it names, and no dialog comes back over another
		// document when the quit stops.
		const auto weak = QPointer<MainWidget>(this);
		Window::HideDialogsAndThen([=] {
			// The quit may have been stopped, or the widget deleted, while the dialogs were
			// closing.
			if (weak && weak->_exitPending) {
				weak->continueExitLater();
			}
		});
		return;
	}
	// In spite of its name, this is the common loop for quitting too; _exitAction makes the
	// difference.
	requestRestartApp();
}

void MainWidget::quit() {
	requestQuitApp();
}

bool MainWidget::exitPending() const {
	return _exitPending;
}

void MainWidget::stopExit() {
	if (!_exitPending) {
		return;
	}
	_exitPending = false;
	_exitSaving = nullptr;
	// Only a quit has the steps of beginQuit to take back here. The open tabs stay as they are;
	// those already closed do not return.
	if (_exitAction == 1) {
		quitStopped();
	}
}

void MainWidget::quitStopped() {
	Global::setIsQuitingApp(0);
	installBrowseOnlyGuard();
}

void MainWidget::continueExitLater() {
	// The zero timer lets the save or dialog handler that called this return before the loop
	// removes a tab. Several timers may be waiting; once the exit is over, the test inside makes
	// the late ones do nothing.
	QTimer::singleShot(0, this, [=, this] {
		if (_exitPending) {
			requestRestartApp();
		}
	});
}

void MainWidget::saveFinished(Graphics::View *view, bool saved) {
	// A failed or cancelled save of the document the quit or the restart
	// waits for stops it: the document keeps its changes and the program
	// goes on; a successful one lets it go on. Other saves ending
	// meanwhile (a dialog closed with its document) do neither.
	if (!_exitPending || !_exitSaving || _exitSaving != view) {
		return;
	} else if (saved) {
		continueExitLater();
	} else {
		stopExit();
	}
}

// Settles at most one unsaved document by prompt or save, returns, and is called again when that
// is done. With A saved and B and C unsaved, the first call asks about B; after Save the next
// removes B's tab and asks about C; after Don't Save another call finds nothing and quits or
// restarts.
void MainWidget::requestRestartApp() {
	if (_exitAsking) {
		return;
	}
	if (_exitSaving) {
		if (!_exitSaving->alreadySaved()) {
			// Its save dialog is still open.
			return;
		}
		// Saved as the user asked: its tab goes.
		_tabWidget->removeTabWithView(base::take(_exitSaving));
	}
	// Starts from the first tab on every call, since removals shift the indexes.
	for (auto i = 0; i != _tabWidget->count(); ++i) {
		const auto view = _tabWidget->view(i);
		if (!view || view->alreadySaved() || IsCable(view)) {
			continue;
		} else if (view->closingAfterSave) {
			// Its tab closes after a save under way: the quit waits for
			// that save rather than asking again.
			_exitSaving = view;
			return;
		}
		// The prompt stands over the document it names.
		if (_tabWidget->currentIndex() != i || _showingHomePage) {
			// Also needed when the index is already right but the start page covers the document.
			_tabBar->setCurrentIndex(i);
		}
		const auto weak = QPointer<Graphics::View>(view);
		const auto widget = QPointer<MainWidget>(this);
		// Set before the prompt is made, because an answer given during the call must find it set
		// and clear it.
		_exitAsking = true;
		const auto shown = AskToSave(view, [=](
				Graphics::SavePromptAnswer answer) {
			if (!widget) {
				return;
			}
			// Cleared first, or the calls to requestRestartApp below would return at their opening
			// test.
			widget->_exitAsking = false;
			if (!widget->_exitPending) {
				return;
			} else if (answer == Graphics::SavePromptAnswer::Closed) {
				// The user keeps this and every other document open.
				widget->stopExit();
				return;
			} else if (!weak) {
				// The document went away while its prompt was open, so there is nothing to save
				// and the loop looks for the next one.
				widget->requestRestartApp();
				return;
			}
			switch (answer) {
			case Graphics::SavePromptAnswer::Save: {
				// Tabs may have moved or closed while the prompt was open, so the index is looked
				// up again rather than reusing `i`.
				const auto index = IndexOfView(widget->_tabWidget, weak);
				if (index >= 0 && index != widget->_tabWidget->currentIndex()) {
					widget->_tabBar->setCurrentIndex(index);
				}
				// Set before the save starts: saveFinished ignores views other than this one, and
				// the result may come during the call.
				widget->_exitSaving = weak;
				// The loop goes on once the save reports success.
				if (!weak->saveBeforeClose(-1, nullptr)) {
					// The save was refused at once, so the exit ends here and the document stays
					// open.
					widget->stopExit();
				}
			} return;
			case Graphics::SavePromptAnswer::DontSave:
				// Its edits go with it, and so do its dialogs.
				widget->_tabWidget->removeTabWithView(weak);
				widget->requestRestartApp();
				return;
			case Graphics::SavePromptAnswer::Closed:
				return;
			}
		});
		if (!shown) {
			_exitAsking = false;
			// Without a prompt the user cannot decide, so the exit is given up rather than the
			// changes.
			stopExit();
		}
		return;
	}
	// The exit state is cleared before the last step; from here Impl::quit handles a refusal by
	// itself.
	_exitPending = false;
	_exitSaving = nullptr;
	if (_exitAction == 2) {
		reStartApp();
	} else if (_exitAction == 1) {
		_impl->quit();
	}
}

void MainWidget::reStartApp() {
	// The timer has no context object and captures nothing, so it fires even if this widget is
	// gone by then.
	QTimer::singleShot(250, [] {
		const auto &services = Main::InstalledServices();
		const auto program = QCoreApplication::applicationFilePath();
		// Qt is given only the program: the options that must come back
		// (working folder, scale) are kept by the launcher.
		const auto arguments = gRestartArguments;
		const auto folder = QCoreApplication::applicationDirPath();
		// The channel is closed before the new process starts, which could otherwise find this one
		// still holding it. It is reopened below if the start fails.
		if (services.closeSingleInstance) {
			services.closeSingleInstance();
		}
		const auto started = services.startDetached
			? services.startDetached(program, arguments, folder)
			: false;
		if (started) {
			if (services.exitForRestart) {
				services.exitForRestart();
			} else {
				QCoreApplication::exit(0);
			}
			return;
		}
		qWarning() << "Failed to restart application:" << program;
		if (services.reopenSingleInstance) {
			services.reopenSingleInstance();
		}
	});
}

// Drops.

void MainWidget::dragEnterEvent(QDragEnterEvent *e) {
	// Each new drag starts a fresh list; dropEvent uses this list instead of reading the event's
	// data again.
	_droppedFiles.clear();
	const auto data = e->mimeData();
	if (data && data->hasUrls()) {
		for (const auto &url : data->urls()) {
			const auto path = url.toLocalFile();
			// An address that is not a local file gives an empty path.
			if (path.isEmpty()) {
				continue;
			}
			const auto info = QFileInfo(path);
			// Only the part after the last dot counts, in any letter case: "Plan.v2.JSON" gives
			// "json" and passes.
			const auto suffix = info.suffix().toLower();
			if (info.exists()
				&& info.isFile()
				&& (suffix == "korvid" || suffix == "json")) {
				_droppedFiles.push_back(path);
			}
		}
	}
	// One usable file is enough to accept the drag. From "a.json", "b.png" and a folder, only
	// "a.json" is kept and later opened.
	if (!_droppedFiles.isEmpty()) {
		e->acceptProposedAction();
	} else {
		e->ignore();
	}
}

void MainWidget::dropEvent(QDropEvent *e) {
	if (_droppedFiles.isEmpty()) {
		e->ignore();
		return;
	}
	// Taking the list leaves the member empty, so the same files cannot be dropped twice and a
	// drag during loading cannot change the list being walked.
	const auto files = base::take(_droppedFiles);
	for (const auto &path : files) {
		loadTemplateFromFile(path, -1, QString());
	}
	e->acceptProposedAction();
}
