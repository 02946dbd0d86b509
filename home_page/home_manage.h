#pragma once

#include "home_page/manage_template.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QTimer>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <vector>

class QGridLayout;
class QScrollArea;

namespace Ui {
class SearchLineEdit;
} // namespace Ui

namespace Graphics {

class HomePage;

// The administrators' page of configurable industry templates: a search
// field over a grid of cards; a card opens its template for configuration.
class Manage : public QWidget {
public:
	class ManageItem;

	explicit Manage(QWidget *parent);
	~Manage();

	void setHomePage(HomePage *page);

	// Entries may come from any thread.
	void addItem(Util::ManageTemplate::TemplateListItem item);
	void clearItems(bool reload, QString text);
	void doDelayedWork();
	void refreshItemBg(int templateId, QString path);

	[[nodiscard]] Util::ManageTemplate &manageTemplate();
	[[nodiscard]] int itemCount() const;
	[[nodiscard]] ManageItem *item(int index) const;
	[[nodiscard]] QPoint cellOf(int index) const;
	[[nodiscard]] Ui::SearchLineEdit *searchField() const;

	// Columns of cards for a content width.
	[[nodiscard]] static int ColumnsFor(int contentWidth);

protected:
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;

private:
	void placeItem(Util::ManageTemplate::TemplateListItem item);

	Util::ManageTemplate _manageTemplate;
	QTimer _delayTimer;
	object_ptr<Ui::SearchLineEdit> _search;
	QWidget *_content = nullptr;
	QGridLayout *_grid = nullptr;
	QScrollArea *_scroll = nullptr;
	HomePage *_homePage = nullptr;
	std::vector<ManageItem*> _items;
	// Loads started and not ended, and how many of them a later load
	// superseded: their entries are dropped.
	int _runningLoads = 0;
	int _supersededLoads = 0;
	rpl::lifetime _lifetime;

};

class Manage::ManageItem : public QWidget {
public:
	ManageItem(Util::ManageTemplate::TemplateListItem item, QWidget *parent);
	~ManageItem();

	// Fetches the template and opens it in a tab; done runs later, with
	// whether it opened, while the card lives.
	void open(std::function<void(bool opened)> done);
	void loadBg(QString path);
	void refreshBg();

	[[nodiscard]] const Util::ManageTemplate::TemplateListItem &item() const;
	[[nodiscard]] bool opened() const;
	[[nodiscard]] QString sizeText() const;
	[[nodiscard]] bool separatorShown() const;
	[[nodiscard]] QString previewPath() const;
	// The picture shown, and whether its preview is still being read.
	[[nodiscard]] QPixmap preview() const;
	[[nodiscard]] bool previewPending() const;

	// How a press opens the template; the page's own by default.
	static void SetOpener(std::function<bool(ManageItem*)> opener);

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;

private:
	bool openFetched(bool fetched);
	void openDone(bool opened);
	void showPreview(QImage image);

	bool _opened = false;
	bool _closeWatched = false;
	QWidget *_previewArea = nullptr;
	Ui::PlainLabel *_preview = nullptr;
	Ui::PlainLabel *_name = nullptr;
	Ui::PlainLabel *_size = nullptr;
	Ui::PlainLabel *_labelName = nullptr;
	Ui::PlainLabel *_separator = nullptr;
	QString _normalStyle;
	QString _hoverStyle;
	QString _bgPath;
	// Previews are read off the GUI thread through the picture reader at
	// the size the card draws; only the newest read is shown.
	std::shared_ptr<int> _previewRead;
	bool _previewPending = false;
	Util::ManageTemplate::TemplateListItem _item;
	rpl::lifetime _lifetime;

};

} // namespace Graphics
