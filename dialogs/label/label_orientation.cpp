/*
 * Lets the user choose between a horizontal and a vertical label and writes the choice to the
 * template header of the view. Two tiles share a Group that holds the chosen value. A click checks
 * a tile, its event passes the value to the group, and the group then sets the checked state of
 * its tiles. The header stays untouched until the OK button calls apply(); the cancel button just
 * closes the dialog.
 */
#include "dialogs/label/label_orientation.h"

#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "dialogs/dialog_title.h"
#include "lang/lang_instance.h"
#include "rpl/filter.h"
#include "styles/style_Dialog.h"
#include "ui/painter.h"
#include "ui/widgets/label.h"
#include "ui/widgets/push_button.h"

#include <QtGui/QPainter>

#include <algorithm>

namespace Dialog {
namespace {

// The tile metrics of the style, by index.
enum Metric {
	kSampleWidth = 0,
	kSampleHeight = 1,
	kHorizontalX = 2,
	kVerticalY = 3,
	kVerticalX = 4,
	kCaptionGap = 5,
	kRingSize = 6,
	kTileHeight = 7,
	kRingX = 8,
	kRingY = 9,
	kLeftMargin = 10,
	kHorizontalY = 11,
};

[[nodiscard]] int M(Metric metric) {
	// The enum values are positions in the style's list, so the two must change together.
	return st::labelDialog.orientationMetrics[metric];
}

[[nodiscard]] QString SizeText(const Graphics::Template &header) {
	return QStringLiteral("%1mm*%2mm").arg(
		QString::number(header.width()),
		QString::number(header.height()));
}

} // namespace

// Stores the value before telling the tiles. A tile that becomes checked calls back in here with
// the same value, and the test above the store ends that second call; storing later would let it
// recurse.
void Group::setValue(int v) {
	if (hasValue && v == value) {
		return;
	}
	hasValue = true;
	value = v;
	// A copy: a tile may leave while the others are told.
	const auto all = tiles;
	for (const auto tile : all) {
		tile->setChecked(tile->value() == v);
	}
	// Runs once the tiles agree with the new value, and not at all when the value stays the same.
	if (changed) {
		changed(v);
	}
}

// Takes the starting state from the group without firing an event. Members are initialised in
// declaration order, so _checked has to be declared before _group, which moves the pointer out of
// the argument.
Orientation::Orientation(
	QWidget *parent,
	bool horizontal,
	std::shared_ptr<Group> group,
	int value)
: AbstractButton(parent)
, _horizontal(horizontal)
, _checked(group->hasValue && group->value == value)
, _group(std::move(group))
, _value(value) {
	auto &tiles = _group->tiles;
	if (std::find(tiles.begin(), tiles.end(), this) == tiles.end()) {
		tiles.push_back(this);
	}
	// Unchecking is filtered out: a tile that loses its mark must not make its own value the
	// group's.
	checkedChanges(
	) | rpl::filter([](bool checked) {
		return checked;
	}) | rpl::start_with_next([this](bool) {
		_group->setValue(_value);
	}, lifetime());
}

Orientation::~Orientation() {
	// The group keeps plain pointers, so a tile has to take itself out before it is gone.
	auto &tiles = _group->tiles;
	tiles.erase(std::remove(tiles.begin(), tiles.end(), this), tiles.end());
}

void Orientation::setChecked(bool checked) {
	if (_checked == checked) {
		return;
	}
	// Set before the event fires: the group calls setChecked() on this same tile during the event,
	// and the test above then returns at once.
	_checked = checked;
	_checkedEvents.fire_copy(checked);
	update();
}

bool Orientation::isChecked() const {
	return _checked;
}

rpl::producer<bool> Orientation::checkedChanges() const {
	return _checkedEvents.events();
}

void Orientation::onStateChanged(State was, StateChangeSource source) {
	Q_UNUSED(source);
	const auto now = state();
	// A click is a change from hovered and pressed to exactly hovered. Releasing the button
	// outside the tile does not count, and clicking a checked tile leaves it checked.
	const auto hoveredOnly = (now == State(StateFlag::Over));
	const auto wasPressed = (was & StateFlag::Over) && (was & StateFlag::Down);
	if (hoveredOnly && wasPressed && !_checked) {
		setChecked(true);
	}
}

void Orientation::paintEvent(QPaintEvent *e) {
	Q_UNUSED(e);
	const auto &st = st::labelDialog;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::TextAntialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);

	auto pen = QPen(st.borderFg->c);
	pen.setWidth(st.borderWidth);
	pen.setStyle(Qt::SolidLine);
	pen.setCapStyle(Qt::SquareCap);
	pen.setJoinStyle(Qt::BevelJoin);
	p.setPen(pen);
	p.setBrush(Qt::NoBrush);
	const auto ring = QRect(M(kRingX), M(kRingY), M(kRingSize), M(kRingSize));
	p.drawEllipse(ring);

