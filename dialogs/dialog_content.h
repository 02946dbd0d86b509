#pragma once

#include "base/flags.h"
#include "dialogs/dialog_title.h"
#include "gsl/gsl"
#include "ui/effects/animation_value.h"
#include "ui/object_ptr.h"
#include "ui/rp_widget.h"
#include "ui/widgets/abstract_button.h"
#include "ui/widgets/checkbox.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QSize>

#include <functional>

namespace Graphics {
class View;
} // namespace Graphics

namespace Dialog {

// What a new dialog does to the dialogs already shown. A value is read in
// this order: exactly ReplaceTop, then OverTop, then without KeepShown
// (replace), then ShowBelow, else keep.
enum class LayerOption {
	ReplaceShown = (1 << 0),
	KeepShown = (1 << 1),
	ShowBelow = (1 << 2),
	ReplaceTop = (1 << 3),
	OverTop = (1 << 4),
};
inline constexpr bool is_flag_type(LayerOption) {
	return true;
}
using LayerOptions = base::flags<LayerOption>;

// The host of a dialog body: its title bar, bottom buttons, check box,
// size and progress overlay. Never deleted through this interface.
class Delegate {
public:
	virtual void setTitle(object_ptr<Title> title) = 0;
	virtual void setSize(QSize size) = 0;
	virtual void updateTitle(const QString &text) = 0;
	virtual void closeDialog() = 0;
	virtual void addButton(object_ptr<Ui::AbstractButton> button) = 0;
	virtual void showButtonByIndex(int index, bool visible) = 0;
	virtual void showCloseButton(bool show) = 0;
	virtual void updateButtonsPositions() = 0;
	virtual void setButtonMargins(QMargins margins) = 0;
	virtual void addCheckBox(object_ptr<Ui::CheckBox> box) = 0;
	virtual void updateCheckBoxPositions() = 0;
	virtual void setCheckBoxLeftMargin(int margin) = 0;
	virtual void setCheckBoxBottomMargin(int margin) = 0;
	virtual void setCheckBoxButtonCenterOffsetY(int offset) = 0;
	virtual void setProgressWidgetEnabled(bool enabled) = 0;
	[[nodiscard]] virtual QWidget *progressWidget() const = 0;
	[[nodiscard]] virtual bool hasBottom() const = 0;
	[[nodiscard]] virtual bool hasTitle() const = 0;

protected:
	~Delegate() = default;

};

// The base of every dialog body. The body has no frame of its own: once
// shown, its host adopts it and runs prepare() at once.
class Content : public Ui::RpWidget {
public:
	explicit Content(QWidget *parent = nullptr);

	// Called just before the host centres itself.
	virtual void parentResized();

	// Stores the host, then runs prepare(); done once, by the host.
	void setDelegate(gsl::not_null<Delegate*> delegate);
	[[nodiscard]] gsl::not_null<Delegate*> delegate() const;

	void setTitle(object_ptr<Title> title);
	// The height is everything below the title.
	void setSize(QSize size);
	void setSize(int width, int height);
	void updateTitle(const QString &text);
	// Destroys the body with its layer before it returns.
	void closeDialog();
	QPointer<Ui::AbstractButton> addButton(
		object_ptr<Ui::AbstractButton> button,
		std::function<void()> callback);
	QPointer<Ui::CheckBox> addCheckBox(
		object_ptr<Ui::CheckBox> box,
		std::function<void()> callback);
	void setButtonMargins(QMargins margins);
	void setCheckBoxLeftMargin(int margin);
	void setCheckBoxBottomMargin(int margin);
	void setCheckBoxButtonCenterOffsetY(int offset);
	void setProgressWidgetEnabled(bool enabled);
	[[nodiscard]] QWidget *progressWidget() const;

protected:
	// Builds the children and makes the declarations: title first, then
	// the check box, the buttons, the margins and at last the size.
	virtual void prepare() = 0;
	[[nodiscard]] virtual int bottomSkip() {
		return 0;
	}

	// The card: corners next to a title or a button row are square.
	void paintEvent(QPaintEvent *e) override;
	// Every key that reaches a body stays there.
	void keyPressEvent(QKeyEvent *e) override;

private:
	Delegate *_delegate = nullptr;

};

// Shows the body over the main window; 1 for a null body (nothing
// happens), 0 once handed over. The animation changes nothing.
int show(
	object_ptr<Content> content,
	LayerOptions options,
	anim::type animated = anim::type::normal);

// Closes the top dialog of the main window.
void hideDialog();

// The shown dialog belongs to the document of `view`: it closes when the
// document's tab is removed, or at once when there is no such document.
void CloseWithDocument(QPointer<Content> content, Graphics::View *view);

} // namespace Dialog
