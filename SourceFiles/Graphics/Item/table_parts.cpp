// The small parts around the cells: header bars, the corner, the tool
// view and the proxy that shows the table widget in the scene.
#include "Graphics/Item/table_parts.h"

#include "Graphics/Item/item_table.h"
#include "Graphics/Item/table_widget.h"
#include "base/event_filter.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/style/style_palette.h"
#include "ui/widgets/icon_button.h"

#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsScene>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QStyleOptionHeader>

namespace Graphics::Item {
namespace {

// The last component is alpha: 0x33 is 51 of 255, a 20% tint that lets the background show
// through.
const auto kHeaderDeleteColor = QColor(0xd4, 0x30, 0x30, 0x33);
const auto kToolBorder = QColor(0xe6, 0xeb, 0xe9);

const auto kHeaderStyleSheet = QString::fromLatin1(
	"\nQHeaderView {\n"
	"    background-color: transparent;\n"
	"    border: none;\n"
	"}");

} // namespace

HeaderViewStyle::HeaderViewStyle() : QProxyStyle() {
}

// Stores the flag without a repaint; it shows when the header is next drawn.
void HeaderViewStyle::setDeleteHighlight(bool highlight) {
	_deleteHighlight = highlight;
}

bool HeaderViewStyle::deleteHighlight() const {
	return _deleteHighlight;
}

// Draws section backgrounds and the empty area itself. Other elements, labels among them, get
// nothing, and the base style is not called.
void HeaderViewStyle::drawControl(
		ControlElement element,
		const QStyleOption *option,
		QPainter *painter,
		const QWidget *widget) const {
	(void)widget;
	const auto header = qstyleoption_cast<const QStyleOptionHeader*>(option);
	if (!header) {
		return;
	}
	if (element == CE_HeaderSection) {
		auto rect = QRectF(header->rect);
		const auto last = (header->position == QStyleOptionHeader::End);
		if (header->orientation == Qt::Horizontal) {
			// Leaves a gap between neighbours: a section from 0 to 40 is painted from 1 to 39, and
			// a last one from 40 to 80 from 41 to 80, flush with the end.
			rect.adjust(1., 0., last ? 0. : -1., 0.);
		} else {
			rect.adjust(0., 1., 0., last ? 0. : -1.);
		}
		const auto &st = st::defaultTableItem;
		// QHeaderView sets State_Sunken for a pressed section and, with highlighting on, for a
		// wholly selected one. The delete tint therefore falls on the sections selected at that
		// moment.
		const auto color = (header->state & State_Sunken)
			? (_deleteHighlight ? kHeaderDeleteColor : st.headerBgSelected->c)
			: st.headerBg->c;
		painter->save();
		painter->setRenderHint(QPainter::Antialiasing);
		painter->setPen(Qt::NoPen);
		painter->setBrush(color);
		painter->drawRoundedRect(rect, 2., 2.);
		painter->restore();
	} else if (element == CE_HeaderEmptyArea) {
		painter->fillRect(header->rect, Qt::transparent);
	}
}

HeaderView::HeaderView(Qt::Orientation orientation, QWidget *parent)
: QHeaderView(orientation, parent)
, _style(std::make_unique<HeaderViewStyle>()) {
	// Users cannot drag the borders of fixed sections; sizes change through code.
	setSectionResizeMode(QHeaderView::Fixed);
	setSectionsClickable(true);
	// Needed together with clickable sections for the sunken state the style colours by.
	setHighlightSections(true);
	setMouseTracking(true);
	// QWidget does not take ownership of a style, so the unique pointer has to keep it alive as
	// long as it is in use.
	setStyle(_style.get());
	Ui::SetStyleSheet(this, kHeaderStyleSheet);
	auto palette = this->palette();
	// All three groups are set, so the bar stays transparent when its window loses focus or it is
	// disabled.
	for (const auto group : { QPalette::Active, QPalette::Inactive, QPalette::Disabled }) {
		palette.setBrush(group, QPalette::Window, QBrush(Qt::transparent));
	}
	setPalette(palette);
	setAutoFillBackground(true);
}

HeaderView::~HeaderView() {
	// The style goes after the widget stops using it.
	setStyle(nullptr);
}

HeaderViewStyle *HeaderView::headerStyle() const {
	return _style.get();
}

rpl::producer<> HeaderView::beginSelectSection() const {
	return _beginSelectSection.events();
}

rpl::producer<> HeaderView::endSelectSection() const {
	return _endSelectSection.events();
}

void HeaderView::mousePressEvent(QMouseEvent *e) {
	// Qt's handler goes first: it emits sectionPressed, on which a table view selects, so the
	// selection is already updated when listeners hear of the press.
	QHeaderView::mousePressEvent(e);
	if (e->button() == Qt::LeftButton) {
		_beginSelectSection.fire({});
	}
}

void HeaderView::mouseReleaseEvent(QMouseEvent *e) {
	QHeaderView::mouseReleaseEvent(e);
	if (e->button() == Qt::LeftButton) {
		_endSelectSection.fire({});
	}
}

TopLeftWidget::TopLeftWidget(QWidget *parent) : RpWidgetBase(parent) {
}

const QPainterPath &TopLeftWidget::path() const {
	return _path;
}

bool TopLeftWidget::isHovered() const {
	return _hovered;
}

void TopLeftWidget::setHovered(bool hovered) {
	if (_hovered != hovered) {
		_hovered = hovered;
		update();
	}
}

void TopLeftWidget::mouseMoveEvent(QMouseEvent *e) {
	// Tested against the rounded path, so the cut corners do not count as hovered.
	setHovered(_path.contains(e->pos()));
	RpWidgetBase::mouseMoveEvent(e);
}

void TopLeftWidget::enterEventHook(QEnterEvent *e) {
	setHovered(_path.contains(e->pos()));
}

void TopLeftWidget::leaveEventHook(QEvent *e) {
	(void)e;
	setHovered(false);
}

void TopLeftWidget::resizeEvent(QResizeEvent *e) {
	RpWidgetBase::resizeEvent(e);
	// Rebuilt from nothing on each resize. A widget without width or height keeps an empty path,
	// which neither paints nor hovers.
	_path = QPainterPath();
	if (width() > 0 && height() > 0) {
		_path.addRoundedRect(QRectF(0., 0., width(), height()), 2., 2.);
	}
}

void TopLeftWidget::paintEvent(QPaintEvent *e) {
	(void)e;
	if (_path.isEmpty()) {
		return;
	}
	const auto &st = st::defaultTableItem;
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setRenderHint(QPainter::SmoothPixmapTransform);
	p.setPen(Qt::NoPen);
	p.setBrush(_hovered ? st.topLeftBgSelected->c : st.topLeftBg->c);
	p.drawPath(_path);
	p.drawImage(_path.boundingRect(), st.topLeftImage.ensureImage());
}

ToolView::ToolView(QWidget *parent)
: RpWidget(parent)
, _mergeButton(new Ui::IconButton(
	this,
	st::defaultTableItem.mergeButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All))
, _splitButton(new Ui::IconButton(
	this,
	st::defaultTableItem.splitButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All))
, _deleteButton(new Ui::IconButton(
	this,
	st::defaultTableItem.deleteButton,
	QString(),
	Qt::AlignRight,
	Ui::RadiusPosition::All)) {
	prepare();
}

ToolView::~ToolView() {
	// The buttons still get events while they go; the filter goes first.
	delete std::exchange(_deleteFilter, nullptr);
}

// Sizes and connects the buttons, then lays them out. The buttons exist already, being made in the
// constructor's initializers.
void ToolView::prepare() {
	setAttribute(Qt::WA_MouseTracking);
	setAttribute(Qt::WA_TranslucentBackground);
	setFixedHeight(st::defaultTableItem.toolBarHeight);
	for (const auto button : { _mergeButton.get(), _splitButton.get(), _deleteButton.get() }) {
		button->setFixedSize(button->calcSize());
	}
	_mergeButton->setToolTip(Lang::details::Current(lng_button_merge_cell), true);
	_splitButton->setToolTip(Lang::details::Current(lng_button_split_cell), true);
	_deleteButton->setToolTip(Lang::details::Current(lng_button_delete_col), true);

	_mergeButton->assignClickCallback([this] { _mergeClicked.fire({}); });
	_splitButton->assignClickCallback([this] { _splitClicked.fire({}); });
	_deleteButton->assignClickCallback([this] { _deleteClicked.fire({}); });

	_deleteFilter = base::install_event_filter(
		this,
		_deleteButton.get(),
		[this](gsl::not_null<QEvent*> e) {
			// The pointer is null until the installation returns and again once the destructor has
			// taken it; events in those moments pass through untouched.
			if (!_deleteFilter) {
				return base::EventFilterResult::Continue;
			}
			const auto type = e->type();
			if (type == QEvent::MouseMove || type == QEvent::Enter) {
				// A pressed button keeps receiving moves from outside its rect, so a move is
				// checked by position, while Enter is taken as being over it.
				const auto over = (type == QEvent::Enter)
					|| _deleteButton->rect().contains(
						static_cast<QMouseEvent*>(e.get())->pos());
				if (over != _deleteHover) {
					_deleteHover = over;
					_deleteHovered.fire_copy(over);
				}
			} else if (type == QEvent::Leave) {
				// Fires even if the flag was false already, so a Leave reaches the listeners in
				// any case; resetDeleteHover relies on this.
				_deleteHover = false;
				_deleteHovered.fire_copy(false);
			}
			// The filter just watches: the button still handles the event itself.
			return base::EventFilterResult::Continue;
		});

	const auto layout = new QHBoxLayout(this);
	layout->setContentsMargins(10, 5, 10, 5);
	layout->addWidget(_mergeButton.get());
	layout->addWidget(_splitButton.get());
	layout->addWidget(_deleteButton.get());
	// The layout holds the view at its size hint, so the view narrows when a button is hidden.
	layout->setSizeConstraint(QLayout::SetFixedSize);
	setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
	adjustSize();
}

void ToolView::setDeleteButtonToolTip(const QString &text) {
	_deleteButton->setToolTip(text, true);
}

void ToolView::showMergeButton(bool show) {
	_mergeButton->setVisible(show);
	adjustSize();
}

void ToolView::showSplitButton(bool show) {
	_splitButton->setVisible(show);
	adjustSize();
}

void ToolView::showDeleteButton(bool show) {
	_deleteButton->setVisible(show);
	adjustSize();
}

Ui::IconButton *ToolView::mergeButton() const {
	return _mergeButton.get();
}

Ui::IconButton *ToolView::splitButton() const {
	return _splitButton.get();
}

Ui::IconButton *ToolView::deleteButton() const {
	return _deleteButton.get();
}

rpl::producer<> ToolView::mergeClicked() const {
	return _mergeClicked.events();
}

rpl::producer<> ToolView::splitClicked() const {
	return _splitClicked.events();
}

rpl::producer<> ToolView::deleteClicked() const {
	return _deleteClicked.events();
}

rpl::producer<bool> ToolView::deleteHovered() const {
	return _deleteHovered.events();
}

// Clears the hover when the pointer has not really left, for example after a click that changes
// the table. The made-up Leave passes the filter, which resets its flag and fires false.
void ToolView::resetDeleteHover() {
	_deleteButton->clearState();
	_deleteButton->update();
	// sendEvent delivers at once and does not take ownership, so the event can live on the stack.
	auto leave = QEvent(QEvent::Leave);
	QApplication::sendEvent(_deleteButton.get(), &leave);
}

void ToolView::paintEvent(QPaintEvent *e) {
	auto p = QPainter(this);
	p.setRenderHint(QPainter::Antialiasing);
	p.setPen(QPen(kToolBorder, 1., Qt::SolidLine));
	p.setBrush(Qt::white);
	// A pen 1 unit wide straddles its line, so the half-unit inset keeps the border from spilling
	// over the edge.
	p.drawRoundedRect(QRectF(e->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8., 8.);
}

TableProxyWidget::TableProxyWidget(Table *table, TableWidget *widget)
: QGraphicsProxyWidget(table)
, _table(table)
, _tableWidget(widget) {
	// Replaces the flags set by the base constructor, the focusable one included.
	setFlags(QGraphicsItem::ItemSendsGeometryChanges);
	setFocusPolicy(Qt::WheelFocus);
	// Qt skips an unchanged policy, so the flag comes back by hand.
	setFlag(QGraphicsItem::ItemIsFocusable, true);
}

TableProxyWidget::~TableProxyWidget() = default;

void TableProxyWidget::updateCursor(const QPointF &pos) {
	const auto scenePos = mapToScene(pos);
	if (!_table->hitMoveAreaTest(scenePos)) {
		// Over the tool view the cursor is left alone, so this does not override what is set
		// there.
		if (!_table->isInToolViewArea(scenePos)) {
			setCursor(Qt::ArrowCursor);
		}
	} else {
		setCursor(_table->isLocked() ? Qt::ForbiddenCursor : Qt::SizeAllCursor);
	}
}

// Covers the cells, plus the header bars when the table is selected and unlocked, plus the shown
// tool view. With the corner widget at (0, 0) and a viewport of 200 by 100 at (12, 12), the
// inclusive end is (211, 111): the main rect is 211 by 111 with headers and 199 by 99 without.
QPainterPath TableProxyWidget::collideingShape() const {
	auto result = QPainterPath();
	if (!_tableWidget) {
		return result;
	}
	const auto viewport = _tableWidget->viewport()->geometry();
	const auto corner = (_table->isSelected() && !_table->isLocked())
		? _tableWidget->topLeftWidget()->geometry().topLeft()
		: viewport.topLeft();
	const auto end = viewport.bottomRight();
	result.addRect(QRectF(
		corner.x(),
		corner.y(),
		end.x() - corner.x(),
		end.y() - corner.y()));
	const auto tool = _tableWidget->toolView();
	if (!tool->isHidden()) {
		result.addRect(QRectF(tool->geometry()));
	}
	return result;
}

QPainterPath TableProxyWidget::shape() const {
	return collideingShape();
}

// Hover reaches the embedded widget under these conditions alone, so headers and buttons of other
// tables do not react; the cursor is updated regardless.
bool TableProxyWidget::passesHover() const {
	return _table->isSelected()
		&& !_table->isLocked()
		&& !_table->isMultiSelection();
}

void TableProxyWidget::hoverEnterEvent(QGraphicsSceneHoverEvent *e) {
	updateCursor(e->pos());
	if (passesHover()) {
		QGraphicsProxyWidget::hoverEnterEvent(e);
	}
}

void TableProxyWidget::hoverMoveEvent(QGraphicsSceneHoverEvent *e) {
	updateCursor(e->pos());
	if (passesHover()) {
		QGraphicsProxyWidget::hoverMoveEvent(e);
	}
}

void TableProxyWidget::hoverLeaveEvent(QGraphicsSceneHoverEvent *e) {
	updateCursor(e->pos());
	if (passesHover()) {
		QGraphicsProxyWidget::hoverLeaveEvent(e);
	}
}

void TableProxyWidget::contextMenuEvent(QGraphicsSceneContextMenuEvent *e) {
	// An ignored event is offered by the scene to the items beneath.
	e->ignore();
}

// Handles selection and pending clicks before the embedded widget sees the event, then either
// keeps mouse events from it or passes them to the base class.
bool TableProxyWidget::sceneEvent(QEvent *e) {
	const auto type = e->type();
	if (type == QEvent::GraphicsSceneMousePress) {
		const auto mouse = static_cast<QGraphicsSceneMouseEvent*>(e);
		// A left press on the move area is the element's own: the
		// element's filter lets the scene hand it on, so it selects
		// nothing here.
		const auto elements = (mouse->button() == Qt::LeftButton)
			&& _table->hitMoveAreaTest(mouse->scenePos());
		// A press on an unselected table selects it first. Without Ctrl the rest of the selection
		// is dropped; with Ctrl the table is added to it.
		if (!_table->isSelected() && !elements) {
			if (const auto scene = this->scene()) {
				if (!(mouse->modifiers() & Qt::ControlModifier)) {
					scene->clearSelection();
				}
			}
			_table->setSelected(true);
		}
		if (mouse->button() == Qt::LeftButton && _table->isClickPending()) {
			mouse->accept();
		}
	} else if (type == QEvent::GraphicsSceneMouseRelease) {
		const auto mouse = static_cast<QGraphicsSceneMouseEvent*>(e);
		// The release of a pending click is turned into a double click at the same place, carrying
		// over its positions and modifiers. The release itself then goes on through the code
		// below.
		if (mouse->button() == Qt::LeftButton && _table->isClickPending()) {
			auto twice = QGraphicsSceneMouseEvent(
				QEvent::GraphicsSceneMouseDoubleClick);
			twice.setButton(Qt::LeftButton);
			// A release no longer lists its button as held, while a double click is a press and
			// needs it.
			twice.setButtons(Qt::LeftButton);
			twice.setModifiers(mouse->modifiers());
			twice.setWidget(mouse->widget());
			twice.setPos(mouse->pos());
			twice.setScenePos(mouse->scenePos());
			twice.setScreenPos(mouse->screenPos());
			twice.setButtonDownPos(Qt::LeftButton, mouse->buttonDownPos(Qt::LeftButton));
			twice.setButtonDownScenePos(
				Qt::LeftButton,
				mouse->buttonDownScenePos(Qt::LeftButton));
			twice.setButtonDownScreenPos(
				Qt::LeftButton,
				mouse->buttonDownScreenPos(Qt::LeftButton));
			twice.setFlags(Qt::MouseEventCreatedDoubleClick);
			twice.setAccepted(true);
			// Ended before the handler runs, so code called from there no longer finds a pending
			// click.
			_table->stopClickPending();
			mouseDoubleClickEvent(&twice);
		}
	}
	const auto mouseEvent = (type == QEvent::GraphicsSceneMousePress)
		|| (type == QEvent::GraphicsSceneMouseMove)
		|| (type == QEvent::GraphicsSceneMouseRelease)
		|| (type == QEvent::GraphicsSceneMouseDoubleClick);
	// During a drag or a multi-selection the cells must not react to the mouse. The check comes
	// last, so the selection and double click above still take place.
	if (mouseEvent && (_table->dragMovingFlag() || _table->isMultiSelection())) {
		e->ignore();
		return false;
	}
	return QGraphicsProxyWidget::sceneEvent(e);
}

} // namespace Graphics::Item
