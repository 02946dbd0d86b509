#include "network/data_label.h"

#include "Data/data_key_collect.h"
#include "Data/data_util.h"
#include "network/cloud_json.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace Data {
namespace {

using namespace CloudJson;

const KeyCollect Keys;

[[nodiscard]] Net::Headers FormHeaders() {
	return { { "Content-Type", "application/x-www-form-urlencoded" } };
}

[[nodiscard]] QString Number(int value) {
	return QString::number(value);
}

// The leading decimal digits of a text after optional blanks and a sign,
// as C's atoi reads them; 0 without digits.
[[nodiscard]] int LeadingInt(const QString &text) {
	auto i = 0;
	const auto size = text.size();
	while (i < size && text[i].isSpace()) {
		++i;
	}
	auto negative = false;
	if (i < size && (text[i] == '-' || text[i] == '+')) {
		negative = (text[i] == '-');
		++i;
	}
	auto result = qint64(0);
	for (; i < size && text[i] >= '0' && text[i] <= '9'; ++i) {
		result = result * 10 + (text[i].unicode() - '0');
		if (result > std::numeric_limits<int>::max()) {
			result = std::numeric_limits<int>::max();
		}
	}
	return int(negative ? -result : result);
}

// A text read as a number, 0 when it is none.
[[nodiscard]] float FloatOf(const QString &text) {
	auto ok = false;
	const auto result = text.trimmed().toFloat(&ok);
	return (ok && std::isfinite(result)) ? result : 0.f;
}

// The text of a string id, else the decimal text of its integer value.
[[nodiscard]] QString LabelId(const nlohmann::json &object) {
	const auto text = Text(object, Keys.labelId);
	return !text.isEmpty()
		? text
		: QString::number(Int(object, Keys.labelId));
}

[[nodiscard]] std::optional<nlohmann::json> ParseBody(const QByteArray &body) {
	if (body.isEmpty()) {
		return std::nullopt;
	}
	auto result = Parse(body);
	if (result.is_discarded()) {
		return std::nullopt;
	}
	return result;
}

// The shared pointer makes sure that a callback runs at most once, also
// when a transport reports twice.
template <typename Callback>
[[nodiscard]] std::shared_ptr<Callback> Once(Callback callback) {
	return std::make_shared<Callback>(std::move(callback));
}

template <typename Callback, typename ...Args>
void Call(const std::shared_ptr<Callback> &callback, Args &&...args) {
	if (const auto taken = std::exchange(*callback, nullptr)) {
		taken(std::forward<Args>(args)...);
	}
}

} // namespace

std::optional<std::vector<Label::Type>> Label::ReadTypes(
		const nlohmann::json &data) {
	if (!data.is_array()) {
		return std::nullopt;
	}
	auto result = std::vector<Type>();
	result.reserve(std::min(data.size(), std::size_t(kMaxListRows)));
	for (const auto &element : data) {
		if (result.size() >= std::size_t(kMaxListRows)) {
			break;
		}
		result.push_back({
			.labelType = Int(element, Keys.labelType),
			.typeId = Int(element, Keys.typeId),
			.width = LeadingInt(Text(element, Keys.width)),
			.height = LeadingInt(Text(element, Keys.height)),
			.labelSize = Text(element, Keys.labelSize),
		});
	}
	return result;
}

std::optional<Label::Detail> Label::ReadDetail(const nlohmann::json &data) {
	if (!data.is_object()) {
		return std::nullopt;
	}
	const auto width = Text(data, Keys.width);
	const auto height = Text(data, Keys.height);
	auto result = Detail{
		.labelId = LabelId(data),
		.typeId = Int(data, Keys.typeId),
		.labelType = Int(data, Keys.labelType),
		.direction = Int(data, Keys.direction),
		.editTop = Double(data, Keys.editTop),
		.editBottom = Double(data, Keys.editBottom),
		.editLeft = Double(data, Keys.editLeft),
		.editRight = Double(data, Keys.editRight),
		.width = double(FloatOf(width)),
		.height = double(FloatOf(height)),
		.printBackground = Int(data, Keys.printBackground),
		.labelName = Text(data, Keys.labelName),
		.machineType = Text(data, Keys.machineType),
		.languageType = Text(data, Keys.languageType),
		.previewUrl = Text(data, Keys.previewUrl),
		.sceneType = Text(data, Keys.sceneType),
		.elementSelectColor = Text(data, Keys.elementSelectColor),
	};
	result.labelSize = (result.labelType == 1)
		? Text(data, Keys.labelSize)
		: QString("%1*%2mm").arg(width, height);
	return result;
}

