#pragma once

#include "ui/image/image_gate.h"

#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace Graphics {

class PictureReads;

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
	// Counted as this many bytes, when it is not held yet.
	void hold(const QImage &image, std::int64_t bytes);
	void release(const QImage &image);
	[[nodiscard]] std::int64_t held() const;
	[[nodiscard]] std::int64_t left() const;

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
	struct State;

	explicit PictureBudgetScope(std::shared_ptr<PictureBudget> budget);
	// The scope of a document entered again, for pictures put in place
	// after it was made: what it kept is shared.
	explicit PictureBudgetScope(std::shared_ptr<State> state);
	PictureBudgetScope(const PictureBudgetScope &) = delete;
	PictureBudgetScope &operator=(const PictureBudgetScope &) = delete;
	~PictureBudgetScope();

	// Null outside a scope.
	[[nodiscard]] static std::shared_ptr<PictureBudget> Current();
	[[nodiscard]] static std::shared_ptr<State> CurrentState();

	// What was read for the key in this scope; nothing outside one.
	[[nodiscard]] static std::optional<QImage> Kept(const QString &key);
	static void Keep(const QString &key, QImage picture);

	// A picture file as its headers tell: why it is not read, and its own
	// size (before any turn its metadata asks).
	struct Probed {
		Images::PictureRefusal refusal = Images::PictureRefusal::None;
		QSize size;
	};
	[[nodiscard]] static std::optional<Probed> KeptProbe(const QString &key);
	static void KeepProbe(const QString &key, Probed probe);

	// The document's pictures read side by side before its elements are
	// made; null when none are.
	[[nodiscard]] static PictureReads *Reads();
	static void SetReads(std::shared_ptr<PictureReads> reads);

private:
	std::shared_ptr<State> _state;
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
