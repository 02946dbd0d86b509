#include "network/data_login.h"

#include "Data/data_util.h"
#include "Graphics/graphics_template.h"
#include "Graphics/widgets/graphics_view.h"
#include "Storage/qaesencryption.h"
#include "core/global.h"
#include "database/database.h"
#include "database/tables.h"
#include "dialogs/loading_box.h"
#include "lang/lang_instance.h"
#include "network/data_manager.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "printing/usb_printer.h"
#include "ui/widgets/toast.h"
#include "util/json_util.h"
#include "window/dialog_host.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSysInfo>
#include <QtCore/QTimer>

#include <memory>
#include <mutex>

namespace Data {
namespace {

constexpr auto kDefaultSource = 10;
constexpr auto kCopyReportDelay = 1500;
constexpr auto kSavedToastTime = 3000;
constexpr auto kSaveDialogAnyTab = 9999;
constexpr auto kSystemTextLimit = 49;
constexpr auto kExcelRegistered = 12;
constexpr auto kExcelNotRegistered = 13;

std::mutex HostMutex;
Login::AccountHost HostValue;

[[nodiscard]] Login::AccountHost CurrentHost() {
	const auto lock = std::lock_guard(HostMutex);
	return HostValue;
}

[[nodiscard]] std::function<void()> ShowLoading(QWidget *parent) {
	if (const auto &show = CurrentHost().showLoading) {
		return show(parent);
	}
	const auto over = parent ? parent : Window::DialogWindow();
	if (!over) {
		return nullptr;
	}
	const auto box = Dialog::showLoading(
		over,
		parent ? Dialog::LayerOption::ReplaceShown : Dialog::LayerOption::KeepShown);
	return [=] {
		if (box) {
			box->dissmiss();
		}
	};
}

void ShowSavedToast() {
	const auto text = Lang::details::Current(lng_saved_success);
	if (const auto &show = CurrentHost().showSavedToast) {
		show(text);
	} else if (const auto window = Window::DialogWindow()) {
		Ui::Toast::showToast(window, text, Ui::Toast::Success, kSavedToastTime);
	}
}

[[nodiscard]] QString PrinterInUse() {
	if (const auto &printer = CurrentHost().printerInUse) {
		return printer();
	}
	const auto manager = Ui::Platform::UsbPrinter::getInstance();
	if (!manager) {
		return QString();
	}
	const auto printer = manager->connection().connectedPrinter();
	return printer.connected
		? QString::fromUtf8(
			printer.deviceName,
			int(qstrnlen(printer.deviceName, sizeof(printer.deviceName))))
		: QString();
}

[[nodiscard]] Net::Headers Headers(const QString &token = QString()) {
	auto result = Net::Headers{ { "Content-Type", "application/json" } };
	if (!token.isEmpty()) {
		result.insert("Authorization", token);
	}
	return result;
}

[[nodiscard]] int JsonInt(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_number())
		? Util::JsonUtil::jsonToInt(*i)
		: 0;
}

// Ends the loading box once, whichever end of the request comes first.
class LoadingGuard final {
public:
	explicit LoadingGuard(std::function<void()> dismiss)
	: _dismiss(std::move(dismiss)) {
	}
	void operator()() {
		if (const auto dismiss = std::exchange(_dismiss, nullptr)) {
			dismiss();
		}
	}

private:
	std::function<void()> _dismiss;

};

} // namespace

void Login::SetAccountHost(AccountHost host) {
	const auto lock = std::lock_guard(HostMutex);
	HostValue = std::move(host);
}

rpl::producer<std::tuple<int, int, int, int>> Login::saveResEvent() const {
	return _saveResEvent.events();
}

void Login::saveFailed(
		int source,
		int state,
		int rowId,
		const SaveDone &done) {
	_saveResEvent.fire({ source, state, rowId, 0 });
	if (done) {
		done(state, 0);
	}
}

