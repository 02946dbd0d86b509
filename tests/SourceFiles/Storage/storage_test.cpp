/*
 * Checks the storage class as a whole: settings files, the passcode store behind them, template
 * and sticker files, and the list of recent images. Fixtures build on each other; the base one
 * points the global working folder at a temporary directory and gives each storage a fake passcode
 * store whose state lives in the fixture. Closing a storage and opening another therefore acts
 * like a restart of the program. Destroying a storage also finishes its pending writes, so tests
 * reset it before they look at the file.
 */
#include "Storage/storage.h"

#include "Storage/local_key.h"
#include "Storage/passcode_store.h"
#include "Storage/storage_file.h"
#include "base/platform/base_platform_file_utilities.h"
#include "core/core_settings.h"
#include "core/settings_globals.h"
#include "support/test_integration.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <thread>
#include <variant>

namespace {

using namespace Storage::details;
using Core::Settings;

// Keeps its state outside the object. The storage owns and destroys the store, while the test can
// still change the state, inspect it and hand it to the next store.
class FakePasscodeStore final : public Storage::PasscodeStore {
public:
	struct State {
		bool available = true;
		std::optional<QByteArray> stored;
		// Counts every call, so a test can show that the store was left alone after some point.
		int calls = 0;
	};
	explicit FakePasscodeStore(State &state) : _state(state) {
	}
	bool available() override {
		++_state.calls;
		return _state.available;
	}
	std::optional<QByteArray> load() override {
		++_state.calls;
		// An unavailable store and one with nothing saved both give no value; only available()
		// tells them apart.
		return _state.available ? _state.stored : std::nullopt;
	}
	bool save(const QByteArray &passcode) override {
		++_state.calls;
		if (!_state.available) {
			return false;
		}
		_state.stored = passcode;
		return true;
	}
private:
	State &_state;
};

using Pair = std::pair<qint32, std::variant<qint32, bool, QString>>;

class SettingsFileTest : public ::testing::Test {
protected:
	void SetUp() override {
		ASSERT_TRUE(_dir.isValid());
		// The storage builds its paths from this global, so it has to be set before open(). The
		// trailing slash lets names be appended directly.
		gWorkingDir = _dir.path() + '/';
		_log = &test::InstallIntegration();
		_log->clear();
		// A fixed system language makes the language written to the file the same on every
		// machine.
		Settings::SetSystemLanguageSource([] { return QString("fr-FR"); });
	}
	void TearDown() override {
		Settings::SetSystemLanguageSource(nullptr);
		gWorkingDir = QString();
	}

	QString path() const {
		return gWorkingDir + "Korvid/setting";
	}

	// The settings are passed by reference and must outlive the storage, so tests declare them
	// first.
	std::unique_ptr<Storage::Storage> open(Settings &settings) {
		return std::make_unique<Storage::Storage>(
			settings,
			std::make_unique<FakePasscodeStore>(_store));
	}

	// Writes the settings file with the given pairs and salt.
	void writeFile(
			const std::vector<Pair> &pairs,
			const QByteArray &passcode,
			const QByteArray &salt = QByteArray(32, 's')) const {
		// Builds a file without the storage class, so it may hold odd ids, too few ids or a bad
		// salt. The salt goes first in clear and then the encrypted block, whose key comes from
		// that same salt.
		FileWriteDescriptor file("setting", gWorkingDir + "Korvid/", true);
		file.writeData(salt);
		EncryptedDescriptor data(0);
		for (const auto &[id, value] : pairs) {
			data.stream << id;
			// The type held by the variant decides how many bytes are written: 4 for qint32, 1 for
			// bool, and a length with text for QString.
			std::visit([&](const auto &v) { data.stream << v; }, value);
		}
		file.writeEncrypted(data, CreateLegacyLocalKey(passcode, salt));
	}

