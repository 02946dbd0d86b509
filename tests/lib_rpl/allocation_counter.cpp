/*
 * Replaces the global operator new and delete of the program and counts allocations on a thread
 * while an AllocationCounter is active there. The new forms go through two helpers, which count
 * and then call malloc or aligned_alloc. The flag and the count belong to the thread, not to the
 * object, so use one counter at a time per thread.
 */
#include "allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool Counting = false;
thread_local std::size_t Count = 0;

void *Allocate(std::size_t size) {
	if (Counting) {
		++Count;
	}
	// malloc(0) may return null, which would look like a failure, so an empty request takes one
	// byte.
	if (const auto result = std::malloc(size ? size : 1)) {
		return result;
	}
	throw std::bad_alloc();
}

void *AllocateAligned(std::size_t size, std::align_val_t align) {
	if (Counting) {
		++Count;
	}
	const auto alignment = static_cast<std::size_t>(align);
	// Rounds up to a multiple of the alignment for aligned_alloc: size 20 with alignment 16 gives
	// 35 / 16 * 16 = 32, and size 0 gives 16.
	const auto rounded = ((size ? size : 1) + alignment - 1)
		/ alignment
		* alignment;
	if (const auto result = std::aligned_alloc(alignment, rounded)) {
		return result;
	}
	throw std::bad_alloc();
}

} // namespace

void *operator new(std::size_t size) {
	return Allocate(size);
}
void *operator new[](std::size_t size) {
	return Allocate(size);
}
// An exception leaving a noexcept function would end the program, so a failure becomes null here.
void *operator new(std::size_t size, const std::nothrow_t &) noexcept {
	try {
		return Allocate(size);
	} catch (...) {
		return nullptr;
	}
}
void *operator new[](std::size_t size, const std::nothrow_t &) noexcept {
	try {
		return Allocate(size);
	} catch (...) {
		return nullptr;
	}
}
void *operator new(std::size_t size, std::align_val_t align) {
	return AllocateAligned(size, align);
}
void *operator new[](std::size_t size, std::align_val_t align) {
	return AllocateAligned(size, align);
}
// free() accepts memory from both malloc and aligned_alloc, so all delete forms can ignore size
// and alignment.
void operator delete(void *pointer) noexcept {
	std::free(pointer);
}
void operator delete[](void *pointer) noexcept {
	std::free(pointer);
}
void operator delete(void *pointer, std::size_t) noexcept {
	std::free(pointer);
}
void operator delete[](void *pointer, std::size_t) noexcept {
	std::free(pointer);
}
void operator delete(void *pointer, std::align_val_t) noexcept {
	std::free(pointer);
}
void operator delete[](void *pointer, std::align_val_t) noexcept {
	std::free(pointer);
}
void operator delete(void *pointer, std::size_t, std::align_val_t) noexcept {
	std::free(pointer);
}
void operator delete[](void *pointer, std::size_t, std::align_val_t) noexcept {
	std::free(pointer);
}

namespace test {

AllocationCounter::AllocationCounter() {
	Count = 0;
	Counting = true;
}

AllocationCounter::~AllocationCounter() {
	Counting = false;
}

std::size_t AllocationCounter::count() const {
	return Count;
}

} // namespace test
