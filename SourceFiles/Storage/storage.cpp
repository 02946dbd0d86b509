/*
 * Keeps the settings, label and sticker files and the list of recent images behind one Storage
 * object, with the state in its Impl. Settings are stored as pairs of id and value from the
 * kBlocks table, encrypted with a key derived from a passcode and a salt. The passcode comes from
 * a PasscodeStore, and when none can be had the settings stay read-only for the run. The
 * constructor loads the images, installs the settings writer and then reads the settings; the
 * destructor takes the writer away and waits for queued writes. The image reader must be installed
 * before that constructor runs.
 */
#include "Storage/storage.h"

#include "Storage/local_key.h"
#include "Storage/passcode_store.h"
#include "Storage/storage_file.h"
#include "base/assertion.h"
#include "base/logs.h"
#include "base/platform/base_platform_file_utilities.h"
#include "base/random.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "rpl/event_stream.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>
#include <QtCore/QTextStream>

#include <algorithm>
#include <cstring>
#include <optional>
#include <variant>

namespace Storage {
namespace {

// Checked on reading too: a salt of another size is refused, so a change here makes the existing
// files unreadable.
constexpr auto kSaltSize = 32;
// New images go to the front, so the entries cut beyond this limit are those pushed longest ago.
constexpr auto kRecentImagesLimit = 200;
constexpr auto kPasscodeSize = 32;

using Core::Settings;
using Value = std::variant<qint32, bool, QString>;

// Ties an id in the file to a getter and a setter. The type that get returns also decides how the
// bytes are parsed, so set must expect the same alternative: std::get throws on another one.
struct Block {
	qint32 id;
	Value (*get)(const Settings &settings);
	void (*set)(Settings &settings, const Value &value);
};

// Enums and plain numbers both pass through qint32, which fixes their size in the file at four
// bytes.
#define KORVID_INT_BLOCK(id, name, Name, Type) \
	{ id, \
		[](const Settings &s) { return Value(qint32(s.name())); }, \
		[](Settings &s, const Value &v) { \
			s.set##Name(Type(std::get<qint32>(v))); \
		} }
#define KORVID_BOOL_BLOCK(id, name, Name) \
	{ id, \
		[](const Settings &s) { return Value(s.name()); }, \
		[](Settings &s, const Value &v) { s.set##Name(std::get<bool>(v)); } }
#define KORVID_TEXT_BLOCK(id, name, Name) \
	{ id, \
		[](const Settings &s) { return Value(s.name()); }, \
		[](Settings &s, const Value &v) { s.set##Name(std::get<QString>(v)); } }

// In the order of writing.
const Block kBlocks[] = {
	{ 1,
		[](const Settings &s) { return Value(qint32(s.language())); },
		[](Settings &s, const Value &v) {
			// Written by hand because the macro would call setLanguage, not setStoredLanguage.
			s.setStoredLanguage(Settings::Language(std::get<qint32>(v)));
		} },
	KORVID_TEXT_BLOCK(2, lastPrinterName, LastPrinterName),
	KORVID_TEXT_BLOCK(3, installedLabel, InstalledLabel),
	KORVID_BOOL_BLOCK(4, spareFlag, SpareFlag),
	KORVID_TEXT_BLOCK(5, stickerVersion, StickerVersion),
	KORVID_TEXT_BLOCK(6, restartSettings, RestartSettings),
	KORVID_TEXT_BLOCK(7, token, Token),
	KORVID_INT_BLOCK(8, cloudLimitNoticeVisible, CloudLimitNoticeVisible, int),
	KORVID_INT_BLOCK(9, printRecordNoticeVisible, PrintRecordNoticeVisible, int),
	KORVID_TEXT_BLOCK(15, userEmail, UserEmail),
	KORVID_TEXT_BLOCK(14, userPhone, UserPhone),
	KORVID_TEXT_BLOCK(11, userNickname, UserNickname),
	KORVID_INT_BLOCK(10, userId, UserId, int),
	KORVID_TEXT_BLOCK(12, userAvatar, UserAvatar),
	KORVID_TEXT_BLOCK(13, userLocalAvatar, UserLocalAvatar),
	KORVID_INT_BLOCK(16, homePageGuideState, HomePageGuideState, int),
	KORVID_INT_BLOCK(17, viewGuideState, ViewGuideState, int),
	KORVID_INT_BLOCK(18, labelGuideState, LabelGuideState, int),
	KORVID_TEXT_BLOCK(19, lastPrinterModel, LastPrinterModel),
	KORVID_BOOL_BLOCK(20, rfidTipShown, RfidTipShown),
	KORVID_INT_BLOCK(21, apiEnvironment, ApiEnvironment, Settings::ApiEnvironment),
	KORVID_INT_BLOCK(22, unitOfLength, UnitOfLength, Settings::UnitOfLength),
	KORVID_TEXT_BLOCK(23, surveyUrl, SurveyUrl),
	KORVID_BOOL_BLOCK(24, surveyEntryClosed, SurveyEntryClosed),
	KORVID_BOOL_BLOCK(25, surveyPromptAnswered, SurveyPromptAnswered),
	KORVID_INT_BLOCK(27, cutterChoice, CutterChoice, int),
	KORVID_INT_BLOCK(26, printCount, PrintCount, int),
	KORVID_BOOL_BLOCK(28, skipCableLabelDialog, SkipCableLabelDialog),
	KORVID_TEXT_BLOCK(29, lastBluetoothPrinter, LastBluetoothPrinter),
	KORVID_INT_BLOCK(30, dataCollection, DataCollection, int),
	KORVID_INT_BLOCK(31, usagePolicyState, UsagePolicyState, int),
};

#undef KORVID_INT_BLOCK
#undef KORVID_BOOL_BLOCK
#undef KORVID_TEXT_BLOCK

// Searches by id and not by position, so the table order is free: 15 is written before 10. Ids
// must stay unique, since the first match wins, and must keep their meaning, since existing files
// hold them.
const Block *FindBlock(qint32 id) {
	for (const auto &block : kBlocks) {
		if (block.id == id) {
			return &block;
		}
	}
	return nullptr;
}

// Writes the bare value without a type or a length. The id written before it is all that tells the
// reader how to parse it.
void WriteValue(QDataStream &stream, const Value &value) {
	std::visit([&](const auto &v) { stream << v; }, value);
}

// Reads a value of the same type as the sample; nullopt on a bad stream.
std::optional<Value> ReadValue(QDataStream &stream, const Value &sample) {
	// The copy serves to select the alternative, and its content is overwritten. For id 10 the
	// sample holds a qint32, so four bytes are read.
	auto result = sample;
	std::visit([&](auto &v) { stream >> v; }, result);
	return (stream.status() == QDataStream::Ok)
		? std::make_optional(result)
		: std::nullopt;
}

// Not owning: set by the constructor of Storage and cleared by its destructor.
Storage *Instance = nullptr;

// A local static exists from the first call on, whichever of the setter and the loader comes
// first. It is returned by reference so that the setter can assign to it.
RecentImageReader &ImageReader() {
	static auto result = RecentImageReader();
	return result;
}

QString RecentImagesPath() {
	return gWorkingDir + "Korvid/File/Stickers/recent";
}

} // namespace

class Storage::Impl final {
public:
	Impl(Settings &settings, std::unique_ptr<PasscodeStore> passcodes);

	void writeSettings();
	void readSettings();
	[[nodiscard]] QString readTemplate(const QString &path) const;
	void writeStickers(const QString &path, const QString &json);
	[[nodiscard]] bool readOnly() const;
	void setNotStoredHandler(std::function<void()> handler);
	void tellNotStored();

	void loadRecentImages();
	void pushRecentImage(std::shared_ptr<RecentImage> &image);
	[[nodiscard]] QList<std::shared_ptr<RecentImage>> recentImages() const;
	[[nodiscard]] rpl::producer<> recentImagesChanged() const;

private:
	void removeNotExistsImage();
	void saveRecentImages();

	[[nodiscard]] QString settingsBase() const;
	// The stored passcode, made and stored when missing; nullopt while the
	// secret store cannot be reached.
	[[nodiscard]] std::optional<QByteArray> passcode();
	[[nodiscard]] QString readContainerText(const QString &path) const;

	QList<std::shared_ptr<RecentImage>> _recentImages;
	rpl::event_stream<> _recentImagesChanged;
	Settings &_settings;
	std::unique_ptr<PasscodeStore> _passcodes;
	// Kept after the first success, so the secret store is asked at most once per Impl.
	std::optional<QByteArray> _passcode;
	// Turns true when no passcode can be had and does not turn back while this object lives.
	bool _readOnly = false;
	std::function<void()> _notStoredHandler;
	bool _notStoredTold = false;
	// Salt and key are kept so that later writes need not derive the key again. When either is
	// missing, writeSettings makes both anew.
	QByteArray _settingsSalt;
	std::shared_ptr<AuthKey> _settingsKey;

};

// Gives the stored passcode or makes and stores one. A nullopt means that there is no passcode
// which a later run could find again.
std::optional<QByteArray> AskPasscode(PasscodeStore &store) {
	// Asked first, because an empty load() alone does not tell a missing passcode from a store
	// that cannot be reached, and a fresh one may be made only in the first case.
	if (!store.available()) {
		return std::nullopt;
	}
	if (auto stored = store.load()) {
		return stored;
	}
	auto fresh = QByteArray(kPasscodeSize, Qt::Uninitialized);
	base::RandomFill(fresh.data(), fresh.size());
	// A passcode that was not stored must not be used: the next run could not decrypt a file
	// written with it.
	if (!store.save(fresh)) {
		return std::nullopt;
	}
	return fresh;
}

namespace {

// Hands out an answer obtained earlier through the usual interface, so Impl needs no second way to
// get its passcode.
class ReadAheadPasscodeStore final : public PasscodeStore {
public:
	explicit ReadAheadPasscodeStore(std::optional<QByteArray> passcode)
	: _passcode(std::move(passcode)) {
	}

	bool available() override {
		return true;
	}
	std::optional<QByteArray> load() override {
		return _passcode;
	}
	// The store was asked already, a fresh passcode stored then.
	bool save(const QByteArray &) override {
		// With no passcode held, load() gives nullopt, AskPasscode makes a fresh one and fails
		// here. The result is nullopt again, and the storage becomes read-only.
		return false;
	}

private:
	std::optional<QByteArray> _passcode;

};

} // namespace

// Asks the real store during this call and destroys it afterwards, as the returned object keeps
// just the answer. A null store counts as one without an answer.
std::unique_ptr<PasscodeStore> ReadPasscodeAhead(
		std::unique_ptr<PasscodeStore> store) {
	return std::make_unique<ReadAheadPasscodeStore>(store
		? AskPasscode(*store)
		: std::nullopt);
}

Storage::Impl::Impl(
	Settings &settings,
	std::unique_ptr<PasscodeStore> passcodes)
: _settings(settings)
, _passcodes(std::move(passcodes)) {
}

// The slash at the end is needed, since FileWriteDescriptor joins folder and name as they are.
QString Storage::Impl::settingsBase() const {
	return gWorkingDir + "Korvid/";
}

std::optional<QByteArray> Storage::Impl::passcode() {
	// A failure is remembered like a success, so one run does not switch between read-only and
	// writable settings.
	if (_passcode || _readOnly) {
		return _passcode;
	}
	if (_passcodes) {
		_passcode = AskPasscode(*_passcodes);
	}
	if (!_passcode) {
		LOG(("Storage Error: the secret store is not available, "
			"settings are read-only in this run."));
		_readOnly = true;
	}
	return _passcode;
}

bool Storage::Impl::readOnly() const {
	return _readOnly;
}

void Storage::Impl::setNotStoredHandler(std::function<void()> handler) {
	_notStoredHandler = std::move(handler);
}

void Storage::Impl::tellNotStored() {
	// Without a handler nothing is marked as told, so one that is set later still hears of the
	// next write.
	if (!_readOnly || _notStoredTold || !_notStoredHandler) {
		return;
	}
	// Marked before the call: a handler that changes a setting may lead back here, and must not be
	// called again.
	_notStoredTold = true;
	_notStoredHandler();
}

// Writes the whole table each time, not just the changed setting. The file is handed to the worker
// thread when the descriptor goes out of scope.
void Storage::Impl::writeSettings() {
	// The passcode has to come before the descriptor, whose destructor queues a write even if
	// nothing was put into it. Returning after that point would replace the settings with an empty
	// container.
	const auto key = passcode();
	if (!key) {
		return;
	}
	details::FileWriteDescriptor file("setting", settingsBase(), false);
	if (_settingsSalt.isEmpty() || !_settingsKey) {
		_settingsSalt.resize(kSaltSize);
		base::RandomFill(_settingsSalt.data(), _settingsSalt.size());
		_settingsKey = details::CreateLegacyLocalKey(*key, _settingsSalt);
	}
	// The salt goes first and unencrypted, because the reader needs it to derive the key for the
	// rest.
	file.writeData(_settingsSalt);

	details::EncryptedDescriptor data(0);
	for (const auto &block : kBlocks) {
		data.stream << block.id;
		WriteValue(data.stream, block.get(_settings));
	}
	file.writeEncrypted(data, _settingsKey);
}

// Applies the stored blocks to the settings one by one. A bad stream, a wrong salt size or a
// failed decryption returns without writing, which leaves the file as it was.
void Storage::Impl::readSettings() {
	details::FileReadDescriptor file;
	// When there is no file, or ReadFile refuses it, the current settings are written as a new
	// one.
	if (!details::ReadFile(file, settingsBase() + "setting")) {
		writeSettings();
		return;
	}
	QByteArray salt, encrypted;
	file.stream >> salt >> encrypted;
	if (!details::CheckStreamStatus(file.stream)) {
		return;
	}
	if (salt.size() != kSaltSize) {
		LOG(("App Error: bad salt in label file, size: %1").arg(salt.size()));
		return;
	}
	const auto stored = passcode();
	auto data = details::EncryptedDescriptor();
	const auto legacyKey = details::CreateLegacyLocalKey(QByteArray(), salt);
	const auto storedKey = stored
		? details::CreateLegacyLocalKey(*stored, salt)
		: nullptr;
	// The key from the stored passcode is tried first, and skipped when there is none. A file that
	// opens with the other key moves to the passcode key at the next write, as _settingsKey takes
	// storedKey below.
	const auto decrypted = (storedKey
		&& details::DecryptLocal(data, encrypted, storedKey))
		|| details::DecryptLocal(data, encrypted, legacyKey);
	if (!decrypted) {
		LOG(("App Error: could not decrypt settings from settings file..."));
		return;
	}
	_settingsKey = storedKey;

	while (true) {
		// The data may end only between two blocks. The salt is kept just on this path, so after a
		// first read that breaks off, writeSettings draws a new salt and key.
		if (data.stream.atEnd()) {
			_settingsSalt = salt;
			return;
		}
		auto id = qint32();
		data.stream >> id;
		if (data.stream.status() != QDataStream::Ok) {
			break;
		}
		const auto block = FindBlock(id);
		// An unknown block cannot be stepped over, because no length is stored that tells where
		// the next one begins.
		if (!block) {
			LOG(("App Error: unknown blockId in _readSetting: %1"
				).arg(quint32(id)));
			break;
		}
		// The current value is passed for its type alone.
		const auto value = ReadValue(data.stream, block->get(_settings));
		if (!value) {
			break;
		}
		block->set(_settings, *value);
	}
	// Reached when the blocks could not be read to the end. Those already read stay applied, and
	// the file is rewritten from the settings as they are now.
	writeSettings();
}

// Tries plain JSON, then Base64, then the container, and returns the first that fits. A file
// starting with the container's magic goes straight to the last.
QString Storage::Impl::readTemplate(const QString &path) const {
	auto file = QFile(path);
	if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		const auto bytes = file.readAll();
		file.close();
		if (!bytes.startsWith(QByteArray(details::kMagic, details::kMagicSize))) {
			// With their sizes: the text may hold U+0000.
			const auto text = QString::fromUtf8(bytes.constData(), bytes.size()).trimmed();
			// Looks at the first and last character without parsing, so broken JSON inside braces
			// is returned too.
			if (text.startsWith('{') && text.endsWith('}')) {
				return text;
			}
			auto compact = QByteArray();
			compact.reserve(bytes.size());
			// Line breaks and spaces are dropped first, since the strict decoding below would
			// reject the text because of them.
			for (const auto ch : bytes) {
				if (!QChar::isSpace(uchar(ch))) {
					compact.append(ch);
				}
			}
			const auto decoded = QByteArray::fromBase64Encoding(
				compact,
				QByteArray::AbortOnBase64DecodingErrors);
			if (decoded && !decoded.decoded.isEmpty()) {
				return QString::fromUtf8(
					decoded.decoded.constData(),
					decoded.decoded.size());
			}
		}
	}
	// ReadFile opens the file again without QIODevice::Text, whose line end translation could
	// change binary bytes and spoil the MD5 check.
	return readContainerText(path);
}

// Gives an empty string on failure, which callers cannot tell from a container that holds an empty
// text.
QString Storage::Impl::readContainerText(const QString &path) const {
	details::FileReadDescriptor file;
	if (!details::ReadFile(file, path)) {
		return QString();
	}
	QByteArray salt, encrypted;
	file.stream >> salt >> encrypted;
	if (!details::CheckStreamStatus(file.stream)) {
		return QString();
	}
	if (salt.size() != kSaltSize) {
		LOG(("App Error: bad salt in file, size: %1").arg(salt.size()));
		return QString();
	}
	const auto key = details::CreateLegacyLocalKey(QByteArray(), salt);
	auto data = details::EncryptedDescriptor();
	if (!details::DecryptLocal(data, encrypted, key)) {
		LOG(("App Error: could not decrypt file from %1 file...").arg(path));
		return QString();
	}
	auto result = QString();
	data.stream >> result;
	return result;
}

void Storage::Impl::writeStickers(const QString &path, const QString &json) {
	// Passing true makes the descriptor's destructor wait for the worker thread, so the write has
	// been tried when this method returns. A failure is logged and not reported to the caller.
	details::FileWriteDescriptor file(path, true);
	auto salt = QByteArray(kSaltSize, Qt::Uninitialized);
	base::RandomFill(salt.data(), salt.size());
	const auto key = details::CreateLegacyLocalKey(QByteArray(), salt);
	file.writeData(salt);
	details::EncryptedDescriptor data(json.size());
	data.stream << json;
	file.writeEncrypted(data, key);
}

void Storage::Impl::loadRecentImages() {
	auto file = QFile(RecentImagesPath());
	const auto &reader = ImageReader();
	if (!reader || !file.open(QIODevice::ReadOnly)) {
		return;
	}
	auto stream = QDataStream(&file);
	while (!stream.atEnd()) {
		auto bytes = QByteArray();
		stream >> bytes;
		// A record cut short ends the loading, but the images before it are kept.
		if (stream.status() != QDataStream::Ok) {
			break;
		}
		if (auto image = reader(bytes)) {
			_recentImages.push_back(std::move(image));
		}
	}
	file.close();
	// Cleans the list in memory; the file keeps the dropped entries until the next push saves it.
	removeNotExistsImage();
}

void Storage::Impl::removeNotExistsImage() {
	_recentImages.erase(std::remove_if(
		_recentImages.begin(),
		_recentImages.end(),
		[](const std::shared_ptr<RecentImage> &image) {
			// Stickers stay without a check, as localPath() has a meaning for local images only.
			return !image->isSticker() && !QFile::exists(image->localPath());
		}), _recentImages.end());
}

// Moves an image to the front without doubling it. Pushing b.png to the list a.png, b.png gives
// b.png, a.png. The pointer must not be null.
void Storage::Impl::pushRecentImage(std::shared_ptr<RecentImage> &image) {
	if (image->isSticker()) {
		image = image->stickerCopy();
	}
	// Stays valid while entries are erased below, because the caller's pointer still owns the
	// image.
	const auto &pushed = *image;
	_recentImages.erase(std::remove_if(
		_recentImages.begin(),
		_recentImages.end(),
		[&](const std::shared_ptr<RecentImage> &entry) {
			return (pushed.isSticker() != entry->isSticker())
				? false
				: pushed.isSticker()
				? pushed.sameSticker(*entry)
				: (pushed.localPath() == entry->localPath());
		}), _recentImages.end());
	_recentImages.push_front(image);
	saveRecentImages();
}

void Storage::Impl::saveRecentImages() {
	// Done before the limit is applied, so missing files take no places: of 201 entries with one
	// file gone, the other 200 all stay.
	removeNotExistsImage();
	if (_recentImages.size() > kRecentImagesLimit) {
		_recentImages.erase(
			_recentImages.begin() + kRecentImagesLimit,
			_recentImages.end());
	}
	if (_recentImages.isEmpty()) {
		// Entries removed from the list must not come back.
		QFile::remove(RecentImagesPath());
	} else {
		// The old list stays in place until commit() succeeds.
		auto file = QSaveFile(RecentImagesPath());
		if (file.open(QIODevice::WriteOnly)) {
			auto stream = QDataStream(&file);
			for (const auto &image : _recentImages) {
				stream << image->serialize();
			}
			if (!file.commit()) {
				LOG(("Storage Error: could not write '%1'."
					).arg(RecentImagesPath()));
			}
		}
	}
	// Fired even if the file could not be written, since the list in memory has changed anyway.
	_recentImagesChanged.fire({});
}

QList<std::shared_ptr<RecentImage>> Storage::Impl::recentImages() const {
	return _recentImages;
}

rpl::producer<> Storage::Impl::recentImagesChanged() const {
	return _recentImagesChanged.events();
}

void SetRecentImageReader(RecentImageReader reader) {
	ImageReader() = std::move(reader);
}

Storage::Storage(
	Core::Settings &settings,
	std::unique_ptr<PasscodeStore> passcodes)
: _impl(std::make_unique<Impl>(settings, std::move(passcodes))) {
	Expects(Instance == nullptr);

	Instance = this;
	_impl->loadRecentImages();
	QDir().mkpath(gWorkingDir + "Korvid/File/Stickers");
	Core::SetSettingsWriter([this] {
		writeSettings();
	});
	readSettings();
}

Storage::~Storage() {
	// Comes first because the writer holds this object's pointer, and a setting changed later must
	// not call into it.
	Core::SetSettingsWriter(nullptr);
	// A setting written just before the end is not lost.
	details::WaitForWrites();
	Instance = nullptr;
}

// The order matters: the write asks for the passcode, which may set the read-only state that
// tellNotStored checks. The write made by readSettings goes to Impl directly and tells nobody.
void Storage::writeSettings() const {
	_impl->writeSettings();
	_impl->tellNotStored();
}

void Storage::readSettings() {
	_impl->readSettings();
}

// Writes on the calling thread, past the queue of the container files, so the result can be
// returned.
bool Storage::writeTemplate(const QString &path, const QString &json) {
	auto file = QSaveFile(path);
	if (!file.open(QIODevice::WriteOnly)) {
		return false;
	}
	const auto bytes = json.toUtf8().toBase64();
	// After a short write commit() is not reached, and the file at the path keeps its former
	// content.
	if (file.write(bytes) != bytes.size() || !file.commit()) {
		return false;
	}
	base::Platform::SyncParentDirectory(path);
	base::Platform::RemoveStaleSaveFiles(path);
	return true;
}

QString Storage::readTemplate(const QString &path) const {
	return _impl->readTemplate(path);
}

void Storage::writeStickers(const QString &path, const QString &json) {
	_impl->writeStickers(path, json);
}

// Goes beyond readTemplate by also accepting text that is neither JSON in braces nor Base64.
QString Storage::readStickers(const QString &path) const {
	const auto text = readTemplate(path);
	if (!text.isEmpty()) {
		return text;
	}
	auto file = QFile(path);
	if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
		return QString();
	}
	// A container (an empty catalogue, or a damaged one) is never plain text.
	if (file.peek(details::kMagicSize)
		== QByteArray(details::kMagic, details::kMagicSize)) {
		return QString();
	}
	// The peek above did not move the position, so the stream starts at the first byte.
	auto stream = QTextStream(&file);
	stream.setCodec("UTF-8");
	return stream.readAll();
}

void Storage::pushRecentImage(std::shared_ptr<RecentImage> &image) {
	_impl->pushRecentImage(image);
}

QList<std::shared_ptr<RecentImage>> Storage::getRecentImages() const {
	return _impl->recentImages();
}

rpl::producer<> Storage::recentImagesChanged() const {
	return _impl->recentImagesChanged();
}

bool Storage::settingsReadOnly() const {
	return _impl->readOnly();
}

void Storage::setNotStoredHandler(std::function<void()> handler) {
	_impl->setNotStoredHandler(std::move(handler));
}

Storage &instance() {
	Assert(Instance != nullptr);

	return *Instance;
}

} // namespace Storage
