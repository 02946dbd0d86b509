/*
 * Gives a dialog's body its card background and passes its requests for a title, size, buttons and
 * closing on to a Delegate. setDelegate has to come first, because the forwarding methods assert
 * that a delegate is set; it then calls prepare, where the content can set itself up. The free
 * functions show a content through WindowLayers, hide the current dialog, or tie a content's
 * closing to a document.
 */
#include "dialogs/dialog_content.h"

#include "Graphics/widgets/graphics_view.h"
#include "dialogs/dialog_title.h"
#include "dialogs/window_layers.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/widgets/abstract_button.h"
#include "ui/widgets/checkbox.h"
#include "window/dialog_host.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

namespace Dialog {

Content::Content(QWidget *parent) : RpWidget(parent) {
	// Not opaque: the free corners of the card are left unpainted and
	// must show the frame and the dim layer beneath.
	setFocusPolicy(Qt::ClickFocus);
}

void Content::parentResized() {
}

void Content::setDelegate(gsl::not_null<Delegate*> delegate) {
	// A content gets its delegate once; a second call fails this check.
	Expects(_delegate == nullptr);

	// Stored before prepare runs, so the forwarding methods already work inside it.
	_delegate = delegate.get();
	prepare();
}

gsl::not_null<Delegate*> Content::delegate() const {
	Expects(_delegate != nullptr);

	return _delegate;
}

void Content::setTitle(object_ptr<Title> title) {
	delegate()->setTitle(std::move(title));
}

void Content::setSize(QSize size) {
	delegate()->setSize(size);
}

void Content::setSize(int width, int height) {
	setSize(QSize(width, height));
}

void Content::updateTitle(const QString &text) {
	delegate()->updateTitle(text);
}

void Content::closeDialog() {
	delegate()->closeDialog();
}

QPointer<Ui::AbstractButton> Content::addButton(
		object_ptr<Ui::AbstractButton> button,
		std::function<void()> callback) {
	const auto host = delegate();
	// Taken before the move below hands the button over. The caller gets a pointer that does not
	// own the button and turns null once it is deleted.
	const auto result = QPointer<Ui::AbstractButton>(button.data());
	if (button) {
		button->assignClickCallback(std::move(callback));
	}
	host->addButton(std::move(button));
	return result;
}

QPointer<Ui::CheckBox> Content::addCheckBox(
		object_ptr<Ui::CheckBox> box,
		std::function<void()> callback) {
	const auto host = delegate();
	const auto result = QPointer<Ui::CheckBox>(box.data());
	// Unlike addButton, an empty callback is not assigned here, so the box keeps the one it has.
	if (box && callback) {
		box->assignClickCallback(std::move(callback));
	}
	host->addCheckBox(std::move(box));
	return result;
}

void Content::setButtonMargins(QMargins margins) {
	delegate()->setButtonMargins(margins);
}

void Content::setCheckBoxLeftMargin(int margin) {
	delegate()->setCheckBoxLeftMargin(margin);
}

void Content::setCheckBoxBottomMargin(int margin) {
	delegate()->setCheckBoxBottomMargin(margin);
}

void Content::setCheckBoxButtonCenterOffsetY(int offset) {
	delegate()->setCheckBoxButtonCenterOffsetY(offset);
}

void Content::setProgressWidgetEnabled(bool enabled) {
	delegate()->setProgressWidgetEnabled(enabled);
}

QWidget *Content::progressWidget() const {
	return delegate()->progressWidget();
}

void Content::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);

	auto p = QPainter(this);
	auto hq = PainterHighQualityEnabler(p);
	const auto radius = st::boxRadius;
	const auto &bg = st::windowBg->b;
	auto path = QPainterPath();
	path.addRoundedRect(QRectF(rect()), radius, radius);
	p.fillPath(path, bg);

	// The rounded card is painted first, then a plain rectangle squares off the corners that meet
	// a title or a bottom row. With a title and no bottom row, the top corners become square and
	// the lower ones stay round. Without a delegate all four stay round.
	auto plain = rect();
	if (!_delegate || !_delegate->hasTitle()) {
		plain.setTop(plain.top() + radius);
	}
	if (!_delegate || !_delegate->hasBottom()) {
		plain.setBottom(plain.bottom() - radius);
	}
	if (plain.isValid()) {
		p.fillRect(plain, bg);
	}
}

// Accepting the key keeps it from travelling on to the parent widget.
void Content::keyPressEvent(QKeyEvent *e) {
	e->accept();
}

// Returns 0 when the box was shown and 1 when there was no content or showBox refused it.
int show(
		object_ptr<Content> content,
		LayerOptions options,
		anim::type animated) {
	if (!content) {
		return 1;
	}
	return WindowLayers::Instance().showBox(
		std::move(content),
		options,
		animated) ? 0 : 1;
}

void hideDialog() {
	Window::HideDialog(anim::type::normal);
}

// Closes at once when there is no view or its document is already closed; otherwise it waits for
// the document to start closing. The subscription lives in the content's lifetime, so it ends with
// the content.
void CloseWithDocument(QPointer<Content> content, Graphics::View *view) {
	if (!content) {
		return;
	} else if (!view || view->documentClosed()) {
		content->closeDialog();
		return;
	}
	view->documentClosing() | rpl::start_with_next([=](rpl::empty_value) {
		if (content) {
			content->closeDialog();
		}
	}, content->lifetime());
}

} // namespace Dialog
