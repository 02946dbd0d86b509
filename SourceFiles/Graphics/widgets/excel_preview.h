#pragma once

#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

namespace style {
struct ExcelPreview;
} // namespace style

namespace Ui {
class IconButtonOld;
} // namespace Ui

namespace Graphics {

// The spreadsheet row pager of a canvas view: previous, "index/count",
// next on a rounded plate.
class ExcelPreview : public Ui::RpWidget {
public:
	ExcelPreview(QWidget *parent, const style::ExcelPreview &st);
	~ExcelPreview();

	// Sets both and repaints; fires nothing.
	void initExcelPreview(int index, int count);
	void showExcelPreview(bool show);
	// Sets the index, repaints and fires it.
	void showExcelPreviewByIndex(int index);

	[[nodiscard]] int index() const;
	[[nodiscard]] int count() const;
	// The text painted, "%1/%2".
	[[nodiscard]] QString text() const;
	[[nodiscard]] rpl::producer<int> indexChanges() const;

	void previous();
	void next();

	[[nodiscard]] QWidget *previousButton() const;
	[[nodiscard]] QWidget *nextButton() const;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void updateArrows();

	const style::ExcelPreview &_st;
	object_ptr<Ui::IconButtonOld> _previous;
	object_ptr<Ui::IconButtonOld> _next;
	int _index = 0;
	int _count = 1;
	rpl::event_stream<int> _indexChanges;

};

} // namespace Graphics
