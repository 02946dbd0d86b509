#pragma once

#include <atomic>
#include <memory>
#include <type_traits>
#include <utility>

namespace crl::details {

// A lock-free list of queued calls. Any thread may push; one thread at a
// time runs process().
class list {
public:
	struct BasicEntry;

	// Runs the call when asked to and frees the entry in any case.
	using ProcessEntryMethod = void(*)(BasicEntry *entry, bool call);

	struct BasicEntry {
		explicit BasicEntry(ProcessEntryMethod method) : process(method) {
		}

		BasicEntry *next = nullptr;
		ProcessEntryMethod process = nullptr;
	};

	template <typename Callable>
	struct Entry final : BasicEntry {
		explicit Entry(Callable &&callable)
		: BasicEntry(Process)
		, callable(std::move(callable)) {
		}
		explicit Entry(const Callable &callable)
		: BasicEntry(Process)
		, callable(callable) {
		}

		static void Process(BasicEntry *entry, bool call) {
			const auto owned = std::unique_ptr<Entry>(static_cast<Entry*>(entry));
			if (call) {
				owned->callable();
			}
		}

		Callable callable;
	};

	list();
	list(const list &other) = delete;
	list &operator=(const list &other) = delete;
	~list();

	// True when the list was empty before the push: the owner must wake.
	template <typename Callable>
	bool push_is_first(Callable &&callable) {
		using Type = std::decay_t<Callable>;
		return push_entry(new Entry<Type>(std::forward<Callable>(callable)));
	}
	bool push_entry(BasicEntry *entry);

	[[nodiscard]] bool empty() const;

	// Runs everything queued so far, oldest first. False when one of the
	// calls destroyed the list.
	bool process();

private:
	static BasicEntry *ReverseList(BasicEntry *first, BasicEntry *second);
	static void FreeChain(BasicEntry *entry);

	std::atomic<BasicEntry*> _head = nullptr;
	bool *_alive = nullptr;
	bool _processing = false;

};

} // namespace crl::details
