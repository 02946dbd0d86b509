#pragma once

#include "dialogs/dialog_content.h"
#include "dialogs/label/industry_template_size.h"
#include "home_page/home_page.h"
#include "network/data_login.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/image/image_decoder.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class FlowLayout;
class QGridLayout;
class QHBoxLayout;
class QScrollArea;
class QVBoxLayout;
class TemplateUtil;

namespace Ui {
class IconButton;
class IconButtonOld;
class PushButton;
class SearchLineEdit;
} // namespace Ui

namespace Dialog {

// The editor's "Open" box: the user's local and cloud templates and the
// industry catalogue as cards, searched and filtered; a card opens its
// template in a new tab, or brings forward the tab that holds it.
class OpenTemplate final : public Content {
public:
	class MoreWidget;
	class DataWidget;
	class TemplateItem;

	using NoDataView = Graphics::HomePage::RightView::NoDataView;
	// Category id, width, height, category name.
	using Filter = Data::Login::SceneFilter;

	static constexpr auto kCloudRetries = 7;
	static constexpr auto kCloudRetryDelay = 1500;

	// Kind 1 local, 2 cloud, 7 industry templates.
	OpenTemplate(int kind, QFont font, QWidget *parent);
	~OpenTemplate();

	// Tab 1 local, 2 cloud, 3 industry: shows it and gives the size of its
	// list; any other value only moves the grid.
	int btnClicked(int tab, bool onShow);
	// Mode 0 moves the grid to the My Templates place; mode 1 applies the
	// category (below 0: every category).
	void btnPressed(int mode, int categoryId);
	void initFlowLayout();
	void setNoDataView(bool show, int kind);
	void setShadowView(bool show);
	[[nodiscard]] Filter getSceneTemplateParm() const;
	[[nodiscard]] static Filter NeutralFilter();

	// One step of the wait for the cloud list.
	void cloudRetry();
	// The "Open Local File" tile's click.
	void openLocalFile();

	[[nodiscard]] int currentKind() const {
		return _kind;
	}
	[[nodiscard]] int retriesLeft() const {
		return _retriesLeft;
	}
	[[nodiscard]] QTimer *retryTimer() {
		return &_retryTimer;
	}
	[[nodiscard]] DataWidget *dataWidget() const {
		return _dataWidget;
	}
	[[nodiscard]] NoDataView *noDataView() const {
		return _noDataView;
	}
	[[nodiscard]] MoreWidget *moreWidget() const {
		return _moreWidget;
	}
	[[nodiscard]] Ui::SearchLineEdit *searchField() const {
		return _search;
	}
	[[nodiscard]] Ui::IconButtonOld *closeButton() const {
		return _close;
	}
	[[nodiscard]] Ui::IconButton *localTab() const {
		return _localTab;
	}
	[[nodiscard]] Ui::IconButton *cloudTab() const {
		return _cloudTab;
	}
	[[nodiscard]] Ui::IconButton *myTemplatesButton() const {
		return _myTemplates;
	}
	[[nodiscard]] Ui::IconButton *industryButton() const {
		return _industry;
	}
	[[nodiscard]] Ui::IconButton *sizeButton() const {
		return _sizeButton;
	}
	[[nodiscard]] QString sizeText() const;
	[[nodiscard]] CustomIndustryTemplateSize *sizePopup() const {
		return _sizePopup;
	}
	[[nodiscard]] QWidget *tabRow() const {
		return _tabRow;
	}
	[[nodiscard]] QWidget *categoryRow() const {
		return _categoryRow;
	}
	[[nodiscard]] QWidget *shadow() const {
		return _shadow;
	}
	[[nodiscard]] std::vector<Ui::PushButton*> categoryButtons() const;

protected:
	void prepare() override;
	void resizeEvent(QResizeEvent *e) override;
	void showEvent(QShowEvent *e) override;
	void hideEvent(QHideEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void showMyTemplates();
	void showIndustry();
	void showLocalTab();
	void showCloudTab();
	void search(const QString &text);
	void sizeButtonClicked();
	void sizeChosen(const QString &width, const QString &height, const QString &text);
	void loadIndustry();
	void placeGrid();
	void closeBox();

	int _kind = 1;
	QFont _font;
	MoreWidget *_moreWidget = nullptr;
	DataWidget *_dataWidget = nullptr;
	Ui::IconButtonOld *_close = nullptr;
	Ui::IconButton *_localTab = nullptr;
	Ui::IconButton *_cloudTab = nullptr;
	Ui::IconButton *_myTemplates = nullptr;
	Ui::IconButton *_industry = nullptr;
	Ui::PlainLabel *_title = nullptr;
	Ui::SearchLineEdit *_search = nullptr;
	NoDataView *_noDataView = nullptr;
	QWidget *_shadow = nullptr;
	QWidget *_tabRow = nullptr;
	QWidget *_categoryRow = nullptr;
	FlowLayout *_categoryLayout = nullptr;
	Ui::IconButton *_sizeButton = nullptr;
	Ui::PlainLabel *_sizeText = nullptr;
	QPointer<CustomIndustryTemplateSize> _sizePopup;
	rpl::lifetime _lifetime;

	int _categoryId = -1;
	QString _categoryName;
	QString _width = QStringLiteral("-1");
	QString _height = QStringLiteral("-1");

	QTimer _retryTimer;
	int _retriesLeft = 0;

};

// The "Open Local File" tile.
class OpenTemplate::MoreWidget final : public QWidget {
public:
	MoreWidget(QFont font, QWidget *parent);

