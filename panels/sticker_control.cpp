/*
 * Loads the sticker catalogue, pages of single categories and version data, and keeps the sticker
 * results in memory. Control forwards to a shared Impl, and the sticker reply handlers hold only a
 * weak pointer to it, so a late reply cannot keep it alive. The catalogue comes from the cache
 * file or, failing that, from getStickers; both paths end in parseJsonToSticker, which replaces
 * the categories and announces them. Category pages collect in stickerCache and are announced
 * through stickerListChanges. Requests made with Impl::get have their bodies bounded by ReplyBody,
 * while the update check uses the backend's own get.
 */
#include "panels/sticker_control.h"

#include "Storage/file_download/plain_reply.h"
#include "Storage/file_download/web_transport.h"
#include "Storage/storage.h"
#include "base/platform/linux/base_info_linux.h"
#include "core/application.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "panels/panel_backend.h"
#include "panels/version_check.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QMap>
#include <QtCore/QUrl>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkRequest>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <utility>

namespace RightBar::Sticker {
namespace {

// Read once for each request in Impl::get, so a new value affects later requests and not those
// already running.
std::atomic<int> TransferTimeout = Control::kTransferTimeout;

constexpr auto kReadBufferSize = qint64(1024) * 1024;

// A reply's body, taken as it arrives: a body beyond its bound, a status
// other than a success or an encoded body aborts the transfer and gives
// nothing, so no more than the bound is ever held.
class ReplyBody final {
public:
	explicit ReplyBody(qint64 limit) : _limit(limit) {
	}

	// Both handlers hold the shared body, so it lives as long as their connections do. The buffer
	// is at least one byte for a limit of zero, because QNetworkReply takes a buffer size of 0 to
	// mean unlimited.
	static std::shared_ptr<ReplyBody> Attach(
			QNetworkReply *reply,
			qint64 limit) {
		const auto result = std::make_shared<ReplyBody>(limit);
		// Reading from the network stops while this much waits unread.
		reply->setReadBufferSize(std::min(limit + 1, kReadBufferSize));
		// A declared length is judged when the headers arrive, before any of the body is stored. A
		// reply that declares none is measured in take() instead.
		QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [=] {
			const auto length = reply->header(
				QNetworkRequest::ContentLengthHeader);
			if (!Storage::IsPlainSuccess(reply)
				|| (length.isValid() && length.toLongLong() > result->_limit)) {
				result->stop(reply);
			}
		});
		QObject::connect(reply, &QNetworkReply::readyRead, reply, [=] {
			result->take(reply);
		});
		return result;
	}

	// The whole body once the reply finished; empty when refused.
	[[nodiscard]] QByteArray finish(QNetworkReply *reply) {
		// Collects what arrived after the last readyRead. The bytes are then moved out, so a
		// second call would give an empty body.
		take(reply);
		return (_refused || !Storage::IsPlainSuccess(reply))
			? QByteArray()
			: std::exchange(_bytes, QByteArray());
	}

private:
	void take(QNetworkReply *reply) {
		if (_refused || !reply->isOpen() || !reply->isReadable()) {
			return;
		} else if (!Storage::IsPlainSuccess(reply)
			|| (_bytes.size() + reply->bytesAvailable() > _limit)) {
			stop(reply);
			return;
		}
		_bytes.append(reply->readAll());
	}
	void stop(QNetworkReply *reply) {
		// The refusal is recorded before abort(), because abort() makes the reply emit finished,
		// and a handler calling finish() from there must already see it.
		_refused = true;
		_bytes = QByteArray();
		reply->abort();
	}

	const qint64 _limit = 0;
	QByteArray _bytes;
	bool _refused = false;

};

// Gives an empty string for a missing key, a value that is not a string, or an element that is not
// an object. Numbers are not converted: a typeName of 5 reads as empty.
[[nodiscard]] QString Text(const nlohmann::json &object, const char *key) {
	if (!object.is_object()) {
		return QString();
	}
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get_ref<const std::string&>())
		: QString();
}

