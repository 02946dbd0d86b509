// Writes the spreadsheet templates that the import list offers: a header
// row and three sample rows, one book per language.

#include "Data/excel_book.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>
#include <vector>

namespace {

// The sheet has to be added before any cell is written. The first failure ends the work without
// save(), so true means that every cell was accepted and the book saved.
bool Write(const QString &path, const std::vector<QStringList> &rows) {
	auto writer = Data::Excel::CreateWriter(Data::Excel::BookKind::Xlsx, path);
	if (!writer || !writer->addSheet(QStringLiteral("Sheet1"))) {
		return false;
	}
	for (auto r = 0; r != int(rows.size()); ++r) {
		for (auto c = 0; c != rows[r].size(); ++c) {
			if (!writer->writeStr(r, c, rows[r][c])) {
				return false;
			}
		}
	}
	return writer->save();
}

} // namespace

int main(int argc, char *argv[]) {
	auto app = QCoreApplication(argc, argv);
	const auto arguments = app.arguments();
	// The program name counts too, so two paths make three arguments. Wrong usage exits with 2, a
	// failed write with 1.
	if (arguments.size() != 3) {
		std::fprintf(stderr, "usage: write_templates <zh.xlsx> <en.xlsx>\n");
		return 2;
	}
	// Prices go in as text, so "2.00" reaches the writer with its zeros.
	const auto zh = std::vector<QStringList>{
		{ QString::fromUtf8("商品名称"), QString::fromUtf8("价格"), QString::fromUtf8("条码") },
		{ QString::fromUtf8("矿泉水"), "2.00", "6901234567892" },
		{ QString::fromUtf8("笔记本"), "5.50", "6901234567908" },
		{ QString::fromUtf8("签字笔"), "1.20", "6901234567915" },
	};
	const auto en = std::vector<QStringList>{
		{ "Product Name", "Price", "Barcode" },
		{ "Mineral Water", "2.00", "6901234567892" },
		{ "Notebook", "5.50", "6901234567908" },
		{ "Gel Pen", "1.20", "6901234567915" },
	};
	// If the first book fails, the second isn't tried; if the second fails, the first stays on
	// disk.
	if (!Write(arguments[1], zh) || !Write(arguments[2], en)) {
		std::fprintf(stderr, "write_templates: a template could not be written\n");
		return 1;
	}
	return 0;
}
