#pragma once

#include "home_page/home_page.h"
#include "support/pump_events.h"

#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

namespace test::home {

// A window with the home page, on an emptied local database and without a
// login; the window's size is given.
class Fixture {
public:
	explicit Fixture(QSize size = QSize(1400, 900));
	~Fixture();

	[[nodiscard]] Graphics::HomePage *page() const;
	[[nodiscard]] Graphics::HomePage::RightView *right() const;
	[[nodiscard]] Graphics::HomePage::RightView::GridView *grid() const;
	// The text of the toast on screen in the window, empty for none.
	[[nodiscard]] QString toast() const;
	void hideToasts();

	// Rows of the local tables; ids are given by the database.
	static int AddLocalTemplate(
		const QString &name,
		std::int64_t udt,
		const QString &image = QString());
	static int AddRecent(
		const QString &name,
		int templateId,
		std::int64_t udt,
		int userId = 0,
		bool cloud = false);
	static void ClearTables();

private:
	std::unique_ptr<QWidget> _window;
	Graphics::HomePage *_page = nullptr;

};

void RunEvents(int ms = 0);

// Runs events until the condition holds.
bool RunEventsUntil(const std::function<bool()> &condition);

} // namespace test::home
