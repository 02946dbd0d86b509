/*
 * Loads the template list, fetches single templates with their language versions, and submits
 * edited versions with their preview images. List loads and submissions go through Start, which
 * gives each one a numbered turn on a detached thread; list rows leave on the object's own
 * channel, submission results on one channel shared by the process. A fetch by id runs
 * asynchronously instead and keeps its group in a process-wide map, where getGroupTemplate finds
 * it. Versions are addressed by their index in kTable, so kTable, kLanguages, the indices in
 * kUploadOrder and the versions array must stay in step.
 */
#include "home_page/manage_template.h"

#include "Data/data_login_state.h"
#include "Data/data_util.h"
#include "Graphics/graphics_hooks.h"
#include "base/logs.h"
#include "lang/lang_instance.h"
#include "network/data_manager.h"
#include "network/net_rest_client.h"
#include "util/file_util.h"
#include "util/json_util.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutexLocker>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Util {
namespace {

// ListBody asks for page 1 alone, so this is also the most rows one load requests.
constexpr auto kPageSize = 9999;

// Ties a version index to the back end's language number and JSON keys. A fetch reads nameKey and
// jsonKey, a submission writes jsonKey and imageKey. The number is not the index: "ja" has index 5
// and number 9.
struct Language {
	const char *code;
	int number;
	const char *nameKey;
	const char *jsonKey;
	const char *imageKey;
};

// In the order of the versions of a group.
constexpr auto kTable = std::array<Language, 9>{ {
	{ "zh", 1, "hans", "hansJson", "hansImageUrl" },
	{ "en", 3, "en", "enJson", "enImageUrl" },
	{ "de", 6, "de", "deJson", "deImageUrl" },
	{ "fr", 4, "fr", "frJson", "frImageUrl" },
	{ "it", 5, "it", "itJson", "itImageUrl" },
	{ "ja", 9, "ja", "jaJson", "jaImageUrl" },
	{ "pt", 11, "pt", "ptJson", "ptImageUrl" },
	{ "es", 7, "es", "esJson", "esImageUrl" },
	{ "ko", 10, "ko", "koJson", "koImageUrl" },
} };

// The previews are uploaded in this order: zh, en, fr, it, de, es, ja,
// pt, ko.
constexpr auto kUploadOrder = std::array<int, 9>{ 0, 1, 3, 4, 2, 7, 5, 6, 8 };

// Raised in Start before the thread exists and lowered as the last step of its body, so a task
// still waiting for its turn is counted too.
std::atomic<int> Running = 0;

// A stream that one thread fires while others subscribe and unsubscribe:
// the consumers are touched only under its mutex. Handlers must not
// subscribe to or leave the same channel.
template <typename Value>
class Channel final {
public:
	[[nodiscard]] static rpl::producer<Value> Events(
			const std::shared_ptr<Channel> &channel) {
		// The producer and the lifetime it returns hold the channel weakly: a subscription does
		// not keep the channel alive, and starting one after the channel is gone or has ended
		// completes at once.
		return rpl::make_producer<Value>([weak = std::weak_ptr<Channel>(channel)](
				const rpl::consumer<Value> &consumer) {
			const auto strong = weak.lock();
			if (!strong) {
				consumer.put_done();
				return rpl::lifetime();
			}
			if (!strong->add(consumer)) {
				consumer.put_done();
				return rpl::lifetime();
			}
			return rpl::lifetime([weak, consumer] {
				if (const auto strong = weak.lock()) {
					strong->remove(consumer);
				}
			});
		});
	}

	// Delivers under the mutex and compacts in the same pass, dropping a consumer whose
	// put_next_copy returns false. With A, B, C and B finished, C moves to slot 1, kept ends at 2
	// and the erase cuts the tail.
	void fire(const Value &value) {
		const auto lock = std::lock_guard(_mutex);
		auto kept = std::size_t(0);
		for (auto i = std::size_t(0); i != _consumers.size(); ++i) {
			if (_consumers[i].put_next_copy(value)) {
				// A consumer already in its slot stays put, as a move onto itself could empty it.
				if (kept != i) {
					_consumers[kept] = std::move(_consumers[i]);
				}
				++kept;
			}
		}
		_consumers.erase(_consumers.begin() + kept, _consumers.end());
	}