Core::Label Label::ReadLabel(
		const nlohmann::json &element,
		bool withSelectColor) {
	auto result = Core::Label();
	result.labelId = LabelId(element);
	const auto width = Text(element, Keys.width);
	const auto height = Text(element, Keys.height);
	result.width = FloatOf(width);
	result.height = FloatOf(height);
	result.labelName = Text(element, Keys.labelName);
	result.machineType = Int(element, Keys.machineType);
	result.editTop = Double(element, Keys.editTop);
	result.editBottom = Double(element, Keys.editBottom);
	result.editLeft = Double(element, Keys.editLeft);
	result.editRight = Double(element, Keys.editRight);
	result.previewUrl = Text(element, Keys.previewUrl);
	result.printBackground = Int(element, Keys.printBackground);
	result.labelType = Int(element, Keys.labelType);
	result.direction = Int(element, Keys.direction);
	result.sceneType = Text(element, Keys.sceneType);
	if (withSelectColor) {
		result.elementSelectColor = Text(element, Keys.elementSelectColor);
	}
	result.labelSize = result.savedLabelSize = (result.labelType == 1)
		? QString("%1mm*%2m").arg(height, width)
		: QString("%1*%2mm").arg(width, height);
	return result;
}

std::optional<Label::Page> Label::ReadListReply(const QByteArray &body) {
	const auto value = ParseBody(body);
	if (!value || !value->is_object()) {
		return std::nullopt;
	}
	const auto code = value->find(Keys.code);
	if (code == value->end()
		|| !code->is_number()
		|| code->get<double>() != double(Keys.successCode)) {
		return std::nullopt;
	}
	const auto data = value->find(Keys.data);
	if (data == value->end() || !data->is_object()) {
		return std::nullopt;
	}
	const auto rows = data->find(Keys.rows);
	if (rows == data->end() || !rows->is_array()) {
		return std::nullopt;
	}
	auto result = Page{ .total = Int(*data, Keys.total) };
	result.labels.reserve(std::min(rows->size(), std::size_t(kMaxListRows)));
	for (const auto &element : *rows) {
		if (result.labels.size() >= std::size_t(kMaxListRows)) {
			break;
		}
		result.labels.push_back(ReadLabel(element, true));
	}
	return result;
}

std::optional<std::vector<Core::Label>> Label::ReadSearchReply(
		const QByteArray &body) {
	const auto value = ParseBody(body);
	if (!value || !value->is_object()) {
		return std::nullopt;
	}
	const auto data = value->find(Keys.data);
	if (data == value->end() || !data->is_array()) {
		return std::nullopt;
	}
	auto result = std::vector<Core::Label>();
	result.reserve(std::min(data->size(), std::size_t(kMaxListRows)));
	for (const auto &element : *data) {
		if (result.size() >= std::size_t(kMaxListRows)) {
			break;
		}
		result.push_back(ReadLabel(element, false));
	}
	return result;
}

Core::Label Label::ToCoreLabel(const Detail &detail) {
	auto result = Core::Label();
	result.isCustom = false;
	result.labelId = detail.labelId;
	result.typeId = detail.typeId;
	result.labelName = detail.labelName;
	result.machineType = detail.machineType.trimmed().toInt();
	result.width = float(detail.width);
	result.height = float(detail.height);
	result.labelSize = result.savedLabelSize = detail.labelSize;
	result.editTop = detail.editTop;
	result.editBottom = detail.editBottom;
	result.editLeft = detail.editLeft;
	result.editRight = detail.editRight;
	result.previewUrl = detail.previewUrl;
	result.printBackground = detail.printBackground;
	result.labelType = detail.labelType;
	result.direction = detail.direction;
	result.sceneType = detail.sceneType;
	result.elementSelectColor = detail.elementSelectColor;
	return result;
}