// A missing key reads as 0, which is why IsValidCatalogue asks for a typeId above 0.
[[nodiscard]] int Int(const nlohmann::json &object, const char *key) {
	if (!object.is_object()) {
		return 0;
	}
	const auto i = object.find(key);
	return (i != object.end()) ? Util::JsonUtil::jsonToInt(*i) : 0;
}

// The pointer leads into the given object and is valid only as long as that object is. An empty
// array still gives a non-null pointer, so null means absent or of another type.
[[nodiscard]] const nlohmann::json *Array(
		const nlohmann::json &object,
		const char *key) {
	if (!object.is_object()) {
		return nullptr;
	}
	const auto i = object.find(key);
	return (i != object.end() && i->is_array()) ? &*i : nullptr;
}

// A null list counts as empty, so the result of Array() can be passed straight in. Rows past
// kMaxListRows are dropped. The key is a parameter because catalogue entries use "typeId" and
// listed rows "typeIds".
[[nodiscard]] std::vector<std::shared_ptr<Sticker>> StickersFromList(
		const nlohmann::json *list,
		const char *typeIdsKey) {
	auto result = std::vector<std::shared_ptr<Sticker>>();
	if (!list) {
		return result;
	}
	result.reserve(std::min(list->size(), std::size_t(kMaxListRows)));
	for (const auto &element : *list) {
		if (result.size() >= std::size_t(kMaxListRows)) {
			break;
		}
		result.push_back(StickerFromJson(element, typeIdsKey));
	}
	return result;
}

[[nodiscard]] int LanguageId(const Core::Settings &settings) {
	return int(settings.language());
}

// Also catches the empty address that endpoint() returns without a backend: an empty QUrl is not
// valid, so get() makes no request.
[[nodiscard]] bool IsWebAddress(const QUrl &url) {
	const auto scheme = url.scheme().toLower();
	return url.isValid()
		&& (scheme == QStringLiteral("http") || scheme == QStringLiteral("https"))
		&& !url.host().isEmpty();
}

} // namespace

StickerData::StickerData(
	int typeId,
	const QString &typeIcon,
	const QString &second,
	const QString &typeName,
	std::vector<std::shared_ptr<Sticker>> stickers)
: _typeId(typeId)
, _typeIcon(typeIcon)
, _second(second)
, _typeName(typeName) {
	// Goes through append() so that null entries and repeated ids are dropped here as well.
	append(stickers);
}

// The first entry with an id stays: if 5 and 7 are held, another 7 is ignored. This lets the same
// page or catalogue list be added twice without repeating stickers.
void StickerData::append(std::shared_ptr<Sticker> sticker) {
	if (!sticker) {
		return;
	}
	const auto id = sticker->stickerId();
	const auto known = std::any_of(
		_stickers.begin(),
		_stickers.end(),
		[&](const std::shared_ptr<Sticker> &entry) {
			return entry->stickerId() == id;
		});
	if (!known) {
		_stickers.push_back(std::move(sticker));
	}
}

void StickerData::append(const std::vector<std::shared_ptr<Sticker>> &stickers) {
	for (const auto &sticker : stickers) {
		append(sticker);
	}
}

void StickerData::remove(int index) {
	if (index >= 0 && index < int(_stickers.size())) {
		_stickers.erase(_stickers.begin() + index);
	}
}

// Never gives null: an element that is not an object becomes a sticker with id 0 and empty texts.
std::shared_ptr<Sticker> StickerFromJson(
		const nlohmann::json &element,
		const char *typeIdsKey) {
	return std::make_shared<Sticker>(
		Int(element, "stickerId"),
		Text(element, typeIdsKey),
		Text(element, "stickerName"),
		Text(element, "imageUrl"),
		true,
		true,
		1);
}