	// The block ids of the file, decrypted with the passcode; empty when
	// it does not decrypt.
	std::vector<qint32> readIds(const QByteArray &passcode, QByteArray *salt = nullptr) const {
		// A file that cannot be read and one that does not decrypt both give an empty list, which
		// is how tests show that a passcode is wrong.
		FileReadDescriptor file;
		if (!ReadFile(file, path())) {
			return {};
		}
		QByteArray readSalt, block;
		file.stream >> readSalt >> block;
		if (salt) {
			*salt = readSalt;
		}
		EncryptedDescriptor data;
		if (!DecryptLocal(data, block, CreateLegacyLocalKey(passcode, readSalt))) {
			return {};
		}
		auto result = std::vector<qint32>();
		while (!data.stream.atEnd()) {
			auto id = qint32();
			data.stream >> id;
			result.push_back(id);
			// The stream carries no type or size for a value, so the id alone tells what follows.
			// An id in the wrong group would shift the reading of everything after it, and a new
			// id that is not a qint32 has to be added here.
			switch (id) {
			case 4: case 20: case 24: case 25: case 28: {
				bool value = false;
				data.stream >> value;
			} break;
			case 2: case 3: case 5: case 6: case 7: case 11: case 12:
			case 13: case 14: case 15: case 19: case 23: case 29: {
				QString value;
				data.stream >> value;
			} break;
			default: {
				qint32 value = 0;
				data.stream >> value;
				if (id == 1) {
					_firstBlockValue = value;
				}
			} break;
			}
		}
		return result;
	}

	QByteArray fileBytes() const {
		auto file = QFile(path());
		return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
	}

	bool logged(const QString &text) const {
		return _log->mainLines().join('\n').contains(text);
	}

