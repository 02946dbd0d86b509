// Element records pasted from the clipboard: the clipboard data of the
// editor's own copy, pasted into an editor view, which then writes its
// document.
#include "fuzz_support.h"
#include "label_support.h"

#include "Graphics/graphics_template.h"
#include "Graphics/label_file.h"
#include "Graphics/widgets/graphics_scene.h"
#include "Graphics/widgets/graphics_view.h"
#include "core/label.h"

#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

#include <memory>

namespace {

// Puts the input on the application's clipboard, pastes it into the scene of a new view and has
// the view write its contents, so both the reading of records and the writing of the resulting
// elements are exercised. One mode takes the input as the whole clipboard data; the other wraps it
// as a single record, so changes to its bytes leave the wrapping intact.
enum Mode {
	kClipboard,
	kRecord,
	kModes,
};

void WriteSeeds(const QString &folder) {
	const auto records = fuzz::SampleRecords();
	fuzz::Seed(folder, "all", kClipboard, Graphics::LabelFile::WriteClipboard(records));
	auto index = 0;
	for (const auto &record : records) {
		fuzz::Seed(folder, QString("record_%1").arg(++index), kRecord, record);
	}
}

std::shared_ptr<Graphics::Template> Header() {
	auto label = Core::Label();
	label.labelId = "1";
	label.labelName = "Paste";
	label.width = 50.f;
	label.height = 30.f;
	return std::make_shared<Graphics::Template>("Paste", label);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds, fuzz::PrepareEditor);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	const auto clipboard = (input.mode == kClipboard)
		? input.data
		: Graphics::LabelFile::WriteClipboard({ input.data });
	// Not deleted here, since the clipboard takes ownership in setMimeData.
	auto mime = new QMimeData();
	mime->setData(QString::fromLatin1(Graphics::LabelFile::kClipboardMimeType), clipboard);
	QGuiApplication::clipboard()->setMimeData(mime);

	auto view = Graphics::View(nullptr, Header());
	// Eight scene units to each unit of the header's size: 50 by 30 becomes 400 by 240.
	view.scene()->setSceneRect(QRectF(0., 0., 400., 240.));
	fuzz::PasteInto(view.scene());
	(void)view.contentsJson(nullptr, QString(), false, 0);
	// Keeps this input's data from staying on the clipboard for the next run.
	QGuiApplication::clipboard()->clear();
	return 0;
}
