#pragma once

#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>

#include <optional>
#include <string>

namespace test {

// What a reader program (zbarimg, dmtxread) prints for an image saved as
// PNG, its line ends cut; nothing when the program is not installed.
inline std::optional<std::string> ReadWithTool(
		const QString &tool,
		const QStringList &arguments,
		const QImage &image) {
	const auto program = QStandardPaths::findExecutable(tool);
	if (program.isEmpty()) {
		return std::nullopt;
	}
	auto folder = QTemporaryDir();
	const auto path = folder.filePath("image.png");
	if (!image.save(path)) {
		return std::string("(not saved)");
	}
	auto process = QProcess();
	process.start(program, arguments + QStringList{ path });
	process.waitForFinished(-1);
	auto output = process.readAllStandardOutput();
	while (output.endsWith('\n') || output.endsWith('\r')) {
		output.chop(1);
	}
	return output.toStdString();
}

} // namespace test