Categories CategoriesFromCatalogue(const nlohmann::json &catalogue) {
	auto result = Categories();
	if (!catalogue.is_array()) {
		return result;
	}
	result.reserve(std::min(catalogue.size(), std::size_t(kMaxListRows)));
	for (const auto &element : catalogue) {
		if (result.size() >= std::size_t(kMaxListRows)) {
			break;
		}
		result.push_back(std::make_shared<StickerData>(
			Int(element, "typeId"),
			Text(element, "typeIcon"),
			QString(),
			Text(element, "typeName"),
			result.empty()
				? StickersFromList(Array(element, "stickerOpenDTOList"), "typeId")
				: std::vector<std::shared_ptr<Sticker>>()));
	}
	return result;
}

// Decides whether the cache file can be used. One bad category rejects the whole catalogue, while
// a category with an empty sticker list passes.
bool IsValidCatalogue(const nlohmann::json &catalogue) {
	if (!catalogue.is_array() || catalogue.empty()) {
		return false;
	}
	return std::all_of(
		catalogue.begin(),
		catalogue.end(),
		[](const nlohmann::json &element) {
			return element.is_object()
				&& Int(element, "typeId") > 0
				&& !Text(element, "typeName").isEmpty()
				&& Array(element, "stickerOpenDTOList");
		});
}

// Has to be owned by a shared_ptr, as Control does: otherwise weak_from_this() is empty and the
// reply handlers do nothing.
class Control::Impl final : public std::enable_shared_from_this<Impl> {
public:
	explicit Impl(Core::Settings &settings);

	struct StickerCache {
		// Taken from the first page to arrive for the type; later pages extend data and leave this
		// as it was.
		int total = 0;
		std::shared_ptr<StickerData> data;
	};

	// A GET through the client's own manager, its body bounded; a null
	// reply when none could be made.
	struct Request {
		QNetworkReply *reply = nullptr;
		std::shared_ptr<ReplyBody> body;
	};
	[[nodiscard]] Request get(
		const QString &url,
		const Backend::Query &query,
		qint64 maxBody = Control::kMaxReplyBody);
	[[nodiscard]] QString endpoint(const QString &path) const;

	void getStickers();
	void parseJsonToSticker(nlohmann::json catalogue);
	[[nodiscard]] bool loadLocalStickerJson();
	void loadLocalJsonSticker(bool force);
	void checkIsNeedToUpdateStickers();
	void stickerListArrived(
		const nlohmann::json &data,
		int typeId,
		const QString &typeIcon,
		const QString &second,
		const QString &typeName);
	void checkVersion(bool manual);

	Core::Settings &settings;
	rpl::event_stream<Categories> stickersChanged;
	std::unique_ptr<QNetworkAccessManager> manager;
	nlohmann::json catalogue = nlohmann::json::array();
	bool loaded = false;
	// Keeps an unforced load from starting a second catalogue request.
	bool downloading = false;
	// The catalogue request in flight; an older reply changes nothing.
	std::uint64_t catalogueRequest = 0;
	Categories categories;
	QMap<int, StickerCache> stickerCache;
	rpl::event_stream<std::shared_ptr<StickerData>> stickerListChanges;
	// Set once the application is about to quit; from then on get() returns a null reply instead
	// of making a new manager.
	bool quitting = false;

};

Control::Impl::Impl(Core::Settings &settings)
: settings(settings) {
}

QString Control::Impl::endpoint(const QString &path) const {
	const auto backend = GetBackend();
	return backend ? (backend->baseUrl() + path) : QString();
}

