#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/rp_widget.h"

#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionTab>
#include <QtWidgets/QTabBar>

#include <map>
#include <memory>

class QPainterPath;

namespace TabBar {

// 0 normal, 1 the pointer is over the button.
enum class TabButtonState : int {
	Normal = 0,
	Over = 1,
};

// A tab option that carries the tab's buttons.
class TabBarWidgetStyleOption : public QStyleOptionTab {
public:
	enum {
		Type = 4,
		Version = 5,
	};

	TabBarWidgetStyleOption();
	// A tab option that Qt filled, as this type.
	explicit TabBarWidgetStyleOption(const QStyleOptionTab &tab);

	quint8 delimiter = 0;
	QRect closeRect;
	QRect editRect;
	TabButtonState closeState = TabButtonState::Normal;
	TabButtonState editState = TabButtonState::Normal;
	bool editVisible = true;

	// The option as this type, or null.
	[[nodiscard]] static const TabBarWidgetStyleOption *Cast(
		const QStyleOption *option);
};

// The look of the document tabs.
class TabBarWidgetStyle : public QProxyStyle {
public:
	enum SubElementExt {
		CloseButton = 1000,
		EditButton = 1001,
	};

	// The home page shows: no tab looks selected.
	static bool isHomePageView;

	TabBarWidgetStyle();

	void drawControl(
		ControlElement element,
		const QStyleOption *option,
		QPainter *painter,
		const QWidget *widget = nullptr) const override;
	QRect subElementRect(
		SubElement element,
		const QStyleOption *option,
		const QWidget *widget) const override;

	[[nodiscard]] QRect subElementExtRect(
		SubElementExt which,
		int index,
		const QWidget *widget) const;

	// A button's rectangle in a tab's rectangle; null for another value.
	[[nodiscard]] static QRect ButtonRect(const QRect &tab, int which);
	// The label's rectangle in a tab's rectangle.
	[[nodiscard]] static QRect TextRect(const QRect &tab);
	// Whether a tab of the rectangle shows its label.
	[[nodiscard]] static bool ShowsLabel(const QRect &tab);
	// The font of the titles, and the least width of a tab whose title
	// still shows its first letters.
	[[nodiscard]] static QFont LabelFont();
	[[nodiscard]] static int LeastWidth(const QString &text);
	// A title as a tab of the text room shows it: whole where it fits,
	// else its first letters, an ellipsis and as much of its end as fits,
	// so that "label1" and "label10" stay told apart.
	[[nodiscard]] static QString ShownTitle(const QString &text, int room);

	[[nodiscard]] static QPainterPath getSelectedShape(const QRectF &rect);
	[[nodiscard]] static QPainterPath getHoveredShape(const QRectF &rect);

private:
	void drawTabBarTab(
		const TabBarWidgetStyleOption *option,
		QPainter *painter,
		const QWidget *widget) const;
	void drawTabBarTabDelimiter(
		const TabBarWidgetStyleOption *option,
		QPainter *painter) const;
	void drawTabBarTabShape(
		const QStyleOption *option,
		QPainter *painter,
		const QWidget *widget) const;
	void drawTabBarTabLabel(
		const QStyleOption *option,
		QPainter *painter,
		const QWidget *widget) const;

};

// The row of document tabs: a close button on every tab and a rename
// button on the selected one, both drawn by the widget itself.
class TabBarWidget : public Ui::RpWidgetBase<QTabBar> {
public:
	explicit TabBarWidget(QWidget *parent);
	~TabBarWidget();

	[[nodiscard]] QSize tabSizeHint(int index) const override;
	[[nodiscard]] QSize minimumTabSizeHint(int index) const override;
	[[nodiscard]] QSize minimumSizeHint() const override;

	void setTabEditButtonVisible(int index, bool visible);
	[[nodiscard]] bool tabEditButtonVisible(int index) const;
	void setHomePageState(bool home);

	[[nodiscard]] TabButtonState closeState(int index) const;
	[[nodiscard]] TabButtonState editState(int index) const;
	[[nodiscard]] int pressIndex() const;
	// The option the widget paints a tab's buttons with; `hovered` is the
	// tab under the pointer, or -1.
	[[nodiscard]] TabBarWidgetStyleOption tabOption(
		int index,
		int hovered) const;

	[[nodiscard]] rpl::producer<int> removeTabRequested() const;
	[[nodiscard]] rpl::producer<int> editTabNameRequested() const;
	[[nodiscard]] rpl::producer<int> pressEvents() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;
	void mouseReleaseEvent(QMouseEvent *e) override;
	void leaveEventHook(QEvent *e) override;
	void tabInserted(int index) override;
	void tabRemoved(int index) override;

private:
	struct Impl;

	[[nodiscard]] int hitCloseBtnTest(const QPoint &point) const;
	[[nodiscard]] int hitEditBtnTest(const QPoint &point) const;
	void updateButtonStates(const QPoint &point);
	void updateCursorAt(const QPoint &point);

	const std::unique_ptr<Impl> _impl;
	rpl::event_stream<int> _presses;

};

} // namespace TabBar
