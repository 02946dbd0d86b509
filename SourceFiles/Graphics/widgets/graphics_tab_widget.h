#pragma once

#include "core/label.h"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/rp_widget.h"

#include <QtCore/QList>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <tuple>

class QGraphicsItem;
class QMenu;
class QAction;

namespace TabBar {
class TabBar;
} // namespace TabBar

namespace Graphics {

class Scene;
class Template;
class View;

// The entries of the new-label menu; the values key the action table.
enum class NewMenuAction : int {
	Recently = 0,
	Printer = 1,
	Custom = 2,
	Select = 3,
};

// Builds the scene and the view of a document for an editor chrome.
class CanvasFactory {
public:
	virtual ~CanvasFactory() = default;

	[[nodiscard]] virtual Scene *createScene(
		std::shared_ptr<Graphics::Template> header) = 0;
	[[nodiscard]] virtual View *createView(QWidget *parent, Scene *scene) = 0;
	virtual void afterSceneInit(Scene *scene) = 0;
};

// The printer's report of the loaded label stock: a copy of its status
// taken under the printer link's lock.
struct PrinterLabelReport {
	bool connected = false;
	// The low six bits of the status's first byte.
	int errorBits = 0;
	QString labelName;
};

// The name of the identified label, or empty: connected, no error bits and
// no "unknown" in the name.
[[nodiscard]] QString IdentifiedLabelName(const PrinterLabelReport &report);

// The open label documents: one view per tab, kept in step with the tab
// strip; the streams of whichever view is current, the new-label menu.
class TabWidget : public Ui::RpWidget {
public:
	static constexpr auto kTabLimit = 10;

	TabWidget(QWidget *parent, TabBar::TabBar *tabBar);
	~TabWidget();

	void setCanvasFactory(std::shared_ptr<CanvasFactory> factory);
	void addTab(
		const QString &name,
		std::shared_ptr<Graphics::Template> header,
		const nlohmann::json &document);
	void removeTab(int index);
	void removeTabWithView(View *view);

	[[nodiscard]] bool isOpened(int id) const;
	[[nodiscard]] int getOpenedIndex(int id) const;
	[[nodiscard]] int count() const;
	[[nodiscard]] int currentIndex() const;
	[[nodiscard]] QString tabText(int index) const;
	[[nodiscard]] QString currentTabText() const;
	void setTabText(int index, const QString &text);
	[[nodiscard]] View *view(int index) const;
	[[nodiscard]] View *currentView() const;

	// The new-label menu.
	void closeMenu();
	[[nodiscard]] QMenu *menu() const;
	[[nodiscard]] QList<QAction*> menuActions() const;
	// Chooses between the recent-label and the printer-label entry.
	void updateMenu();
	void showMenu(QPoint point);
	void newLabel();
	void newRecentlyLabel();
	void newPrinterLabel();
	void newCustomLabel();
	void newSelectLabel();
	// Where the printer's report comes from; the printer link's by default.
	static void SetPrinterReportSource(std::function<PrinterLabelReport()> source);

	// Streams of the current document.
	[[nodiscard]] rpl::producer<QList<QGraphicsItem*>> selectedChanges() const;
	[[nodiscard]] rpl::producer<int> countChanged() const;
	[[nodiscard]] rpl::producer<QSizeF> labelSizeChanged() const;
	[[nodiscard]] rpl::producer<int> undoChanges() const;
	[[nodiscard]] rpl::producer<> viewChanges() const;
	[[nodiscard]] rpl::producer<int> zoomValueChanged() const;
	[[nodiscard]] rpl::producer<> viewCreated() const;
	[[nodiscard]] rpl::producer<int> itemsNumsChanged() const;
	[[nodiscard]] rpl::producer<> currentViewChanged() const;
	[[nodiscard]] rpl::producer<Core::Label> labelChanged() const;
	[[nodiscard]] rpl::producer<std::tuple<int, int>> tabClosedEvent() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	struct Impl;

	void closeRequested(int index);
	void renameRequested(int index);
	void homeIfEmpty();
	void currentViewSwitched();
	[[nodiscard]] bool tabLimitReached() const;

	const std::unique_ptr<Impl> _impl;
	rpl::event_stream<std::tuple<int, int>> _tabClosed;

};

} // namespace Graphics