Control::Impl::Request Control::Impl::get(
		const QString &url,
		const Backend::Query &query,
		qint64 maxBody) {
	auto address = QUrl(url);
	if (quitting || !IsWebAddress(address)) {
		return {};
	}
	if (!query.isEmpty()) {
		auto items = QUrlQuery(address);
		// Keys and values are encoded beforehand because QUrlQuery expects delimiters in encoded
		// form and leaves a plus sign alone: "a&b" goes out as "a%26b" and "a+b" as "a%2Bb".
		for (auto i = query.begin(); i != query.end(); ++i) {
			items.addQueryItem(
				QString::fromLatin1(QUrl::toPercentEncoding(i.key())),
				QString::fromLatin1(QUrl::toPercentEncoding(i.value())));
		}
		address.setQuery(items);
	}
	if (!manager) {
		manager = std::make_unique<Storage::NetworkManager>();
		if (const auto app = QCoreApplication::instance()) {
			// The manager goes before the application object does.
			QObject::connect(
				app,
				&QCoreApplication::aboutToQuit,
				manager.get(),
				[weak = weak_from_this()] {
					if (const auto strong = weak.lock()) {
						strong->quitting = true;
						strong->downloading = false;
						// The manager is the context object of this very connection, so it is
						// released and deleted later rather than destroyed while its handler runs.
						strong->manager.release()->deleteLater();
					}
				});
		}
	}
	auto request = QNetworkRequest(address);
	request.setRawHeader("Connection", "close");
	request.setHeader(
		QNetworkRequest::ContentTypeHeader,
		"application/x-www-form-urlencoded");
	request.setTransferTimeout(TransferTimeout.load());
	Storage::AskPlainBody(request);
	const auto reply = manager->get(request);
	Storage::BoundReply(reply, Storage::ReplyKind::Small);
	return { reply, ReplyBody::Attach(reply, maxBody) };
}

// Starts a new request even when one is running. Results come through stickersChanged, and when no
// request can be made the present categories stay.
void Control::Impl::getStickers() {
	const auto request = get(
		endpoint(QStringLiteral("/sticker/index")),
		{ { QStringLiteral("languageType"), QString::number(LanguageId(settings)) } });
	const auto reply = request.reply;
	const auto body = request.body;
	if (!reply) {
		downloading = false;
		return;
	}
	downloading = true;
	const auto number = ++catalogueRequest;
	const auto weak = weak_from_this();
	// Gives the Impl only while this request is the newest. If request 2 starts before reply 1
	// finishes, reply 1 finds the number 2, changes nothing and does not clear the downloading
	// flag of request 2.
	const auto current = [=] {
		const auto strong = weak.lock();
		return (strong && strong->catalogueRequest == number)
			? strong
			: nullptr;
	};
	QObject::connect(reply, &QNetworkReply::errorOccurred, reply, [=] {
		if (const auto strong = current()) {
			strong->downloading = false;
		}
	});
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		reply->deleteLater();
		const auto strong = current();
		if (!strong) {
			return;
		}
		auto accepted = false;
		if (const auto backend = GetBackend()) {
			// The callback refers to the local accepted, which is read right after the call, so
			// this relies on parseJson running it before it returns.
			backend->parseJson(body->finish(reply), [&](const nlohmann::json &data) {
				if (!data.is_array() || data.empty()) {
					return;
				}
				QDir().mkpath(StickerFolder());
				Storage::instance().writeStickers(
					CacheFilePath(),
					Util::JsonUtil::jsonToQString(data));
				strong->parseJsonToSticker(data);
				accepted = !strong->categories.empty();
			});
		}
		// A failed refresh keeps loaded true when categories from an earlier load are still there.
		strong->loaded = accepted || !strong->categories.empty();
		strong->downloading = false;
	});
}

// The raw catalogue is kept because loadStickersWithData and getStickerTypeName search it. The
// event is fired last, so a listener that asks for currentStickerDatas() gets the new list.
void Control::Impl::parseJsonToSticker(nlohmann::json value) {
	catalogue = std::move(value);
	categories = CategoriesFromCatalogue(catalogue);
	stickersChanged.fire_copy(categories);
}

// On false the catalogue and categories are unchanged and nothing is announced.
bool Control::Impl::loadLocalStickerJson() {
	const auto path = CacheFilePath();
	if (!QFile::exists(path)) {
		return false;
	}
	auto error = QString();
	auto parsed = Util::JsonUtil::qstringToJson(
		Storage::instance().readStickers(path),
		error);
	if (!IsValidCatalogue(parsed)) {
		return false;
	}
	parseJsonToSticker(std::move(parsed));
	return true;
}

