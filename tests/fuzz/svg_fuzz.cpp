// SVG as the program takes it from outside: the check in front of Qt's
// renderer, then the renderer itself drawing what the check let through,
// with the colours kept and changed, and as the stickers paint it.
#include "fuzz_support.h"

#include "ui/image/decoder/decoder_reader.h"
#include "ui/image/decoder/decoder_svg.h"
#include "ui/image/image_gate.h"
#include "util/image_util.h"

#include <QtCore/QFile>
#include <QtGui/QImage>

namespace {

enum Mode {
	kKept,
	kRecoloured,
	kPainted,
	kModes,
};

void WriteSeeds(const QString &folder) {
	const auto red = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(width="24" height="24" viewBox="0 0 24 24"><path fill="#ff0000" )"
		R"(stroke="red" d="M2 2h20v20H2z"/></svg>)");
	const auto text = QByteArray(R"(<?xml version="1.0" encoding="ISO-8859-1"?>)"
		R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="40">)"
		R"(<style>.a{fill:#00f}</style><text class="a" x="1" y="20">)"
		R"(<tspan>Caf)" "\xE9" R"(</tspan></text></svg>)");
	const auto uses = QByteArray(R"(<svg xmlns="http://www.w3.org/2000/svg" )"
		R"(xmlns:xlink="http://www.w3.org/1999/xlink" width="40" height="40">)"
		R"(<defs><linearGradient id="g"><stop offset="0" stop-color="red"/>)"
		R"(</linearGradient><g id="r"><rect width="9" height="9"/></g></defs>)"
		R"x(<use xlink:href="#r" style="fill:url(#g)"/><g><g><use xlink:href="#r" x="10"/></g></g></svg>)x");
	for (auto mode = 0; mode != kModes; ++mode) {
		fuzz::Seed(folder, QString("red_%1").arg(mode), mode, red);
		fuzz::Seed(folder, QString("text_%1").arg(mode), mode, text);
		fuzz::Seed(folder, QString("uses_%1").arg(mode), mode, uses);
	}
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::Initialize(WriteSeeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
	const auto input = fuzz::Split(data, size, kModes);
	// The decoder's own checks, here in the target; the program's side
	// asks the decoder process for the same before its renderer.
	if (!Images::Decoding::SvgAllowed(input.data)) {
		return 0;
	}
	// Drawn as the decoder process draws stickers and SVG pictures for the
	// program.
	namespace D = Images::Decoding;
	switch (input.mode) {
	case kKept:
		(void)D::DrawSvg(input.data, QSize(64, 64), 0, 1);
		break;
	case kRecoloured:
		(void)D::DrawSvg(input.data, QSize(), D::kSvgRecolour, 2);
		break;
	case kPainted:
		(void)D::DrawSvg(input.data, QSize(64, 64), D::kSvgRecolour | D::kSvgFill | D::kSvgText, 1);
		(void)D::DrawSvg(input.data, QSize(64, 32), D::kSvgRecolour | D::kSvgFill | D::kSvgStretch, 1000);
		break;
	}
	return 0;
}