	// Ends the stream for its consumers; later fires reach nobody.
	void end() {
		auto taken = std::vector<rpl::consumer<Value>>();
		{
			const auto lock = std::lock_guard(_mutex);
			// Set under the same lock that takes the consumers, so each one is either ended below
			// or refused by add; none is left waiting.
			_ended = true;
			taken = std::move(_consumers);
			_consumers.clear();
		}
		// Told outside the lock: put_done may run a subscription's lifetime, whose remove takes
		// this mutex again.
		for (const auto &consumer : taken) {
			consumer.put_done();
		}
	}

private:
	bool add(const rpl::consumer<Value> &consumer) {
		const auto lock = std::lock_guard(_mutex);
		if (_ended) {
			return false;
		}
		_consumers.push_back(consumer);
		return true;
	}
	// Finding nothing is normal here, since fire or end may have taken the consumer out first.
	void remove(const rpl::consumer<Value> &consumer) {
		const auto lock = std::lock_guard(_mutex);
		_consumers.erase(
			std::remove(_consumers.begin(), _consumers.end(), consumer),
			_consumers.end());
	}

	std::mutex _mutex;
	bool _ended = false;
	std::vector<rpl::consumer<Value>> _consumers;

};

using SyncResult = std::tuple<int, int, int>;

// Gives the shared_ptr itself, because Events needs one to make its weak pointer.
const std::shared_ptr<Channel<SyncResult>> &SyncChannelHandle() {
	// Never destroyed: a submission may still report while the program
	// ends.
	static const auto result = new std::shared_ptr<Channel<SyncResult>>(
		std::make_shared<Channel<SyncResult>>());
	return *result;
}

Channel<SyncResult> &SyncChannel() {
	return *SyncChannelHandle();
}

// Groups by template id. No mutex guards the map, so it must stay on one thread; a finished fetch
// fills it on the GUI thread.
std::map<int, std::shared_ptr<ManageTemplate::GroupTemplate>> &Opened() {
	static auto opened = std::map<
		int,
		std::shared_ptr<ManageTemplate::GroupTemplate>>();
	return opened;
}

// A missing key and a value of another type both give an empty text, so a malformed field does not
// throw.
[[nodiscard]] QString Text(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_string())
		? QString::fromStdString(i->get<std::string>())
		: QString();
}

[[nodiscard]] int Integer(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end()) ? JsonUtil::jsonToInt(*i) : 0;
}

// Takes JSON numbers only: the text "1.5" gives 0.
[[nodiscard]] double Number(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	return (i != object.end() && i->is_number()) ? i->get<double>() : 0.;
}

