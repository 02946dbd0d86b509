#pragma once

#include "core/graphics_type.h"
#include "core/label.h"
#include "editor_bars/right_bar_config.h"
#include "gsl/gsl"
#include "panels/page.h"
#include "panels/property_change.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSizeF>

#include <tuple>

class QStackedWidget;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Ui {
class ButtonGroup;
class PushButton;
} // namespace Ui

namespace RightBar {

class LabelInfo;
class RightBar;

// The general editor's panel: every page.
[[nodiscard]] Config GeneralConfig();
// The cable-label editor's panel: label settings and text, sizes to 150.
[[nodiscard]] Config CableConfig();

// The title of a page type; the spreadsheet page takes the bound kind.
[[nodiscard]] QString PageTitle(int type, Core::GraphicsType excelKind);

// The two tabs above the pages: "Label" and the page shown last.
class RightBarTileBar : public Ui::RpWidget {
public:
	explicit RightBarTileBar(RightBar *parent);

	[[nodiscard]] int currentPageType() const {
		return _currentPageType;
	}
	[[nodiscard]] int lastPageType() const {
		return _lastPageType;
	}
	[[nodiscard]] QString currentPageTitle() const;
	void setCurrentPageType(int type, bool fromTab);

	[[nodiscard]] Ui::PushButton *labelTab() const;
	[[nodiscard]] Ui::PushButton *pageTab() const;
	// The indicator's rectangle as painted.
	[[nodiscard]] QRect indicatorRect() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void initTitleBar();
	void updateLayout();

	object_ptr<Ui::ButtonGroup> _group;
	object_ptr<Ui::PushButton> _labelTab;
	object_ptr<Ui::PushButton> _pageTab;
	int _currentPageType = 0;
	int _lastPageType = 0;
	RightBar *_bar = nullptr;

};

// The property panel: one page per configured page type in a stack, the
// title bar, and the converter every page edits through. A selection shows
// the page of its first element's kind, wrapped in the spreadsheet or
// serial-number page for bound elements, or the label settings page.
class RightBar : public Ui::RpWidget {
public:
	RightBar(QWidget *parent, Config config);
	~RightBar();

	void onSelectedItemsChanged(QList<QGraphicsItem*> items);
	void onSelectedSceneChanged(gsl::not_null<Graphics::Scene*> scene);
	void setLabel(Core::Label label);
	void setLabelSize(const QSizeF &size);
	void setExcelPreviewContent(const QString &text);
	void setExcelCodeType(Core::GraphicsType type, int codeType);

	[[nodiscard]] rpl::producer<std::tuple<int, Core::Label>>
	labelInfoChangeEvent() const;
	[[nodiscard]] LabelInfo *labelInfoPage();
	[[nodiscard]] PropertyChange *propertyChange();
	[[nodiscard]] Page *getPage(int type) const;
	[[nodiscard]] const Config &config() const {
		return _config;
	}

	void setCurrentPage(int type, bool updateTitle);
	void setCurrentPage(Page *page, bool updateTitle);
	[[nodiscard]] int currentPageType() const {
		return _currentPageType;
	}
	[[nodiscard]] Page *currentPage() const;
	[[nodiscard]] RightBarTileBar *titleBar() const;
	[[nodiscard]] QStackedWidget *pageStack() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void initPages();
	template <typename PageClass, typename ...Args>
	Page *createPage(QWidget *parent, Args &&...args);
	void registerPage(Page *page);
	// Binds the page of the scene's selection again once the events of
	// this turn are done.
	void queueSelectionRefresh();

	int _currentPageType = 0;
	Config _config;
	QPointer<Graphics::Scene> _scene;
	bool _refreshQueued = false;
	rpl::lifetime _sceneLifetime;
	object_ptr<QStackedWidget> _pageStack;
	QMap<int, Page*> _pages;
	PropertyChange _propertyChange;
	object_ptr<RightBarTileBar> _titleBar;

};

} // namespace RightBar
