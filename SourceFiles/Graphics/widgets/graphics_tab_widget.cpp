/*
 * Keeps a tab bar and a stack of label views in step, and opens, closes and announces documents.
 * Each tab stores the address of its view as a number, and view() turns it back into a pointer
 * once the stack confirms it, so nearly every lookup goes through there. Events of the views are
 * forwarded into shared streams only while their view is current, which lets the rest of the
 * program listen to one object instead of to each view. New documents start from the tab bar or
 * from a popup menu whose printer entry depends on the label the connected printer reports.
 * Dialogs, downloads and the label library are reached through installed services, most of which
 * are checked before use.
 */
#include "Graphics/widgets/graphics_tab_widget.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "Graphics/widgets/label_action.h"
#include "Graphics/widgets/tab_bar.h"
#include "Graphics/widgets/view_services.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/global.h"
#include "crl/crl_main_queue.h"
#include "lang/lang_instance.h"
#include "printing/do_printing.h"
#include "printing/pdp_printer.h"
#include "printing/usb_printer.h"
#include "styles/style_Graphics.h"
#include "styles/style_widgets.h"
#include "ui/plain_text.h"
#include "ui/widgets/label.h"
#include "ui/window_shape.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QSaveFile>
#include <QtCore/QUrl>
#include <QtWidgets/QMenu>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QWidgetAction>

#include <map>

namespace Graphics {
namespace {

constexpr auto kToastDuration = 3000;

// One source shared by all tab widgets, built on first use. While it is empty, PrinterReport asks
// the USB printer itself.
[[nodiscard]] std::function<PrinterLabelReport()> &ReportSource() {
	static auto result = std::function<PrinterLabelReport()>();
	return result;
}

[[nodiscard]] PrinterLabelReport PrinterReport() {
	if (const auto &source = ReportSource()) {
		return source();
	}
	// Without a printer manager this default report is what the caller gets.
	auto result = PrinterLabelReport();
	const auto manager = Ui::Platform::UsbPrinter::getInstance();
	if (!manager) {
		return result;
	}
	auto &connection = manager->connection();
	result.connected = connection.isConnected();
	// A copy taken under the connection's lock; all zero once it ended.
	const auto info = connection.deviceInfo();
	// Keeps the low six bits of the first byte: 0xC0 counts as no error, 0x41 leaves 1.
	result.errorBits = info.bytes[0] & 0x3F;
	result.labelName = Ui::Platform::GetLabelType(info);
	return result;
}

void ShowTabLimitToast() {
	ShowToast(
		Lang::details::Current(lng_tabbar_tab_limits),
		Ui::Toast::Warning,
		kToastDuration);
}

} // namespace

// An empty result means that no usable label is known, and callers test for that. The search for
// "unknown" is case sensitive.
QString IdentifiedLabelName(const PrinterLabelReport &report) {
	if (!report.connected || report.errorBits != 0) {
		return QString();
	}
	return report.labelName.contains("unknown") ? QString() : report.labelName;
}

struct TabWidget::Impl {
	TabWidget *owner = nullptr;
	TabBar::TabBar *tabBar = nullptr;
	// May be null; addTab then creates the plain Scene and View.
	std::shared_ptr<CanvasFactory> factory;
	QStackedWidget *stack = nullptr;
	std::unique_ptr<QMenu> menu;
	// Indexed by int(NewMenuAction) in the helpers below, so the order in which initMenu appends
	// the entries has to match the enum values.
	QVector<QAction*> actions;
	std::map<NewMenuAction, void (TabWidget::*)()> methods;
	rpl::event_stream<NewMenuAction> menuActions;

	// These streams keep no last value: a subscriber hears only what is fired after it joined,
	// which is why currentViewSwitched sends the state of the new view again.
	rpl::event_stream<QList<QGraphicsItem*>> selection;
	rpl::event_stream<int> count;
	rpl::event_stream<QSizeF> labelSize;
	rpl::event_stream<int> undo;
	rpl::event_stream<> viewChanges;
	rpl::event_stream<int> zoom;
	rpl::event_stream<> viewCreated;
	rpl::event_stream<int> itemsCount;
	rpl::event_stream<> currentViewChanged;
	rpl::event_stream<Core::Label> label;

