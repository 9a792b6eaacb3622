/*
 * Replaces the global allocation operators with counting ones built on malloc, aligned_alloc and
 * free. A test arms a thread-local counter with a Scope and reads how many allocations the code
 * under test made on that thread.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// Kept per thread, so allocations made on other threads never count.
thread_local bool counting = false;
thread_local std::size_t allocationCount = 0;

// Counts and allocates; null when out of memory. An alignment of 0 is malloc's own.
void* tryAllocate(std::size_t size, std::size_t alignment = 0) noexcept
{
    if (counting)
        ++allocationCount;
    // A request for 0 bytes still gets a distinct non-null block, as operator new must return.
    if (size == 0)
        size = 1;
    // aligned_alloc wants a size that is a multiple of the alignment, so 10 bytes at 64 round up
    // to (10 + 63) / 64 * 64 = 64.
    return alignment == 0 ? std::malloc(size) : std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    if (void* p = tryAllocate(size, alignment))
        return p;
    // The throwing forms report failure with bad_alloc; the nothrow forms return tryAllocate's
    // null directly.
    throw std::bad_alloc();
}
}

// Every form of the global operators is replaced, so that no allocation made by the library's
// own forms is freed by these (which a sanitizer reports as a mismatch).
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return allocate(size, static_cast<std::size_t>(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return tryAllocate(size); }
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return tryAllocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return tryAllocate(size, static_cast<std::size_t>(a));
}
// Memory from both malloc and aligned_alloc is released with free, so every delete form ignores
// its size and alignment.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept { std::free(p); }

namespace alloccount
{
std::size_t count() { return allocationCount; }

Scope::Scope() : startCount(allocationCount) { counting = true; }
// Disarms the thread outright, so an enclosing Scope counts nothing after a nested one ends.
Scope::~Scope() { counting = false; }
// The thread's total keeps growing across Scopes, so the count taken at construction is
// subtracted.
std::size_t Scope::allocations() const { return allocationCount - startCount; }
}
