/*
 * Sends synthetic hover and mouse events to the list view and reads back the highlighted rows, the
 * scroll bar state and the scroll position. A local fixture shows a three-row list and records
 * each highlight signal; the centring test builds longer lists for itself. The last test asks the
 * item delegate for size hints on both sides of its width threshold.
 */
#include "panels/custom_list_view.h"
#include "panels/remote_font_item_delegate.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStringListModel>
#include <QtCore/QVariant>
#include <QtGui/QHoverEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QScrollBar>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

using RightBar::CustomListView;

// Numbering starts at zero, so the number in a name equals its model row.
[[nodiscard]] QStringList Names(int count) {
	auto result = QStringList();
	for (auto i = 0; i != count; ++i) {
		result.push_back(QString("Font %1").arg(i));
	}
	return result;
}

// sendEvent delivers at once, so the result can be checked without running the event loop. The
// event goes to the list itself, not to its viewport.
void Hover(QWidget *widget, QEvent::Type type, QPoint position = {}) {
	auto e = QHoverEvent(type, QPointF(position), QPointF(-1, -1));
	QCoreApplication::sendEvent(widget, &e);
}

// A shown list of three fonts with its highlights recorded.
struct Fixture {
	// The connection captures this and the view keeps the model's address, so a fixture must stay
	// where it was built. Writing auto f = Fixture() constructs it in place.
	explicit Fixture(bool remote = false) : list(nullptr, remote) {
		list.setModel(&model);
		list.resize(200, 300);
		QObject::connect(
			&list,
			&CustomListView::textHighlighted,
			[this](QListView *view, QModelIndex index) {
				EXPECT_EQ(view, &list);
				rows.push_back(index.row());
			});
		list.show();
	}

	// Declared before the list so that it is destroyed after the view that uses it.
	QStringListModel model = QStringListModel(Names(3));
	CustomListView list;
	std::vector<int> rows;
};

TEST(CustomListViewTest, HoverMoveReportsOnlyRows) {
	auto f = Fixture();
	const auto first = f.list.visualRect(f.model.index(0)).center();
	const auto last = f.list.visualRect(f.model.index(2));
	// The hover 30 pixels below the last row must still fall inside the widget, on empty space.
	ASSERT_LT(last.bottom() + 40, f.list.height());

	Hover(&f.list, QEvent::HoverMove, first);
	// No row lies here, so nothing may be recorded between 0 and 2.
	Hover(&f.list, QEvent::HoverMove, QPoint(20, last.bottom() + 30));
	Hover(&f.list, QEvent::HoverMove, last.center());
	EXPECT_EQ(f.rows, (std::vector<int>{ 0, 2 }));

	// Hidden, the list stops watching itself.
	f.list.hide();
	Hover(&f.list, QEvent::HoverMove, first);
	EXPECT_EQ(f.rows.size(), 2u);
}

TEST(CustomListViewTest, BarShowsWhileHovered) {
	auto f = Fixture();
	const auto bar = f.list.verticalScrollBar();
	// Hidden by hand so that the hover has a known state to change.
	bar->hide();
	Hover(&f.list, QEvent::HoverEnter);
	EXPECT_FALSE(bar->isHidden());
	Hover(&f.list, QEvent::HoverLeave);
	EXPECT_TRUE(bar->isHidden());
}

TEST(CustomListViewTest, DoubleClickDoesNothing) {
	auto f = Fixture();
	// With this trigger a plain list view would open an editor on the string model's editable row,
	// which gives the check for a missing line edit its meaning.
	f.list.setEditTriggers(QAbstractItemView::DoubleClicked);
	auto activated = 0;
	QObject::connect(&f.list, &QListView::doubleClicked, [&] { ++activated; });
	QObject::connect(&f.list, &QListView::activated, [&] { ++activated; });
	const auto point = f.list.visualRect(f.model.index(1)).center();
	auto e = QMouseEvent(
		QEvent::MouseButtonDblClick,
		point,
		f.list.viewport()->mapToGlobal(point),
		Qt::LeftButton,
		Qt::LeftButton,
		Qt::NoModifier);
	// Events start out accepted, so without this the acceptance check would pass even if nobody
	// handled the event.
	e.ignore();
	QCoreApplication::sendEvent(f.list.viewport(), &e);
	EXPECT_TRUE(e.isAccepted());
	EXPECT_EQ(activated, 0);
	EXPECT_TRUE(f.list.findChildren<QLineEdit*>().isEmpty()); // No editor.
}

TEST(CustomListViewTest, ShowCentresTheCurrentRowUnlessRemote) {
	for (const auto remote : { false, true }) {
		auto list = CustomListView(nullptr, remote);
		auto model = QStringListModel(Names(100));
		list.setModel(&model);
		list.resize(200, 120);
		list.setCurrentIndex(model.index(60));
		list.show();
		list.hide();
		// Scrolled away while hidden, so the second show has to do the centring itself.
		list.verticalScrollBar()->setValue(0);
		list.show();
		const auto rect = list.visualRect(model.index(60));
		const auto middle = list.viewport()->height() / 2;
		if (remote) {
			EXPECT_EQ(list.verticalScrollBar()->value(), 0);
		} else {
			// Being off by up to one row height still counts as centred.
			EXPECT_LE(std::abs(rect.center().y() - middle), rect.height());
		}
		EXPECT_EQ(list.isRemoteFont(), remote);
	}
}

TEST(CustomListViewTest, PointerTravelsInVariants) {
	auto f = Fixture();
	QListView *view = &f.list;
	// A lookup by name gives 0 for an unregistered type.
	EXPECT_NE(QMetaType::type("QListView*"), 0);
	EXPECT_EQ(QVariant::fromValue(view).value<QListView*>(), view);
}

TEST(RemoteFontStyledItemDelegateTest, RowsTakeTheListWidthWhenRoomy) {
	auto delegate = RightBar::RemoteFontStyledItemDelegate();
	auto model = QStringListModel(Names(1));
	const auto width = st::fontPageStyle.cloudListSize.width();
	ASSERT_GT(width, 0);

	auto option = QStyleOptionViewItem();
	// One pixel wider than the list: the hint takes the list width and keeps the row height of 37.
	option.rect = QRect(0, 0, width + 1, 37);
	EXPECT_EQ(delegate.sizeHint(option, model.index(0)), QSize(width, 37));

	// At exactly the list width the rule no longer applies and the base delegate's hint is
	// expected.
	option.rect = QRect(0, 0, width, 37);
	EXPECT_EQ(
		delegate.sizeHint(option, model.index(0)),
		QStyledItemDelegate().sizeHint(option, model.index(0)));
}

} // namespace