void Control::Impl::loadLocalJsonSticker(bool force) {
	// Forcing skips only this check. The cache file is still tried first, so a forced load
	// downloads only when that file is missing or rejected.
	if (!force && (downloading || (loaded && !categories.empty()))) {
		return;
	}
	if (loadLocalStickerJson()) {
		loaded = true;
	} else {
		// Removes a rejected file so that it is not read again; when there is no file this has no
		// effect.
		QFile::remove(CacheFilePath());
		getStickers();
	}
}

void Control::Impl::checkIsNeedToUpdateStickers() {
	const auto backend = GetBackend();
	if (!backend) {
		return;
	}
	const auto weak = weak_from_this();
	backend->get(
		backend->baseUrl() + QStringLiteral("/sticker/check-update"),
		{ { QStringLiteral("Content-Type"), QStringLiteral("application/x-www-form-urlencoded") } },
		{},
		[=](QByteArray body) {
			const auto strong = weak.lock();
			const auto backend = GetBackend();
			if (!strong || !backend) {
				return;
			}
			backend->parseJson(body, [&](const nlohmann::json &data) {
				if (!data.is_string()) {
					return;
				}
				// The mark joins the server's value with the language id, for example "12" and 3
				// to "12_3". A change of language therefore fetches the catalogue again even when
				// the server's value is the same.
				const auto mark = QStringLiteral("%1_%2").arg(
					QString::fromStdString(data.get_ref<const std::string&>()),
					QString::number(LanguageId(strong->settings)));
				if (mark == strong->settings.stickerVersion()) {
					return;
				}
				strong->getStickers();
				strong->settings.setStickerVersion(mark);
				Storage::instance().writeSettings();
			});
		},
		[](QNetworkReply::NetworkError) {});
}

void Control::Impl::stickerListArrived(
		const nlohmann::json &data,
		int typeId,
		const QString &typeIcon,
		const QString &second,
		const QString &typeName) {
	if (!data.is_object()) {
		return;
	}
	auto stickers = StickersFromList(Array(data, "rows"), "typeIds");
	// Later pages extend the StickerData object already handed out, so listeners get the same
	// pointer again with more stickers in it. The icon and names passed in are used only when the
	// entry is first made. The event is fired even if every row was already known.
	auto i = stickerCache.find(typeId);
	if (i != stickerCache.end()) {
		i->data->append(stickers);
	} else {
		i = stickerCache.insert(typeId, StickerCache{
			.total = Int(data, "total"),
			.data = std::make_shared<StickerData>(
				typeId,
				typeIcon,
				second,
				typeName,
				std::move(stickers)),
		});
	}
	stickerListChanges.fire_copy(i->data);
}

void Control::Impl::checkVersion(bool manual) {
	const auto request = get(
		endpoint(QStringLiteral("/version")),
		VersionQuery(Platform::GetCpuType(), LanguageId(settings)),
		Control::kMaxVersionReply);
	const auto reply = request.reply;
	const auto body = request.body;
	if (!reply) {
		return;
	}
	// The handler captures the reply, the body and the flag but not the Impl, so it needs no check
	// that the Impl is alive.
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		reply->deleteLater();
		// A transport error, or a body past the bound, leaves an empty
		// body, which the envelope check refuses: nothing is shown then,
		// also in a manual check.
		const auto bytes = (reply->error() == QNetworkReply::NoError)
			? body->finish(reply)
			: QByteArray();
		if (const auto backend = GetBackend()) {
			backend->parseJson(bytes, [&](const nlohmann::json &data) {
				HandleVersionData(data, manual);
			});
		}
	});
}

Control::Control(Core::Settings &settings)
: _impl(std::make_shared<Impl>(settings)) {
	// Machine types are requested only if a backend is already set at this point; the request is
	// not repeated later in this class.
	if (const auto backend = GetBackend()) {
		backend->requestMachineTypes();
	}
}

Control::~Control() = default;

Control &Control::instance() {
	// Built on the first call, so the application and its settings must exist by then. Impl keeps
	// a reference to those settings, which therefore have to outlive its use.
	static auto result = Control(Core::App().settings());
	return result;
}

