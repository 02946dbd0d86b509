/*
 * Uploads, deletes and addresses objects in cloud storage with temporary credentials from the back
 * end. resetClient() fetches credentials and coordinates through getAliSts() and builds a new
 * client; operations take a copy of the client and coordinates through current() and then work
 * without the lock. A failed upload causes one refresh and one more try. _mutex guards the client
 * and the coordinates, and is not held during network requests.
 */
#include "network/alibaba_oss.h"

#include "Data/data_key_collect.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "util/json_util.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QDebug>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>

namespace Storage {
namespace {

constexpr auto kDoneDelay = 300;

const Data::KeyCollect Keys;

// Guards just the default configuration, which is set before any uploader, and so any _mutex,
// exists.
std::mutex DefaultMutex;
Net::ObjectStoreConfiguration DefaultConfiguration;

// Present members of the credential reply; a member that is no text
// counts as an empty one.
struct StsReply {
	std::optional<std::string> securityToken;
	std::optional<std::string> accessKeySecret;
	std::optional<std::string> accessKeyId;
	std::optional<std::string> bucketName;
	std::optional<std::string> endpoint;
	std::optional<std::string> region;
	std::optional<std::string> domainName;
};

// Accepts a reply when it is a JSON object whose numeric code equals the success code and whose
// data is an object; in all other cases the caller gets nothing and keeps its coordinates.
std::optional<StsReply> ReadStsReply(const QByteArray &body) {
	if (body.isEmpty()) {
		return std::nullopt;
	}
	const auto parsed = Util::JsonUtil::readJson(body);
	if (!parsed || !parsed->is_object()) {
		return std::nullopt;
	}
	const auto &json = *parsed;
	const auto code = json.find(Keys.code);
	const auto data = json.find(Keys.data);
	// The order matters: each iterator is compared with end() before it is dereferenced.
	if (code == json.end()
		|| !code->is_number()
		|| code->get<double>() != Keys.successCode
		|| data == json.end()
		|| !data->is_object()) {
		return std::nullopt;
	}
	// Absent and non-text members are kept apart because getAliSts() leaves a coordinate alone
	// when its member is absent but overwrites it when the member is present, even with an empty
	// text.
	const auto member = [&](const char *name) -> std::optional<std::string> {
		const auto i = data->find(name);
		if (i == data->end()) {
			return std::nullopt;
		}
		return i->is_string() ? i->get<std::string>() : std::string();
	};
	return StsReply{
		.securityToken = member("securityToken"),
		.accessKeySecret = member("accessKeySecret"),
		.accessKeyId = member("accessKeyId"),
		.bucketName = member("bucketName"),
		.endpoint = member("endpoint"),
		.region = member("region"),
		.domainName = member("domainName"),
	};
}

// Public addresses and the store itself only over https.
bool SecureCoordinates(const StsReply &reply) {
	// An absent endpoint passes, as the one already stored then stays in use.
	if (reply.endpoint
		&& Net::ObjectStoreClient::SecureEndpoint(*reply.endpoint).empty()) {
		return false;
	}
	const auto &domain = reply.domainName;
	return !domain
		|| domain->empty()
		|| QString::fromStdString(*domain).startsWith("https://", Qt::CaseInsensitive);
}

// Delivered by the calling thread's event loop, when it has one.
void DeliverDone(const alibabaOss::Done &done, QString url, QString key) {
	// A single-shot timer needs an event dispatcher in this thread; without one done is not called
	// at all, though the upload succeeded.
	if (!done || !QAbstractEventDispatcher::instance(QThread::currentThread())) {
		return;
	}
	// Captures by value, since uploadFile() has long returned when the timer fires.
	QTimer::singleShot(kDoneDelay, Qt::PreciseTimer, [=] {
		done(url, key);
	});
}

} // namespace

std::shared_ptr<alibabaOss> alibabaOss::getInstance() {
	static auto once = std::once_flag();
	static auto instance = std::shared_ptr<alibabaOss>();
	// Concurrent first callers wait here until the uploader is built. The configuration is copied
	// in an inner scope so that DefaultMutex is free again before the constructor starts its
	// request. A default set later no longer reaches this instance.
	std::call_once(once, [] {
		const auto configuration = [] {
			const auto lock = std::lock_guard(DefaultMutex);
			return DefaultConfiguration;
		}();
		instance = std::make_shared<alibabaOss>(configuration);
	});
	return instance;
}

void alibabaOss::SetDefaultConfiguration(
		Net::ObjectStoreConfiguration configuration) {
	const auto lock = std::lock_guard(DefaultMutex);
	DefaultConfiguration = std::move(configuration);
}

alibabaOss::alibabaOss(Net::ObjectStoreConfiguration configuration)
: _configuration(std::move(configuration)) {
	resetClient();
}

alibabaOss::~alibabaOss() = default;

std::string alibabaOss::ObjectKey(const std::string &key) {
	// "a.png" becomes "business/app/a.png", while "x/business/app/a.png" stays as it is because
	// the search covers the whole key. Applying it twice changes nothing.
	const auto base = Data::Manager::BaseOssPath().toStdString();
	return (key.find(base) != std::string::npos) ? key : (base + key);
}

// Returns the credentials and, as a side effect, stores the coordinates in the members. After a
// failed request or a refused reply the credentials are empty and the coordinates stay as they
// were.
Net::ObjectStoreCredentials alibabaOss::getAliSts() {
	auto result = Net::ObjectStoreCredentials();
	// The callbacks hold result by reference, so they have to run before get() returns.
	Net::RestClient::get(
		Data::Manager::alibabaSts(),
		true,
		{ { "Content-Type", "application/x-www-form-urlencoded" } },
		{ { "roleSessionName", "pc" } },
		[&](QByteArray body) {
			const auto reply = ReadStsReply(body);
			// Checked before anything is copied, so a refused reply changes neither credentials
			// nor coordinates.
			if (!reply || !SecureCoordinates(*reply)) {
				return;
			}
			if (reply->securityToken) {
				result.securityToken = *reply->securityToken;
			}
			if (reply->accessKeySecret) {
				result.accessKeySecret = *reply->accessKeySecret;
			}
			if (reply->accessKeyId) {
				result.accessKeyId = *reply->accessKeyId;
			}
			// Locked here and not earlier, so that current() and the getters do not wait for the
			// request.
			const auto lock = std::lock_guard(_mutex);
			if (reply->bucketName) {
				_bucketName = *reply->bucketName;
			}
			if (reply->endpoint) {
				_endpoint = *reply->endpoint;
			}
			if (reply->region) {
				_region = *reply->region;
			}
			if (reply->domainName) {
				_domainName = *reply->domainName;
			}
		},
		[&](QNetworkReply::NetworkError) {
			result = Net::ObjectStoreCredentials();
		});
	return result;
}

void alibabaOss::resetClient() {
	// Must come before the lock: getAliSts() takes the same non-recursive mutex, and calling it
	// with the mutex held would deadlock.
	auto credentials = getAliSts();
	const auto lock = std::lock_guard(_mutex);
	// Uploads still running keep the client they took.
	_client = std::make_shared<const Net::ObjectStoreClient>(
		_endpoint,
		std::move(credentials),
		_region,
		_configuration);
}

// Copies everything under one lock, so a long transfer runs without it; the shared pointer keeps
// the old client alive when resetClient() puts another in place.
alibabaOss::Client alibabaOss::current() const {
	const auto lock = std::lock_guard(_mutex);
	return { _client, _bucketName, _domainName };
}

bool alibabaOss::uploadFile(
		std::string key,
		std::string localPath,
		Done done,
		Progress progress,
		Net::ObjectStoreOutcome *failure) {
	const auto objectKey = ObjectKey(key);
	// Takes the client copy as a parameter because the refresh may change the domain between the
	// two tries. Domain and key are joined with nothing between them, so the domain has to end in
	// its own slash.
	const auto url = [&](const Client &client) {
		return QString::fromStdString(client.domain + objectKey);
	};
	const auto first = current();
	const auto stream = std::make_shared<std::ifstream>(
		localPath,
		std::ios::in | std::ios::binary);
	const auto outcome = first.client->putObject(
		first.bucket,
		objectKey,
		stream,
		[&](std::size_t increment, std::int64_t transferred, std::int64_t total, void *) {
			// Calls with no new bytes are not passed on.
			if (increment != 0 && progress) {
				progress((unsigned long)increment, long(transferred), long(total), nullptr);
			}
		});
	if (outcome.ok) {
		DeliverDone(done, url(first), QString::fromStdString(objectKey));
		return true;
	}
	// Any failure leads here, not just expired credentials, so a missing local file also costs a
	// credential request and a second try.
	resetClient();
	const auto second = current();
	// Passes the path instead of the stream, which the first try may already have read. No
	// progress is reported for this try.
	const auto retry = second.client->putObject(second.bucket, objectKey, localPath);
	if (retry.ok) {
		DeliverDone(done, url(second), QString::fromStdString(objectKey));
		return true;
	}
	qDebug() << "alibabaOss::uploadFile-2  " << QString("OSS Error: %1 %2 %3 %4").arg(
		QString::fromStdString(objectKey),
		QString::fromStdString(localPath),
		QString::fromStdString(retry.message),
		QString::fromStdString(retry.code));
	// Written just when both tries failed; after a success the caller's object is untouched.
	if (failure) {
		*failure = retry;
	}
	return false;
}

bool alibabaOss::deleteFile(std::string key) {
	// The key is used as given, without ObjectKey(); the key that uploadFile() hands to done
	// already has the prefix. There is no retry here.
	const auto client = current();
	return client.client->deleteObject(client.bucket, key).ok;
}

QString alibabaOss::convertFileOssUrl(QString key) const {
	const auto objectKey = ObjectKey(key.toStdString());
	const auto lock = std::lock_guard(_mutex);
	// arg() with two values substitutes both in one pass, so a percent sequence inside the domain
	// is not taken for a placeholder.
	return QString("%1%2").arg(
		QString::fromStdString(_domainName),
		QString::fromStdString(objectKey));
}

std::string alibabaOss::domainName() const {
	const auto lock = std::lock_guard(_mutex);
	return _domainName;
}

std::string alibabaOss::regionName() const {
	const auto lock = std::lock_guard(_mutex);
	return _region;
}

std::string alibabaOss::bucketName() const {
	const auto lock = std::lock_guard(_mutex);
	return _bucketName;
}

} // namespace Storage
