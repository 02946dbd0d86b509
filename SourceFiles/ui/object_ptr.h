#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <type_traits>
#include <utility>

// Owns a Qt object until a Qt parent takes it: the object is deleted with
// the pointer only if it still exists and has no parent by then. Reads
// null once the object is gone.
template <typename Object>
class object_ptr {
public:
	object_ptr(std::nullptr_t = nullptr) noexcept {
	}

	explicit object_ptr(Object *value) noexcept : _object(value) {
	}

	object_ptr(const object_ptr &other) = delete;
	object_ptr &operator=(const object_ptr &other) = delete;

	object_ptr(object_ptr &&other) noexcept
	: _object(std::exchange(other._object, nullptr)) {
	}
	object_ptr &operator=(object_ptr &&other) noexcept {
		if (this != &other) {
			destroyUnparented();
			_object = std::exchange(other._object, nullptr);
		}
		return *this;
	}

	template <
		typename Other,
		typename = std::enable_if_t<std::is_base_of_v<Object, Other>>>
	object_ptr(object_ptr<Other> &&other) noexcept
	: _object(static_cast<Object*>(other.release())) {
	}

	object_ptr &operator=(std::nullptr_t) noexcept {
		destroyUnparented();
		_object = nullptr;
		return *this;
	}

	~object_ptr() {
		destroyUnparented();
	}

	Object *data() const noexcept {
		return _object.data();
	}
	Object *get() const noexcept {
		return data();
	}
	Object *operator->() const noexcept {
		return data();
	}
	Object &operator*() const noexcept {
		return *data();
	}
	explicit operator bool() const noexcept {
		return !_object.isNull();
	}
	operator Object*() const noexcept {
		return data();
	}

	// Gives the object up without deleting it.
	Object *release() noexcept {
		const auto result = _object.data();
		_object = nullptr;
		return result;
	}

	// Deletes the object at once if it still exists.
	void destroy() noexcept {
		delete release();
	}

private:
	void destroyUnparented() noexcept {
		if (const auto object = release(); object && !object->parent()) {
			delete object;
		}
	}

	QPointer<Object> _object;

};
