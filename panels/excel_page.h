#pragma once

#include "core/graphics_type.h"
#include "panels/page.h"
#include "panels/page_items.h"
#include "ui/object_ptr.h"
#include "ui/widgets/plain_label.h"

#include <QtCore/QPointer>

class QStackedWidget;
class QTextEdit;

namespace Graphics {
class Scene;
} // namespace Graphics

namespace Graphics::Item {
class Base;
class Excel;
} // namespace Graphics::Item

namespace Ui {
class ComboBox;
class Label;
class PushButton;
class ScrollArea;
class TextSwitchEditor;
} // namespace Ui

namespace RightBar {

class RightBar;

// The kinds a spreadsheet-bound element can be turned into, in list
// order; RFID is left out on continuous label stock.
[[nodiscard]] QList<Core::GraphicsType> ExcelKinds(bool continuousStock);
// The list index of a kind (other kinds count as text) and back.
[[nodiscard]] int ExcelKindIndex(Core::GraphicsType kind);
[[nodiscard]] Core::GraphicsType ExcelIndexKind(int index);
// The bar-code symbology list index of a spreadsheet code type.
[[nodiscard]] int ExcelBarCodeIndex(int codeType);
// The two-dimensional code format of a spreadsheet code type.
[[nodiscard]] int ExcelQrCodeFormat(int codeType);

// The preview's geometry for its text: the document margin, the fixed
// height and the top padding.
struct ExcelPreviewGeometry {
	double margin = 0.;
	int height = 0;
	int topPadding = 0;

	friend bool operator==(
		const ExcelPreviewGeometry&,
		const ExcelPreviewGeometry&) = default;
};
struct ExcelPreviewInput {
	bool fixedKind = false; // two-dimensional code and RFID
	int lineCount = 1;
	bool overflows = false; // one line wider than the viewport
	double storedMargin = 0.;
	double documentHeight = 0.;
	int fontHeight = 0;
	int currentHeight = 0;
	int baseHeight = 0;
	int maxHeight = 0;
};
[[nodiscard]] ExcelPreviewGeometry ComputeExcelPreview(
	const ExcelPreviewInput &input);

// The page of elements bound to a spreadsheet column (page type 10): the
// data source with unlink and re-bind, the cell preview with the embedded
// page's validation, the kind list and the element's own page below.
class Excel : public Page {
public:
	explicit Excel(QWidget *parent);
	~Excel();

	void bind(QList<QGraphicsItem*> items) override;
	[[nodiscard]] int type() const override;
	void onUndoCommand(
		int id,
		Graphics::Item::Command::Action action) override;

	void setCurrentPage(Page *page);
	[[nodiscard]] Page *currentPage() const;
	[[nodiscard]] Core::GraphicsType bindGraphicsType() const;
	void setExcelContent(const QString &text);
	void setExcelCodeType(Core::GraphicsType type, int value);
	void updateError(const QString &text);
	void updateContentLimit(const QString &text);

	// What the page shows: the preview, the error line, the counter.
	[[nodiscard]] QString excelContent() const;
	[[nodiscard]] QString errorText() const;
	[[nodiscard]] QString contentLimit() const;

	class Inner;
	[[nodiscard]] Inner *inner() const;

protected:
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::ScrollArea> _scroll;
	QPointer<Inner> _inner;
	QPointer<Page> _page;

};

class Excel::Inner : public Ui::RpWidget {
public:
	Inner(QWidget *parent, RightBar *bar);
	~Inner();

	void bindExcel(QList<QGraphicsItem*> items);
	void switchGraphicsType(Core::GraphicsType kind);
	void setCurrentPage(Page *page);
	void setExcelCodeType(Core::GraphicsType type, const int &value);
	void updateError(const QString &text);
	void updateContentLimit(const QString &text);
	void updateContentInputStyle();
	[[nodiscard]] bool isMultiple() const;
	void setBindKind(Core::GraphicsType kind) {
		_kind = kind;
	}
	[[nodiscard]] Core::GraphicsType bindKind() const {
		return _kind;
	}

	[[nodiscard]] Page *currentPage() const;
	[[nodiscard]] QTextEdit *preview() const;
	[[nodiscard]] Ui::ComboBox *kindList() const;
	[[nodiscard]] Ui::PushButton *unlinkButton() const;
	[[nodiscard]] Ui::TextSwitchEditor *sourceField() const;
	[[nodiscard]] Ui::Label *errorLabel() const;
	[[nodiscard]] Ui::PlainLabel *errorIcon() const;
	[[nodiscard]] Ui::Label *counter() const;
	[[nodiscard]] QWidget *rfidNotice() const;
	[[nodiscard]] QStackedWidget *pageStack() const;
	[[nodiscard]] bool errorShown() const {
		return _errorShown;
	}

protected:
	int resizeGetHeight(int newWidth) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	struct Metrics {
		int left = 0;
		int top = 0;
		int titleGap = 0;
		int errorGap = 0;
		int sectionGap = 0;
	};
	[[nodiscard]] Metrics metrics() const;
	void previewChanged();
	void kindChosen(int index);
	void confirmUnlink();
	void fitEmbedded();

	object_ptr<Ui::Label> _sourceTitle;
	object_ptr<Ui::PushButton> _unlink;
	object_ptr<Ui::TextSwitchEditor> _source;
	object_ptr<Ui::Label> _kindTitle;
	object_ptr<Ui::ComboBox> _kinds;
	object_ptr<Ui::Label> _contentTitle;
	object_ptr<QTextEdit> _preview;
	object_ptr<Ui::PlainLabel> _errorIcon;
	object_ptr<Ui::Label> _errorText;
	object_ptr<Ui::Label> _counter;
	object_ptr<QStackedWidget> _stack;
	Core::GraphicsType _kind = Core::GraphicsType::Text;
	RightBar *_bar = nullptr;
	Excel *_owner = nullptr;
	QPointer<Graphics::Scene> _scene;
	QPointer<Page> _currentPage;
	object_ptr<QWidget> _rfidNotice;
	object_ptr<Ui::PlainLabel> _rfidNoticeIcon;
	object_ptr<Ui::Label> _rfidNoticeText;
	double _previewMargin = 0.;
	QString _lastPreview;
	bool _errorShown = false;
	BoundItems<Graphics::Item::Base> _bound;
	int _stackTop = 0;
	rpl::lifetime _bindLifetime;

};

} // namespace RightBar
