#pragma once

#include "Graphics/Item/Command/command_base.h"

#include <utility>

namespace Graphics::Item::Command {

// A command over one state record per element: the records as the caller
// gave them and, beside them, the elements held through guarded pointers,
// so that a destroyed element reads as null and a rebuilt mirror copy is
// followed. The record's own element field is not read again.
template <typename State>
class StateCommand : public Base {
public:
	using StateType = State;

	StateCommand(
		const QList<State> &states,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent)
	: Base(text, scene, std::move(callback), parent)
	, _states(states) {
		_elements.reserve(_states.size());
		for (const auto &state : _states) {
			_elements.push_back(Guard(state.item));
		}
	}

	void updateMirrorItem(const MirrorMap &map) override {
		Remap(_elements, map);
	}
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override {
		return ItemsOf(_elements);
	}

protected:
	// Calls apply(element, state) for every record whose element is alive
	// and of the kind, in list order.
	template <typename Element, typename Apply>
	void forEach(Apply &&apply) const {
		for (auto i = 0; i != _states.size(); ++i) {
			if (const auto element = dynamic_cast<Element*>(_elements[i].data())) {
				apply(element, _states[i]);
			}
		}
	}

	[[nodiscard]] const QList<State> &states() const {
		return _states;
	}

private:
	QList<State> _states;
	QList<ElementPtr> _elements;

};

// A state command of a fixed id; the short constructor gives the id's
// text.
template <typename State, int kId>
class PropertyCommand : public StateCommand<State> {
public:
	PropertyCommand(
		const QList<State> &states,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: StateCommand<State>(states, text, scene, std::move(callback), parent) {
	}
	PropertyCommand(
		const QList<State> &states,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: StateCommand<State>(states, Text(kId), scene, std::move(callback), parent) {
	}

	[[nodiscard]] int id() const override {
		return kId;
	}
};

// A command over an element list with values beside it by index.
class ListCommand : public Base {
public:
	ListCommand(
		const QList<QGraphicsItem*> &items,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent)
	: Base(text, scene, std::move(callback), parent)
	, _elements(Guard(items)) {
	}

	void updateMirrorItem(const MirrorMap &map) override {
		Remap(_elements, map);
	}
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override {
		return ItemsOf(_elements);
	}

protected:
	// Calls apply(element, i) for every element alive and of the kind.
	template <typename Element, typename Apply>
	void forEach(Apply &&apply) const {
		for (auto i = 0; i != _elements.size(); ++i) {
			if (const auto element = dynamic_cast<Element*>(_elements[i].data())) {
				apply(element, i);
			}
		}
	}

	[[nodiscard]] const QList<ElementPtr> &elements() const {
		return _elements;
	}

private:
	QList<ElementPtr> _elements;

};

// A command over one element, held through a guarded pointer.
class ElementCommand : public Base {
public:
	ElementCommand(
		ElementPtr element,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent)
	: Base(text, scene, std::move(callback), parent)
	, _element(std::move(element)) {
	}

	void updateMirrorItem(const MirrorMap &map) override {
		Remap(_element, map);
	}
	[[nodiscard]] QList<QGraphicsItem*> getItems() const override {
		return { ItemOf(_element) };
	}

protected:
	[[nodiscard]] const ElementPtr &element() const {
		return _element;
	}

private:
	ElementPtr _element;

};

// An element list with one value to set on it: each element's own old
// value by index, and the one new value.
struct FormatState {
	QList<QGraphicsItem*> items;
	QList<int> oldFormats;
	int newFormat = 0;
};

// A list command that sets one value on its elements: on redo the new
// value on each, on undo each element's own old value by index (an
// element past the end of the old values keeps what it has).
template <typename Value>
class ValueListCommand : public ListCommand {
public:
	ValueListCommand(
		const QList<QGraphicsItem*> &items,
		QList<Value> oldValues,
		Value newValue,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent)
	: ListCommand(items, text, scene, std::move(callback), parent)
	, _oldValues(std::move(oldValues))
	, _newValue(std::move(newValue)) {
	}

protected:
	// Calls set(element, value) with the value of the direction for every
	// element alive and of the kind.
	template <typename Element, typename Set>
	void setValues(bool redo, Set &&set) const {
		forEach<Element>([&](Element *element, int i) {
			if (redo) {
				set(element, _newValue);
			} else if (i < _oldValues.size()) {
				set(element, _oldValues[i]);
			}
		});
	}

private:
	QList<Value> _oldValues;
	Value _newValue = Value();

};

// A value list command of a fixed id over a FormatState; the short
// constructor gives the id's text.
template <int kId>
class FormatCommand : public ValueListCommand<int> {
public:
	FormatCommand(
		const FormatState &state,
		const QString &text,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: ValueListCommand(
		state.items,
		state.oldFormats,
		state.newFormat,
		text,
		scene,
		std::move(callback),
		parent) {
	}
	FormatCommand(
		const FormatState &state,
		gsl::not_null<Graphics::Scene*> scene,
		Callback callback,
		Base *parent = nullptr)
	: FormatCommand(state, Text(kId), scene, std::move(callback), parent) {
	}

	[[nodiscard]] int id() const override {
		return kId;
	}
};

// The value at the index, or the fallback when the list is shorter.
template <typename Value>
[[nodiscard]] Value ValueAt(const QList<Value> &values, int index, Value fallback = Value()) {
	return (index >= 0 && index < values.size()) ? values[index] : fallback;
}

} // namespace Graphics::Item::Command
