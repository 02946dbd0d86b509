#pragma once

#include "dialogs/dialog_content.h"
#include "gsl/gsl"
#include "rpl/event_stream.h"
#include "rpl/producer.h"
#include "ui/widgets/abstract_button.h"

#include <functional>
#include <memory>
#include <vector>

namespace Graphics {
class View;
} // namespace Graphics

namespace Ui {
class Label;
} // namespace Ui

namespace Dialog {

class Orientation;

// Keeps exactly one of its tiles selected, like radio buttons.
struct Group {
	int value = 0;
	bool hasValue = false;
	std::function<void(int)> changed;
	std::vector<Orientation*> tiles;

	void setValue(int v);
};

// A picture tile of one print direction: a sample label with the product
// word, the direction's name and a selection ring.
class Orientation final : public Ui::AbstractButton {
public:
	Orientation(
		QWidget *parent,
		bool horizontal,
		std::shared_ptr<Group> group,
		int value);
	~Orientation();

	void setChecked(bool checked) override;
	[[nodiscard]] bool isChecked() const override;
	[[nodiscard]] rpl::producer<bool> checkedChanges() const;

	[[nodiscard]] int value() const {
		return _value;
	}

protected:
	void paintEvent(QPaintEvent *e) override;
	void onStateChanged(State was, StateChangeSource source) override;

private:
	bool _horizontal = true;
	bool _checked = false;
	std::shared_ptr<Group> _group;
	int _value = 0;
	rpl::event_stream<bool> _checkedEvents;

};

// Shows the label size of a document and lets the user choose its print
// direction; OK writes it into the document's header.
class Label final : public Content {
public:
	Label(gsl::not_null<Graphics::View*> view, QWidget *parent);
	~Label();

	[[nodiscard]] Orientation *horizontalTile() const {
		return _horizontal;
	}
	[[nodiscard]] Orientation *verticalTile() const {
		return _vertical;
	}
	[[nodiscard]] const std::shared_ptr<Group> &group() const {
		return _group;
	}
	[[nodiscard]] Ui::Label *sizeLabel() const {
		return _size;
	}

	void apply();

protected:
	void resizeEvent(QResizeEvent *e) override;
	void prepare() override;

private:
	gsl::not_null<Graphics::View*> _view;
	Ui::Label *_info = nullptr;
	Ui::Label *_size = nullptr;
	Ui::Label *_orientation = nullptr;
	std::shared_ptr<Group> _group;
	Orientation *_horizontal = nullptr;
	Orientation *_vertical = nullptr;

};

} // namespace Dialog
