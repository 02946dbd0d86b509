#pragma once

#include "Graphics/Item/Command/command_base.h"
#include "Graphics/Item/item_table.h"
#include "base/timer.h"
#include "rpl/event_stream.h"

#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QAction;
class QMenu;

namespace Graphics::Item {

// One row of the shared context menu; a separator has action 0.
struct TableMenuItem {
	QString text;
	TableMenuAction action = TableMenuAction::Separator;
	std::optional<QImage> icon;
};

class Table::Impl final {
public:
	explicit Impl(Table *owner);
	~Impl();

	void init();
	void initDefaultCellFont();
	void bindMethods();
	void onUndoCommandCallback(int id, Command::Action action);
	[[nodiscard]] QSizeF minimumSize() const;
	[[nodiscard]] QSizeF maximumSize() const;
	// Commits and closes the editor of the current cell, if any.
	void closeEditor();

	void showMenu();
	void menuAction(TableMenuAction action);
	static void createMenu();
	static void initMenuAction();
	static void setMenuActionVisible(TableMenuAction action, bool visible);
	// The shared menu, or null before it is built (or once its parent
	// widget is gone).
	[[nodiscard]] static QMenu *menu();

	Table *owner = nullptr;
	bool dragMoving = false;
	bool selectedByPress = false;
	bool clickPending = false;
	std::map<qint64, bool> savedDrawStates;
	int oldColumnWidth = 0;
	int oldNextColumnWidth = 0;
	int oldRowHeight = 0;
	int oldNextRowHeight = 0;
	QSizeF frozenMinimum = QSizeF(-1., -1.);
	QSizeF frozenMaximum = QSizeF(-1., -1.);
	QPointer<QObject> proxyFilter;
	QPointer<QObject> viewportFilter;
	std::function<void()> deleteItem;
	rpl::event_stream<> showChrome;
	base::Timer clickTimer;
	QFont defaultFont;
	Qt::Alignment defaultAlignment = Qt::AlignHCenter | Qt::AlignVCenter;
	double defaultLineSpacing = 1.;
	std::map<TableMenuAction, void (Table::*)()> menuActions;
	std::function<void(int, Command::Action)> undoCallback;
	// The size typed into the position bar and the grid's size it
	// settled on, as it is and as the last undo step left it.
	Table::AskedSize asked;
	Table::AskedSize committedAsked;

	static QPointer<QMenu> _menu;
	static std::unordered_map<int, QAction*> _menuActions;
	[[nodiscard]] static rpl::event_stream<TableMenuAction> &actionTriggered();
	[[nodiscard]] static std::vector<TableMenuItem> &menuItems();

};

} // namespace Graphics::Item