void Login::savedTemplate(
		bool add,
		int rowId,
		QString json,
		bool upload,
		bool toast,
		bool sync,
		int source,
		bool showLoading,
		QWidget *parent,
		Graphics::View *view,
		SaveDone done) {
	if (!source) {
		source = kDefaultSource;
	}
	const auto used = token();
	if (used.isEmpty()) {
		// Nothing is sent; the caller still hears of the end.
		if (done) {
			done(1, 0);
		}
		return;
	}
	const auto dismiss = std::make_shared<LoadingGuard>(
		showLoading ? ShowLoading(parent) : nullptr);
	const auto guarded = QPointer<Graphics::View>(view);
	// Either callback ends the save; the other never runs after it.
	const auto ended = std::make_shared<bool>(false);
	// Sent without waiting, also when the caller waits for the outcome:
	// the reply comes back as an event.
	const auto issued = Net::RestClient::post(
		Manager::savedTemplateUrl(add),
		json.toUtf8(),
		false,
		Headers(used),
		[=, this](QByteArray reply) {
			if (std::exchange(*ended, true)) {
				return;
			}
			(*dismiss)();
			saveReplied(
				reply,
				add,
				rowId,
				upload,
				toast,
				sync,
				source,
				guarded,
				done);
		},
		[=, this](QNetworkReply::NetworkError) {
			if (std::exchange(*ended, true)) {
				return;
			}
			(*dismiss)();
			saveFailed(source, 1, rowId, done);
		});
	if (!issued && !std::exchange(*ended, true)) {
		(*dismiss)();
		saveFailed(source, 1, rowId, done);
	}
}

void Login::saveReplied(
		const QByteArray &reply,
		bool add,
		int rowId,
		bool upload,
		bool toast,
		bool sync,
		int source,
		QPointer<Graphics::View> view,
		SaveDone done) {
	auto complete = false;
	auto templateId = 0;
	const auto code = Data::parse(reply, [&](const nlohmann::json &data) {
		if (!data.is_object()) {
			return;
		}
		templateId = JsonInt(data, "templateId");
		if (!sync && templateId > 0 && rowId > 0 && view) {
			if (const auto header = view->Template(); header && !header->templateId) {
				header->templateId = templateId;
			}
		}
		if (templateId > 0 && rowId > 0) {
			if (const auto database = Database::Database::instance()->database()) {
				auto row = Database::Dao::RecentlyUsed();
				row.templateId = unsigned(templateId);
				row.userId = userId();
				database->updateRows(
					Database::kRecentlyUsedTable,
					row,
					{ "templateId", "userId" },
					(Orm::Column("id") == rowId)
						&& (Orm::Column("isCloud") == true));
			}
			initRecentlyUsed(QString());
		}
		complete = true;
	});
	if (complete && code == 200) {
		const auto markSaved = [=] {
			if (view) {
				view->setSaved(true);
			}
		};
		if (upload) {
			_saveResEvent.fire({ source, 2, rowId, templateId });
			if (done) {
				done(2, templateId);
			}
		} else if (source == kCopySource) {
			initCloudTemplates(QString());
			const auto report = [=, this] {
				_saveResEvent.fire({ source, 0, rowId, templateId });
				if (done) {
					done(0, templateId);
				}
			};
			if (const auto app = QCoreApplication::instance()) {
				QTimer::singleShot(kCopyReportDelay, app, report);
			} else {
				report();
			}
		} else {
			if (toast) {
				ShowSavedToast();
			} else if (!sync) {
				_saveResEvent.fire({ source, 0, rowId, templateId });
			}
			markSaved();
			if (done) {
				done(0, templateId);
			}
		}
		initCloudTemplates(QString());
	} else {
		const auto state = (code == kQuotaFullCode) ? kQuotaFullCode : 1;
		saveFailed(source, state, rowId, done);
		if (add) {
			if (const auto database = Database::Database::instance()->database()) {
				database->deleteObjects(
					Database::kRecentlyUsedTable,
					(Orm::Column("id") == rowId)
						&& (Orm::Column("isCloud") == true));
			}
		}
	}
	if (sync) {
		Global::saveTemplateDialogClosed(kSaveDialogAnyTab);
	}
}

