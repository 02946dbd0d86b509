/*
 * Passes calls on to a database object that lives on a queue of its own. A call packs its
 * arguments into a task and returns without waiting, so results come back through the done
 * callbacks; sync is the exception and blocks. Statistics are subscribed to on the database's
 * queue and handed over to the main thread.
 */
#include "storage/cache/storage_cache_database.h"

#include "crl/crl_main_queue.h"
#include "rpl/lifetime.h"
#include "storage/cache/storage_cache_database_object.h"

#include <QtCore/QSemaphore>

#include <memory>

namespace Storage::Cache {

Database::Database(
	const QString &path,
	const Settings &settings,
	details::Clock clock)
: _wrapped(path, settings, std::move(clock)) {
}

Database::~Database() = default;

void Database::reconfigure(const Settings &settings) {
	// The settings are copied, because the task may run after the caller's reference is gone.
	_wrapped.async([settings](Implementation &unwrapped) {
		unwrapped.reconfigure(settings);
	});
}

void Database::updateSettings(const SettingsUpdate &update) {
	_wrapped.async([update](Implementation &unwrapped) {
		unwrapped.updateSettings(update);
	});
}

void Database::open(
		EncryptionKey &&key,
		base::unique_function<void(Error)> &&done) {
	// The task owns the key and the callback from here on. It is mutable so that both can be moved
	// once more into the implementation.
	_wrapped.async([
		key = std::move(key),
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.open(std::move(key), std::move(done));
	});
}

void Database::close(base::unique_function<void()> &&done) {
	_wrapped.async([done = std::move(done)](
			Implementation &unwrapped) mutable {
		unwrapped.close(std::move(done));
	});
}

void Database::waitForCleaner(base::unique_function<void()> &&done) {
	_wrapped.async([done = std::move(done)](
			Implementation &unwrapped) mutable {
		unwrapped.waitForCleaner(std::move(done));
	});
}

void Database::put(
		const Key &key,
		QByteArray &&value,
		base::unique_function<void(Error)> &&done) {
	// A value given without a tag gets tag 0.
	put(key, TaggedValue(std::move(value), 0), std::move(done));
}

void Database::put(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done) {
	_wrapped.async([
		key,
		value = std::move(value),
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.put(key, std::move(value), std::move(done));
	});
}

void Database::putIfEmpty(
		const Key &key,
		QByteArray &&value,
		base::unique_function<void(Error)> &&done) {
	putIfEmpty(key, TaggedValue(std::move(value), 0), std::move(done));
}

void Database::putIfEmpty(
		const Key &key,
		TaggedValue &&value,
		base::unique_function<void(Error)> &&done) {
	_wrapped.async([
		key,
		value = std::move(value),
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.putIfEmpty(key, std::move(value), std::move(done));
	});
}

void Database::get(
		const Key &key,
		base::unique_function<void(QByteArray&&)> &&done) {
	// An empty callback is passed on as null. Wrapped in the lambda below it would look set to the
	// implementation, and the lambda would call an empty function.
	if (!done) {
		getWithTag(key, nullptr);
		return;
	}
	getWithTag(key, [done = std::move(done)](TaggedValue &&value) mutable {
		done(std::move(value.bytes));
	});
}

void Database::getWithTag(
		const Key &key,
		base::unique_function<void(TaggedValue&&)> &&done) {
	_wrapped.async([
		key,
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.get(key, std::move(done));
	});
}

void Database::getWithSizes(
		const Key &key,
		std::vector<Key> &&keys,
		base::unique_function<void(QByteArray&&, std::vector<int>&&)> &&done) {
	_wrapped.async([
		key,
		keys = std::move(keys),
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.getWithSizes(key, std::move(keys), std::move(done));
	});
}

void Database::remove(
		const Key &key,
		base::unique_function<void(Error)> &&done) {
	_wrapped.async([
		key,
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.remove(key, std::move(done));
	});
}

void Database::copyIfEmpty(
		const Key &from,
		const Key &to,
		base::unique_function<void(Error)> &&done) {
	_wrapped.async([
		from,
		to,
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.copyIfEmpty(from, to, std::move(done));
	});
}

void Database::moveIfEmpty(
		const Key &from,
		const Key &to,
		base::unique_function<void(Error)> &&done) {
	_wrapped.async([
		from,
		to,
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.moveIfEmpty(from, to, std::move(done));
	});
}

rpl::producer<details::Stats> Database::statsOnMain() {
	// The reference is weak, so a producer that is kept for long doesn't keep the database alive.
	return [weak = _wrapped.weak()](auto consumer) {
		// The subscription lives on the database's queue; the consumer
		// lives on the main thread.
		auto lifetime = std::make_shared<rpl::lifetime>();
		// The shared lifetime is created here, but it is filled and destroyed in tasks on the
		// database's queue, so the two don't happen at the same time.
		weak.with([=](Implementation &unwrapped) {
			unwrapped.stats(
			) | rpl::start_with_next_done([=](details::Stats &&stats) {
				// Values and done both go through the main queue, which keeps done behind the
				// values sent before it.
				crl::on_main([=, stats = std::move(stats)]() mutable {
					consumer.put_next(std::move(stats));
				});
			}, [=] {
				crl::on_main([=] {
					consumer.put_done();
				});
			}, *lifetime);
		});
		return rpl::lifetime([=] {
			// This task is queued behind the one that subscribes, so a subscription ended right
			// after its start is still found and destroyed.
			weak.with([=](Implementation &) {
				lifetime->destroy();
			});
		});
	};
}

void Database::clear(base::unique_function<void(Error)> &&done) {
	_wrapped.async([done = std::move(done)](
			Implementation &unwrapped) mutable {
		unwrapped.clear(std::move(done));
	});
}

void Database::clearByTag(
		std::uint8_t tag,
		base::unique_function<void(Error)> &&done) {
	_wrapped.async([
		tag,
		done = std::move(done)
	](Implementation &unwrapped) mutable {
		unwrapped.clearByTag(tag, std::move(done));
	});
}

void Database::sync() {
	auto semaphore = QSemaphore();
	// The release runs after the tasks queued before it, so those have run when sync returns.
	// Called on the database's own queue, sync would wait forever, because the releasing task
	// could not start.
	_wrapped.async([&](Implementation &) {
		semaphore.release();
	});
	semaphore.acquire();
}

} // namespace Storage::Cache
