// The software version reply: the envelope and its "data" as the version
// check acts on it, in an automatic and a manual check.
#include "fuzz_support.h"

#include "Data/data_util.h"
#include "lang/lang_instance.h"
#include "panels/version_check.h"

namespace {

// kModes is a count rather than a mode: it is handed to fuzz::Split with the input, so a new mode
// goes before it.
enum Mode {
	kAutomatic,
	kManual,
	kModes,
};

// The newer reply is seeded in both modes. The last three seeds reach the incomplete cases: a
// version without note or address, an object without a version, and data that is a plain string.
void WriteSeeds(const QString &folder) {
	const auto reply = [](const nlohmann::json &data) {
		return QByteArray::fromStdString(nlohmann::json{
			{ "code", 200 },
			{ "msg", "" },
			{ "data", data },
		}.dump());
	};
	const auto newer = reply({
		{ "note", "Fixes\nand more" },
		{ "versionNum", "V9.1.2" },
		{ "resourceUrl", "https://downloads.invalid/korvid.deb" },
	});
	fuzz::Seed(folder, "newer", kAutomatic, newer);
	fuzz::Seed(folder, "newer_manual", kManual, newer);
	fuzz::Seed(folder, "older", kManual, reply({ { "versionNum", "1.0.0" } }));
	fuzz::Seed(folder, "no_version", kManual, reply({ { "note", "" } }));
	fuzz::Seed(folder, "not_object", kManual, reply("1.2.3"));
}

void Prepare() {
	// Static because SetInstance receives its address, which must stay valid after Prepare returns
	// and while the inputs run.
	static auto lang = Lang::Instance();
	Lang::SetInstance(&lang);
	RightBar::Sticker::SetUpdateDialogHook([](const RightBar::Sticker::UpdateOffer &offer) {
		(void)offer.note.size();
	});
	RightBar::Sticker::SetTipBoxHook([](const RightBar::Sticker::TipBoxRequest &request) {
		(void)request.text.size();
	});
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, Prepare);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	// The same bytes serve twice: as the whole reply for parseJson, and unparsed as a bare version
	// string for IsNewerVersion, which is therefore reached even when the bytes are not JSON.
	const auto input = fuzz::Split(data, size, kModes);
	(void)Data::DataUtil::instance()->parseJson(input.data, [&](
			const nlohmann::json &data) {
		RightBar::Sticker::HandleVersionData(data, input.mode == kManual);
	});
	(void)RightBar::Sticker::IsNewerVersion(QString::fromUtf8(input.data));
	return 0;
}