// The leading decimal integer of a text ("50mm" is 50; blanks and a sign
// may come first); 0 for a text that does not begin with one, a number or
// a missing key.
[[nodiscard]] int LeadingInteger(const nlohmann::json &object, const char *key) {
	const auto i = object.find(key);
	if (i == object.end() || !i->is_string()) {
		return 0;
	}
	const auto &text = i->get_ref<const std::string&>();
	auto at = std::size_t(0);
	// The cast matters for non-ASCII bytes: where char is signed they are negative, which isspace
	// and isdigit do not accept.
	while (at != text.size() && std::isspace(static_cast<unsigned char>(text[at]))) {
		++at;
	}
	auto negative = false;
	if (at != text.size() && (text[at] == '+' || text[at] == '-')) {
		negative = (text[at] == '-');
		++at;
	}
	auto value = std::int64_t(0);
	while (at != text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
		// Held at INT_MAX + 1, which is large enough for INT_MIN once negated and small enough
		// that the next multiplication by ten fits 64 bits. So "-2147483648" is kept, while
		// "2147483648" ends as INT_MAX.
		value = std::min<std::int64_t>(
			value * 10 + (text[at] - '0'),
			std::int64_t(INT_MAX) + 1);
		++at;
	}
	value = negative ? -value : value;
	return int(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

// Every row of a list reply's "data", in order.
template <typename Callback>
void ReadRows(const nlohmann::json &data, Callback &&callback) {
	if (!data.is_object()) {
		return;
	}
	const auto rows = data.find("rows");
	if (rows == data.end() || !rows->is_array()) {
		return;
	}
	auto index = 0;
	for (const auto &row : *rows) {
		auto item = ManageTemplate::TemplateListItem();
		// Counts malformed rows too, so the index is the row's position in the reply.
		item.index = index++;
		if (row.is_object()) {
			item.templateId = Integer(row, "templateId");
			item.templateName = Text(row, "templateName");
			item.imageUrl = Text(row, "imageUrl");
			item.width = LeadingInteger(row, "width");
			item.height = LeadingInteger(row, "height");
			const auto labels = row.find("labelList");
			if (labels != row.end()
				&& labels->is_array()
				&& !labels->empty()
				&& labels->front().is_object()) {
				item.labelName = Text(labels->front(), "labelName");
			}
		} else {
			// Such a row is still reported, with id 0: the default -1 would read as the end of the
			// list.
			item.templateId = 0;
			item.width = item.height = 0;
		}
		callback(std::move(item));
	}
}

// The text stops at the first zero byte of the decoded data; whatever follows it is dropped before
// the UTF-8 conversion.
[[nodiscard]] QString DecodeVersion(const QString &base64) {
	auto bytes = QByteArray::fromBase64(base64.toLatin1());
	const auto zero = bytes.indexOf('\0');
	if (zero >= 0) {
		bytes.truncate(zero);
	}
	return QString::fromUtf8(bytes);
}

[[nodiscard]] Core::Label ReadLabel(const nlohmann::json &row) {
	auto result = Core::Label();
	result.isCustom = false;
	result.labelId = QString::number(Integer(row, "labelId"));
	result.typeId = Integer(row, "typeId");
	result.labelName = Text(row, "labelName");
	if (result.labelName.isEmpty()) {
		result.labelName = Lang::details::Current(lng_new_label_custom);
	}
	result.machineType = Integer(row, "machineType");
	// Sizes are read as texts and cut to whole numbers: "50.5" gives 50, and a JSON number gives
	// 0.
	result.width = float(LeadingInteger(row, "width"));
	result.height = float(LeadingInteger(row, "height"));
	result.labelSize = Text(row, "labelSize");
	result.editTop = Number(row, "editTop");
	result.editBottom = Number(row, "editBottom");
	result.editLeft = Number(row, "editLeft");
	result.editRight = Number(row, "editRight");
	result.previewUrl = Text(row, "previewUrl");
	result.sceneType = Text(row, "sceneType");
	result.labelType = Integer(row, "labelType");
	const auto direction = Integer(row, "direction");
	// A direction outside 0 to 3 counts as 0.
	result.direction = (direction >= 0 && direction <= 3) ? direction : 0;
	return result;
}

// The group of a fetch reply's "data".
[[nodiscard]] ManageTemplate::GroupTemplate ReadGroup(
		const nlohmann::json &data) {
	// Only the languages listed in "languageType" are filled. The others keep an empty text, for
	// which getJson later builds a default document.
	auto result = ManageTemplate::GroupTemplate();
	result.templateId = Integer(data, "templateId");
	const auto types = data.find("languageType");
	if (types != data.end() && types->is_array()) {
		for (const auto &type : *types) {
			const auto number = JsonUtil::jsonToInt(type);
			const auto i = std::find_if(
				kTable.begin(),
				kTable.end(),
				[&](const Language &language) {
					return language.number == number;
				});
			if (i == kTable.end()) {
				// A language number without a row in kTable has no slot in the versions, so it is
				// skipped.
				continue;
			}
			// The distance from the table's start is the version index: number 6 is found at
			// position 2, the slot of "de".
			auto &version = result.versions[i - kTable.begin()];
			version.present = true;
			version.templateName = Text(data, i->nameKey);
			version.json = DecodeVersion(Text(data, i->jsonKey));
		}
	}
	const auto labels = data.find("labelList");
	if (labels != data.end()
		&& labels->is_array()
		&& !labels->empty()
		&& labels->front().is_object()) {
		result.label = ReadLabel(labels->front());
	}
	return result;
}

// Fixed notation with one decimal, without a trailing ".0".
[[nodiscard]] std::string SizeText(float value) {
	// Rounding comes before the cut: 50 and 49.96 both become "50.0" and then "50", while 50.5
	// stays "50.5".
	auto result = QString::number(double(value), 'f', 1);
	if (result.endsWith(QLatin1String(".0"))) {
		result.chop(2);
	}
	return result.toStdString();
}

[[nodiscard]] QByteArray ListBody(const QString &text) {
	auto body = nlohmann::json::object();
	body["pageNum"] = 1;
	body["pageSize"] = kPageSize;
	body["adminFlag"] = 1;
	// Without a search text the key is left out, not sent empty.
	if (!text.isEmpty()) {
		body["templateName"] = text.toStdString();
	}
	return QByteArray::fromStdString(JsonUtil::dumpJson11(body));
}

// Only what is filled gets a key: a group with nothing but a "de" text sends "templateId" and
// "deJson". The texts go out as Base64 of their UTF-8, the form DecodeVersion reads.
[[nodiscard]] QByteArray SaveBody(
		const ManageTemplate::GroupTemplate &group,
		const std::array<QString, 9> &imageUrls) {
	auto body = nlohmann::json::object();
	body["templateId"] = group.templateId;
	for (auto i = 0; i != int(kTable.size()); ++i) {
		const auto &json = group.versions[i].json;
		if (!json.isEmpty()) {
			body[kTable[i].jsonKey] = json.toUtf8().toBase64().toStdString();
		}
		if (!imageUrls[i].isEmpty()) {
			body[kTable[i].imageKey] = imageUrls[i].toStdString();
		}
	}
	// Both sizes default to -1, so the pair is sent only once both were set to positive values.
	if (group.customWidth > 0.f && group.customHeight > 0.f) {
		body["width"] = SizeText(group.customWidth);
		body["height"] = SizeText(group.customHeight);
	}
	return QByteArray::fromStdString(JsonUtil::dumpJson11(body));
}

[[nodiscard]] Net::Headers JsonHeaders(bool authorized) {
	auto result = Net::Headers();
	result.insert("Content-Type", "application/json");
	if (authorized) {
		result.insert("Authorization", Data::CurrentLogin().token());
	}
	return result;
}

} // namespace

struct ManageTemplate::Shared {
	// Held for the whole body of a task and handed out by lock(), whereas turnMutex is held only
	// briefly to guard the two counters.
	QMutex mutex;
	// Tasks take the lock in the order they were started.
	std::mutex turnMutex;
	std::condition_variable turnChanged;
	// issued is the next ticket to hand out, serving the one whose turn it is; they are equal when
	// no task waits or runs.
	std::uint64_t issued = 0;
	std::uint64_t serving = 0;
	std::shared_ptr<Channel<TemplateListItem>> notices
		= std::make_shared<Channel<TemplateListItem>>();
	// The list loads of the object: cancelled when it is destroyed.
	std::shared_ptr<Net::CancelGroup> loads
		= std::make_shared<Net::CancelGroup>();
};

// The match is exact and case-sensitive: "de" gives 2, "DE" gives -1.
int ManageTemplate::LanguageIndex(const QString &code) {
	for (auto i = 0; i != int(kLanguages.size()); ++i) {
		if (code == QLatin1String(kLanguages[i])) {
			return i;
		}
	}
	return -1;
}

int ManageTemplate::getLanguage(const QString &code) {
	const auto index = LanguageIndex(code);
	return (index >= 0) ? kTable[index].number : -1;
}

ManageTemplate::ManageTemplate()
: _shared(std::make_shared<Shared>()) {
}

ManageTemplate::~ManageTemplate() {
	// Nobody takes the rows of a load any more; a submission completes.
	_shared->loads->cancel();
	_shared->notices->end();
}

QMutex &ManageTemplate::lock() {
	return _shared->mutex;
}

rpl::producer<ManageTemplate::TemplateListItem> ManageTemplate::noticEvent() {
	return Channel<TemplateListItem>::Events(_shared->notices);
}

rpl::producer<std::tuple<int, int, int>> ManageTemplate::syncNoticEvent() {
	return Channel<SyncResult>::Events(SyncChannelHandle());
}

int ManageTemplate::RunningTasks() {
	return Running.load();
}

void ManageTemplate::Start(
		std::shared_ptr<Shared> shared,
		std::function<void()> body) {
	auto ticket = std::uint64_t();
	{
		const auto lock = std::lock_guard(shared->turnMutex);
		// Drawn on the calling thread, so the order is that of the calls and not of how the
		// threads get scheduled.
		ticket = shared->issued++;
	}
	++Running;
	std::thread([shared = std::move(shared), ticket, body = std::move(body)] {
		{
			auto turn = std::unique_lock(shared->turnMutex);
			// notify_all wakes every waiting task and the condition lets just one pass. A task
			// whose turn has already come does not wait at all.
			shared->turnChanged.wait(turn, [&] {
				return shared->serving == ticket;
			});
		}
		{
			const auto locker = QMutexLocker(&shared->mutex);
			// Runs with the object's mutex held, so a body must not take lock() again. It must not
			// throw either: an exception leaving the thread would terminate the program.
			body();
			Net::RestClient::releaseThreadManager();
		}
		{
			const auto lock = std::lock_guard(shared->turnMutex);
			// Passed on after the mutex is released. Without this step every later task of the
			// object would wait forever.
			++shared->serving;
		}
		shared->turnChanged.notify_all();
		--Running;
	}).detach();
}

void ManageTemplate::initData(QString text) {
	auto url = Data::Manager::listTemplateUrl();
	auto body = ListBody(text);
	// The plain pointer is enough inside the body, because the thread made by Start owns the
	// shared state while the body runs.
	Start(_shared, [
			shared = _shared.get(),
			url = std::move(url),
			body = std::move(body)] {
		{
			// Puts the request into the group that the destructor cancels.
			const auto scope = Net::CancelGroup::Scope(shared->loads);
			auto rows = 0;
			Net::RestClient::post(
				url,
				body,
				true,
				JsonHeaders(false),
				[&](QByteArray reply) {
					Data::DataUtil::instance()->parseJson(reply, [&](
							const nlohmann::json &data) {
						ReadRows(data, [&](TemplateListItem item) {
							++rows;
							shared->notices->fire(item);
						});
					});
				},
				nullptr);
			DEBUG_LOG(("ManageTemplate::initDataTask: %1 rows").arg(rows));
		}
		// Fired whether the request brought rows, none or an error, so a receiver can stop
		// waiting; a default item carries the id -1.
		shared->notices->fire(TemplateListItem());
	});
}

void ManageTemplate::getAdminTemplateById(
		int templateId,
		std::function<void(bool fetched)> done) {
	auto query = Net::Query();
	query.insert("templateId", QString::number(templateId));
	// The common ending of success, failed request, unusable reply and unsent request. The group
	// is stored before done runs, so done can already get it from getGroupTemplate.
	const auto taken = [=](std::optional<GroupTemplate> fetched) {
		if (!fetched) {
			DEBUG_LOG(("ManageTemplate::getAdminTemplateById: %1 failed"
				).arg(templateId));
		} else {
			// The key is the id in the reply, not the requested one.
			const auto id = fetched->templateId;
			auto &stored = Opened()[id];
			if (stored) {
				// Holders of the group see the fetched one.
				*stored = std::move(*fetched);
			} else {
				stored = std::make_shared<GroupTemplate>(std::move(*fetched));
			}
		}
		if (done) {
			done(fetched.has_value());
		}
	};
	// The callbacks run after this call has returned, so they capture by value. None of them
	// captures the object, which may be gone by then.
	const auto sent = Net::RestClient::get(
		Data::Manager::getAdminTemplateByIdUrl(),
		false,
		JsonHeaders(true),
		query,
		[=](QByteArray reply) {
			auto fetched = std::optional<GroupTemplate>();
			Data::DataUtil::instance()->parseJson(reply, [&](
					const nlohmann::json &data) {
				if (data.is_object()) {
					fetched = ReadGroup(data);
				}
			});
			const auto &fonts = Graphics::InstalledEditorHooks().downloadFonts;
			// With no font hook set, or nothing fetched, there is nothing to wait for.
			if (!fetched || !fonts) {
				taken(std::move(fetched));
				return;
			}
			// The versions' fonts are fetched off the GUI thread; the group
			// is kept once they are in place.
			auto documents = QStringList();
			for (const auto &version : fetched->versions) {
				if (!version.json.isEmpty()) {
					documents.push_back(version.json);
				}
			}
			// Shared, because the captures of the lambda below are const: through the pointer the
			// group can still be moved out. That leaves it empty, so the callback is good for one
			// call.
			const auto group = std::make_shared<GroupTemplate>(
				std::move(*fetched));
			fonts(documents, [=] {
				taken(std::move(*group));
			});
		},
		[=](QNetworkReply::NetworkError) {
			taken(std::nullopt);
		});
	if (!sent) {
		// Queued instead of called directly, so that done does not run before this function has
		// returned.
		QMetaObject::invokeMethod(QCoreApplication::instance(), [=] {
			taken(std::nullopt);
		}, Qt::QueuedConnection);
	}
}

auto ManageTemplate::getGroupTemplate(int templateId)
-> std::shared_ptr<GroupTemplate> {
	// Looked up with find, as operator[] would leave an empty entry for an unknown id.
	const auto i = Opened().find(templateId);
	return (i != Opened().end()) ? i->second : nullptr;
}

// Swaps the pointer, unlike a repeated fetch, which overwrites the stored group in place: holders
// of the earlier group keep the earlier content. A null group is ignored.
void ManageTemplate::storeGroupTemplate(
		std::shared_ptr<GroupTemplate> group) {
	if (group) {
		const auto id = group->templateId;
		Opened()[id] = std::move(group);
	}
}

QString ManageTemplate::getJson(const QString &code, GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	// Set before the default document is built, which writes this language's number. An unknown
	// code is stored as well and gives a default document with -1 there.
	group.editLanguage = code;
	const auto json = (index >= 0) ? group.versions[index].json : QString();
	return json.isEmpty() ? getDefaultTemplatJson(group) : json;
}

// The two "lang" values differ in source: the one in "size" follows the edited language, the top
// one the start language. Editing "fr" in a group started in "zh" gives 4 and 1.
QString ManageTemplate::getDefaultTemplatJson(const GroupTemplate &group) {
	const auto &label = group.label;
	auto size = nlohmann::json::object();
	size["direction"] = label.direction;
	size["editBottom"] = label.editBottom;
	size["editLeft"] = label.editLeft;
	size["editRight"] = label.editRight;
	size["editTop"] = label.editTop;
	size["height"] = double(label.height);
	size["width"] = double(label.width);
	size["isCustom"] = label.isCustom;
	size["labelId"] = label.labelId.toStdString();
	size["labelName"] = label.labelName.toStdString();
	size["lang"] = getLanguage(group.editLanguage);

	auto document = nlohmann::json::object();
	document["direct"] = 0;
	document["editorType"] = 2;
	document["height"] = double(label.height);
	document["width"] = double(label.width);
	document["imageUrl"] = label.previewUrl.toStdString();
	document["isLockLabel"] = 0;
	document["lang"] = getLanguage(group.startLanguage);
	// An explicit array, so that a document without elements holds [] and not null.
	document["layers"] = nlohmann::json::array();
	document["size"] = std::move(size);
	document["version"] = 1000;
	return QString::fromStdString(JsonUtil::dumpJson11(document));
}

// An unknown code changes nothing. The present flag stays as it was, since SaveBody goes by the
// text alone: a version the fetch did not list is sent once it has one.
void ManageTemplate::setGTemplatJson(
		const QString &code,
		const QString &json,
		GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	if (index >= 0) {
		group.versions[index].json = json;
	}
}

QString ManageTemplate::getGTemplatPreImage(
		const QString &code,
		const GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	return (index >= 0) ? group.versions[index].preview : QString();
}

// The next saveAllToCloude uploads the file at this path; an empty path leaves the version out of
// the upload.
void ManageTemplate::setGTemplatPreImage(
		const QString &code,
		const QString &path,
		GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	if (index >= 0) {
		group.versions[index].preview = path;
	}
}

QString ManageTemplate::getTemplateName(
		const QString &code,
		const GroupTemplate &group) {
	const auto index = LanguageIndex(code);
	return (index >= 0) ? group.versions[index].templateName : QString();
}

void ManageTemplate::saveAllToCloude(const GroupTemplate &group) {
	auto url = Data::Manager::editAdminTemplatedUrl();
	// Built on the calling thread, so the submission carries the token of this moment even if it
	// waits behind earlier tasks.
	auto headers = JsonHeaders(true);
	Start(_shared, [group, url = std::move(url), headers = std::move(headers)] {
		auto imageUrls = std::array<QString, 9>();
		for (const auto index : kUploadOrder) {
			const auto &path = group.versions[index].preview;
			if (!path.isEmpty()) {
				// Stored by version index, not by upload position: the fifth upload has index 2
				// and fills the slot of "de".
				imageUrls[index] = FileUtil::saveToOss(path);
			}
		}
		const auto body = SaveBody(group, imageUrls);
		DEBUG_LOG(("ManageTemplate::saveAllToCloudeTask: template %1, "
			"%2 bytes").arg(group.templateId).arg(body.size()));
		// Stays 2 if neither handler runs. A reply turns it into 0 or 1, depending on whether
		// parseJson accepts it.
		auto status = 2;
		Net::RestClient::put(
			url,
			body,
			true,
			headers,
			[&](QByteArray reply) {
				status = Data::DataUtil::instance()->parseJson(
					reply,
					nullptr) ? 0 : 1;
			},
			[&](QNetworkReply::NetworkError) {
				status = 2;
			});
		// Receivers run right here while the object's mutex is still held, so one that takes
		// lock() on this thread would deadlock.
		SyncChannel().fire({ 1, status, group.templateId });
	});
}

} // namespace Util
