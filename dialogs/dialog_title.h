#pragma once

#include "rpl/event_stream.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"

#include <functional>
#include <memory>

namespace style {
struct DialogTitle;
} // namespace style

namespace Ui {
class IconButton;
class IconButtonOld;
class Label;
} // namespace Ui

namespace Dialog {

// The base of the title bars: a text on a bar with round top corners.
// Mouse presses on the bar do nothing.
class Title : public Ui::RpWidget {
public:
	explicit Title(QWidget *parent);
	~Title();

	// Repaints only when the text changes.
	void setTitle(const QString &text);
	[[nodiscard]] QString title() const;

	// Close requests for the host; no bar of the family fires it.
	[[nodiscard]] virtual rpl::producer<> notifyClose() const = 0;

protected:
	void paintEvent(QPaintEvent *e) override;
	void mousePressEvent(QMouseEvent *e) override;
	void mouseMoveEvent(QMouseEvent *e) override;

	// The base fill, in the background of the given style.
	void paintBar(QPainter &p, const style::DialogTitle &st) const;

private:
	struct Impl;
	const std::unique_ptr<Impl> _impl;

};

// No title: zero size, counted as no title by the host.
class EmptyTitle final : public Title {
public:
	explicit EmptyTitle(QWidget *parent = nullptr);

	rpl::producer<> notifyClose() const override;

private:
	rpl::event_stream<> _closes;

};

// The ordinary bar: the text at the left, a close button at the right.
class DefaultTitle final : public Title {
public:
	DefaultTitle(
		const QString &text,
		QWidget *parent,
		std::function<void()> closed = nullptr);

	void showClose(bool show);
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void placeClose();

	object_ptr<Ui::IconButtonOld> _close;
	rpl::event_stream<> _closes;

};

// The bar of the confirmation box, with a warning icon at the left.
class ConfirmTitle final : public Title {
public:
	ConfirmTitle(
		const QString &text,
		QWidget *parent,
		std::function<void()> closed = nullptr);

	[[nodiscard]] Ui::IconButtonOld *closeButton() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::IconButtonOld> _close;
	object_ptr<Ui::IconButton> _icon;
	rpl::event_stream<> _closes;

};

// The spreadsheet bar: a back button in place of the close button, or a
// close button alone.
class ExcelTitle final : public Title {
public:
	ExcelTitle(
		const QString &text,
		QWidget *parent,
		std::function<void()> closed,
		bool back);

	void showClose(bool show);
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;
	[[nodiscard]] Ui::IconButton *backButton() const;
	// The top left of the text's bounding box.
	[[nodiscard]] QPoint textPosition() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void placeClose();

	object_ptr<Ui::IconButtonOld> _close;
	object_ptr<Ui::IconButton> _back;
	bool _hasBack = false;
	rpl::event_stream<> _closes;

};

// The bar-code recognition bar, with a second line under the text.
class IdentifyTitle final : public Title {
public:
	IdentifyTitle(
		const QString &text,
		const QString &subtitle,
		QWidget *parent,
		std::function<void()> closed = nullptr);

	void showClose(bool show);
	[[nodiscard]] Ui::IconButtonOld *closeButton() const;
	[[nodiscard]] Ui::Label *subtitle() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::IconButtonOld> _close;
	object_ptr<Ui::Label> _subtitle;
	rpl::event_stream<> _closes;

};

// The bar of the recognition result pages, with a back button.
class IdentifySubTitle final : public Title {
public:
	IdentifySubTitle(
		const QString &text,
		QWidget *parent,
		std::function<void()> back,
		std::function<void()> closed);

	[[nodiscard]] Ui::IconButtonOld *closeButton() const;
	[[nodiscard]] Ui::IconButton *backButton() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	void placeButtons();

	object_ptr<Ui::IconButtonOld> _close;
	object_ptr<Ui::IconButton> _back;
	rpl::event_stream<> _closes;

};

// The column selection bar: the text with a second line, no buttons.
class SelectColumnsTitle final : public Title {
public:
	SelectColumnsTitle(
		const QString &text,
		const QString &subtitle,
		QWidget *parent);

	[[nodiscard]] Ui::Label *subtitle() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::Label> _subtitle;
	rpl::event_stream<> _closes;

};

// The spreadsheet binding list bar: an icon, the text and a second line.
class ExcelBindListTitle final : public Title {
public:
	ExcelBindListTitle(
		const QString &text,
		const QString &subtitle,
		QWidget *parent);

	[[nodiscard]] Ui::Label *subtitle() const;
	[[nodiscard]] Ui::IconButton *iconButton() const;

	rpl::producer<> notifyClose() const override;

protected:
	void paintEvent(QPaintEvent *e) override;
	void resizeEvent(QResizeEvent *e) override;

private:
	object_ptr<Ui::IconButton> _icon;
	object_ptr<Ui::Label> _subtitle;
	rpl::event_stream<> _closes;

};

} // namespace Dialog
