#include "workbook_support.h"

#include "Data/data_excel_document.h"

#include <QtCore/QFile>

#include <algorithm>

#include <zip.h>

namespace fuzz {

void ReadBook(const QString &path) {
	// Rows are taken one at a time, as the binding takes the row of each
	// label: the first and the last of a sheet here. Every cell of the
	// range would be 16 million lookups for a book of 2 KiB that claims
	// 65,536 rows of 256 columns and holds a few texts.
	constexpr auto kEnds = 256;
	auto document = Data::DataExcelDocument(path);
	const auto count = std::min(
		document.sheets.size(),
		document.sheetNames.size());
	for (auto i = 0; i != int(count); ++i) {
		auto &sheet = document.sheetData(i);
		(void)document.sheetName(i);
		const auto rows = sheet.tableRows();
		for (auto r = 0; r != rows; ++r) {
			if (r == kEnds && rows > 2 * kEnds) {
				r = rows - kEnds;
			}
			for (const auto &text : sheet.rowData(r)) {
				(void)text.size();
			}
			(void)sheet.cell(r, sheet.colCount - 1).size();
		}
	}
}

std::vector<ZipPart> ReadZip(const QString &path) {
	auto result = std::vector<ZipPart>();
	auto error = 0;
	const auto name = QFile::encodeName(path);
	const auto archive = zip_open(name.constData(), ZIP_RDONLY, &error);
	if (!archive) {
		return result;
	}
	const auto count = zip_get_num_entries(archive, 0);
	for (auto i = zip_int64_t(0); i < count; ++i) {
		auto stat = zip_stat_t();
		if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0) {
			continue;
		}
		const auto file = zip_fopen_index(archive, zip_uint64_t(i), 0);
		if (!file) {
			continue;
		}
		auto data = QByteArray(int(stat.size), Qt::Uninitialized);
		const auto read = zip_fread(file, data.data(), stat.size);
		zip_fclose(file);
		if (read == zip_int64_t(stat.size)) {
			result.push_back({ QString::fromUtf8(stat.name), data });
		}
	}
	zip_discard(archive);
	return result;
}

bool WriteZip(const QString &path, const std::vector<ZipPart> &parts) {
	auto error = 0;
	const auto name = QFile::encodeName(path);
	const auto archive = zip_open(name.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
	if (!archive) {
		return false;
	}
	for (const auto &part : parts) {
		const auto source = zip_source_buffer(
			archive,
			part.data.constData(),
			zip_uint64_t(part.data.size()),
			0);
		if (!source) {
			zip_discard(archive);
			return false;
		}
		const auto utf8 = part.name.toUtf8();
		if (zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
			zip_source_free(source);
			zip_discard(archive);
			return false;
		}
	}
	return zip_close(archive) == 0;
}

} // namespace fuzz