	QTemporaryDir _dir;
	FakePasscodeStore::State _store;
	test::Integration *_log = nullptr;
	// Set by the const readIds(), hence mutable. It stays -1 until a block with id 1 has been
	// read.
	mutable qint32 _firstBlockValue = -1;
};

TEST_F(SettingsFileTest, FirstStartWritesEveryBlockWithEffectiveLanguage) {
	Settings settings;
	// No file and no passcode exist yet. Opening must create both, and the reset makes sure the
	// write is done before the file is read.
	open(settings).reset();
	ASSERT_TRUE(_store.stored.has_value());
	// The order is part of the check, not just the set of 31 ids.
	EXPECT_EQ(readIds(*_store.stored), (std::vector<qint32>{
		1, 2, 3, 4, 5, 6, 7, 8, 9, 15, 14, 11, 10, 12, 13, 16, 17, 18, 19,
		20, 21, 22, 23, 24, 25, 27, 26, 28, 29, 30, 31 }));
	// The setting itself stays on System, while the file gets the language that System stands for
	// with "fr-FR".
	EXPECT_EQ(_firstBlockValue, 4);
	EXPECT_EQ(settings.storedLanguage(), Settings::Language::System);
	// The empty passcode does not open the file, so it was written under the stored one.
	EXPECT_TRUE(readIds(QByteArray()).empty());
}

TEST_F(SettingsFileTest, ValuesRoundTripAndLastWriteIsNotLost) {
	{
		Settings settings;
		auto storage = open(settings);
		settings.setToken("token-value");
		settings.setUserId(77);
		settings.setSpareFlag(true);
		settings.setStoredLanguage(Settings::Language::German);
		settings.setUnitOfLength(Settings::UnitOfLength::Inch);
		settings.setUsagePolicyState(-2);
		// The storage is destroyed right after this call, so the write must be finished by the
		// destructor.
		storage->writeSettings();
	}
	Settings settings;
	auto storage = open(settings);
	EXPECT_EQ(settings.token(), "token-value");
	EXPECT_EQ(settings.userId(), 77);
	EXPECT_TRUE(settings.spareFlag());
	EXPECT_EQ(settings.storedLanguage(), Settings::Language::German);
	EXPECT_EQ(settings.unitOfLength(), Settings::UnitOfLength::Inch);
	EXPECT_EQ(settings.usagePolicyState(), -2);
	// This value was not set above, so it shows the default after a round trip.
	EXPECT_EQ(settings.dataCollection(), 1);
}

TEST_F(SettingsFileTest, DamagedContentKeepsWhatWasReadAndRewrites) {
	_store.stored = QByteArray(32, 'p');
	const struct {
		qint32 badId;
		const char *logged;
	} cases[] = {
		{ 32, "unknown blockId in _readSetting: 32" },
		{ 0, "unknown blockId in _readSetting: 0" },
		{ -1, "unknown blockId in _readSetting: 4294967295" },
	};
	for (const auto &c : cases) {
		// The bad id stands between two good ones. The printer name before it is kept, and the
		// label after it is not reached, because the size of an unknown value cannot be known.
		writeFile({
			{ 2, QString("printer") },
			{ c.badId, qint32(5) },
			{ 3, QString("label") },
		}, *_store.stored);
		_log->clear();
		Settings settings;
		open(settings).reset();
		EXPECT_EQ(settings.lastPrinterName(), "printer") << c.badId;
		EXPECT_TRUE(settings.installedLabel().isEmpty()) << c.badId;
		EXPECT_TRUE(logged(c.logged)) << c.badId;
		auto salt = QByteArray();
		// Opening alone wrote a full file again, and with a new salt rather than the one from
		// writeFile().
		EXPECT_EQ(readIds(*_store.stored, &salt).size(), 31U) << c.badId;
		EXPECT_NE(salt, QByteArray(32, 's')) << c.badId;
	}
}

TEST_F(SettingsFileTest, OlderFileWithFewerIdsIsNotRewritten) {
	_store.stored = QByteArray(32, 'p');
	// Both ids are known, so the file counts as sound although 29 others are missing. Those
	// settings keep their defaults, such as -1 for the usage policy state.
	writeFile({ { 7, QString("old-token") }, { 22, qint32(2) } }, *_store.stored);
	const auto before = fileBytes();
	Settings settings;
	auto storage = open(settings);
	EXPECT_EQ(settings.token(), "old-token");
	EXPECT_EQ(settings.unitOfLength(), Settings::UnitOfLength::Inch);
	EXPECT_EQ(settings.usagePolicyState(), -1);
	// Any pending write would reach the file here, before the bytes are compared.
	storage = nullptr;
	EXPECT_EQ(fileBytes(), before);
}

TEST_F(SettingsFileTest, ShortSaltIsLoggedAndReplacedOnNextWrite) {
	_store.stored = QByteArray(32, 'p');
	// The key is derived from the same 31-byte salt, so the block itself would decrypt; the salt
	// length alone makes the storage refuse it.
	writeFile({ { 7, QString("lost") } }, *_store.stored, QByteArray(31, 's'));
	const auto before = fileBytes();
	Settings settings;
	auto storage = open(settings);
	EXPECT_TRUE(logged("App Error: bad salt in label file, size: 31"));
	EXPECT_TRUE(settings.token().isEmpty());
	storage->writeSettings();
	storage = nullptr;
	auto salt = QByteArray();
	EXPECT_EQ(readIds(*_store.stored, &salt).size(), 31U);
	EXPECT_EQ(salt.size(), 32);
	EXPECT_NE(fileBytes(), before);
}

TEST_F(SettingsFileTest, LegacyFileIsReadAndRewrittenWithStoredPasscode) {
	// The legacy form is a file under the empty passcode. Opening it with nothing in the store
	// must also create a passcode, and the next write moves the file over to it.
	writeFile({ { 7, QString("legacy") } }, QByteArray());
	Settings settings;
	auto storage = open(settings);
	EXPECT_EQ(settings.token(), "legacy");
	ASSERT_TRUE(_store.stored.has_value());
	storage->writeSettings();
	storage = nullptr;
	EXPECT_EQ(readIds(*_store.stored).size(), 31U);
	EXPECT_TRUE(readIds(QByteArray()).empty());
}

TEST_F(SettingsFileTest, UnreachableSecretStoreKeepsFileReadOnly) {
	_store.stored = QByteArray(32, 'p');
	writeFile({ { 7, QString("stored") } }, *_store.stored);
	const auto before = fileBytes();
	// The file belongs to a passcode that can no longer be read. Writing under any other one would
	// lose the stored settings, so both the file and the passcode have to stay as they are.
	_store.available = false;
	Settings settings;
	auto storage = open(settings);
	EXPECT_TRUE(storage->settingsReadOnly());
	EXPECT_TRUE(logged("settings are read-only"));
	EXPECT_TRUE(settings.token().isEmpty());
	settings.setToken("fresh");
	storage->writeSettings();
	storage = nullptr;
	EXPECT_EQ(fileBytes(), before);
	EXPECT_EQ(_store.stored, QByteArray(32, 'p'));
}

// The user hears once per run that changes are not kept, and only when
// they cannot be.
TEST_F(SettingsFileTest, NotStoredIsToldOncePerRunWhenReadOnly) {
	for (const auto available : { false, true }) {
		_store.available = available;
		Settings settings;
		auto storage = open(settings);
		auto told = 0;
		storage->setNotStoredHandler([&] { ++told; });
		settings.setToken("first");
		// Two writes follow, but the handler may run only once, and not at all when the store can
		// be reached.
		storage->writeSettings();
		settings.setToken("second");
		storage->writeSettings();
		EXPECT_EQ(told, available ? 0 : 1) << available;
		storage = nullptr;
	}
}

TEST_F(SettingsFileTest, UnreachableSecretStoreStillReadsLegacyFile) {
	writeFile({ { 7, QString("legacy") } }, QByteArray());
	// The empty passcode opens the file without the store, so the settings are readable, but no
	// new passcode may be saved.
	_store.available = false;
	Settings settings;
	auto storage = open(settings);
	EXPECT_EQ(settings.token(), "legacy");
	storage = nullptr;
	EXPECT_FALSE(_store.stored.has_value());
}

// The secret store asked ahead on another thread (where it may wait for
// the user to unlock it): the storage then reads and writes the settings
// as with the store itself, and asks it nothing more.
TEST_F(SettingsFileTest, PasscodeReadAheadServesTheStorageAlone) {
	// The cases are a passcode that is there, a store that works but is empty, and a store that
	// cannot be reached.
	struct Case {
		bool available = true;
		std::optional<QByteArray> stored;
	};
	for (const auto &c : {
		Case{ .available = true, .stored = QByteArray(32, 'p') },
		Case{ .available = true },
		Case{ .available = false, .stored = QByteArray(32, 'p') },
	}) {
		// The previous case left a file behind under its own passcode.
		QFile::remove(path());
		// Assigning the whole state also sets the call count back to 0.
		_store = { .available = c.available, .stored = c.stored };
		if (c.stored) {
			writeFile({ { 7, QString("stored") } }, *c.stored);
		}
		auto ahead = std::unique_ptr<Storage::PasscodeStore>();
		// The join comes before anything else uses "ahead", so the thread's result can be read
		// without a lock.
		std::thread([&] {
			ahead = Storage::ReadPasscodeAhead(
				std::make_unique<FakePasscodeStore>(_store));
		}).join();
		const auto asked = _store.calls;
		EXPECT_GT(asked, 0);

		Settings settings;
		auto storage = std::make_unique<Storage::Storage>(
			settings,
			std::move(ahead));
		EXPECT_EQ(storage->settingsReadOnly(), !c.available);
		EXPECT_EQ(settings.token(), c.available && c.stored ? "stored" : "");
		settings.setToken("fresh");
		storage->writeSettings();
		storage = nullptr;
		// An unchanged count means that even the passcode for the empty store was saved during the
		// read ahead, since saving counts as a call too.
		EXPECT_EQ(_store.calls, asked) << c.available;
		EXPECT_EQ(_store.stored.has_value(), c.available || c.stored);
		if (c.available) {
			ASSERT_TRUE(_store.stored.has_value());
			EXPECT_EQ(readIds(*_store.stored).size(), 31U);
			auto again = Settings();
			// Opens the file with the store itself this time, to show that the passcode saved
			// there really fits the file.
			open(again).reset();
			EXPECT_EQ(again.token(), "fresh");
		}
	}
}

class TemplateFileTest : public SettingsFileTest {
protected:
	QString write(const QString &name, const QByteArray &bytes) const {
		const auto result = gWorkingDir + name;
		auto file = QFile(result);
		// The function returns a value, and gtest allows ASSERT only in functions returning void.
		// The file closes on return, so callers can read it at once.
		EXPECT_TRUE(file.open(QIODevice::WriteOnly));
		file.write(bytes);
		return result;
	}
};

TEST_F(TemplateFileTest, ReadForms) {
	Settings settings;
	auto storage = open(settings);
	const auto json = QString::fromUtf8("{\"name\": \"caf\xc3\xa9\"}");
	const auto base64 = json.toUtf8().toBase64();
	// A template may be plain JSON or its Base64 form, and line breaks or blanks within the Base64
	// are ignored. A template read from a bare file must be a JSON object, so "[]" gives nothing
	// here, while the same file is fine as stickers below.
	const struct {
		const char *name;
		QByteArray bytes;
		QString result;
	} cases[] = {
		{ "plain", json.toUtf8(), json },
		{ "plainNewline", json.toUtf8() + "\r\n", json },
		{ "base64", base64, json },
		{ "base64Lines", base64.left(8) + "\n  " + base64.mid(8, 8) + "\r\n"
			+ base64.mid(16) + "\n", json },
		{ "array", "[]", QString() },
		{ "empty", "", QString() },
		{ "notBase64", "ab$c", QString() },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(storage->readTemplate(write(c.name, c.bytes)), c.result) << c.name;
	}
	EXPECT_EQ(storage->readStickers(gWorkingDir + "array"), "[]");
	EXPECT_TRUE(storage->readTemplate(gWorkingDir + "missing").isEmpty());
}

TEST_F(TemplateFileTest, WrittenFilesReadBack) {
	Settings settings;
	auto storage = open(settings);
	const auto json = QString::fromUtf8("{\"a\": [1, 2], \"b\": \"\xe4\xb8\xad\"}");
	const auto label = gWorkingDir + "label.korvid";
	ASSERT_TRUE(storage->writeTemplate(label, json));
	EXPECT_EQ(storage->readTemplate(label), json);
	// A missing folder makes the write fail; it is not created for a template.
	EXPECT_FALSE(storage->writeTemplate(gWorkingDir + "no/such/folder/x.korvid", json));

	// A text holding U+0000 reads back whole.
	const auto zero = QString("{\"a\": \"x") + QChar(0) + QString("y\"}");
	ASSERT_TRUE(storage->writeTemplate(label, zero));
	EXPECT_EQ(storage->readTemplate(label), zero);

	const auto stickers = gWorkingDir + "Korvid/File/Stickers/catalogue";
	storage->writeStickers(stickers, "[1,2,3]");
	EXPECT_EQ(storage->readStickers(stickers), "[1,2,3]");
	// Read from a container, the array is returned even as a template, unlike the bare "[]" file
	// in ReadForms.
	EXPECT_EQ(storage->readTemplate(stickers), "[1,2,3]");
	storage->writeStickers(stickers, QString());
	EXPECT_EQ(storage->readStickers(stickers), QString());
}

// A save is followed by a sync of its folder, so that the renamed file
// survives a power cut, and drops what an interrupted save left beside it.
TEST_F(TemplateFileTest, SavesSyncTheFolderAndDropStaleTemporaries) {
	// The observer holds its own share of the list, so the list stays valid for as long as the
	// observer is set.
	auto synced = std::make_shared<QStringList>();
	base::Platform::SetSyncDirectoryObserver([=](const QString &path) {
		synced->push_back(path);
	});
	Settings settings;
	auto storage = open(settings);
	const auto label = gWorkingDir + "label.korvid";
	const auto stale = write("label.korvid.aB3xY9", "interrupted");
	// Like the stale name, this one ends in six characters, so the length of the suffix alone must
	// not decide what is dropped.
	const auto kept = write("label.korvid.backup", "the user's");
	ASSERT_TRUE(storage->writeTemplate(label, "{}"));
	// cleanPath removes the trailing slash, since the observer reports folders without one.
	EXPECT_TRUE(synced->contains(QDir::cleanPath(gWorkingDir)));
	EXPECT_FALSE(QFile::exists(stale));
	EXPECT_TRUE(QFile::exists(kept));

	synced->clear();
	// Settings are saved under the name "settings" before they become "setting", so leftovers
	// start with the longer name.
	const auto staleSettings = write("Korvid/settings.Zz0000", "interrupted");
	storage->writeSettings();
	// Settings are written through the queue, so the folder sync and the clean-up may not have
	// happened before this returns.
	WaitForWrites();
	EXPECT_TRUE(synced->contains(QDir::cleanPath(gWorkingDir + "Korvid")));
	base::Platform::SetSyncDirectoryObserver(nullptr);
	EXPECT_FALSE(QFile::exists(staleSettings));
}

TEST_F(TemplateFileTest, ContainerWithShortSaltIsRefused) {
	Settings settings;
	auto storage = open(settings);
	const auto name = gWorkingDir + "short";
	{
		FileWriteDescriptor file(name, true);
		file.writeData(QByteArray(16, 's'));
		EncryptedDescriptor data(1);
		data.stream << QString("x");
		// The key comes from the same 16-byte salt, so only the salt's length can be the reason
		// for the refusal.
		file.writeEncrypted(data, CreateLegacyLocalKey({}, QByteArray(16, 's')));
	}
	EXPECT_TRUE(storage->readTemplate(name).isEmpty());
	EXPECT_TRUE(logged("App Error: bad salt in file, size: 16"));
}

} // namespace