	const auto w = M(kSampleWidth);
	const auto h = M(kSampleHeight);
	// The vertical sample is the same rectangle with its sides swapped.
	const auto sample = _horizontal
		? QRect(M(kHorizontalX), M(kHorizontalY), w, h)
		: QRect(M(kVerticalX), M(kVerticalY), h, w);
	p.drawRect(sample);

	const auto word = QStringLiteral("Korvid");
	p.setFont(st.orientationFont);
	p.setPen(st.fg->c);
	if (_horizontal) {
		p.drawText(sample, Qt::AlignCenter, word);
	} else {
		// Puts each letter on a line of its own, so the word runs down the narrow sample while the
		// letters stay upright.
		auto letters = QStringList();
		for (const auto letter : word) {
			letters.push_back(QString(letter));
		}
		p.drawText(
			sample,
			Qt::AlignCenter,
			letters.join(QStringLiteral("\r\n")));
	}

	// The caption is centred in a strip right below the sample, as wide as the sample.
	const auto band = QRect(
		sample.x(),
		sample.y() + sample.height(),
		sample.width(),
		QFontMetrics(st.orientationFont).height() + M(kCaptionGap) + 1);
	p.drawText(
		band,
		Qt::AlignCenter,
		Lang::details::Current(
			_horizontal ? lng_label_horizontal : lng_label_vertical));

	if (_checked) {
		p.setPen(Qt::NoPen);
		p.setBrush(QColor(QStringLiteral("#333333")));
		// The dot leaves 2 pixels free on each side, so a ring of 16 holds a dot of 12.
		p.drawEllipse(ring.marginsRemoved(QMargins(2, 2, 2, 2)));
	}
}

Label::Label(gsl::not_null<Graphics::View*> view, QWidget *parent)
: Content(parent)
, _view(view)
, _group(std::make_shared<Group>()) {
	const auto &st = st::labelDialog;
	const auto header = _view->header();
	_info = new Ui::Label(
		this,
		Lang::details::Current(lng_label_info),
		st.widthLabel);
	_size = new Ui::Label(
		this,
		header ? SizeText(*header) : QString(),
		st.heightLabel);
	_orientation = new Ui::Label(
		this,
		Lang::details::Current(lng_label_orientation),
		st.orientationLabel);
	// Has to be set before the tiles are made, since they read their checked state from it. Any
	// direction other than 0 selects the vertical tile; without a header the horizontal one is
	// chosen.
	_group->value = (header && header->direction() != 0) ? 1 : 0;
	_group->hasValue = true;
	_horizontal = new Orientation(this, true, _group, 0);
	_vertical = new Orientation(this, false, _group, 1);
}

// The tiles are child widgets, deleted by the base class after this dialog's own members. Their
// share in the group keeps it alive for their destructors.
Label::~Label() = default;

void Label::apply() {
	// The header is asked for again here, and without one the choice is dropped.
	if (const auto header = _view->header()) {
		header->setDirection((_group->value != 0)
			? Graphics::DirectionTurned
			: Graphics::DirectionNormal);
	}
}

void Label::resizeEvent(QResizeEvent *e) {
	Content::resizeEvent(e);
}

void Label::prepare() {
	const auto &st = st::labelDialog;
	setTitle(object_ptr<Title>(new EmptyTitle(this)));
	setButtonMargins(st.buttonMargins);
	addButton(
		object_ptr<Ui::AbstractButton>(new Ui::PushButton(
			Lang::details::Current(lng_ok),
			this,
			st.confirmButton)),
		[=, this] {
			apply();
			closeDialog();
		});
	addButton(
		object_ptr<Ui::AbstractButton>(new Ui::PushButton(
			Lang::details::Current(lng_cancel),
			this,
			st.cancelButton)),
		[=, this] { closeDialog(); });

	const auto width = st.size.width();
	const auto a = M(kLeftMargin);
	const auto t = st.rowSkip;
	const auto s = st.rowSpacing;
	const auto th = M(kTileHeight);
	// Comes before the placement below, which reads the widths and heights of these texts.
	_info->resizeWidget();
	_size->resizeWidget();
	_orientation->resizeWidget();
	_info->move(a, t);
	_size->move(width - a - _size->width(), t);
	_orientation->move(a, t + _info->height() + s);
	const auto top = _orientation->y() + _orientation->height() + s;
	// The tiles split the width between the margins: 400 with margins of 20 gives tiles of 180, at
	// x 20 and 200.
	const auto tile = (width - 2 * a) / 2;
	_horizontal->setGeometry(a, top, tile, th);
	_vertical->setGeometry(a + tile, top, tile, th);
	// The size counts the button row too: it goes below the tiles.
	const auto buttons = st.confirmButton.height + st.buttonMargins.bottom();
	setSize(width, top + th + 2 * s + buttons);
}

} // namespace Dialog
