// The check of a downloaded update package (a private copy hashed, its
// control and data archives streamed out of dpkg-deb and read as they
// come, every file against its md5 sum) next to one SHA-256 pass
// over the same 100 MiB file, the least a checksum check would cost.
#include "dialogs/guide/update_package.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Both benchmarks read the same package, which Shared() builds at its first call, before the
// timing loops. One runs the full package check and the other a bare SHA-256 pass, and each
// reports bytes by the size of the package file, so their rates compare directly. A failure while
// building the package ends the process.
constexpr auto kPayload = qint64(100) * 1024 * 1024;
// Written into the control file and given to ExpectedFor, so the package and the expectation
// agree.
constexpr auto kVersion = "1.9.1";

// A package of one 100 MiB file of noise, stored uncompressed so that the
// package itself is 100 MiB.
class Package {
public:
	Package() {
		const auto root = _dir.filePath("root");
		const auto files = QString("opt/apps/%1/files")
			.arg(QString::fromUtf8(KORVID_PACKAGE_ID));
		// The layout dpkg-deb builds from: DEBIAN holds the control data, the rest of the tree is
		// installed content.
		QDir().mkpath(root + "/DEBIAN");
		QDir().mkpath(root + '/' + files);
		// Fed with the chunks as they are written, which spares a second read of the payload.
		auto md5 = QCryptographicHash(QCryptographicHash::Md5);
		{
			auto file = QFile(root + '/' + files + "/korvid");
			if (!file.open(QIODevice::WriteOnly)) {
				Fail("cannot write the payload");
			}
			// Left uninitialised because the loop below overwrites it in full: 1 MiB is a multiple
			// of 8, and 100 such chunks make the payload exactly.
			auto chunk = QByteArray(1024 * 1024, Qt::Uninitialized);
			// The state must not be zero, since xorshift would then yield zeros forever. A fixed
			// start gives the same bytes in each run.
			auto state = quint64(0x9E3779B97F4A7C15ULL);
			for (auto written = qint64(); written < kPayload; written += chunk.size()) {
				for (auto i = 0; i < chunk.size(); i += 8) {
					state ^= state << 13;
					state ^= state >> 7;
					state ^= state << 17;
					std::memcpy(chunk.data() + i, &state, 8);
				}
				md5.addData(chunk);
				file.write(chunk);
			}
		}
		{
			auto control = QFile(root + "/DEBIAN/control");
			if (!control.open(QIODevice::WriteOnly)) {
				Fail("cannot write the control file");
			}
			control.write(QString(
				"Package: %1\nVersion: %2\nArchitecture: all\n"
				"Maintainer: Korvid <support@korvid.example>\n"
				"Description: Label design\n").arg(
					QString::fromUtf8(KORVID_PACKAGE_ID),
					kVersion).toUtf8());
		}
		{
			auto sums = QFile(root + "/DEBIAN/md5sums");
			if (!sums.open(QIODevice::WriteOnly)) {
				Fail("cannot write the sums");
			}
			// The md5sums format: hex digest, two spaces, then the path relative to the package
			// root without a leading slash. The file closes with its block, so dpkg-deb reads it
			// complete.
			sums.write(md5.result().toHex() + "  " + files.toUtf8() + "/korvid\n");
		}
		_path = _dir.filePath("korvid.deb");
		auto process = QProcess();
		// Root ownership is recorded without running as root. A dpkg-deb that cannot start also
		// makes waitForFinished return false.
		process.start("dpkg-deb", { "--root-owner-group", "-Znone", "--build", root, _path });
		if (!process.waitForFinished(300000) || process.exitCode() != 0) {
			Fail("dpkg-deb failed");
		}
		// The tree holds a second copy of the payload that is no longer needed.
		QDir(root).removeRecursively();
	}

	[[nodiscard]] QString path() const {
		return _path;
	}

private:
	[[noreturn]] static void Fail(const char *what) {
		std::fprintf(stderr, "bench_dialogs_guide: %s\n", what);
		std::exit(1);
	}

	// Removes the package with itself; as part of the static in Shared() it lasts until the
	// process exits.
	QTemporaryDir _dir;
	QString _path;

};

Package &Shared() {
	static auto result = Package();
	return result;
}

void CheckPackage100MiB(benchmark::State &state) {
	const auto path = Shared().path();
	const auto expected = Dialog::UpdatePackage::ExpectedFor(kVersion);
	for (auto _ : state) {
		const auto result = Dialog::UpdatePackage::CheckPackage(path, expected);
		if (result != Dialog::UpdatePackage::Failure::None) {
			state.SkipWithError("the package failed its check");
		}
	}
	state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(CheckPackage100MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

void Sha256Pass100MiB(benchmark::State &state) {
	const auto path = Shared().path();
	for (auto _ : state) {
		// Opened anew for each iteration, because hashing leaves the position at the end of the
		// file.
		auto file = QFile(path);
		if (!file.open(QIODevice::ReadOnly)) {
			state.SkipWithError("cannot read the package");
			break;
		}
		auto hash = QCryptographicHash(QCryptographicHash::Sha256);
		hash.addData(&file);
		benchmark::DoNotOptimize(hash.result());
	}
	state.SetBytesProcessed(state.iterations() * QFileInfo(path).size());
}
BENCHMARK(Sha256Pass100MiB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char *argv[]) {
	auto app = QCoreApplication(argc, argv);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