rpl::producer<Categories> Control::stickersChanged() const {
	return _impl->stickersChanged.events();
}

rpl::producer<std::shared_ptr<StickerData>>
Control::stickerListChanges() const {
	return _impl->stickerListChanges.events();
}

Categories Control::currentStickerDatas() const {
	// The list is a copy but its entries are shared, so stickers appended to a category show up
	// for every holder of the list.
	return _impl->categories;
}

void Control::loadLocalJsonSticker(bool force) {
	_impl->loadLocalJsonSticker(force);
}

void Control::getStickers() {
	_impl->getStickers();
}

void Control::checkIsNeedToUpdateStickers() {
	_impl->checkIsNeedToUpdateStickers();
}

// Fills a category from the catalogue in memory, without a request or an event. Calling it again
// adds nothing, since append() skips known ids.
void Control::loadStickersWithData(StickerData *data) {
	if (!data) {
		return;
	}
	const auto &catalogue = _impl->catalogue;
	if (!catalogue.is_array()) {
		return;
	}
	const auto i = std::find_if(
		catalogue.begin(),
		catalogue.end(),
		[&](const nlohmann::json &element) {
			return Int(element, "typeId") == data->typeId();
		});
	if (i != catalogue.end()) {
		data->append(
			StickersFromList(Array(*i, "stickerOpenDTOList"), "typeId"));
	}
}

// Searches the catalogue only, not the pages fetched by getSpecStickers. A sticker listed in
// several categories gives the name of the first, and an unknown id gives an empty string.
QString Control::getStickerTypeName(int stickerId) const {
	const auto &catalogue = _impl->catalogue;
	if (!catalogue.is_array()) {
		return QString();
	}
	for (const auto &element : catalogue) {
		const auto list = Array(element, "stickerOpenDTOList");
		if (!list) {
			continue;
		}
		for (const auto &sticker : *list) {
			if (Int(sticker, "stickerId") == stickerId) {
				return Text(element, "typeName");
			}
		}
	}
	return QString();
}

// Asks for one page of a category; the answer comes through stickerListChanges. The icon and names
// are not sent but copied into the handler, for use if this page is the first of its type.
void Control::getSpecStickers(
		int typeId,
		const QString &typeIcon,
		const QString &second,
		const QString &typeName,
		int pageNum,
		int pageSize,
		bool adminFlag) {
	const auto request = _impl->get(
		_impl->endpoint(QStringLiteral("/sticker/listSticker")),
		{
			{ QStringLiteral("typeId"), QString::number(typeId) },
			{ QStringLiteral("pageNum"), QString::number(pageNum) },
			{ QStringLiteral("pageSize"), QString::number(pageSize) },
			{ QStringLiteral("adminFlag"), adminFlag ? QStringLiteral("1") : QStringLiteral("0") },
		});
	const auto reply = request.reply;
	const auto body = request.body;
	if (!reply) {
		return;
	}
	const auto weak = std::weak_ptr<Impl>(_impl);
	QObject::connect(reply, &QNetworkReply::finished, reply, [=] {
		reply->deleteLater();
		const auto strong = weak.lock();
		const auto backend = GetBackend();
		if (!strong || !backend) {
			return;
		}
		backend->parseJson(body->finish(reply), [&](const nlohmann::json &data) {
			strong->stickerListArrived(
				data,
				typeId,
				typeIcon,
				second,
				typeName);
		});
	});
}

void Control::checkVersion(bool manual) {
	_impl->checkVersion(manual);
}

bool Control::loaded() const {
	return _impl->loaded;
}

bool Control::downloading() const {
	return _impl->downloading;
}

QString Control::StickerFolder() {
	// gWorkingDir is joined without a separator, so it has to end with one.
	return gWorkingDir + QStringLiteral("Korvid/File/Stickers");
}

QString Control::CacheFilePath() {
	return StickerFolder() + QStringLiteral("/Sticker.json");
}

void Control::SetTransferTimeout(int milliseconds) {
	TransferTimeout = milliseconds;
}

} // namespace RightBar::Sticker
