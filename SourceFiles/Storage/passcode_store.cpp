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

	std::optional<QByteArray> load() override {
		auto error = (GError*)nullptr;
		const auto secret = secret_password_lookup_sync(
			Schema(),
			nullptr,
			&error,
			"purpose", kPurpose,
			nullptr);
		if (error) {
			g_error_free(error);
		}
		if (!secret) {
			return std::nullopt;
		}
		const auto result = QByteArray::fromBase64(QByteArray(secret));
		secret_password_free(secret);
		return result;
	}

	bool save(const QByteArray &passcode) override {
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
};

} // namespace

std::unique_ptr<PasscodeStore> CreateSecretServicePasscodeStore() {
	return std::make_unique<SecretServicePasscodeStore>();
}

} // namespace Storage
