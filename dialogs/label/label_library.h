#pragma once

#include "core/label.h"
#include "dialogs/dialog_content.h"
#include "rpl/event_stream.h"
#include "rpl/lifetime.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <vector>

class CustomComboBoxWithClear;
class QGridLayout;
class QMovie;
class QScrollArea;
class QTimer;

namespace Ui {
class IconButton;
class SearchLineEdit;
} // namespace Ui

namespace Dialog {

class LabelListItem;

// The label stock catalogue of the back end, page by page in a grid of
// cards, with a search and three filters (printer model, paper type,
// label category). A pick opens a new document or switches the label of
// the current one.
class LabelLibrary final : public Content {
public:
	struct Option {
		QString text;
		bool showClose = true;
		bool showBack = false;
		bool switchLabel = false;
	};

	static constexpr auto kPageSize = 30;

	// The filter button of the header.
	class FilterWidget final : public QWidget {
	public:
		explicit FilterWidget(QWidget *parent);

		void setSelected(bool selected);
		void setFilterd(bool filtered);
		[[nodiscard]] bool filtered() const {
			return _filtered;
		}
		// 1 entered, 2 left, 3 pressed, 4 clear the filters.
		[[nodiscard]] rpl::producer<int> events() const;
		[[nodiscard]] Ui::IconButton *clearIcon() const;

	protected:
		void mousePressEvent(QMouseEvent *e) override;
		void enterEvent(QEvent *e) override;
		void leaveEvent(QEvent *e) override;

	private:
		void setDark(bool dark);

		bool _filtered = false;
		bool _clickOpened = false;
		object_ptr<Ui::IconButton> _filterIcon;
		object_ptr<Ui::IconButton> _clearIcon;
		Ui::PlainLabel *_text = nullptr;
		Ui::PlainLabel *_separator = nullptr;
		rpl::event_stream<int> _events;

	};

	// The popup with the three filter boxes.
	class CustomWidget final : public QWidget {
	public:
		explicit CustomWidget(QWidget *parent);

		QRect bridge;
		bool pinned = false;
		// 1 shown, 2 hidden.
		[[nodiscard]] rpl::producer<int> events() const;

	protected:
		void leaveEvent(QEvent *e) override;
		void showEvent(QShowEvent *e) override;
		void hideEvent(QHideEvent *e) override;

	private:
		rpl::event_stream<int> _events;

	};

	// The grid of cards, four a row, initialised one per 10 ms.
	class LabelsListView final : public QWidget {
	public:
		explicit LabelsListView(QWidget *parent = nullptr);

		void addItems(std::vector<Core::Label> labels);
		void clearItems();
		void asyncInitLabel();
		void loadLabelBg(int index);
		[[nodiscard]] int count() const;
		[[nodiscard]] LabelListItem *card(int index) const;
		[[nodiscard]] rpl::producer<Core::Label> labelPicked() const;

		QPointer<LabelLibrary> owner;

	private:
		rpl::lifetime _cards;
		int _cardCount = 0;
		rpl::event_stream<Core::Label> _picked;
		QGridLayout *_layout = nullptr;
		int _nextInit = 0;
		QTimer *_timer = nullptr;

	};

	LabelLibrary(const Option &option, QWidget *parent);
	~LabelLibrary();

	void updateViewReq(bool more);
	void searchReq(QString text, int sceneType);
	void setSearchRes(bool searchMode);
	void stopMovie();
	void initBoxData(int machineType, int unused);
	void viewFilter(bool show, bool unused);
	// The filter button's clear: every box back to All, one request.
	void clearFilters();

	[[nodiscard]] int page() const {
		return _page;
	}
	[[nodiscard]] int pageCount() const {
		return _pageCount;
	}
	[[nodiscard]] bool searchMode() const {
		return _searchMode;
	}
	[[nodiscard]] LabelsListView *grid() const {
		return _grid;
	}
	[[nodiscard]] QScrollArea *scroll() const {
		return _scroll;
	}
	[[nodiscard]] Ui::SearchLineEdit *searchEdit() const;
	[[nodiscard]] CustomComboBoxWithClear *printerBox() const;
	[[nodiscard]] CustomComboBoxWithClear *paperBox() const;
	[[nodiscard]] CustomComboBoxWithClear *categoryBox() const;
	[[nodiscard]] FilterWidget *filterButton() const {
		return _filter;
	}
	[[nodiscard]] CustomWidget *filterPopup() const;
	[[nodiscard]] Ui::PlainLabel *noDataText() const {
		return _noDataText;
	}
	[[nodiscard]] Ui::PlainLabel *noDataPicture() const {
		return _noDataPicture;
	}
	[[nodiscard]] Ui::PlainLabel *waitingLabel() const {
		return _waiting;
	}
	[[nodiscard]] Ui::IconButton *backButton() const;
	[[nodiscard]] Ui::IconButton *closeButton() const;

	// The scene type of the requests: 10 in the cable editor.
	[[nodiscard]] static int SceneType();

protected:
	void prepare() override;
	void parentResized() override;
	void mousePressEvent(QMouseEvent *e) override;
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void listReply(bool ok, int page, int total, std::vector<Core::Label> labels);
	// The empty list's picture and why it is empty: nothing found, or the
	// list could not be had.
	void showNoData(bool failed);
	void searchReply(bool ok, QString text, std::vector<Core::Label> labels);
	void searchTriggered(QString text);
	void pick(Core::Label label);
	void boxChanged(int which);
	void boxHover(int which, int value);
	void enableBoxes(bool enabled);
	void startMovie();
	void placeClearButtons();
	// The dialog's size within the window, its list taking what is left.
	[[nodiscard]] QSize fittedSize() const;
	void applySize(QSize size);
	[[nodiscard]] CustomComboBoxWithClear *box(int which) const;
	[[nodiscard]] Ui::IconButton *clearButton(int which) const;

	Option _option;
	bool _searchMode = false;
	object_ptr<CustomWidget> _popup;
	FilterWidget *_filter = nullptr;
	object_ptr<Ui::IconButton> _close;
	object_ptr<Ui::IconButton> _back;
	object_ptr<Ui::IconButton> _info;
	object_ptr<Ui::SearchLineEdit> _search;
	Ui::PlainLabel *_title = nullptr;
	Ui::PlainLabel *_captions[3] = { nullptr };
	object_ptr<CustomComboBoxWithClear> _boxes[3];
	object_ptr<Ui::IconButton> _clears[3];
	QScrollArea *_scroll = nullptr;
	LabelsListView *_grid = nullptr;
	Ui::PlainLabel *_waiting = nullptr;
	Ui::PlainLabel *_noDataPicture = nullptr;
	Ui::PlainLabel *_noDataText = nullptr;
	QMovie *_movie = nullptr;
	rpl::lifetime _boxLifetime;
	QString _lastSearchText;
	int _page = 1;
	int _pageCount = 1;
	// A list request is out; replies of requests made before the newest
	// one are dropped.
	bool _listPending = false;
	int _staleLists = 0;

};

} // namespace Dialog
