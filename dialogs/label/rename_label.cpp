/*
 * Shows a box with one name field and applies the name in one of two ways. For a negative kind
 * confirm() renames the label of the current scene and saves it; for other kinds it only sends a
 * notification with the id, the position and the new name. The field has two listeners: one,
 * attached in the constructor, enables OK, and the other, attached in prepare(), enforces the
 * length limit and picks the look. ShowRenameLabel() creates the box and, for a negative kind,
 * ties it to the current document.
 */
#include "dialogs/label/rename_label.h"

#include "Graphics/graphics_hooks.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/global.h"
#include "lang/lang_instance.h"
#include "main_widget/main_widget.h"
#include "styles/style_Dialog.h"
#include "ui/plain_text.h"
#include "ui/style/style_core_scale.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/plain_label.h"
#include "ui/widgets/push_button.h"
#include "ui/widgets/toast.h"
#include "widgets_extra/search_line_edit.h"
#include "window/dialog_host.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

namespace Dialog {
namespace {

// Bare declarations, to go inside the braces of a rule; kStateLooks holds whole rules and so has
// to follow the closing brace.
const auto kBaseLook = QString(
	"background: #FFFFFF; padding-left: 12px; padding-right: 18px; "
	"border-radius: 4px; border: 1px solid #EAEBEF;");
const auto kStateLooks = QString(
	"QLineEdit:focus {border: 1px solid #1FABA5;}    "
	"QLineEdit:focus:hover {border: 1px solid #1FABA5;}    "
	"QLineEdit:hover {border: 1px solid #1FABA5;}");

// Null when no hook is installed or it gives no MainWidget; callers check for that.
[[nodiscard]] MainWidget *CurrentMain() {
	const auto &hooks = Graphics::InstalledEditorHooks();
	return dynamic_cast<MainWidget*>(
		hooks.mainWidget ? hooks.mainWidget() : nullptr);
}

} // namespace

// Differs from FilledStyleSheet() only in the text colour, #CCCCCC against #1F2124.
QString RenameLabel::EmptyStyleSheet() {
	return QString("QLineEdit{color: #CCCCCC; %1} %2").arg(
		kBaseLook,
		kStateLooks);
}

QString RenameLabel::FilledStyleSheet() {
	return QString("QLineEdit{color: #1F2124; %1} %2").arg(
		kBaseLook,
		kStateLooks);
}

RenameLabel::RenameLabel(
	int kind,
	int id,
	int position,
	QString name,
	QWidget *parent)
: Content(parent)
, _kind(kind)
, _id(id)
, _position(position)
, _title(new Ui::PlainLabel(Lang::details::Current(lng_label_modify_name), this))
, _name(std::move(name))
, _field(new Ui::SearchLineEdit(this, st::renameEdit, kMaxLength))
, _cancel(new Ui::PushButton(
	Lang::details::Current(lng_cancel),
	this,
	st::loginNoticeButton))
, _ok(new Ui::PushButton(
	Lang::details::Current(lng_ok),
	this,
	st::saveTemplate.saveButton,
	true))
, _close(new Ui::IconButton(this, st::defaultLabelLibrary.closeButton)) {
	auto font = _title->font();
	font.setPixelSize(style::ConvertScale(20));
	font.setWeight(57);
	_title->setFont(font);
	auto palette = _title->palette();
	palette.setColor(QPalette::WindowText, QColor(0x1F, 0x21, 0x24));
	_title->setPalette(palette);
	Ui::SetStyleSheet(_title, "QLabel{background: transparent; border: 0px;}");
	_title->setFixedHeight(style::ConvertScale(22));

	_field->setFindIcoVisable(false);
	_field->setMaxLength(kMaxLength);
	// The old name is also the placeholder, so it can still be read after the field is cleared.
	_field->setPlaceholderText(_name);
	_field->setText(Ui::SearchLineEdit::CutToLength(_name, kMaxLength));

	const auto buttonSize = QSize(
		style::ConvertScale(92),
		style::ConvertScale(40));
	_cancel->setFixedSize(buttonSize);
	_ok->setFixedSize(buttonSize);

	const auto column = new QVBoxLayout(this);
	column->setContentsMargins(
		style::ConvertScale(20),
		style::ConvertScale(25),
		style::ConvertScale(20),
		style::ConvertScale(20));
	column->setSpacing(0);
	column->addWidget(_title);
	column->addSpacerItem(new QSpacerItem(
		0,
		style::ConvertScale(35),
		QSizePolicy::Minimum,
		QSizePolicy::Expanding));
	column->addWidget(_field);
	column->addStretch();
	const auto row = new QHBoxLayout();
	row->setContentsMargins(0, 0, 0, 0);
	row->setSpacing(12);
	row->addStretch();
	row->addWidget(_cancel);
	row->addWidget(_ok);
	column->addLayout(row);

	// Leaves without applying anything; the box is hidden first and then closed with no animation.
	_cancel->assignClickCallback([this] {
		hide();
		Window::HideDialog(anim::type::instant);
	});
	_ok->assignClickCallback([this] { confirm(); });
	_field->txtChangedEvent(
	) | rpl::start_with_next([this](const QString &text) {
		_ok->setDisabled(text.isEmpty());
	}, _lifetime);

	// The text was set before either listener was attached, so the button state and the look for
	// it are set by hand here.
	const auto empty = _field->text().isEmpty();
	_ok->setDisabled(empty);
	Ui::SetStyleSheet(_field, empty ? EmptyStyleSheet() : FilledStyleSheet());
}

RenameLabel::~RenameLabel() = default;

void RenameLabel::prepare() {
	setSize(style::ConvertScale(500), style::ConvertScale(212));
	_close->assignClickCallback([this] { closeDialog(); });
	_close->show();
	_close->setEnabled(true);
	// The close button is outside the column layout: resizeEvent() places it, and raising it keeps
	// it above the other children.
	_close->raise();
	connect(_field, &QLineEdit::textChanged, this, [this](const QString &text) {
		textChanged(text);
	});
}

void RenameLabel::textChanged(const QString &text) {
	if (text.size() > kMaxLength) {
		// A paste past the limit keeps its first characters.
		_field->setText(Ui::SearchLineEdit::CutToLength(text, kMaxLength));
		// setText() has just sent a new change signal with the shortened text, and that nested
		// call has set the look. It cannot repeat, as the cut text is within the limit.
		return;
	}
	Ui::SetStyleSheet(_field, text.isEmpty()
		? EmptyStyleSheet()
		: FilledStyleSheet());
}

void RenameLabel::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
	// At scale 1 and the width of 500 from prepare(), this is x = 452, y = 24.
	_close->move(
		width() - style::ConvertScale(48),
		style::ConvertScale(24));
}

