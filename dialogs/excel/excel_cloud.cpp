#include "dialogs/excel/excel_cloud.h"

#include "Data/data_login_state.h"
#include "network/alibaba_oss.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QRandomGenerator>
#include <QtCore/QThread>

#include <memory>

namespace Dialog {
namespace {

// Runs work on a thread of its own; the thread object goes when done.
void RunInBackground(std::function<void()> work) {
	const auto thread = QThread::create(std::move(work));
	QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
	thread->start();
}

} // namespace

QString ExcelObjectKey(
		const QString &path,
		const QDateTime &now,
		int userId,
		int random) {
	return QString("excel/%1/%2_%3_%4.%5").arg(
		now.toString("yyyyMMdd"),
		QString::number(userId),
		now.toString("HHmmsszzz"),
		QString("%1").arg(random, 4, 10, QChar('0')),
		QFileInfo(path).suffix());
}

void UploadExcelFile(
		QObject *context,
		const QString &path,
		const QString &name,
		std::function<void(std::optional<Data::ExcelFileParams>)> done,
		std::function<void(qint64 sent, qint64 total)> progress) {
	const auto weak = QPointer<QObject>(context);
	const auto fail = [=] {
		if (weak && done) {
			done(std::nullopt);
		}
	};
	if (!QFileInfo(path).isFile()) {
		fail();
		return;
	}
	const auto &login = Data::CurrentLogin();
	const auto key = ExcelObjectKey(
		path,
		QDateTime::currentDateTime(),
		login.userId(),
		int(QRandomGenerator::global()->bounded(10000)));

	// What the transfer thread reports, delivered on the GUI thread.
	const auto stored = [=](bool ok, QString url, QString objectKey) {
		if (!weak) {
			return;
		} else if (!ok) {
			fail();
			return;
		}
		const auto token = Data::CurrentLogin().token();
		const auto started = Data::DataExcelNetwork::instance()->requestUploadFile(
			token,
			[=](bool registered, Data::ExcelFileParams *entry) {
				const auto owned = std::unique_ptr<Data::ExcelFileParams>(entry);
				if (!weak) {
					return;
				} else if (!registered || !owned) {
					fail();
					return;
				}
				owned->localPath = path;
				owned->localFileName = name;
				owned->ossPath = objectKey;
				if (owned->fileOriginalName.isEmpty()) {
					owned->fileOriginalName = name;
				}
				Data::DataExcelNetwork::instance()->addFileParamsToDatabase(
					owned.get());
				if (done) {
					done(*owned);
				}
			},
			name,
			url,
			QStringLiteral("0"),
			false);
		if (!started) {
			fail();
		}
	};
	// Results go to the GUI thread through the application object, which
	// is looked up when they are ready: the caller may be gone by then.
	const auto post = [](std::function<void()> callback) {
		if (const auto app = QCoreApplication::instance()) {
			QMetaObject::invokeMethod(app, std::move(callback), Qt::QueuedConnection);
		}
	};
	RunInBackground([=] {
		const auto oss = Storage::alibabaOss::getInstance();
		const auto report = [=](unsigned long, long sent, long total, void*) {
			if (!progress) {
				return;
			}
			post([=] {
				progress(qint64(sent), qint64(total));
			});
		};
		const auto ok = oss && oss->uploadFile(
			key.toStdString(),
			path.toStdString(),
			nullptr,
			report);
		const auto url = ok ? oss->convertFileOssUrl(key) : QString();
		const auto objectKey = QString::fromStdString(
			Storage::alibabaOss::ObjectKey(key.toStdString()));
		post([=] {
			stored(ok, url, objectKey);
		});
	});
}

void DeleteExcelObject(const QString &key) {
	if (key.isEmpty()) {
		return;
	}
	RunInBackground([=] {
		if (const auto oss = Storage::alibabaOss::getInstance()) {
			oss->deleteFile(key.toStdString());
		}
	});
}

} // namespace Dialog
