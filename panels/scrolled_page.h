#pragma once

#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <QtCore/QPointer>

namespace Ui {
class ScrollArea;
} // namespace Ui

namespace RightBar {

// The inner widget of a scrolled page: what the page passes on to it.
class PageInner : public Ui::RpWidget {
public:
	using RpWidget::RpWidget;

	virtual void bindItems(const QList<QGraphicsItem*> &items) = 0;
	virtual void onSelectChanged(bool selected);
	virtual void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) = 0;
	// Whether a spreadsheet or serial-number page embeds this one.
	virtual void setIsMatchExcel(bool bound);

};

// An inner widget bound to the selected elements of one class.
template <typename Element>
class ElementPageInner : public PageInner {
public:
	using PageInner::PageInner;

	virtual void bind(QList<Element*> items) = 0;
	void bindItems(const QList<QGraphicsItem*> &items) final {
		bind(ElementsOf<Element>(items));
	}

};

// A page whose one inner widget fills a scroll area: binds, selection and
// undo notices go to the inner widget, which takes the page's width.
class ScrolledPage : public Page {
public:
	enum class OnBind {
		ScrollToTop,
		KeepScroll,
	};
	explicit ScrolledPage(QWidget *parent, OnBind onBind = OnBind::ScrollToTop);
	~ScrolledPage();

	void bind(QList<QGraphicsItem*> items) override;
	void onSelectChanged(bool selected) override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

protected:
	// The scroll area takes the widget, created with the page as parent.
	template <typename Inner>
	Inner *setInner(object_ptr<Inner> inner) {
		const auto result = inner.data();
		ownInner(result, std::move(inner));
		return result;
	}
	[[nodiscard]] PageInner *pageInner() const {
		return _inner.data();
	}
	[[nodiscard]] int innerHeight() const;

	void resizeEvent(QResizeEvent *e) override;

private:
	void ownInner(PageInner *inner, object_ptr<QWidget> widget);

	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<PageInner> _inner;
	OnBind _onBind = OnBind::ScrollToTop;

};

// A scrolled page the spreadsheet and serial-number pages can embed: the
// inner widget learns whether it is embedded, the embedding page takes its
// height and the spreadsheet page its content messages.
class EmbeddablePage : public ScrolledPage {
public:
	using ScrolledPage::ScrolledPage;

	void setExcelParent(Excel *parent) override;
	void setSerialNumberParent(SerialNumber *parent) override;
	[[nodiscard]] int resizeHeight() override;

	void updateError(const QString &text);

protected:
	[[nodiscard]] Excel *excelParent() const;

private:
	QPointer<Excel> _excelParent;

};

} // namespace RightBar