	[[nodiscard]] rpl::producer<> clickEvent() const;
	[[nodiscard]] QString text() const;

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	QFont _font;
	rpl::event_stream<> _clicks;
	Ui::PlainLabel *_icon = nullptr;
	Ui::PlainLabel *_text = nullptr;
	Ui::PlainLabel *_arrow = nullptr;

};

// The cards of one template list, four to a row, in a scroll area.
class OpenTemplate::DataWidget final : public QWidget {
public:
	DataWidget(QFont font, OpenTemplate *dialog);
	~DataWidget();

	// Kind 1 local, 2 cloud, 7 industry (3 too with a text). A search
	// shows its list once its answer lands, if no later load came.
	void loadData(int kind, QString text, Filter filter);
	void addItems(Data::Login::TemplateList &list);
	void clearItems();

	[[nodiscard]] std::vector<TemplateItem*> items() const;
	[[nodiscard]] QGridLayout *grid() const {
		return _grid;
	}
	[[nodiscard]] QScrollArea *scroll() const {
		return _scroll;
	}

private:
	void showData(int kind);

	QFont _font;
	QScrollArea *_scroll = nullptr;
	QWidget *_inner = nullptr;
	QGridLayout *_grid = nullptr;
	QHBoxLayout *_layout = nullptr;
	QPointer<OpenTemplate> _dialog;
	int _loadGeneration = 0;

};

// One template card: preview, spreadsheet mark, name and size.
class OpenTemplate::TemplateItem final : public QWidget {
public:
	TemplateItem(
		int position,
		QFont font,
		Data::Login::TemplateRecord record,
		QWidget *parent);
	~TemplateItem();

	void loadBg();
	void refreshBg();
	void openItem();

	[[nodiscard]] int position() const {
		return _position;
	}
	[[nodiscard]] const Data::Login::TemplateRecord &record() const {
		return _record;
	}
	[[nodiscard]] QString previewPath() const {
		return _previewPath;
	}
	[[nodiscard]] Ui::PlainLabel *nameLabel() const {
		return _name;
	}
	[[nodiscard]] Ui::PlainLabel *sizeLabel() const {
		return _size;
	}
	[[nodiscard]] Ui::PlainLabel *excelMark() const {
		return _excel;
	}
	[[nodiscard]] Ui::PlainLabel *picture() const {
		return _picture;
	}
	// Whether the preview is still being decoded.
	[[nodiscard]] bool previewPending() const {
		return _decoder.busy();
	}

	// The local copy of a downloaded preview; empty for none.
	[[nodiscard]] static QString LocalPreviewPath(const QString &url);
	// Whether an undecodable preview may be deleted: only a file of the
	// user folder that is no label file and that no local template names.
	[[nodiscard]] static bool MayRemovePreview(const QString &path);

protected:
	void mousePressEvent(QMouseEvent *e) override;
	void enterEvent(QEvent *e) override;
	void leaveEvent(QEvent *e) override;
	void paintEvent(QPaintEvent *e) override;

private:
	void decodePreview(const QString &path);
	void showPreview(Images::Decoded decoded);
	void pressed();
	void elideName(int width);
	[[nodiscard]] QString sizeLineText(const QString &size) const;

	QFont _font;
	Ui::PlainLabel *_excel = nullptr;
	Ui::PlainLabel *_name = nullptr;
	Ui::PlainLabel *_size = nullptr;
	QWidget *_box = nullptr;
	Ui::PlainLabel *_picture = nullptr;
	QVBoxLayout *_layout = nullptr;
	int _position = 0;
	QString _previewPath;
	Data::Login::TemplateRecord _record;
	std::shared_ptr<TemplateUtil> _util;
	Images::Decoder _decoder;

};

// The industry categories of the catalogue worker, in its order: id and
// name. None are shown until a source is installed.
using IndustryCategories = std::function<std::vector<std::pair<int, QString>>()>;
void SetIndustryCategories(IndustryCategories categories);

// Opens the box over the dialog window in place of the dialogs shown.
void ShowOpenTemplate();

} // namespace Dialog