// An empty name shows a message and leaves the box open for another try. In the other cases the
// box closes, even when there is no current scene to rename in.
void RenameLabel::confirm() {
	const auto text = _field->text();
	if (text.isEmpty()) {
		if (const auto host = Window::DialogWindow()) {
			Ui::Toast::showToast(
				host,
				Lang::details::Current(lng_label_empty_error),
				Ui::Toast::Fail,
				3000);
		}
		return;
	}
	if (_kind < 0) {
		const auto main = CurrentMain();
		const auto scene = main ? main->currentScene() : nullptr;
		if (scene) {
			// This is a copy: the new name takes effect only through setCurrentLabel().
			auto label = scene->currentLabel();
			// An unchanged name neither touches the scene nor causes a save.
			if (label.templateName != text) {
				label.templateName = text.left(kMaxLength);
				scene->setCurrentLabel(label);
				const auto view = scene->view();
				// A scene without items takes the new name but is not saved.
				if (view && !scene->itemList(false).isEmpty()) {
					view->save(false, -1, false);
				}
			}
		}
	} else {
		// Nothing is renamed here; whoever handles the event gets the position and id to find the
		// template by.
		Global::setGeneralNotificationEvents(2, _position, _id, text);
	}
	Window::HideDialog(anim::type::instant);
}

void ShowRenameLabel(int kind, int id, int position, const QString &name) {
	if (const auto window = Window::DialogWindow()) {
		// The object_ptr below takes over the box, so a QPointer is kept for the later call; it
		// reads null if the box is already gone.
		const auto box = QPointer<Content>(
			new RenameLabel(kind, id, position, name, window));
		Dialog::show(object_ptr<Content>(box.data()), LayerOption::KeepShown);
		if (kind < 0) {
			// It renames the current document: it goes when that closes.
			const auto main = CurrentMain();
			CloseWithDocument(box, main ? main->currentView() : nullptr);
		}
	}
}

} // namespace Dialog
