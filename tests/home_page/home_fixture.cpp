/*
 * Builds the window the home page tests work on and supplies the event pumping and database rows
 * they need. The constructor empties the local tables and resets the login before it creates the
 * page, so the page starts from a known state. Rows added later reach the page only when it
 * reloads. The tables and settings are shared by the whole process, so what a test writes there
 * lasts until something clears it.
 */
#include "home_fixture.h"

#include "core/core_settings.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/dialog_hooks.h"
#include "ui/widgets/toast.h"
#include "support/settle.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtWidgets/QVBoxLayout>

namespace test::home {

// The body runs before the time is checked, so 0 ms still gives one pass over the pending events.
void RunEvents(int ms) {
	auto timer = QElapsedTimer();
	timer.start();
	do {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	} while (timer.elapsed() < ms);
}

// The condition is tested first: if it already holds, no events are run.
bool RunEventsUntil(const std::function<bool()> &condition) {
	while (!condition()) {
		QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
	}
	return true;
}

Fixture::Fixture(QSize size)
: _window(std::make_unique<QWidget>()) {
	ClearTables();
	Data::CurrentLogin().setToken(QString());
	Dialog::CurrentSettings().setToken(QString());
	// 1 is the state a finished guide check leaves behind, so showing the page does not begin one.
	Dialog::CurrentSettings().setHomePageGuideState(1);
	_window->resize(size);
	const auto layout = new QVBoxLayout(_window.get());
	layout->setContentsMargins(0, 0, 0, 0);
	// The window owns the page as its child; _page only refers to it.
	_page = new Graphics::HomePage(_window.get());
	layout->addWidget(_page);
	_window->show();
	test::Settle(_window.get());
}

// The window goes first, and one more pass then runs events still queued, so they do not reach the
// next test.
Fixture::~Fixture() {
	hideToasts();
	_window.reset();
	RunEvents();
}

Graphics::HomePage *Fixture::page() const {
	return _page;
}

Graphics::HomePage::RightView *Fixture::right() const {
	return _page->rightView();
}

Graphics::HomePage::RightView::GridView *Fixture::grid() const {
	return _page->rightView()->gridView();
}

QString Fixture::toast() const {
	QCoreApplication::processEvents();
	for (const auto toast : _window->findChildren<Ui::Toast*>()) {
		if (!toast->isHidden()) {
			return toast->text();
		}
	}
	return QString();
}

void Fixture::hideToasts() {
	for (const auto toast : _window->findChildren<Ui::Toast*>()) {
		toast->hide();
	}
}

// Returns the new row's id, or 0 when the insert failed. One time serves as both creation and
// update time.
int Fixture::AddLocalTemplate(
		const QString &name,
		std::int64_t udt,
		const QString &image) {
	const auto database = Database::Database::instance()->database();
	auto row = Database::Dao::TemplateRecord();
	row.cdt = row.udt = udt;
	row.templateName = name.toStdString();
	row.labelSize = "40*30mm";
	row.width = 40;
	row.height = 30;
	row.image = image.toStdString();
	row.msgKey = name.toStdString() + " keys";
	row.isAutoIncrement = true;
	if (!database->insertObject(row, Database::kTemplateRecordTable)) {
		return 0;
	}
	return int(*row.lastInsertedRowID);
}

// The returned id is that of the row and differs from templateId, which is stored as unsigned.
// Returns 0 when the insert failed.
int Fixture::AddRecent(
		const QString &name,
		int templateId,
		std::int64_t udt,
		int userId,
		bool cloud) {
	const auto database = Database::Database::instance()->database();
	auto row = Database::Dao::RecentlyUsed();
	row.cdt = row.udt = udt;
	row.templateName = name.toStdString();
	row.templateId = unsigned(templateId);
	row.userId = userId;
	row.isCloud = cloud;
	row.labelSize = "40*30mm";
	row.isAutoIncrement = true;
	if (!database->insertObject(row, Database::kRecentlyUsedTable)) {
		return 0;
	}
	return int(*row.lastInsertedRowID);
}

void Fixture::ClearTables() {
	const auto database = Database::Database::instance()->database();
	// Without a condition the delete takes every row of the table.
	database->deleteObjects(Database::kTemplateRecordTable);
	database->deleteObjects(Database::kRecentlyUsedTable);
}

} // namespace test::home
