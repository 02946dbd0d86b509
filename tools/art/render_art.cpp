// Renders the style pictures from their SVG sources.
//
// Reads a manifest with one picture per line:
//   image <out.png> <source.svg> <width> <height> [option...]
//   sprite <out.png> <source.svg> <width> <height> [option...]
// An image is an RGBA PNG of the given size. A sprite is a grayscale mask
// of 3w x 5h holding the 1x shape at (0, 0), the 2x shape at (w, 0) and the
// 3x shape at (0, 2h), white where the shape is opaque.
// Options: ink=#RRGGBB replaces the sources' ink colour #53565A,
// opacity=F fades the picture, ground=#RRGGBB fills it first.
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTextStream>
#include <QtGui/QGuiApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

#include <cstdio>

namespace {

constexpr auto kInk = "#53565A";

struct Job {
	QString kind;
	QString output;
	QString source;
	int width = 0;
	int height = 0;
	QString ink;
	double opacity = 1.;
	QColor ground;
};

bool Fail(const QString &text) {
	std::fprintf(stderr, "render_art: %s\n", text.toLocal8Bit().constData());
	return false;
}

QImage Render(const QByteArray &svg, const Job &job, int width, int height) {
	auto result = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
	result.fill(job.ground.isValid() ? job.ground : QColor(Qt::transparent));
	auto renderer = QSvgRenderer(svg);
	auto p = QPainter(&result);
	p.setRenderHint(QPainter::Antialiasing);
	p.setOpacity(job.opacity);
	renderer.render(&p, QRectF(0, 0, width, height));
	return result;
}

QImage AlphaMask(const QImage &image) {
	auto result = QImage(image.size(), QImage::Format_Grayscale8);
	for (auto y = 0; y != image.height(); ++y) {
		const auto from = reinterpret_cast<const QRgb*>(image.constScanLine(y));
		const auto to = result.scanLine(y);
		for (auto x = 0; x != image.width(); ++x) {
			to[x] = uchar(qAlpha(from[x]));
		}
	}
	return result;
}

bool Run(const Job &job) {
	auto file = QFile(job.source);
	if (!file.open(QIODevice::ReadOnly)) {
		return Fail("cannot read " + job.source);
	}
	auto svg = file.readAll();
	if (!job.ink.isEmpty()) {
		svg.replace(kInk, job.ink.toLatin1());
	}
	if (!QSvgRenderer(svg).isValid()) {
		return Fail("bad svg " + job.source);
	}
	auto result = QImage();
	if (job.kind == "image") {
		result = Render(svg, job, job.width, job.height);
	} else {
		const auto w = job.width;
		const auto h = job.height;
		result = QImage(3 * w, 5 * h, QImage::Format_Grayscale8);
		result.fill(0);
		auto p = QPainter(&result);
		p.drawImage(0, 0, AlphaMask(Render(svg, job, w, h)));
		p.drawImage(w, 0, AlphaMask(Render(svg, job, 2 * w, 2 * h)));
		p.drawImage(0, 2 * h, AlphaMask(Render(svg, job, 3 * w, 3 * h)));
	}
	const auto folder = QFileInfo(job.output).absolutePath();
	if (!QDir().mkpath(folder)) {
		return Fail("cannot create " + folder);
	}
	if (!result.save(job.output, "PNG")) {
		return Fail("cannot write " + job.output);
	}
	return true;
}

bool Parse(const QString &line, Job &job) {
	const auto words = line.split(' ', Qt::SkipEmptyParts);
	if (words.size() < 5 || (words[0] != "image" && words[0] != "sprite")) {
		return Fail("bad line: " + line);
	}
	job.kind = words[0];
	job.output = words[1];
	job.source = words[2];
	job.width = words[3].toInt();
	job.height = words[4].toInt();
	if (job.width <= 0 || job.height <= 0) {
		return Fail("bad size: " + line);
	}
	for (const auto &option : words.mid(5)) {
		const auto key = option.section('=', 0, 0);
		const auto value = option.section('=', 1);
		auto good = true;
		if (key == "ink") {
			job.ink = value;
			good = QColor(value).isValid();
		} else if (key == "opacity") {
			job.opacity = value.toDouble(&good);
			good = good && job.opacity > 0. && job.opacity <= 1.;
		} else if (key == "ground") {
			job.ground = QColor(value);
			good = job.ground.isValid();
		} else {
			return Fail("unknown option: " + option);
		}
		if (!good) {
			return Fail("bad option: " + option);
		}
	}
	return true;
}

} // namespace

int main(int argc, char *argv[]) {
	qputenv("QT_QPA_PLATFORM", "offscreen");
	auto app = QGuiApplication(argc, argv);
	if (argc != 2) {
		Fail("usage: render_art <manifest>");
		return 1;
	}
	auto manifest = QFile(QString::fromLocal8Bit(argv[1]));
	if (!manifest.open(QIODevice::ReadOnly | QIODevice::Text)) {
		Fail("cannot read the manifest");
		return 1;
	}
	auto stream = QTextStream(&manifest);
	while (!stream.atEnd()) {
		const auto line = stream.readLine().trimmed();
		auto job = Job();
		if (!line.isEmpty() && !(Parse(line, job) && Run(job))) {
			return 1;
		}
	}
	return 0;
}
