// The context menu shared by every table.
#include "Graphics/Item/item_table_impl.h"

#include "Graphics/Item/table_widget.h"
#include "Graphics/graphics_hooks.h"
#include "base/event_filter.h"
#include "base/logs.h"
#include "lang/lang_instance.h"
#include "styles/style_Graphics.h"
#include "ui/plain_text.h"
#include "ui/style/style_basic.h"
#include "ui/style/style_core_scale.h"
#include "ui/window_shape.h"

#include <QtGui/QCursor>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsSceneMouseEvent>
#include <QtWidgets/QMenu>

namespace Graphics::Item {
namespace {

// The numbered markers are filled in by createMenu; one marker may occur several times and gets
// the same value everywhere.
const auto kMenuStyleSheet = QString::fromLatin1(
	"QMenu {   background: #FFFFFF;   color: #1F2124;   font-size: %7px;"
	"   border:%1px solid #F7F7F7;   border-radius: %4px;"
	"   padding: %5px %4px %5px %4px;}"
	"QMenu::item {   padding: 0px %3px 0px %3px;   height: %6px;}"
	"QMenu::item:enabled {color: #1F2124 !important;}"
	"QMenu::item:disabled {color: #949596 !important;}"
	"QMenu::item:selected {background-color: #F7F7F7;}"
	"QMenu::separator {   height: 1px;   background-color: transparent;"
	"    background-position: center;   background-repeat: no-repeat;"
	"   margin: %2px 0 %2px 0;   border-top: 1px solid #E6EBE9;}");

} // namespace

QPointer<QMenu> Table::Impl::_menu;
// Raw pointers to actions that the menu owns, so they are valid only while _menu is set. showMenu
// checks the menu before it uses them.
std::unordered_map<int, QAction*> Table::Impl::_menuActions;

rpl::event_stream<TableMenuAction> &Table::Impl::actionTriggered() {
	// Made on first use and shared by all tables, so an event reaches whichever table is
	// subscribed at that moment.
	static auto result = rpl::event_stream<TableMenuAction>();
	return result;
}

std::vector<TableMenuItem> &Table::Impl::menuItems() {
	static auto result = std::vector<TableMenuItem>();
	return result;
}

QMenu *Table::Impl::menu() {
	return _menu.data();
}

QMenu *Table::SharedMenu() {
	return Impl::menu();
}

void Table::Impl::initMenuAction() {
	auto &items = menuItems();
	// Cleared because the list is filled again for each new menu; otherwise a second build would
	// show every row twice. Texts are taken from the current language here, and an existing menu
	// keeps the ones it was built with.
	items.clear();
	const auto &icons = st::defaultTableMenuIcons;
	const auto add = [&](ushort key, TableMenuAction action, const style::internal::Image *icon) {
		auto item = TableMenuItem();
		item.text = Lang::details::Current(key);
		item.action = action;
		if (icon) {
			item.icon = icon->ensureImage();
		}
		items.push_back(std::move(item));
	};
	const auto separator = [&] {
		items.push_back(TableMenuItem());
	};
	add(lng_table_menu_insert_one_row_up, TableMenuAction::InsertOneRowUp, &icons.insertRowAbove);
	add(lng_table_menu_insert_one_row_down, TableMenuAction::InsertOneRowDown, &icons.insertRowBelow);
	separator();
	add(lng_table_menu_insert_one_col_left, TableMenuAction::InsertOneColLeft, &icons.insertColumnLeft);
	add(lng_table_menu_insert_one_col_right, TableMenuAction::InsertOneColRight, &icons.insertColumnRight);
	separator();
	add(lng_table_menu_delete_selected_row, TableMenuAction::DeleteSelectedRow, nullptr);
	add(lng_table_menu_delete_selected_col, TableMenuAction::DeleteSelectedCol, nullptr);
	separator();
	add(lng_table_menu_merge_cell, TableMenuAction::MergeCell, nullptr);
	add(lng_table_menu_split_cell, TableMenuAction::SplitCell, nullptr);
}

void Table::Impl::createMenu() {
	if (_menu) {
		return;
	}
	const auto parent = MainWidget();
	if (!parent) {
		LOG(("Table Error: no main widget for the table menu."));
		return;
	}
	// The menu belongs to its parent widget; when that goes, the next
	// opening builds it again.
	initMenuAction();
	// Drops the pointers left from a menu that was destroyed, before new ones are stored under the
	// same keys.
	_menuActions.clear();
	const auto menu = new QMenu();
	_menu = menu;
	for (const auto &item : menuItems()) {
		if (item.action == TableMenuAction::Separator) {
			menu->addSeparator();
			continue;
		}
		const auto action = menu->addAction(item.text);
		if (item.icon) {
			action->setIcon(QIcon(QPixmap::fromImage(*item.icon)));
		}
		const auto value = item.action;
		QObject::connect(action, &QAction::triggered, menu, [value] {
			// Fired before the menu closes, while the table that opened it is still subscribed.
			// The handler may destroy the menu, so it is looked up again through the weak pointer.
			actionTriggered().fire_copy(value);
			if (const auto menu = _menu.data()) {
				menu->close();
			}
		});
		_menuActions.emplace(int(value), action);
	}
	// Without explicit flags setParent resets the window flags, which makes the menu a child
	// inside parent. That is why showMenu maps the cursor into the parent's coordinates.
	menu->setParent(parent);
	menu->setAttribute(Qt::WA_TranslucentBackground);
	Ui::KeepPopupRounded(menu, style::ConvertScale(8));
	// Each arg() replaces the lowest marker left, so the order here is what ties values to %1
	// through %7: the first sets the border width, the last the font size.
	Ui::SetStyleSheet(menu, kMenuStyleSheet
		.arg(style::ConvertScale(2))
		.arg(style::ConvertScale(3))
		.arg(style::ConvertScale(6))
		.arg(style::ConvertScale(8))
		.arg(style::ConvertScale(12))
		.arg(style::ConvertScale(32))
		.arg(style::ConvertScale(14)));
	menu->setFont(st::normalFont->font);
	menu->setMinimumWidth(style::ConvertScale(192));
}

void Table::Impl::setMenuActionVisible(TableMenuAction action, bool visible) {
	// An action that isn't in the menu is ignored.
	const auto i = _menuActions.find(int(action));
	if (i != _menuActions.end()) {
		i->second->setVisible(visible);
	}
}

void Table::Impl::showMenu() {
	createMenu();
	const auto menu = _menu.data();
	const auto widget = owner->tableWidget();
	if (!menu || !widget) {
		return;
	}
	const auto ranges = widget->selectedRanges();
	const auto oneCell = widget->isSelectedOneCell(ranges);
	const auto oneMerged = !oneCell && widget->isSelectedMergedCell(ranges);
	// One plain cell hides both entries, one merged cell leaves only split, and a wider selection
	// leaves only merge.
	setMenuActionVisible(TableMenuAction::MergeCell, !oneCell && !oneMerged);
	setMenuActionVisible(TableMenuAction::SplitCell, oneMerged);

	const auto parent = menu->parentWidget();
	const auto position = parent
		? parent->mapFromGlobal(QCursor::pos())
		: QCursor::pos();

	// The handler has to delete the very filter it runs in, whose pointer is known only after
	// installing. The shared holder passes it in, and its QPointer turns null if the filter goes
	// first.
	const auto filter = std::make_shared<QPointer<QObject>>();
	*filter = base::install_event_filter(
		qApp,
		[filter](gsl::not_null<QEvent*> e) {
			const auto type = e->type();
			if (type != QEvent::MouseButtonPress
				&& type != QEvent::GraphicsSceneMousePress) {
				return base::EventFilterResult::Continue;
			}
			if (const auto menu = _menu.data()) {
				const auto local = menu->mapFromGlobal(QCursor::pos());
				// A press inside is left alone so that it reaches the menu's action. In both cases
				// the event goes on to its receiver.
				if (!menu->rect().contains(local)) {
					menu->close();
				}
			}
			if (const auto self = filter->data()) {
				*filter = nullptr;
				// Deletion is deferred because the filter's own handler is still running.
				self->deleteLater();
			}
			return base::EventFilterResult::Continue;
		}).get();

	// Being local, it ends the subscription when this method returns, so only the table that
	// opened the menu gets the chosen action.
	auto lifetime = rpl::lifetime();
	const auto weak = QPointer<Table>(owner);
	actionTriggered().events(
	) | rpl::start_with_next([=](TableMenuAction action) {
		if (weak) {
			weak->menuAction(action);
		}
	}, lifetime);
	// Blocks in a nested event loop until the menu closes, and the chosen action runs inside it.
	// That action may delete the table, so the code below uses only locals.
	menu->exec(position);
	// Still set when the menu closed without a mouse press, for example from the keyboard; the
	// filter must not outlive this call.
	if (const auto self = filter->data()) {
		*filter = nullptr;
		self->deleteLater();
	}
}

} // namespace Graphics::Item
