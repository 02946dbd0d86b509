// The two-slot layout of the texts of a cable label, and the scene hooks
// of every text.
#include "Graphics/Item/item_text.h"

#include "Graphics/Item/item_language.h"
#include "Graphics/Item/item_text_p.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "lang/lang_instance.h"
#include "util/text_util.h"

#include <QtGui/QTextDocument>

#include <cmath>

namespace Graphics::Item {
namespace {

// 203 / 25.4: one millimetre in dots.
constexpr auto kSlotMargin = 7.9921259842519685;

// Adding one to both values lets the relative tolerance work near zero, where spacings often lie:
// 0 and 1e-13 become 1 and 1.0000000000001 and count as equal, while 0 and 0.01 stay different.
// Rounding noise in a stored spacing thus runs no setter in applyBoundStyle.
[[nodiscard]] bool SameShifted(double a, double b) {
	const auto x = a + 1.;
	const auto y = b + 1.;
	return (x == y) || (std::abs(x - y) <= 1e-12 * std::max(std::abs(x), std::abs(y)));
}

} // namespace

bool Text::isBoundLayoutEnabled() const {
	return _boundLayout;
}

Text::BoundSlot Text::boundSlot() const {
	return _boundSlot;
}

// Reads the raw flag and not the virtual isEditable(), so the pairing of the slots doesn't depend
// on what a derived element answers there.
bool Text::isBoundTextFollower() const {
	return _boundLayout && _boundSlot == SecondSlot && !_editable;
}

bool Text::autoPixelSize() const {
	return _autoPixelSize;
}

// The flag is stored first because applyBoundGeometry returns at once without it, and the lock is
// lifted because most setters do nothing on a locked element. Switching the layout off restores
// only the interaction flags: position, size and fixed width stay as the slot left them.
void Text::setBoundLayoutEnabled(bool enabled) {
	if (_boundLayout == enabled) {
		return;
	}
	_boundLayout = enabled;
	if (enabled) {
		setLocked(false);
		setIsFixedWidth(true);
	}
	applyBoundInteractionFlags();
	if (enabled) {
		applyBoundGeometry();
	}
	update();
}

// Without the layout the slot is only remembered; setBoundLayoutEnabled places the element later.
void Text::setBoundSlot(BoundSlot slot) {
	if (_boundSlot == slot) {
		return;
	}
	_boundSlot = slot;
	if (_boundLayout) {
		applyBoundGeometry();
	}
}

void Text::setEditable(bool editable) {
	if (_editable == editable) {
		return;
	}
	_editable = editable;
	applyBoundInteractionFlags();
	// An edit still running when the text becomes read-only is closed here, which also runs a fit
	// that was waiting for its end.
	if (!isEditable() && isEditing()) {
		setEditFinish();
	}
}

// A bound text can't be moved, as its slot dictates the position, and it can be selected only
// while it is editable.
void Text::applyBoundInteractionFlags() {
	setFlag(ItemIsMovable, !_boundLayout);
	setFlag(ItemIsSelectable, !_boundLayout || isEditable());
	if (_boundLayout && !isEditable() && isSelected()) {
		setSelected(false);
	}
}

// Places the element in its half of the label. For an area of 400 by 240 at the origin each slot
// is about 384.02 wide and 104.02 high, the first starting at y 7.99 and the second at y 127.99.
// Any slot other than the second takes the upper half. Without a scene or with an empty area
// nothing changes; itemChange calls this again once the element enters a scene.
void Text::applyBoundGeometry() {
	if (!_boundLayout) {
		return;
	}
	const auto scene = graphicsScene();
	if (!scene) {
		return;
	}
	const auto area = scene->sceneBackgroundRect();
	if (area.width() <= 0. || area.height() <= 0.) {
		return;
	}
	const auto m = kSlotMargin;
	const auto width = std::max(1., area.width() - 2. * m);
	const auto height = std::max(1., area.height() / 2. - 2. * m);
	const auto position = (_boundSlot == SecondSlot)
		? QPointF(area.x() + m, area.y() + area.height() / 2. + m)
		: QPointF(area.x() + m, area.y() + m);
	// While this is set, itemChange lets the position through; otherwise it would answer setPos
	// with the old position and the element would never reach its slot. It also keeps
	// notifyBoundFollowerAppearance quiet until the geometry is complete.
	_applyingBoundGeometry = true;
	setFlag(ItemIsMovable, false);
	setPos(position);
	setRect(QRectF(0., 0., width, height), false);
	setIsFixedWidth(true);
	setTextWidth(width);
	// Taken after the new rectangle is in place, so that a rotated text turns about the middle of
	// its slot.
	setTransformOriginPoint(boundingRect().center());
	d->setWrapMode(QTextOption::WrapAnywhere);
	_applyingBoundGeometry = false;
	if (_autoPixelSize) {
		fitPixelSizeToRect();
	} else {
		recomputeLines();
		update();
	}
}

// The gap above the text that centres it in the slot: 40 of text in a height of 104 gives 32. Text
// as high as the slot or higher gets 0 and starts at the top. During an edit the height is that of
// the live document, otherwise that of the broken lines.
double Text::boundContentVerticalOffset() const {
	if (!_boundLayout) {
		return 0.;
	}
	const auto height = paintRect().height();
	if (height <= 0.) {
		return 0.;
	}
	auto text = 0.;
	if (isEditing()) {
		text = document()->size().height();
	} else {
		text = Util::TextUtil::paintMeasureTextSize(
			_textList.isEmpty() ? boundLines() : _textList,
			d->font).height();
	}
	return (text > 0. && text < height) ? ((height - text) / 2.) : 0.;
}

// NoSlot gets the same text as the first slot.
QString Text::boundDefaultPlainText(BoundSlot slot) {
	const auto second = (slot == SecondSlot);
	if (InterfaceIsChinese()) {
		return QString::fromUtf8("文本%1").arg(second
			? QString::fromUtf8("二")
			: QString::fromUtf8("一"));
	}
	return QString("%1%2").arg(
		Lang::details::Current(lng_leftbar_text),
		QString::number(second ? 2 : 1));
}

Text::BoundStyle Text::boundDefaultStyle() {
	return BoundStyle();
}

Text::BoundStyle Text::captureBoundStyle() const {
	auto result = BoundStyle();
	result.family = family();
	result.fontId = fontId();
	result.fontUrl = fontUrl();
	result.pixelSize = pixelSize();
	result.bold = bold();
	result.italic = italic();
	result.underline = underline();
	result.alignment = int(d->font.alignment());
	result.letterSpacing = letterSpacing();
	result.lineSpacing = rowSpacing();
	result.direction = direction();
	result.highlight = isHighlightText();
	result.autoPixelSize = _autoPixelSize;
	return result;
}

// Only values that differ reach their setters. With `fit` off, an automatically sized text keeps
// the pixel size of the style, which syncBoundFollowerText needs to give both texts one size.
void Text::applyBoundStyle(const BoundStyle &style, bool fit) {
	// Makes notifyBoundFollowerAppearance return at once, so a half-applied style neither starts a
	// fit nor reaches the other slot.
	_fittingPixelSize = true;
	if (style.family != family()) {
		setFamily(style.family, true);
	}
	if (style.fontId != fontId()) {
		setFontId(style.fontId);
	}
	if (style.fontUrl != fontUrl()) {
		setFontUrl(style.fontUrl);
	}
	if (style.bold != bold()) {
		setBold(style.bold);
	}
	if (style.italic != italic()) {
		setItalic(style.italic);
	}
	if (style.underline != underline()) {
		setUnderline(style.underline);
	}
	if (Qt::Alignment(style.alignment) != d->font.alignment()) {
		setAlignment(Qt::Alignment(style.alignment));
	}
	if (!SameShifted(style.letterSpacing, letterSpacing())) {
		setLetterSpacing(style.letterSpacing);
	}
	if (!SameShifted(style.lineSpacing, rowSpacing())) {
		setRowSpacing(style.lineSpacing);
	}
	if (style.direction != direction()) {
		setDirection(style.direction);
	}
	if (style.highlight != isHighlightText()) {
		setHighlightText(style.highlight);
	}
	// The member is written directly, with only the stream told: whether a fit follows is decided
	// once, at the end, when the whole style is in.
	if (_autoPixelSize != style.autoPixelSize) {
		_autoPixelSize = style.autoPixelSize;
		_autoPixelSizeChanges.fire_copy(_autoPixelSize);
	}
	if (style.pixelSize != pixelSize()) {
		setPixelSize(style.pixelSize);
	}
	_fittingPixelSize = false;
	if (fit && _autoPixelSize) {
		fitPixelSizeToRect();
	} else {
		recomputeLines();
		update();
	}
}

// Copies text, style and edited state from this element to the other slot's. Either of the two may
// be the source, so the scene is searched for the slot opposite to this one.
void Text::syncBoundFollowerText() {
	if (_syncingBoundTexts || !_boundLayout || _boundSlot == NoSlot) {
		return;
	}
	const auto scene = graphicsScene();
	if (!scene) {
		return;
	}
	const auto wanted = (_boundSlot == FirstSlot) ? SecondSlot : FirstSlot;
	auto partner = (Text*)nullptr;
	for (const auto item : scene->items()) {
		const auto text = dynamic_cast<Text*>(item);
		if (text
			&& text != this
			&& text->_boundLayout
			&& text->_boundSlot == wanted) {
			partner = text;
			break;
		}
	}
	if (!partner) {
		return;
	}
	// The second slot must be a follower, whichever side calls. Two editable texts stay
	// independent.
	const auto second = (_boundSlot == SecondSlot) ? this : partner;
	if (!second->isBoundTextFollower()) {
		return;
	}
	// Raised on both elements, so that a setter on the partner that ends up here again returns
	// instead of copying back without end.
	_syncingBoundTexts = partner->_syncingBoundTexts = true;
	// A fit the partner still had waiting is dropped, since it would replace the size it is about
	// to receive.
	if (partner->_fitTimer) {
		partner->_fitTimer->stop();
	}
	partner->_fitPending = false;

	const auto edited = isEdited();
	if (partner->text() != text()) {
		partner->setPlainText(text(), false);
	}
	if (partner->isEdited() != edited) {
		partner->setIsEdited(edited);
	}
	partner->applyBoundStyle(captureBoundStyle(), false);
	partner->setIsEdited(edited);
	// Grey marks the default text, black a text the user has entered.
	partner->setDefaultTextColor(edited ? QColor(Qt::black) : QColor(Qt::gray));
	// The partner takes over the size and the line breaks found here instead of fitting on its
	// own, so both slots break at the same places. This has to follow applyBoundStyle, which
	// recomputes the partner's lines.
	if (partner->_autoPixelSize) {
		partner->_fittingPixelSize = true;
		if (partner->pixelSize() != pixelSize()) {
			partner->setPixelSize(pixelSize());
		}
		partner->_fittingPixelSize = false;
		partner->_textList = _textList;
		partner->_linesFromFit = true;
		partner->recomputeLines();
		partner->update();
	}
	_syncingBoundTexts = partner->_syncingBoundTexts = false;
}

// Called after a change of appearance. An automatically sized first slot or follower is fitted
// anew, other texts are copied across directly. The three guards cover changes made by the
// synchronisation, the style or fit, and the placement themselves, which would otherwise recurse.
void Text::notifyBoundFollowerAppearance() {
	if (_syncingBoundTexts || _fittingPixelSize || _applyingBoundGeometry) {
		return;
	}
	if (_boundLayout
		&& _autoPixelSize
		&& (_boundSlot == FirstSlot || isBoundTextFollower())) {
		fitPixelSizeToRect();
	} else {
		syncBoundFollowerText();
	}
}

// Opens a bracket that endBoundSnapshotApply must close: until then syncBoundFollowerText and
// notifyBoundFollowerAppearance do nothing on this element. The element also counts as editable in
// between, so it is no follower while its content is replaced.
void Text::beginBoundSnapshotApply() {
	_syncingBoundTexts = true;
	setTransformOriginPoint(boundingRect().center());
	_editable = true;
}

// Belongs between beginBoundSnapshotApply and endBoundSnapshotApply. The style goes in without a
// fit, because the text it would be fitted to is still the former one; the fit comes after the new
// text is set.
void Text::applyBoundSnapshotContent(
		const QString &text,
		bool edited,
		double rotation,
		const BoundStyle &style) {
	setRotation(rotation);
	applyBoundStyle(style, false);
	setPlainText(text, false);
	d->ensureControl()->setEdited(edited);
	setDefaultTextColor(edited ? QColor(Qt::black) : QColor(Qt::gray));
	// These lines were broken for the former text.
	_textList.clear();
	if (_autoPixelSize) {
		fitPixelSizeToRect();
	} else {
		recomputeLines();
	}
	update();
}

// Sets the final editable state and its flags before synchronisation is allowed again.
void Text::endBoundSnapshotApply(bool editable) {
	_editable = editable;
	applyBoundInteractionFlags();
	_syncingBoundTexts = false;
}

// The record of a bound text as a free element that looks the same. A free box is only as high as
// its text, so the centring gap moves into `y`: with the content's top at 8 in an unrotated scene,
// a height of 104 and 40 of text, the middle is 8 + 32 + 20 = 60 and `y` becomes 60 - 20 = 40.
// Going through the middle in scene coordinates keeps this right for rotated texts too.
nlohmann::json Text::serializationForFreeLayout() const {
	auto result = serialization();
	if (!_boundLayout) {
		return result;
	}
	const auto content = paintRect();
	const auto lines = _textList.isEmpty()
		? Util::TextUtil::autoSplitText(text(), content.width(), d->font)
		: _textList;
	const auto size = Util::TextUtil::paintMeasureTextSize(lines, d->font);
	const auto height = std::max(1., size.height());
	const auto middle = mapToScene(QPointF(
		content.center().x(),
		content.top() + boundContentVerticalOffset() + size.height() / 2.));
	auto list = nlohmann::json::array();
	for (const auto &line : lines) {
		list.push_back(line.toStdString());
	}
	result["y"] = double(middle.y() - height / 2.);
	result["width"] = double(content.width());
	result["height"] = height;
	result["stringList"] = std::move(list);
	result["isFixedWidth"] = true;
	result["boundLayout"] = false;
	result["boundSlot"] = 0;
	result["editable"] = true;
	result["autoPixelSize"] = false;
	return result;
}

QVariant Text::itemChange(GraphicsItemChange change, const QVariant &value) {
	switch (change) {
	case ItemSelectedChange:
		// In the cable editor one bound text at most stays selected: the others are deselected
		// before this one is, and the change skips the handling in Excel.
		if (_boundLayout && value.toBool()) {
			const auto view = graphicsView();
			if (view && view->editorKind == int(View::EditorKind::Cable)) {
				for (const auto item : scene()->selectedItems()) {
					const auto text = dynamic_cast<Text*>(item);
					if (text && text != this && text->_boundLayout) {
						text->setSelected(false);
						text->setMultiSelection(false);
					}
				}
				setMultiSelection(false);
				return QGraphicsItem::itemChange(change, value);
			}
		}
		break;
	case ItemPositionChange:
		// Answering with the current position rejects the move; applyBoundGeometry alone may place
		// a bound text.
		if (_boundLayout && !_applyingBoundGeometry) {
			return pos();
		}
		break;
	default:
		break;
	}
	const auto result = Excel::itemChange(change, value);
	switch (change) {
	case ItemRotationHasChanged:
		if (_boundLayout) {
			applyBoundInteractionFlags();
		}
		break;
	case ItemSceneHasChanged: {
		const auto now = scene();
		// A text for printing is measured again on entering a scene other than the last one; the
		// remembered scene prevents doing it twice.
		if (_printRendering && now && now != d->scene) {
			d->scene = now;
			refreshSize();
		}
		// Makes up for a layout that was enabled before the element had a scene.
		if (_boundLayout && now) {
			applyBoundGeometry();
		}
	} break;
	case ItemSelectedHasChanged:
		if (!value.toBool()) {
			if (_boundLayout) {
				setEditFinish();
			}
			// Dropping the focus leads to focusOutEvent, which closes the edit and puts the
			// placeholder into an emptied text.
			if (isEditing() && hasFocus()) {
				clearFocus();
			}
		}
		break;
	default:
		break;
	}
	return result;
}

} // namespace Graphics::Item
