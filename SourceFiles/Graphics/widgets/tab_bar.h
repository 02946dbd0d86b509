#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QVariant>

class QHBoxLayout;

namespace Ui {
class IconButton;
} // namespace Ui

namespace TabBar {

class TabBarWidget;

// The add-tab and the new-label menu buttons of the tab strip.
class RightPanel : public Ui::RpWidget {
public:
	explicit RightPanel(QWidget *parent);
	~RightPanel();

	[[nodiscard]] rpl::producer<> addNewTabEvent() const;
	[[nodiscard]] rpl::producer<QPoint> newMenuEvent() const;

	[[nodiscard]] Ui::IconButton *addButton() const;
	[[nodiscard]] Ui::IconButton *menuButton() const;
	[[nodiscard]] bool hovered() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void enterEventHook(QEnterEvent *e) override;
	void leaveEventHook(QEvent *e) override;

private:
	void prepare();
	void refreshHoverLater();

	object_ptr<Ui::IconButton> _add;
	object_ptr<Ui::IconButton> _menu;
	rpl::event_stream<> _addTab;
	rpl::event_stream<QPoint> _newMenu;
	bool _hovered = false;

};

// The strip along the top of the editor: the home button, the document
// tabs and the add-tab and new-label menu buttons.
class TabBar : public Ui::RpWidget {
public:
	// True once a document tab was added during this run.
	static bool isInited;

	explicit TabBar(Ui::RpWidget *parent);
	~TabBar();

	[[nodiscard]] rpl::producer<> addNewTabEvent() const;
	[[nodiscard]] rpl::producer<QPoint> newMenuEvent() const;
	[[nodiscard]] rpl::producer<int> currentChangedEvent() const;
	[[nodiscard]] rpl::producer<int> removeTabRequested() const;
	[[nodiscard]] rpl::producer<int> editTabNameRequested() const;

	int addTab(const QString &text);
	[[nodiscard]] int count() const;
	[[nodiscard]] int currentIndex() const;
	void removeTab(int index);
	void setTabText(int index, const QString &text);
	[[nodiscard]] QString tabText(int index) const;
	void setTabData(int index, const QVariant &data);
	[[nodiscard]] QVariant tabData(int index) const;
	void setTabEditButtonVisible(int index, bool visible);
	void setCurrentIndex(int index);

	void homeClicks(bool showHome, bool reload);
	[[nodiscard]] bool homePageShown() const;

	[[nodiscard]] TabBarWidget *tabBarWidget() const;
	[[nodiscard]] RightPanel *rightPanel() const;
	[[nodiscard]] Ui::IconButton *homeButton() const;

	// The home button's width for a text of the width.
	[[nodiscard]] static QSize HomeButtonSize(int textWidth);

protected:
	void paintEvent(QPaintEvent *e) override;

private:
	void prepare();

	object_ptr<QHBoxLayout> _layout;
	object_ptr<TabBarWidget> _tabs;
	object_ptr<RightPanel> _right;
	object_ptr<Ui::IconButton> _home;
	rpl::event_stream<int> _currentChanged;
	bool _homePage = true;

};

} // namespace TabBar
