#pragma once

#include "network/object_store_client.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Storage {

// The one uploader to cloud object storage: asks the back end for
// temporary credentials and the storage coordinates, keeps one client made
// from them, uploads local files as objects under "business/app/", deletes
// objects and turns keys into public addresses. Every call is synchronous
// and safe from any thread.
class alibabaOss final : public QObject {
public:
	using Done = std::function<void(QString url, QString key)>;
	using Progress = std::function<void(unsigned long, long, long, void*)>;

	// Made on the first call, which waits for the credential request.
	[[nodiscard]] static std::shared_ptr<alibabaOss> getInstance();
	// What getInstance() makes its uploader with; before the first call.
	static void SetDefaultConfiguration(Net::ObjectStoreConfiguration configuration);

	explicit alibabaOss(Net::ObjectStoreConfiguration configuration = {});
	~alibabaOss();

	// True when the object was stored, on the first try or on the one retry
	// with fresh credentials. done, when set, is delivered 300 ms later by
	// the calling thread's event loop, once, and only after a success.
	// A failure's outcome, when asked for, is the last try's.
	bool uploadFile(
		std::string key,
		std::string localPath,
		Done done,
		Progress progress,
		Net::ObjectStoreOutcome *failure = nullptr);
	bool deleteFile(std::string key);
	[[nodiscard]] QString convertFileOssUrl(QString key) const;

	// The prefix of public object addresses.
	[[nodiscard]] std::string domainName() const;
	[[nodiscard]] std::string bucketName() const;
	[[nodiscard]] std::string regionName() const;

	// The key with "business/app/" in front unless it holds it anywhere.
	[[nodiscard]] static std::string ObjectKey(const std::string &key);

private:
	struct Client {
		std::shared_ptr<const Net::ObjectStoreClient> client;
		std::string bucket;
		std::string domain;
	};

	[[nodiscard]] Net::ObjectStoreCredentials getAliSts();
	void resetClient();
	[[nodiscard]] Client current() const;

	const Net::ObjectStoreConfiguration _configuration;
	mutable std::mutex _mutex;
	std::shared_ptr<const Net::ObjectStoreClient> _client;
	std::string _bucketName;
	std::string _endpoint;
	std::string _region;
	std::string _domainName;

};

} // namespace Storage
