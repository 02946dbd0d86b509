/*
 * Follows a print record from item to wire: serialized to JSON, encrypted, posted to a loopback
 * HTTP server, then decrypted again for comparison. The fixture points the service address at that
 * server and sets the login token and the data collection setting. Both live in shared objects, so
 * TearDown puts them back for the next test. The last test goes through Data::Collection without
 * the fixture.
 */
#include "Data/data_login_state.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "network/data_print_log.h"
#include "network_test_support.h"
#include "support/loopback_http.h"

#include <openssl/evp.h>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

using test::HttpRequest;
using test::HttpResponse;

// Decrypts a body with the body key, independently of the program's coder.
QByteArray Decrypt(const QByteArray &base64) {
	const auto cipher = QByteArray::fromBase64(base64);
	const auto key = Data::PrintLog::BodyKey();
	const auto context = EVP_CIPHER_CTX_new();
	EVP_DecryptInit_ex(
		context,
		EVP_aes_128_ecb(),
		nullptr,
		reinterpret_cast<const unsigned char*>(key.constData()),
		nullptr);
	// EVP_DecryptUpdate may write up to one block more than its input length, so the buffer gets
	// 16 spare bytes.
	auto result = QByteArray(cipher.size() + 16, 0);
	auto written = 0;
	auto last = 0;
	// EVP_DecryptFinal_ex checks the padding and runs only if the update succeeded. Either failure
	// gives an empty array, which the comparisons in the tests then report.
	const auto ok = EVP_DecryptUpdate(
		context,
		reinterpret_cast<unsigned char*>(result.data()),
		&written,
		reinterpret_cast<const unsigned char*>(cipher.constData()),
		cipher.size())
		&& EVP_DecryptFinal_ex(
			context,
			reinterpret_cast<unsigned char*>(result.data()) + written,
			&last);
	EVP_CIPHER_CTX_free(context);
	return ok ? result.left(written + last) : QByteArray();
}

class PrintLogTest : public ::testing::Test {
protected:
	void SetUp() override {
		_server.route("/api/printLog", [](const HttpRequest &) {
			return HttpResponse::Json(R"({"code":200,"data":null})");
		});
		Data::CurrentLogin().setToken("print-token");
		Core::App().settings().setDataCollection(1);
	}
	void TearDown() override {
		Data::CurrentLogin().setToken(QString());
		Core::App().settings().setDataCollection(1);
	}

	// The initializer of _base calls _server.url(), so _server has to be declared first.
	test::LoopbackHttpServer _server;
	test::ScopedEnvironment _base{ "KORVID_CONNECT_BASE_URL", _server.url("/api") };
};

TEST_F(PrintLogTest, DefaultItemGivesFourteenSortedKeys) {
	const auto body = Data::PrintLog::EncryptBody(
		Data::PrintLog::Serialize(Data::PrintLog::Item()));
	EXPECT_EQ(QByteArray::fromBase64(body).size() % 16, 0);
	// fromBase64 skips characters outside the alphabet, so encoding again is what shows that the
	// body holds none, not even line breaks.
	EXPECT_EQ(QByteArray::fromBase64(body).toBase64(), body);
	const auto plain = Decrypt(body);
	// Key order is checked on the raw text, because nlohmann::json sorts keys itself and would
	// hide a wrong order.
	ASSERT_TRUE(plain.startsWith("{\"appVersion\":\"\""));
	ASSERT_TRUE(plain.endsWith("\"terminalType\":0}"));
	const auto json = nlohmann::json::parse(plain.toStdString());
	EXPECT_EQ(json.size(), 14u);
	EXPECT_EQ(json["machineType"], 0);
	EXPECT_EQ(json["printPreviewUrl"], "");
}

TEST_F(PrintLogTest, UploadPostsTheEncryptedItem) {
	auto item = Data::PrintLog::Item();
	item.machineType = 2;
	item.terminalType = 2;
	item.printContent = QString::fromUtf8("a#\xe6\x96\x87");
	item.mileage = 150;
	item.printCount = 3;
	item.printStatus = 1;
	item.machineSn = "K57-0001";
	item.appVersion = "1.9.0";
	auto done = std::optional<bool>();
	EXPECT_TRUE(Data::PrintLog().upload(item, [&](bool ok) { done = ok; }));
	// No events are run in between, so the callback must have fired before upload returned; an
	// uncalled one would leave done empty.
	EXPECT_EQ(done, true);
	const auto requests = _server.requests();
	ASSERT_EQ(requests.size(), 1u);
	EXPECT_EQ(requests[0].method, "POST");
	EXPECT_EQ(requests[0].header("authorization"), "print-token");
	EXPECT_EQ(requests[0].header("content-type"), "application/json");
	EXPECT_EQ(Decrypt(requests[0].body), Data::PrintLog::Serialize(item));
	const auto json = nlohmann::json::parse(Decrypt(requests[0].body).toStdString());
	EXPECT_EQ(json["printContent"], "a#\xe6\x96\x87");
	EXPECT_EQ(json["mileage"], 150);
}

TEST_F(PrintLogTest, NothingGoesOutWithoutLoginOrConsent) {
	Data::CurrentLogin().setToken(QString());
	EXPECT_FALSE(Data::PrintLog().upload({}, nullptr));
	Data::CurrentLogin().setToken("print-token");
	Core::App().settings().setDataCollection(0);
	EXPECT_FALSE(Data::PrintLog().upload({}, nullptr));
	// A request queued by mistake gets time to reach the server before the count is read.
	test::RunEventsFor(30);
	EXPECT_EQ(_server.requests().size(), 0u);
}

TEST(PrintLogCollection, UploadDoesNothing) {
	auto collection = Data::Collection();
	EXPECT_TRUE(collection.start());
	EXPECT_TRUE(collection.uploadPrintLog({}));
}

} // namespace
