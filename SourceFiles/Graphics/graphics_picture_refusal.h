#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Graphics {

// Why a picture the user added was not read, in the user's language;
// empty when it was.
[[nodiscard]] QString PictureRefusalText(Images::PictureRefusal refusal);

// What the picture elements of one document hold together: the picture as
// read and its copy converted for printing. The largest picture a label
// prints, 150 x 150 mm at 600 dpi, is 48 MiB and 96 MiB with its copy;
// the budget leaves a third more for the label's other pictures.
inline constexpr auto kDocumentPictureBytes = std::int64_t(128) * 1024 * 1024;

class PictureBudget final {
public:
	explicit PictureBudget(std::int64_t limit = kDocumentPictureBytes);

	// Whether this many bytes more fit.
	[[nodiscard]] bool fits(std::int64_t bytes) const;
	// A picture and its copies that share its pixels are counted once.
	[[nodiscard]] bool holds(const QImage &image) const;
	void hold(const QImage &image);
	void release(const QImage &image);
	[[nodiscard]] std::int64_t held() const;

private:
	struct Held {
		std::int64_t bytes = 0;
		int count = 0;
	};

	std::int64_t _limit = 0;
	std::int64_t _held = 0;
	std::map<qint64, Held> _pictures;

};

// While one lives, the picture elements made from a document on this
// thread share its budget, and elements that read the same picture at
// the same size share what was read.
class PictureBudgetScope final {
public:
	explicit PictureBudgetScope(std::shared_ptr<PictureBudget> budget);
	PictureBudgetScope(const PictureBudgetScope &) = delete;
	PictureBudgetScope &operator=(const PictureBudgetScope &) = delete;
	~PictureBudgetScope();

	// Null outside a scope.
	[[nodiscard]] static std::shared_ptr<PictureBudget> Current();

	// What was read for the key in this scope; nothing outside one.
	[[nodiscard]] static std::optional<QImage> Kept(const QString &key);
	[[nodiscard]] static std::optional<Images::PictureRefusal> KeptRefusal(
		const QString &key);
	static void Keep(const QString &key, QImage picture);
	static void KeepRefusal(const QString &key, Images::PictureRefusal refusal);

private:
	std::shared_ptr<PictureBudget> _budget;
	std::map<QString, QImage> _pictures;
	std::map<QString, Images::PictureRefusal> _refusals;
	PictureBudgetScope *_previous = nullptr;

};

// Why a picture of a document was not read: the pictures before it took
// the document's budget.
[[nodiscard]] QString PictureOverBudgetText();

struct RefusedPicture {
	// The picture's file name as the document names it.
	QString name;
	QString why;
};

// One message naming the pictures of a document that were not read and
// why; empty when none was refused.
[[nodiscard]] QString RefusedPicturesText(
	const std::vector<RefusedPicture> &refused);

} // namespace Graphics
