#include "Storage/passcode_store.h"

#include "base/logs.h"

// libsecret's headers use "signals" as a name.
#undef signals
#include <libsecret/secret.h>

namespace Storage {
namespace {

const SecretSchema *Schema() {
	static const auto result = [] {
		auto schema = SecretSchema();
		schema.name = "org.korvid.LabelDesign.Settings";
		schema.flags = SECRET_SCHEMA_NONE;
		schema.attributes[0] = { "purpose", SECRET_SCHEMA_ATTRIBUTE_STRING };
		schema.attributes[1] = { nullptr, SecretSchemaAttributeType(0) };
		return schema;
	}();
	return &result;
}

// The same attributes without the schema's name: after a restart GNOME
// Keyring gives the items of a locked collection their attributes only in
// hashed form, and the name no longer matches.
const SecretSchema *SearchSchema() {
	static const auto result = [] {
		auto schema = *Schema();
		schema.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
		return schema;
	}();
	return &result;
}

constexpr auto kPurpose = "settings-passcode";

class SecretServicePasscodeStore final : public PasscodeStore {
public:
	bool available() override {
		auto error = (GError*)nullptr;
		const auto secret = secret_password_lookup_sync(
			Schema(),
			nullptr,
			&error,
			"purpose", kPurpose,
			nullptr);
		secret_password_free(secret);
		if (error) {
			LOG(("Storage Error: secret store unreachable: %1"
				).arg(QString::fromUtf8(error->message)));
			g_error_free(error);
			return false;
		}
		return true;
	}

	// A locked collection is unlocked first (the desktop asks for its
	// password): a plain lookup skips locked items, and a fresh passcode
	// saved over the stored one would make the settings file unreadable.
	// Of several stored passcodes the newest is the one last written.
	std::optional<QByteArray> load() override {
		auto error = (GError*)nullptr;
		const auto attributes = secret_attributes_build(
			SearchSchema(),
			"purpose", kPurpose,
			nullptr);
		const auto items = secret_service_search_sync(
			nullptr,
			SearchSchema(),
			attributes,
			SecretSearchFlags(SECRET_SEARCH_ALL
				| SECRET_SEARCH_UNLOCK
				| SECRET_SEARCH_LOAD_SECRETS),
			nullptr,
			&error);
		g_hash_table_unref(attributes);
		if (error) {
			LOG(("Storage Error: could not read the settings passcode: %1"
				).arg(QString::fromUtf8(error->message)));
			g_error_free(error);
			_unreadable = true;
			return std::nullopt;
		}
		auto result = std::optional<QByteArray>();
		auto newest = guint64();
		for (auto i = items; i; i = i->next) {
			const auto item = static_cast<SecretItem*>(i->data);
			const auto value = secret_item_get_secret(item);
			if (!value) {
				continue;
			}
			const auto modified = secret_item_get_modified(item);
			if (!result || modified > newest) {
				auto length = gsize();
				const auto data = secret_value_get(value, &length);
				result = QByteArray::fromBase64(
					QByteArray(data, int(length)));
				newest = modified;
			}
			secret_value_unref(value);
		}
		if (items && !result) {
			LOG(("Storage Error: the settings passcode is stored "
				"but stays locked."));
			_unreadable = true;
		}
		g_list_free_full(items, g_object_unref);
		return result;
	}

	bool save(const QByteArray &passcode) override {
		if (_unreadable) {
			// Never replace a passcode that could not be read.
			return false;
		}
		auto error = (GError*)nullptr;
		const auto encoded = passcode.toBase64();
		const auto saved = secret_password_store_sync(
			Schema(),
			SECRET_COLLECTION_DEFAULT,
			"Korvid Label Design settings",
			encoded.constData(),
			nullptr,
			&error,
			"purpose", kPurpose,
			nullptr);
		if (error) {
			LOG(("Storage Error: could not store the settings passcode: %1"
				).arg(QString::fromUtf8(error->message)));
			g_error_free(error);
			return false;
		}
		return saved;
	}

private:
	bool _unreadable = false;

};

} // namespace

std::unique_ptr<PasscodeStore> CreateSecretServicePasscodeStore() {
	return std::make_unique<SecretServicePasscodeStore>();
}

} // namespace Storage
