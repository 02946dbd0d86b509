// Back-end reply bodies: the envelope check in both forms and what the
// callers do with the "data" handed on (the key collection's members read
// as texts and numbers, the conversions to Qt's JSON and variants).
#include "fuzz_support.h"

#include "Data/data_key_collect.h"
#include "Data/data_util.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>

namespace {

const Data::KeyCollect Keys;

// The whole input is the body.
void Seed(const QString &folder, const QString &name, const QByteArray &body) {
	fuzz::WriteFile(folder + '/' + name, body);
}

void WriteSeeds(const QString &folder) {
	const auto envelope = [](int code, const nlohmann::json &data) {
		return QByteArray::fromStdString(nlohmann::json{
			{ Keys.code, code },
			{ Keys.msg, "" },
			{ Keys.data, data },
		}.dump());
	};
	Seed(folder, "object", envelope(200, {
		{ Keys.labelId, "7" },
		{ Keys.width, 50 },
		{ Keys.height, 30.5 },
		{ Keys.rows, nlohmann::json::array({ { { Keys.stickerId, 1 } } }) },
		{ Keys.total, 1 },
	}));
	Seed(folder, "list", envelope(200, nlohmann::json::array({ 1, "2", nullptr })));
	Seed(folder, "text", envelope(200, "v1.2.3"));
	Seed(folder, "failure", envelope(500, nullptr));
	Seed(folder, "expired", envelope(20101, nullptr));
	Seed(folder, "float_code", R"({"code":200.0,"data":{}})");
	Seed(folder, "deep", R"({"code":200,"data":)" + QByteArray(100'000, '['));
}

void Read(const nlohmann::json &data) {
	(void)Util::JsonUtil::jsonToQVariant(data);
	(void)Util::JsonUtil::jsonObjectToQJsonObject(data);
	(void)Util::JsonUtil::jsonToQString(data);
	const auto members = data.is_array() ? data : nlohmann::json::array({ data });
	for (const auto &member : members) {
		if (!member.is_object()) {
			continue;
		}
		for (const auto &key : { Keys.labelId, Keys.width, Keys.height, Keys.total, Keys.rows }) {
			const auto i = member.find(key);
			if (i != member.end()) {
				(void)Util::JsonUtil::jsonToInt(*i);
			}
		}
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto body = QByteArray(reinterpret_cast<const char*>(data), int(size));
	(void)Data::DataUtil::instance()->parseJson(body, Read);
	(void)Data::parse(body, Read);
	// The expired-token code queues a logout for the event loop.
	QCoreApplication::removePostedEvents(nullptr);
	return 0;
}