bool Label::reqLabelType(int machineType, int unused, TypeDone done, bool sync) {
	Q_UNUSED(unused);
	auto query = Net::Query{
		{ QString::fromStdString(Keys.languageType),
			Number(Manager::instance()->languageType()) },
		{ QString::fromStdString(Keys.adminFlag), "0" },
	};
	if (machineType >= 0) {
		query.insert(QString::fromStdString(Keys.machineType), Number(machineType));
	}
	const auto callback = Once(std::move(done));
	return Net::RestClient::get(
		Manager::labelTypeUrl(),
		sync,
		FormHeaders(),
		query,
		[=](QByteArray body) {
			auto types = std::optional<std::vector<Type>>();
			DataUtil::instance()->parseJson(body, [&](const nlohmann::json &data) {
				types = ReadTypes(data);
			});
			Call(callback, types.has_value(), types.value_or(std::vector<Type>()));
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, std::vector<Type>());
		});
}

bool Label::reqLabelDetail(
		std::optional<int> machineType,
		const QString &name,
		DetailDone done,
		bool sync) {
	auto query = Net::Query{
		{ QString::fromStdString(Keys.labelName), name.trimmed() },
	};
	if (machineType && *machineType != 0) {
		query.insert(QString::fromStdString(Keys.machineType), Number(*machineType));
	}
	const auto callback = Once(std::move(done));
	return Net::RestClient::get(
		Manager::getPreciseLabelUrl(),
		sync,
		FormHeaders(),
		query,
		[=](QByteArray body) {
			auto handed = false;
			auto detail = std::optional<Detail>();
			DataUtil::instance()->parseJson(body, [&](const nlohmann::json &data) {
				handed = true;
				detail = ReadDetail(data);
			});
			if (!handed) {
				Call(callback, false, std::optional<Detail>());
			} else if (!detail) {
				Call(callback, false, std::make_optional(Detail()));
			} else {
				Call(callback, true, detail);
			}
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, std::optional<Detail>());
		});
}

bool Label::reqLabelList(
		int machineType,
		int paperType,
		int typeId,
		int pageNum,
		int pageSize,
		int sceneType,
		ListDone done) {
	auto query = Net::Query{
		{ QString::fromStdString(Keys.languageType),
			Number(Manager::instance()->languageType()) },
		{ QString::fromStdString(Keys.pageNum), Number(pageNum) },
		{ QString::fromStdString(Keys.pageSize), Number(pageSize) },
		{ QString::fromStdString(Keys.adminFlag), "0" },
	};
	if (machineType >= 0) {
		query.insert(QString::fromStdString(Keys.machineType), Number(machineType));
	}
	if (typeId >= 0) {
		query.insert(QString::fromStdString(Keys.typeId), Number(typeId));
	}
	if (paperType >= 0) {
		query.insert(QString::fromStdString(Keys.paperType), Number(paperType));
	}
	if (sceneType > 0) {
		query.insert(QString::fromStdString(Keys.sceneType), Number(sceneType));
	}
	const auto callback = Once(std::move(done));
	const auto fail = [=] {
		Call(callback, false, std::vector<Core::Label>(), pageNum, pageSize, 0);
	};
	return Net::RestClient::get(
		Manager::listLabelUrl(),
		true,
		FormHeaders(),
		query,
		[=](QByteArray body) {
			if (const auto page = ReadListReply(body)) {
				Call(callback, true, page->labels, pageNum, pageSize, page->total);
			} else {
				fail();
			}
		},
		[=](QNetworkReply::NetworkError) {
			fail();
		});
}

bool Label::reqLabelSearch(
		const QString &text,
		int sceneType,
		SearchDone done) {
	auto query = Net::Query{
		{ QString::fromStdString(Keys.status), "1" },
		{ QString::fromStdString(Keys.labelName), text },
		{ QString::fromStdString(Keys.languageType),
			Number(Manager::instance()->languageType()) },
	};
	if (sceneType > 0) {
		query.insert(QString::fromStdString(Keys.sceneType), Number(sceneType));
	}
	const auto callback = Once(std::move(done));
	return Net::RestClient::get(
		Manager::labelSearchUrl(),
		true,
		FormHeaders(),
		query,
		[=](QByteArray body) {
			const auto labels = ReadSearchReply(body);
			Call(
				callback,
				labels.has_value(),
				labels.value_or(std::vector<Core::Label>()));
		},
		[=](QNetworkReply::NetworkError) {
			Call(callback, false, std::vector<Core::Label>());
		});
}

} // namespace Data
