#pragma once

#include "panels/page_items.h"

#include <QtCore/QHash>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <optional>

namespace Graphics::Item {
class Text;
} // namespace Graphics::Item

namespace RightBar {

class FontProperty;
class Page;
class PropertyChange;
class TextProperty;

// The wiring of the text block's style controls to the bound texts that
// the text, address and time pages share: each edit records its usage
// event and becomes one converter call for the unlocked elements; the
// font preview; the refresh after undo and redo. The pages differ in the
// options and in which element they show.
class TextStyleEditor final {
public:
	struct Options {
		// The element label of the usage events.
		QString element;
		// The family edit starts on a chosen row (text, time) or on the
		// field's text (address).
		bool familyFromIndex = true;
		bool direction = true;
		bool highlight = true;
		bool autoSize = false;
	};

	TextStyleEditor(TextProperty *block, Page *page, Options options);
	~TextStyleEditor();

	void setItems(const QList<Graphics::Item::Text*> &items);
	[[nodiscard]] QList<Graphics::Item::Text*> items() const;
	[[nodiscard]] Graphics::Item::Text *first() const;
	[[nodiscard]] bool isMultiple() const;

	// Fills the style controls from the element, their signals blocked:
	// italic, bold, underline, size, spacings, alignment, family and (when
	// wired) direction.
	void showStyle(Graphics::Item::Text *from);
	void showAlignment(Qt::Alignment alignment);
	void showDirection(int direction);
	// The highlight switch: the element's state, off for a mixed list.
	void showHighlight();
	// The families the elements return to after a preview.
	void resetFamilies();
	// The families of the bound elements, in their order.
	[[nodiscard]] QList<QString> savedFamilies() const;

	// The refresh of the control of a command id from the first element;
	// true when the id was one of the block's.
	bool onUndoCommand(int id);

	// Attaches a font chooser to the family field unless it has one.
	void initFontProperty();
	[[nodiscard]] FontProperty *fontProperty() const;
	[[nodiscard]] bool isPreviewing() const {
		return _previewing;
	}
	void endPreview();

private:
	[[nodiscard]] PropertyChange *change() const;
	void event(const QString &key, const QString &value, const QString &type);
	void connect();
	void styleClicked(int which);
	void sizeChanged(const QString &text);
	void spacingChanged(bool letter, const QString &text);
	void alignClicked(Qt::Alignment alignment);
	void directionClicked(int direction);
	void highlightChanged(bool on);
	void autoSizeChanged(bool on);
	void familyChosen(const QModelIndex &index);
	void familyTyped(const QString &family);
	void applyFamily(const QString &family, int fontId, const QString &url);
	void preview(const QString &family);

	TextProperty *_block = nullptr;
	Page *_page = nullptr;
	const Options _options;
	BoundItems<Graphics::Item::Text> _items;
	// By element id: the family to return to, the edited flag before a
	// preview.
	QHash<quint64, QString> _families;
	QHash<quint64, bool> _editedBeforePreview;
	bool _previewing = false;
	QPointer<FontProperty> _fontProperty;

};

// A size text as a font size; 0 for anything that is not a number above 0.
[[nodiscard]] int ValidFontSize(const QString &text);
// A spacing text as a number; nothing for an empty or incomplete text.
[[nodiscard]] std::optional<double> ValidSpacing(const QString &text);

} // namespace RightBar