namespace {

// "L" and a path, or "S" and a sticker id.
class FakeImage final : public Storage::RecentImage {
public:
	FakeImage(bool sticker, QString value)
	: _sticker(sticker)
	, _value(std::move(value)) {
	}

	QByteArray serialize() const override {
		// The first letter tells the two kinds apart when the bytes are read back, and it also
		// makes the expected lists easy to write.
		return (_sticker ? "S" : "L") + _value.toUtf8();
	}
	bool isSticker() const override {
		return _sticker;
	}
	QString localPath() const override {
		return _sticker ? QString() : _value;
	}
	bool sameSticker(const Storage::RecentImage &other) const override {
		// The cast holds because these tests put nothing but FakeImage objects in the list.
		return other.isSticker()
			&& static_cast<const FakeImage&>(other)._value == _value;
	}
	std::shared_ptr<Storage::RecentImage> stickerCopy() const override {
		return std::make_shared<FakeImage>(true, _value);
	}

	static std::shared_ptr<Storage::RecentImage> Read(const QByteArray &bytes) {
		if (bytes.startsWith('L') || bytes.startsWith('S')) {
			return std::make_shared<FakeImage>(
				bytes.startsWith('S'),
				QString::fromUtf8(bytes.mid(1)));
		}
		// A null result marks an entry as unreadable, and the storage then leaves it out.
		return nullptr;
	}

private:
	bool _sticker = false;
	QString _value;

};

class RecentImagesTest : public TemplateFileTest {
protected:
	void SetUp() override {
		TemplateFileTest::SetUp();
		// Loading the list needs the reader, so it is set before a test opens a storage.
		Storage::SetRecentImageReader(FakeImage::Read);
	}
	void TearDown() override {
		Storage::SetRecentImageReader(nullptr);
		TemplateFileTest::TearDown();
	}
	QString recentPath() const {
		return gWorkingDir + "Korvid/File/Stickers/recent";
	}
	QStringList listed(const Storage::Storage &storage) const {
		auto result = QStringList();
		for (const auto &image : storage.getRecentImages()) {
			result.push_back(QString::fromUtf8(image->serialize()));
		}
		return result;
	}
	// Creates a real file, because local images without one are dropped from the list.
	std::shared_ptr<Storage::RecentImage> local(const QString &name) const {
		return std::make_shared<FakeImage>(false, write(name, "png"));
	}
};

TEST_F(RecentImagesTest, PushMovesToFrontAndSurvivesRestart) {
	Settings settings;
	auto storage = open(settings);
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	storage->recentImagesChanged() | rpl::start_with_next([&](auto) {
		++changes;
	}, lifetime);

	auto a = local("a.png");
	auto b = local("b.png");
	auto sticker = std::shared_ptr<Storage::RecentImage>(
		std::make_shared<FakeImage>(true, "7"));
	// A second pointer to the same object, to notice when the push replaces the caller's own.
	const auto original = sticker;
	storage->pushRecentImage(a);
	storage->pushRecentImage(sticker);
	storage->pushRecentImage(b);
	auto again = local("a.png");
	// The list goes from b, S7, a to a, b, S7: the new object has the same path, so it replaces
	// the old entry instead of adding one. Pushing sticker 7 again then gives S7, a, b.
	storage->pushRecentImage(again);
	// The push takes the pointer by reference and swaps a sticker for another object, so callers
	// should go on with the pointer they get back.
	EXPECT_NE(sticker, original);
	auto stickerAgain = std::shared_ptr<Storage::RecentImage>(
		std::make_shared<FakeImage>(true, "7"));
	storage->pushRecentImage(stickerAgain);
	const auto expected = QStringList{
		"S7", "L" + gWorkingDir + "a.png", "L" + gWorkingDir + "b.png" };
	EXPECT_EQ(listed(*storage), expected);
	// One change for each push, including the two that only moved an entry.
	EXPECT_EQ(changes, 5);

	// Unreadable entries and missing files are dropped at load.
	lifetime.destroy();
	storage = nullptr;
	{
		auto file = QFile(recentPath());
		ASSERT_TRUE(file.open(QIODevice::Append));
		// Appends a well-formed record whose content the reader does not know, so one bad entry
		// must not cost the others.
		auto stream = QDataStream(&file);
		stream << QByteArray("garbage");
	}
	QFile::remove(gWorkingDir + "b.png");
	storage = open(settings);
	EXPECT_EQ(listed(*storage), expected.mid(0, 2));
}

TEST_F(RecentImagesTest, ListKeepsTwoHundredAndEmptyListRemovesFile) {
	Settings settings;
	auto storage = open(settings);
	// One more than the list holds: after 0 to 200 have been pushed, the oldest, 0, has fallen
	// off.
	for (auto i = 0; i != 201; ++i) {
		auto image = std::shared_ptr<Storage::RecentImage>(
			std::make_shared<FakeImage>(true, QString::number(i)));
		storage->pushRecentImage(image);
	}
	const auto images = storage->getRecentImages();
	ASSERT_EQ(images.size(), 200);
	EXPECT_EQ(images.front()->serialize(), "S200");
	EXPECT_EQ(images.back()->serialize(), "S1");
	storage = nullptr;

	// Only a local image whose file is missing: the list ends empty.
	QFile::remove(recentPath());
	auto gone = local("gone.png");
	storage = open(settings);
	storage->pushRecentImage(gone);
	ASSERT_TRUE(QFile::exists(recentPath()));
	// The image file goes after its entry was saved, so the next push finds two entries without
	// files, the old one and the new one. Both are dropped, and the empty list removes its file
	// and still reports one change.
	QFile::remove(gWorkingDir + "gone.png");
	auto changes = 0;
	auto lifetime = rpl::lifetime();
	storage->recentImagesChanged() | rpl::start_with_next([&](auto) {
		++changes;
	}, lifetime);
	auto missing = std::shared_ptr<Storage::RecentImage>(
		std::make_shared<FakeImage>(false, gWorkingDir + "missing.png"));
	storage->pushRecentImage(missing);
	EXPECT_TRUE(storage->getRecentImages().isEmpty());
	EXPECT_FALSE(QFile::exists(recentPath()));
	EXPECT_EQ(changes, 1);
}

} // namespace