	void initMethods();
	void initMenu();
	void showRecentlyMenuAction(bool shown) {
		actions[int(NewMenuAction::Recently)]->setVisible(shown);
	}
	void showPrinterMenuAction(bool shown) {
		actions[int(NewMenuAction::Printer)]->setVisible(shown);
	}
	// Exactly one of the two entries is shown: the printer's when its label is identified, the
	// recent one otherwise.
	void chooseEntry() {
		const auto identified = !IdentifiedLabelName(PrinterReport()).isEmpty();
		showRecentlyMenuAction(!identified);
		showPrinterMenuAction(identified);
	}
};

void TabWidget::Impl::initMethods() {
	methods.emplace(NewMenuAction::Recently, &TabWidget::newRecentlyLabel);
	methods.emplace(NewMenuAction::Printer, &TabWidget::newPrinterLabel);
	methods.emplace(NewMenuAction::Custom, &TabWidget::newCustomLabel);
	methods.emplace(NewMenuAction::Select, &TabWidget::newSelectLabel);
}

void TabWidget::Impl::initMenu() {
	menu = std::make_unique<QMenu>(owner);
	menu->setAttribute(Qt::WA_TranslucentBackground);
	// The frame and the system shadow are rectangular and would show around the rounded corners.
	menu->setWindowFlags(menu->windowFlags()
		| Qt::FramelessWindowHint
		| Qt::NoDropShadowWindowHint);
	const auto s = [](int value) {
		return QString::number(style::ConvertScale(value));
	};
	Ui::KeepPopupRounded(menu.get(), style::ConvertScale(8));
	// The first arg call fills %1 to %7 in the order given, so s(1) is the border width and s(14)
	// the font size. The second call then fills %8, the only marker left, with the theme colour.
	Ui::SetStyleSheet(menu.get(), QString(
		"QMenu {   background: #FFFFFF;   color: #1F2124;   font-size: %7px;   "
		"border:%1px solid #F7F7F7;   border-radius: %4px;   "
		"padding: %5px %4px %5px %4px;}"
		"QMenu::item {   padding: 0px %3px 0px %3px;   height: %6px;}"
		"QMenu::item:enabled {color: #1F2124 !important;}"
		"QMenu::item:disabled {color: #949596 !important;}"
		"QMenu::item:selected {color: #FFFFFF; background-color: %8;}"
		"QMenu::separator {   height: 1px;   background-color: transparent;    "
		"background-position: center;   background-repeat: no-repeat;   "
		"margin: %2px 0 %2px 0;   border-top: 1.5px dashed #E6EBE9;}"
	).arg(s(1), s(3), s(6), s(8), s(12), s(32), s(14))
		.arg(st::themeColor->c.name(QColor::HexRgb)));
	menu->setFont(st::normalFont);
	menu->addAction(new LabelAction(
		Lang::details::Current(lng_tabbar_menu_title),
		menu.get()));
	const auto entries = std::array<std::pair<NewMenuAction, ushort>, 4>{ {
		{ NewMenuAction::Recently, lng_tabbar_menu_title_recently_label },
		{ NewMenuAction::Printer, lng_tabbar_menu_title_printer_label },
		{ NewMenuAction::Custom, lng_tabbar_menu_title_custom_label },
		{ NewMenuAction::Select, lng_tabbar_menu_title_select_label },
	} };
	for (const auto &[value, key] : entries) {
		const auto action = new QAction(Lang::details::Current(key), menu.get());
		action->setFont(st::normalFont);
		// The click only fires the stream; the subscription in the constructor picks the method to
		// run, and the menu closes after that.
		QObject::connect(action, &QAction::triggered, owner, [=, this, value = value] {
			menuActions.fire_copy(value);
			menu->close();
		});
		menu->addAction(action);
		actions.push_back(action);
	}
	// Hidden until chooseEntry has looked at the printer.
	showPrinterMenuAction(false);
}

// To keep a widget from subscribing to USB events, set the source before creating it: the
// constructor checks it once. Later reports use whichever source is set at that moment.
void TabWidget::SetPrinterReportSource(std::function<PrinterLabelReport()> source) {
	ReportSource() = std::move(source);
}

TabWidget::TabWidget(QWidget *parent, TabBar::TabBar *tabBar)
: RpWidget(parent)
, _impl(std::make_unique<Impl>()) {
	// initMenu uses the owner as the parent of the menu and as the context of its connections, so
	// it must be set first.
	_impl->owner = this;
	_impl->tabBar = tabBar;
	_impl->stack = new QStackedWidget(this);
	_impl->initMethods();
	_impl->initMenu();

	// The printer handlers only queue work on the main thread. The widget may be gone when that
	// work runs, hence the weak pointer checked inside it.
	const auto weak = QPointer<TabWidget>(this);
	if (!ReportSource()) {
		if (const auto manager = Ui::Platform::UsbPrinter::getInstance()) {
			manager->connection().statusChangedEvent.events(
			) | rpl::start_with_next([weak](int) {
				crl::on_main([weak] {
					if (weak) {
						weak->updateMenu();
					}
				});
			}, lifetime());
			manager->usbChangedEvent(
			) | rpl::start_with_next([weak](int value) {
				if (value == 0) {
					crl::on_main([weak] {
						if (weak) {
							weak->updateMenu();
						}
					});
				}
			}, lifetime());
		}
	}

	tabBar->addNewTabEvent(
	) | rpl::start_with_next([this](rpl::empty_value) {
		newLabel();
	}, lifetime());
	tabBar->newMenuEvent(
	) | rpl::start_with_next([this](QPoint point) {
		showMenu(point);
	}, lifetime());
	_impl->menuActions.events(
	) | rpl::start_with_next([this](NewMenuAction action) {
		// An action with no entry in the map is ignored.
		const auto i = _impl->methods.find(action);
		if (i != _impl->methods.end()) {
			(this->*(i->second))();
		}
	}, lifetime());
	tabBar->currentChangedEvent(
	) | rpl::start_with_next([this](int index) {
		// The index can belong to a tab whose view is not in the stack yet; view() returns null
		// then and nothing switches.
		if (const auto shown = view(index)) {
			_impl->stack->setCurrentWidget(shown);
			shown->setFocus(Qt::OtherFocusReason);
		}
	}, lifetime());
	tabBar->removeTabRequested(
	) | rpl::start_with_next([this](int index) {
		closeRequested(index);
	}, lifetime());
	tabBar->editTabNameRequested(
	) | rpl::start_with_next([this](int index) {
		renameRequested(index);
	}, lifetime());

	// Listening to the stack rather than to the tab bar means the state is sent once the new view
	// is really on show.
	connect(_impl->stack, &QStackedWidget::currentChanged, this, [this](int) {
		currentViewSwitched();
	});
}

TabWidget::~TabWidget() {
	_tabClosed.fire_done();
}

void TabWidget::setCanvasFactory(std::shared_ptr<CanvasFactory> factory) {
	_impl->factory = std::move(factory);
}

void TabWidget::addTab(
		const QString &name,
		std::shared_ptr<Graphics::Template> header,
		const nlohmann::json &document) {
	const auto factory = _impl->factory;
	Scene *scene = nullptr;
	View *created = nullptr;
	if (factory) {
		scene = factory->createScene(header);
		created = factory->createView(this, scene);
	} else {
		scene = new Scene(header);
		created = new View(this, gsl::not_null<Scene*>(scene));
	}
	const auto bar = _impl->tabBar;
	const auto index = bar->addTab(name);
	// view() reads this number back, so the address must be stored before anything looks the tab
	// up.
	bar->setTabData(index, QVariant::fromValue(quint64(quintptr(created))));
	bar->setTabEditButtonVisible(index, created->editorKind != 2);
	// The view joins the stack only below, so a change event raised here finds no view; the
	// explicit setCurrentWidget call does the switch.
	bar->setCurrentIndex(index);

	_impl->stack->addWidget(created);
	_impl->stack->setCurrentWidget(created);

	// Runs before the forwarding below is set up, so events fired during the initial load do not
	// pass through it.
	scene->init(document, 1.f, 0);
	if (factory) {
		factory->afterSceneInit(scene);
	}
	created->setFocus(Qt::OtherFocusReason);

	const auto current = [=, this] { return currentView() == created; };
	// Subscribes for the lifetime of the view and drops events while another tab is current. The
	// stream is captured by reference and belongs to Impl, not to the view.
	const auto forward = [=](auto producer, auto &stream) {
		std::move(producer) | rpl::start_with_next([=, &stream](auto value) {
			if (current()) {
				stream.fire(std::move(value));
			}
		}, created->lifetime());
	};
	forward(created->selectedChanges(), _impl->selection);
	forward(created->itemsNumsChanged(), _impl->itemsCount);
	forward(created->undoChanges(), _impl->undo);
	forward(created->viewChanges(), _impl->viewChanges);
	forward(created->labelSizeChanged(), _impl->labelSize);
	forward(created->zoomValueChanged(), _impl->zoom);
	header->labelChanged(
	) | rpl::start_with_next([=, this](const Core::Label &label) {
		// The index is searched for on each change, because it shifts when an earlier tab is
		// closed. The tab text follows the label even in the background, while the label stream
		// fires for the current view alone.
		for (auto i = 0; i != count(); ++i) {
			if (view(i) == created) {
				setTabText(i, label.templateName);
			}
		}
		if (current()) {
			_impl->label.fire_copy(label);
		}
	}, created->lifetime());

	// Announced last, when the tab, the stack and the scene are all ready for listeners.
	_impl->count.fire(count());
	_impl->viewCreated.fire({});
}

void TabWidget::removeTab(int index) {
	// Must come before the tab is removed, since the address of the view goes away with the tab
	// data.
	const auto removed = view(index);
	_impl->tabBar->removeTab(index);
	if (removed) {
		// Taking a widget out of a QStackedWidget does not delete it; that happens at the end of
		// this method.
		_impl->stack->removeWidget(removed);
	}
	if (const auto now = view(currentIndex())) {
		_impl->stack->setCurrentWidget(now);
	}
	_impl->count.fire(count());
	if (removed) {
		removed->notifyDocumentClosing();
		// Deletion is deferred because the call can come from the view's own save callback, which
		// must return first.
		removed->deleteLater();
	}
}

// For callers that waited and can no longer rely on an index. A view that is already gone from the
// tabs is ignored.
void TabWidget::removeTabWithView(View *shown) {
	for (auto i = 0; i != count(); ++i) {
		if (view(i) == shown) {
			removeTab(i);
			return;
		}
	}
}

bool TabWidget::isOpened(int id) const {
	return getOpenedIndex(id) >= 0;
}

// Either id of a document matches, and the first matching tab wins; -1 means not open.
int TabWidget::getOpenedIndex(int id) const {
	for (auto i = 0; i != count(); ++i) {
		if (const auto shown = view(i)) {
			const auto header = shown->Template();
			if (header->templateId == id || header->recordId == id) {
				return i;
			}
		}
	}
	return -1;
}

int TabWidget::count() const {
	return _impl->tabBar->count();
}

int TabWidget::currentIndex() const {
	return _impl->tabBar->currentIndex();
}

QString TabWidget::tabText(int index) const {
	return _impl->tabBar->tabText(index);
}

QString TabWidget::currentTabText() const {
	return tabText(currentIndex());
}

void TabWidget::setTabText(int index, const QString &text) {
	_impl->tabBar->setTabText(index, text);
}

// Returns null for an index out of range, for tab data that is missing or zero, and for a view
// that has not entered the stack or has left it.
View *TabWidget::view(int index) const {
	if (index < 0 || index >= count()) {
		return nullptr;
	}
	const auto data = _impl->tabBar->tabData(index);
	auto ok = false;
	const auto value = data.toULongLong(&ok);
	if (!ok || !value) {
		return nullptr;
	}
	const auto result = reinterpret_cast<View*>(quintptr(value));
	// Only a view this widget's stack holds is a view.
	return (_impl->stack->indexOf(result) >= 0) ? result : nullptr;
}

View *TabWidget::currentView() const {
	return view(currentIndex());
}

// Not a plain query: it also shows the warning when the limit is reached, so call it only when a
// new document is really wanted.
bool TabWidget::tabLimitReached() const {
	if (count() >= kTabLimit) {
		ShowTabLimitToast();
		return true;
	}
	return false;
}

void TabWidget::closeRequested(int index) {
	const auto shown = view(index);
	if (!shown) {
		return;
	}
	if (shown->closingAfterSave) {
		// Its save is under way: the tab closes once it is saved.
		return;
	}
	const auto header = shown->Template();
	_tabClosed.fire({ header->templateKind, header->templateId });
	if (shown->editorKind != 2 && !shown->alreadySaved()) {
		const auto &services = InstalledViewServices();
		// With no way to ask, the tab stays open and the unsaved changes are kept.
		if (!services.askToSave) {
			return;
		}
		// The answer can arrive much later, after the view was closed in some other way.
		const auto weak = QPointer<View>(shown);
		services.askToSave(
			Lang::details::Current(lng_save_template_title),
			Lang::details::Current(lng_save_file_desc1).arg(
				header->templateName()),
			Lang::details::Current(lng_save),
			Lang::details::Current(lng_save_not),
			[=, this](SavePromptAnswer answer) {
				if (!weak) {
					return;
				}
				// Finds the tab again by its view: if tab 3 asked and tab 1 was closed meanwhile,
				// the index is now 2.
				const auto now = [&] {
					for (auto i = 0; i != count(); ++i) {
						if (view(i) == weak.data()) {
							return i;
						}
					}
					return -1;
				}();
				if (now < 0) {
					return;
				}
				switch (answer) {
				case SavePromptAnswer::Save: {
					// The tab goes once the save settled; a failed one
					// keeps it.
					const auto tabs = QPointer<TabWidget>(this);
					// The callback looks the tab up by view once more, since the save may take
					// time and the indexes can move again.
					weak->saveBeforeClose(now, [=](bool saved) {
						if (saved && tabs && weak) {
							tabs->removeTabWithView(weak.data());
							tabs->homeIfEmpty();
						}
					});
				} break;
				case SavePromptAnswer::DontSave:
					removeTab(now);
					homeIfEmpty();
					break;
				// Dismissing the prompt changes nothing; the tab stays with its edits.
				case SavePromptAnswer::Closed:
					break;
				}
			});
		return;
	}
	removeTab(index);
	homeIfEmpty();
}

void TabWidget::renameRequested(int index) {
	const auto shown = view(index);
	if (!shown) {
		return;
	}
	if (const auto &rename = InstalledViewServices().showRenameLabel) {
		rename(index, shown->Template()->label().templateName);
	}
}

void TabWidget::homeIfEmpty() {
	if (!_impl->tabBar->count()) {
		_impl->tabBar->homeClicks(true, false);
	}
}

// Sends the state of the newly shown view to listeners that may still hold that of the previous
// one. With no current view nothing is sent.
void TabWidget::currentViewSwitched() {
	const auto shown = currentView();
	if (!shown) {
		return;
	}
	_impl->currentViewChanged.fire({});
	_impl->viewChanges.fire({});
	_impl->selection.fire(shown->Scene()->selectedItemList(false));
	_impl->itemsCount.fire(int(shown->items().size()));
	const auto header = shown->Template();
	_impl->labelSize.fire(QSizeF(header->width(), header->height()));
}

void TabWidget::resizeEvent(QResizeEvent *e) {
	RpWidget::resizeEvent(e);
	_impl->tabBar->resizeToWidth(width());
	// The stack fills the whole widget; the tab bar only takes over its width.
	_impl->stack->setGeometry(0, 0, width(), height());
}

// The new-label menu.

void TabWidget::closeMenu() {
	_impl->menu->close();
}

QMenu *TabWidget::menu() const {
	return _impl->menu.get();
}

QList<QAction*> TabWidget::menuActions() const {
	return QList<QAction*>(_impl->actions.begin(), _impl->actions.end());
}

// A hidden menu needs no update, as showMenu chooses the entry each time before it pops up.
void TabWidget::updateMenu() {
	if (_impl->menu->isVisible()) {
		_impl->chooseEntry();
	}
}

void TabWidget::showMenu(QPoint point) {
	if (_impl->menu->isVisible() || _impl->menu->isActiveWindow()) {
		_impl->menu->close();
	}
	_impl->chooseEntry();
	_impl->menu->popup(point);
}

// Picks the start by context: the cable editor for a current view of editor kind 2 while the home
// page is hidden, a label like the current one if a view is open, and otherwise the label list or
// the home page, depending on recent templates.
void TabWidget::newLabel() {
	if (tabLimitReached()) {
		return;
	}
	const auto &services = InstalledViewServices();
	const auto shown = currentView();
	if (shown && shown->editorKind == 2 && !services.homePageShown()) {
		if (services.openCableEditor) {
			services.openCableEditor();
		}
		return;
	}
	if (shown) {
		auto label = shown->Scene()->currentLabel();
		// Clears the name in a copy, so the open document keeps its own.
		label.templateName = QString();
		Global::notifyCreateLabelChanged(label);
		_impl->tabBar->homeClicks(false, false);
		return;
	}
	// A missing service counts as no recent templates and leads to the label list.
	const auto recent = services.recentTemplatesCount
		? services.recentTemplatesCount()
		: 0;
	if (!recent) {
		if (services.showLabelList) {
			services.showLabelList();
		}
	} else {
		if (services.addDefaultNewTable) {
			services.addDefaultNewTable();
		}
		_impl->tabBar->homeClicks(false, false);
	}
}

void TabWidget::newRecentlyLabel() {
	if (tabLimitReached()) {
		return;
	}
	// Settings are read only once the application is launched; before that, or with no stored id,
	// the default label is used.
	const auto id = Core::IsAppLaunched()
		? Core::App().settings().installedLabel()
		: QString();
	auto label = id.isEmpty()
		? Global::defaultLabel()
		: Global::getLabelById(id, false);
	label.templateName = QString();
	Global::notifyCreateLabelChanged(label);
}

void TabWidget::newPrinterLabel() {
	const auto report = PrinterReport();
	// A disconnected printer gives an empty name, which passes the next check and stops at the
	// empty name below.
	const auto loaded = report.connected ? report.labelName : QString();
	// These names end the call silently, before the tab limit could show its warning.
	if (loaded.contains("unknown") || loaded.startsWith("@#")) {
		return;
	}
	if (tabLimitReached()) {
		return;
	}
	const auto name = IdentifiedLabelName(report);
	if (name.isEmpty()) {
		qDebug() << "Label name is empty";
		return;
	}
	// An empty labelName marks a label that is not stored locally; only then are its details
	// requested.
	auto stored = Global::getLabelByName(name);
	if (!stored.labelName.isEmpty()) {
		stored.templateName = QString();
		Global::notifyCreateLabelChanged(stored);
		return;
	}
	const auto &services = InstalledViewServices();
	if (!services.requestLabelDetail) {
		return;
	}
	// Shared, so that every copy of done sees the same closing function. It is cleared after its
	// first call, and a later done has no effect.
	const auto dismiss = services.showLoading
		? std::make_shared<std::function<void()>>(services.showLoading(this))
		: std::make_shared<std::function<void()>>();
	const auto done = [dismiss] {
		if (*dismiss) {
			(*dismiss)();
			*dismiss = nullptr;
		}
	};
	services.requestLabelDetail(name, [=](std::optional<Core::Label> detail) {
		if (!detail) {
			done();
			ShowToast(
				Lang::details::Current(lng_check_label_not_found),
				Ui::Toast::Fail,
				kToastDuration);
			return;
		}
		auto record = *detail;
		const auto url = QUrl(record.previewUrl, QUrl::StrictMode);
		const auto &services = InstalledViewServices();
		const auto fail = [=] {
			done();
			ShowToast(
				Lang::details::Current(lng_switch_label_download_fail),
				Ui::Toast::Fail,
				kToastDuration);
		};
		// A malformed address has an empty scheme and fails here too, before any file is opened.
		if (url.scheme() != "https" || !services.download) {
			fail();
			return;
		}
		// Set before the record is stored, so the saved label already points to its preview.
		record.previewLocalPath = Global::labelPreviewCanonicalPath(
			record.previewUrl);
		// The preview lands in a temporary file renamed into place only
		// once the download completed.
		const auto file = std::make_shared<QSaveFile>(record.previewLocalPath);
		if (!file->open(QIODevice::WriteOnly)) {
			fail();
			return;
		}
		// The handlers share ownership of the file, which keeps it alive until the last of them is
		// released.
		services.download(record.previewUrl, DownloadHandlers{
			.chunk = [=](const QByteArray &chunk) {
				if (!chunk.isEmpty() && file->isOpen()) {
					file->write(chunk);
				}
			},
			.finished = [=] {
				// commit also fails if an earlier write did, so a damaged preview is never stored
				// along with the label.
				if (!file->commit()) {
					fail();
					return;
				}
				Global::cacheLabel(record);
				Global::insertOrReplaceLabel(record);
				done();
				// The stored record keeps its template name; only the copy for the new document is
				// blanked.
				auto created = record;
				created.templateName = QString();
				Global::notifyCreateLabelChanged(created);
			},
			.failed = [=] {
				// After cancelWriting, commit throws the temporary file away and leaves an
				// existing preview at that path untouched.
				file->cancelWriting();
				file->commit();
				fail();
			},
		});
	});
}

void TabWidget::newCustomLabel() {
	if (tabLimitReached()) {
		return;
	}
	// Starting values, 50 by 20, handed to the create dialog; no document is opened here.
	auto record = Core::Label();
	record.isCustom = true;
	record.labelName = Lang::details::Current(lng_new_label_custom);
	record.width = 50.f;
	record.height = 20.f;
	record.labelType = 2;
	if (const auto &show = InstalledViewServices().showCreateLabel) {
		show(record);
	}
}

void TabWidget::newSelectLabel() {
	if (tabLimitReached()) {
		return;
	}
	if (const auto &show = InstalledViewServices().showLabelLibrary) {
		show(false);
	}
}

// Streams.

rpl::producer<QList<QGraphicsItem*>> TabWidget::selectedChanges() const {
	return _impl->selection.events();
}

// Fires after a tab is added, and on removal before the removed view is told that it is closing.
rpl::producer<int> TabWidget::countChanged() const {
	return _impl->count.events();
}

rpl::producer<QSizeF> TabWidget::labelSizeChanged() const {
	return _impl->labelSize.events();
}

rpl::producer<int> TabWidget::undoChanges() const {
	return _impl->undo.events();
}

rpl::producer<> TabWidget::viewChanges() const {
	return _impl->viewChanges.events();
}

rpl::producer<int> TabWidget::zoomValueChanged() const {
	return _impl->zoom.events();
}

rpl::producer<> TabWidget::viewCreated() const {
	return _impl->viewCreated.events();
}

rpl::producer<int> TabWidget::itemsNumsChanged() const {
	return _impl->itemsCount.events();
}

rpl::producer<> TabWidget::currentViewChanged() const {
	return _impl->currentViewChanged.events();
}

// Carries label edits of the current view only; switching tabs does not fire it.
rpl::producer<Core::Label> TabWidget::labelChanged() const {
	return _impl->label.events();
}

// The tuple holds the template kind first, then the template id.
rpl::producer<std::tuple<int, int>> TabWidget::tabClosedEvent() const {
	return _tabClosed.events();
}

} // namespace Graphics