void Login::savedPrintRecord(QString json) {
	const auto used = token();
	if (used.isEmpty()) {
		return;
	}
	Net::RestClient::post(
		Manager::savePrintHistoryUrl(),
		json.toUtf8(),
		true,
		Headers(used),
		[](QByteArray reply) {
			Data::parse(reply, nullptr);
		},
		nullptr);
}

void Login::uploadExcel(QString json) {
	const auto used = token();
	if (used.isEmpty()) {
		return;
	}
	// The stream is the GUI thread's; the asynchronous request replies there.
	Net::RestClient::post(
		Manager::uploadExcelUrl(),
		json.toUtf8(),
		false,
		Headers(used),
		[=, this](QByteArray reply) {
			auto object = false;
			const auto code = Data::parse(reply, [&](const nlohmann::json &data) {
				object = data.is_object();
			});
			fireLoginRes((code == 200 && object)
				? kExcelRegistered
				: kExcelNotRegistered);
		},
		[=, this](QNetworkReply::NetworkError) {
			fireLoginRes(kExcelNotRegistered);
		});
}

QString Login::SystemText() {
	const auto text = QSysInfo::productType()
		+ QSysInfo::productVersion()
		+ ',' + QSysInfo::kernelType()
		+ ',' + QSysInfo::kernelVersion()
		+ ',' + QSysInfo::machineHostName()
		+ ',' + QSysInfo::currentCpuArchitecture();
	return text.left(kSystemTextLimit);
}

std::string Login::FeedbackBody(
		const FeedbackFacts &facts,
		const QString &content) {
	const auto product = facts.productType.toLower();
	const auto systemType = product.startsWith("kylin")
		? 6
		: product.startsWith("uos")
		? 7
		: 8;
	auto body = nlohmann::ordered_json{
		{ "languageType", facts.languageType },
		{ "email", "" },
		{ "nickname", facts.nickname.toStdString() },
		{ "platform", 2 },
		{ "systemType", systemType },
		{ "appVersion", "1.9.0" },
		{ "systemVersion", facts.systemText.left(kSystemTextLimit).toStdString() },
		{ "feedbackContent", content.toStdString() },
		{ "feedbackImage", "" },
		{ "machineSn", facts.printerName.toStdString() },
	};
	if (!facts.printerName.isEmpty() && facts.machineType > 0) {
		body["machineType"] = facts.machineType;
	}
	// Broken UTF-16 in a text becomes U+FFFD instead of stopping the dump.
	return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

QByteArray Login::EncryptBody(const QByteArray &plain) {
	auto coder = QAESEncryption(
		QAESEncryption::AES_128,
		QAESEncryption::ECB,
		QAESEncryption::PKCS7);
	return coder.encode(plain, PrintLog::BodyKey()).toBase64();
}

void Login::feedback_v2(QString content, std::function<void(int code)> done) {
	auto facts = FeedbackFacts();
	facts.languageType = Manager::instance()->languageType();
	facts.nickname = token().isEmpty() ? QString() : userInfo().nickname;
	facts.productType = QSysInfo::productType();
	facts.systemText = SystemText();
	facts.printerName = PrinterInUse();
	if (!facts.printerName.isEmpty()) {
		facts.machineType = Manager::instance()->getMachineTypeFromPrinterName(
			facts.printerName);
	}
	const auto body = EncryptBody(
		QByteArray::fromStdString(FeedbackBody(facts, content)));
	const auto finish = [=](int code) {
		if (done) {
			done(code);
		}
	};
	const auto issued = Net::RestClient::post(
		Manager::feedbackV2Url(),
		body,
		false,
		Headers(),
		[=](QByteArray reply) {
			finish(Data::parse(reply, nullptr));
		},
		[=](QNetworkReply::NetworkError) {
			finish(-2);
		});
	if (!issued) {
		if (const auto app = QCoreApplication::instance()) {
			QMetaObject::invokeMethod(app, [=] {
				finish(-1);
			}, Qt::QueuedConnection);
		}
	}
}

} // namespace Data
