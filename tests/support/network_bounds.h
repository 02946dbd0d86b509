#pragma once

#include "Storage/file_download/plain_reply.h"
#include "network/net_rest_client.h"
#include "support/slowness.h"

namespace test {

// The program's deadlines on replies, times test::Slowness(), while it
// lives. In a slow run (sanitizers, a busy machine, valgrind) the program
// and the loopback servers it talks to run in the same slowed process: a
// first TLS handshake alone can outlast the time the headers of an answer
// get at full speed. Bounds a test sets itself to check them are set
// after this and stay as it sets them.
class ScaledNetworkBounds final {
public:
	ScaledNetworkBounds()
	: _replies(Storage::CurrentReplyBounds())
	, _rest(Net::RestClient::CurrentTimeouts()) {
		auto replies = _replies;
		replies.headersMs = Scaled(replies.headersMs);
		replies.smallMs = Scaled(replies.smallMs);
		// As many bytes in a window as long as the slowdown.
		replies.rateWindowMs = Scaled(replies.rateWindowMs);
		Storage::SetReplyBounds(replies);

		auto rest = _rest;
		rest.get = Scaled(rest.get);
		rest.post = Scaled(rest.post);
		rest.download = Scaled(rest.download);
		rest.probe = Scaled(rest.probe);
		Net::RestClient::SetTimeouts(rest);
	}
	ScaledNetworkBounds(const ScaledNetworkBounds &) = delete;
	ScaledNetworkBounds &operator=(const ScaledNetworkBounds &) = delete;
	~ScaledNetworkBounds() {
		Storage::SetReplyBounds(_replies);
		Net::RestClient::SetTimeouts(_rest);
	}

private:
	const Storage::ReplyBounds _replies;
	const Net::RestClient::Timeouts _rest;

};

} // namespace test
