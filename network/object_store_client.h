#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string>

namespace Net {

// The temporary credentials that the back end hands out for the store.
struct ObjectStoreCredentials {
	std::string accessKeyId;
	std::string accessKeySecret;
	std::string securityToken;
};

struct ObjectStoreConfiguration {
	// A PEM file of the certificate authorities to trust in place of the
	// system's; empty for the system's.
	std::string caFile;
	std::int64_t connectTimeoutMs = 5000;
	// A transfer during which no byte moves for this long fails.
	std::int64_t requestTimeoutMs = 10000;
};

struct ObjectStoreOutcome {
	bool ok = false;
	long httpStatus = 0;
	std::string code;
	std::string message;
	std::string requestId;
};

// Called for every block read from the uploaded stream with the bytes just
// read, the bytes read so far and the total; once more with 0 new bytes
// when the stream is exhausted.
using TransferProgress = std::function<void(
	std::size_t increment,
	std::int64_t transferred,
	std::int64_t total,
	void *userData)>;

// A client of the cloud object store over libcurl: objects are put and
// deleted with requests signed with the temporary credentials (the store's
// "OSS" header signature: HMAC-SHA1 of the verb, content type, date,
// x-oss headers and resource). Only https endpoints are reached. Every
// call is synchronous; the client may be used from several threads.
class ObjectStoreClient final {
public:
	ObjectStoreClient(
		std::string endpoint,
		ObjectStoreCredentials credentials,
		std::string region,
		ObjectStoreConfiguration configuration = {});

	[[nodiscard]] ObjectStoreOutcome putObject(
		const std::string &bucket,
		const std::string &key,
		const std::shared_ptr<std::istream> &content,
		TransferProgress progress = nullptr) const;
	[[nodiscard]] ObjectStoreOutcome putObject(
		const std::string &bucket,
		const std::string &key,
		const std::string &filePath) const;
	[[nodiscard]] ObjectStoreOutcome deleteObject(
		const std::string &bucket,
		const std::string &key) const;

	[[nodiscard]] const std::string &region() const {
		return _region;
	}

	// The endpoint with its scheme: https when none is written; empty when
	// it is not https or names no host.
	[[nodiscard]] static std::string SecureEndpoint(const std::string &endpoint);
	// The address of an object: the bucket as a sub-domain of the endpoint,
	// or in the path when the endpoint's host is an IP address.
	[[nodiscard]] static std::string ObjectUrl(
		const std::string &endpoint,
		const std::string &bucket,
		const std::string &key);
	// Lower-case letters, digits and "-", 3 to 63 long, not at the ends.
	[[nodiscard]] static bool IsValidBucketName(const std::string &bucket);

	// The text that is signed and its signature.
	[[nodiscard]] static std::string StringToSign(
		const std::string &verb,
		const std::string &contentMd5,
		const std::string &contentType,
		const std::string &date,
		const std::map<std::string, std::string> &ossHeaders,
		const std::string &resource);
	[[nodiscard]] static std::string Signature(
		const std::string &secret,
		const std::string &stringToSign);
	// "Thu, 17 Nov 2005 18:49:58 GMT".
	[[nodiscard]] static std::string HttpDate(std::int64_t unixtime);
	[[nodiscard]] static std::string ContentTypeForKey(const std::string &key);

private:
	struct Request;
	class Handles;

	[[nodiscard]] ObjectStoreOutcome perform(Request &request) const;

	std::string _endpoint;
	ObjectStoreCredentials _credentials;
	std::string _region;
	ObjectStoreConfiguration _configuration;
	// Transfer handles kept between calls: each keeps the trust list it
	// loaded, so an upload does not read it again.
	std::shared_ptr<Handles> _handles;

};

} // namespace Net
