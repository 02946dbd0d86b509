/*
 * Shows a side bar of four exclusive model buttons and keeps it in step with the bound scene in
 * both directions. A click goes from the group's idToggled through applyLayoutModel() to the
 * scene; a change of the undo command comes back through syncFromScene() to the checked button.
 * The _syncing flag keeps the second path from setting off the first. A model number is at once
 * the index in _buttons, the group id and the value given to the scene.
 */
#include "editor_bars/cable_left_bar.h"

#include "Graphics/Item/item_text.h"
#include "Graphics/widgets/graphics_scene.h"
#include "lang/lang_instance.h"
#include "styles/style_CableLeftBar.h"
#include "ui/style/style_core_scale.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/button_group.h"
#include "ui/widgets/icon_button.h"
#include "ui/widgets/label.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QSpacerItem>

#include <cmath>

namespace Editors::Cable {

// A follower at 180 gives 0 + 1 = 1, a text of its own at -180 gives 2 + 1 = 3. Exactly 90 still
// counts as not turned.
int LayoutModelFor(bool follower, double rotation) {
	return (follower ? 0 : 2) + ((std::abs(rotation) > 90.) ? 1 : 0);
}

LeftBar::LeftBar(QWidget *parent)
: RpWidget(parent)
, _title(new Ui::Label(
	this,
	Lang::details::Current(lng_title_menu_layout),
	st::cableLeftBar.title))
, _group(std::make_unique<Ui::ButtonGroup>()) {
	const auto &st = st::cableLeftBar;
	setFixedWidth(st.width);

	// The order has to match the numbers of LayoutModelFor(), since the index becomes the model.
	const auto styles = std::array<const style::IconButton*, kModels>{ {
		&st.sameTextButton,
		&st.sameTextRotatedButton,
		&st.twoTextButton,
		&st.twoTextRotatedButton,
	} };
	for (auto i = 0; i != kModels; ++i) {
		_buttons[i] = object_ptr<Ui::IconButton>(
			new Ui::IconButton(this, *styles[i]));
		_buttons[i]->setFixedSize(_buttons[i]->calcSize());
	}

	const auto layout = new QVBoxLayout(this);
	layout->setContentsMargins(st.sideMargin, 0, st.sideMargin, 0);
	layout->setSpacing(0);
	// The title and its underline lie outside the layout; this spacer keeps the first button below
	// them.
	layout->addItem(new QSpacerItem(
		0,
		st.underlinePosition.y() + st.spacing,
		QSizePolicy::Minimum,
		QSizePolicy::Minimum));
	for (auto i = 0; i != kModels; ++i) {
		if (i > 0) {
			layout->addItem(new QSpacerItem(
				0,
				st.spacing,
				QSizePolicy::Minimum,
				QSizePolicy::Maximum));
		}
		layout->addWidget(_buttons[i].data());
	}
	layout->addStretch();

	_title->move(st.titlePosition);
	_title->raise();

	_group->setExclusive(true);
	for (auto i = 0; i != kModels; ++i) {
		_group->addButton(_buttons[i].data(), i);
	}
	QObject::connect(
		_group.get(),
		&Ui::ButtonGroup::idToggled,
		this,
		[=, this](int id, bool checked) {
			if (checked) {
				applyLayoutModel(id);
			}
		});
	// No scene is bound yet, so a toggle raised here stops in applyLayoutModel() and changes no
	// document.
	_group->setCheckedButton(0);
	_group->refreshButtonGroupCheckState(_buttons[0].data(), true);
}

LeftBar::~LeftBar() {
	_sceneLifetime.destroy();
}

void LeftBar::bindScene(Graphics::Scene *scene) {
	// The old subscription ends first, so a scene that is no longer bound can't move the buttons.
	_sceneLifetime.destroy();
	_scene = scene;
	if (!scene) {
		return;
	}
	scene->undoCommandChanged() | rpl::start_with_next([=, this](auto) {
		syncFromScene();
	}, _sceneLifetime);
	syncFromScene();
}

Graphics::Scene *LeftBar::boundScene() const {
	return _scene.data();
}

void LeftBar::syncFromScene() {
	if (!_scene) {
		return;
	}
	// Model 0 stands when no text with a bound layout sits in the second slot; otherwise the first
	// such text decides.
	auto model = 0;
	for (const auto item : _scene->itemList(false)) {
		const auto text = dynamic_cast<Graphics::Item::Text*>(item);
		if (text
			&& text->isBoundLayoutEnabled()
			&& text->boundSlot() == Graphics::Item::Text::SecondSlot) {
			model = LayoutModelFor(text->isBoundTextFollower(), text->rotation());
			break;
		}
	}
	// Without the flag, showing the state after an undo would apply a layout to the scene again.
	_syncing = true;
	_group->setCheckedButton(model);
	_group->refreshButtonGroupCheckState(_buttons[model].data(), true);
	_syncing = false;
}

void LeftBar::applyLayoutModel(int model) {
	if (_syncing || !_scene) {
		return;
	}
	_scene->applyBoundTextLayout(model);
}

int LeftBar::checkedModel() const {
	return _group->checkedId();
}

Ui::IconButton *LeftBar::modelButton(int model) const {
	return (model >= 0 && model < kModels) ? _buttons[model].data() : nullptr;
}

void LeftBar::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::cableLeftBar;
	auto p = QPainter(this);
	p.setRenderHints(QPainter::Antialiasing
		| QPainter::SmoothPixmapTransform
		| QPainter::TextAntialiasing);
	p.fillRect(rect(), st.bg->c);

	const auto line = st.underlinePosition;
	auto accent = QPen(st::themeColor->c);
	accent.setWidth(st.underlineSize.height());
	p.setPen(accent);
	p.drawLine(line.x(), line.y(), line.x() + st.underlineSize.width(), line.y());

	auto separator = QPen(st::grayBg->c);
	// The small deduction rounds halves down: a scale of 150 gives 1.49 and a width of 1, 200
	// gives 1.99 and a width of 2. The lower bound of 1 holds for small scales.
	separator.setWidth(std::max(
		1,
		int(std::round(style::Scale() / 100. - 0.01))));
	p.setPen(separator);
	const auto y = line.y() + st.underlineSize.height();
	p.drawLine(0, y, width(), y);
}

} // namespace Editors::Cable
