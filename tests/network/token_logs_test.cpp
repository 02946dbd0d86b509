// A scripted session with a logged-in user: no log line, debug line or Qt
// message holds the access token, the QR login token or the storage
// credentials.
#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/alibaba_oss.h"
#include "network/data_manager.h"
#include "network/data_machine_type.h"
#include "network/data_print_log.h"
#include "network/net_rest_client.h"
#include "network/net_scan_to_login.h"
#include "network_test_support.h"
#include "support/fake_backend/fake_backend.h"
#include "support/test_integration.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(TokenLogs, NoLogHoldsASecret) {
	test::CaptureQtMessages();
	test::ClearLogLines();
	// Debug lines have to be written here, or the search at the end would not cover them.
	test::InstallIntegration().setSkipDebug(false);
	auto backEnd = test::FakeBackEnd();
	const auto base = test::ScopedEnvironment("KORVID_CONNECT_BASE_URL", backEnd.baseUrl());
	const auto token = QString("access-token-9d2e71");
	Data::CurrentLogin().setToken(token);
	Core::App().settings().setDataCollection(1);

	// Requests on behalf of the user, good and failing.
	auto answers = 0;
	// mid(4) cuts "/api", so "/api/nowhere" is appended to the base address as "/nowhere".
	for (const auto path : { "/api/sticker/check-update", "/api/nowhere" }) {
		Net::RestClient::get(
			backEnd.baseUrl() + QString(path).mid(4),
			true,
			{ { "Authorization", token } },
			{},
			[&](QByteArray body) { answers += Data::DataUtil::instance()->parseJson(body, nullptr) ? 1 : 0; },
			[&](QNetworkReply::NetworkError) { ++answers; });
	}
	// One comes from the parsed body and one from the error handler; a body that does not parse
	// would add 0. Nothing waits in between, so get() has to call its handler before it returns.
	EXPECT_EQ(answers, 2);
	EXPECT_TRUE(Data::PrintLog().upload({}, nullptr));
	EXPECT_EQ(backEnd.printLogs().size(), 1u);

	// The printer models, a failed upload and a QR-code login.
	Data::Manager::instance()->machineType().reqMachineTypeList(nullptr);
	auto folder = QTemporaryDir();
	const auto oss = std::make_unique<Storage::alibabaOss>(Net::ObjectStoreConfiguration{
		.caFile = test::LoopbackHttpServer::CertificateFile().toStdString(),
	});
	// Two refusals, so the upload fails even if it is tried a second time, and leaves the error
	// line looked for below.
	backEnd.store()->refuseNextPuts(2);
	const auto path = folder.filePath("p.png");
	auto file = QFile(path);
	ASSERT_TRUE(file.open(QIODevice::WriteOnly));
	file.write("png");
	// Closing writes out the buffered bytes before the upload reads the file by its path.
	file.close();
	EXPECT_FALSE(oss->uploadFile("image/p.png", path.toStdString(), nullptr, nullptr));

	auto statuses = std::vector<int>();
	auto lifetime = rpl::lifetime();
	auto login = Net::ScanToLogin(QUrl(Data::Manager::waitingScanUrl() + "?code=fake-qr-1"));
	login.statusEvents() | rpl::start_with_next([&](int status) {
		statuses.push_back(status);
	}, lifetime);
	ASSERT_TRUE(test::WaitUntil([&] {
		return std::find(statuses.begin(), statuses.end(), 3) != statuses.end();
	}));
	// The login token did reach the client, so it had its chance to get into a log line.
	EXPECT_EQ(login.info(), QString::fromLatin1(test::FakeBackEnd::LoginToken()));
	login.close(true);
	backEnd.server().dropConnections();
	// Gives lines written late, after the close and the drop, time to arrive before the log is
	// read.
	test::RunEventsFor(100);

	const auto lines = test::AllLogLines();
	// These two lines come from the steps that handled credentials and the login token; without
	// them the search below would pass on an empty log.
	EXPECT_FALSE(lines.filter("OSS Error: ").isEmpty());
	EXPECT_FALSE(lines.filter("Server data:").isEmpty());
	auto secrets = QStringList{ token, QString::fromLatin1(test::FakeBackEnd::LoginToken()) };
	// Matched anywhere in a line, so a beginning is enough: "token-" also finds the access token
	// set above.
	secrets.push_back("secret-");
	secrets.push_back("token-");
	for (const auto &secret : secrets) {
		EXPECT_TRUE(lines.filter(secret).isEmpty()) << secret.toStdString();
	}
	// The login state is shared by the whole process, so the token is taken back for the tests
	// that follow.
	Data::CurrentLogin().setToken(QString());
}

} // namespace
