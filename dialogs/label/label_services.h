#pragma once

#include "core/label.h"
#include "network/data_login.h"
#include "rpl/producer.h"

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

class QWidget;

namespace Graphics {
class Template;
class View;
} // namespace Graphics

namespace Dialog {

// A common size of industry templates, as the catalogue worker keeps it:
// width and height texts, the shown size text (units removed) and the
// status.
struct IndustrySize {
	QString width;
	QString height;
	QString templateSize;
	int status = 0;
};

// What the label and template dialogs take from layers that are built
// beside them; each may be left empty and is then skipped or answered
// with a safe default.
struct LabelDialogServices {
	// The cloud template manager over the save dialog.
	std::function<void(
		std::shared_ptr<Graphics::Template> header,
		bool managerFlag)> showCloudManager;
	// The number of the user's cloud templates, and the size of the
	// reloaded cloud list (Data::Login without them).
	std::function<int()> cloudTemplateCount;
	std::function<int()> reloadCloudTemplateCount;
	// The catalogue worker's notice flag and the stream of its notices
	// (11 the cloud list, 12 print records, 13 industry templates).
	std::function<void(bool on)> setCatalogueNotice;
	std::function<rpl::producer<int>()> catalogueNotices;
	// The cloud template request of the cloud data (add or update of the
	// row; the body as JSON text): `done` runs once with the state (0
	// saved, 1 failed, 41116 the quota of 50 is full) and the new id.
	std::function<void(
		bool add,
		int rowId,
		QString body,
		bool saveAs,
		bool sync,
		QWidget *parent,
		Graphics::View *view,
		std::function<void(int state, int templateId)> done)> savedTemplate;
	// The user's cloud templates, newest first (Data::Login without it).
	std::function<std::map<
		unsigned int,
		Data::Login::TemplateRecord,
		std::greater<unsigned int>>()> cloudTemplates;
	// The catalogue worker's refresh of the kept cloud list.
	std::function<void()> refreshCloudTemplates;
	// The catalogue worker's download queue: an entry (kind, id, address)
	// at its back, then its start; and the drop of every waiting entry.
	std::function<void(int kind, int id, QString url)> queueDownload;
	std::function<void()> clearDownloads;
	// Finished downloads (kind, id, result, file name); may fire on the
	// worker's thread.
	std::function<rpl::producer<std::tuple<int, int, int, QString>>()>
		downloads;
	// The label the connected printer reports, when the catalogue worker
	// knows it (a negative id otherwise), and its changes (from any
	// thread): the printer's label, its status and its plugging.
	std::function<std::optional<Core::Label>()> printerLabel;
	std::function<rpl::producer<>()> printerChanges;
	// The catalogue worker's label pages and searches: each request gets
	// one reply on its stream (from any thread): (ok, page, page size,
	// total, labels) and (ok, searched text, labels).
	std::function<void(
		int machineType,
		int paperType,
		int typeId,
		int page,
		int pageSize,
		int sceneType)> requestLabelList;
	std::function<rpl::producer<std::tuple<
		bool,
		int,
		int,
		int,
		std::vector<Core::Label>>>()> labelListEvents;
	std::function<void(QString text, int sceneType)> requestLabelSearch;
	std::function<rpl::producer<std::tuple<
		bool,
		QString,
		std::vector<Core::Label>>>()> labelSearchEvents;
	// The catalogue's label categories of every printer: type id and size
	// text, in the kept order.
	std::function<std::vector<std::pair<int, QString>>()> labelTypes;
	// The label library searching a text (empty: everything).
	std::function<void(QString text)> showLabelLibrary;
	// The printer list popup of the tool bar.
	std::function<void()> showPrinterList;
	// The catalogue worker's industry template sizes, in its order.
	std::function<std::vector<IndustrySize>()> industrySizes;
};

void SetLabelDialogServices(LabelDialogServices services);
[[nodiscard]] const LabelDialogServices &LabelServices();

[[nodiscard]] int CloudTemplateCount();
[[nodiscard]] int ReloadCloudTemplateCount();
[[nodiscard]] bool HasLoginToken();
void AddLabelUsageEvent(const QString &key, const QString &value);
// The log-in dialog of the main services over the open dialogs.
void ShowLoginDialog();
// The cloud list of the services, or Data::Login's refilled one.
[[nodiscard]] Data::Login::TemplateList CloudTemplateList();
// Whether a document tab holds the template.
[[nodiscard]] bool TemplateOpened(int templateId);

} // namespace Dialog
