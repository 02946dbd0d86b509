/*
 * Pushes swap entries onto the head of a linked chain, newest first, and process() detaches the
 * whole chain at once, reverses it and runs it. Calls pushed meanwhile form a new chain for the
 * next run.
 */
#include "crl/crl_list.h"

namespace crl::details {

// On the heap because process() still reads the flag after a call has destroyed the list.
list::list() : _alive(new bool(true)) {
}

list::~list() {
	FreeChain(_head.exchange(nullptr));
	if (_processing) {
		// A call of the running batch destroys us: process() sees the flag
		// and frees it.
		*_alive = false;
	} else {
		delete _alive;
	}
}

bool list::push_entry(BasicEntry *entry) {
	auto expected = static_cast<BasicEntry*>(nullptr);
	while (!_head.compare_exchange_weak(expected, entry)) {
		entry->next = expected;
	}
	return (expected == nullptr);
}

bool list::empty() const {
	return _head.load() == nullptr;
}

bool list::process() {
	auto entry = _head.exchange(nullptr);
	if (!entry) {
		return true;
	}
	const auto alive = _alive;
	if (entry->next) {
		entry = ReverseList(entry, entry->next);
	}
	_processing = true;
	while (entry) {
		// Read before the call, which frees the entry.
		const auto next = entry->next;
		entry->process(entry, true);
		if (!*alive) {
			delete alive;
			FreeChain(next);
			return false;
		}
		entry = next;
	}
	_processing = false;
	return true;
}

// Pushes A, B, C arrive as C, B, A and leave as A, B, C.
list::BasicEntry *list::ReverseList(BasicEntry *first, BasicEntry *second) {
	first->next = nullptr;
	while (second) {
		const auto next = second->next;
		second->next = first;
		first = second;
		second = next;
	}
	return first;
}

void list::FreeChain(BasicEntry *entry) {
	while (entry) {
		const auto next = entry->next;
		entry->process(entry, false);
		entry = next;
	}
}

} // namespace crl::details
