/*
 * Replaces the global operator new and delete, so heap traffic from the code linked against them
 * passes through two helpers, allocate and release. Both helpers count only while the calling
 * thread has a live AllocationCounter. The flag and both counts are thread-local, so threads need
 * no locking and don't disturb each other's numbers. Constructing a counter zeroes the counts and
 * turns counting on; destroying it turns counting off.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
// One flag and not a depth, so use one counter at a time on a thread: an inner scope zeroes the
// outer one's counts and ends its counting.
thread_local bool tracking = false;
thread_local size_t allocationCount = 0;
thread_local size_t releaseCount = 0;

void* allocate(std::size_t size, std::size_t alignment = 0)
{
    // Counted before the memory is obtained, so a request that fails counts too.
    if (tracking)
        ++allocationCount;
    // malloc(0) may return null, which the throwing forms would take for exhaustion.
    if (size == 0)
        size = 1;
    void* p = nullptr;
    // malloc already aligns for max_align_t. aligned_alloc wants a multiple of the alignment: 100
    // bytes at 64 become (100 + 63) / 64 * 64 = 128.
    if (alignment > alignof(std::max_align_t))
        p = std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
    else
        p = std::malloc(size);
    return p;
}

void release(void* p) noexcept
{
    // Deleting null is legal and releases nothing, so it isn't counted.
    if (p == nullptr)
        return;
    if (tracking)
        ++releaseCount;
    // free takes memory from malloc and aligned_alloc alike, so the delete forms can ignore size
    // and alignment.
    std::free(p);
}
} // namespace

AllocationCounter::AllocationCounter()
{
    allocationCount = 0;
    releaseCount = 0;
    tracking = true;
}

AllocationCounter::~AllocationCounter()
{
    tracking = false;
}

size_t AllocationCounter::allocations() const
{
    return allocationCount;
}

size_t AllocationCounter::releases() const
{
    return releaseCount;
}

void* operator new(std::size_t size)
{
    if (auto* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    if (auto* p = allocate(size))
        return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return allocate(size);
}
void* operator new(std::size_t size, std::align_val_t a)
{
    if (auto* p = allocate(size, static_cast<std::size_t>(a)))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t a)
{
    if (auto* p = allocate(size, static_cast<std::size_t>(a)))
        return p;
    throw std::bad_alloc();
}
// Every form, or a form left to the runtime allocates where ours frees (the sanitizers call that a mismatch).
void* operator new(std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
void* operator new[](std::size_t size, std::align_val_t a, const std::nothrow_t&) noexcept
{
    return allocate(size, static_cast<std::size_t>(a));
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept
{
    release(p);
}
void operator delete(void* p) noexcept
{
    release(p);
}
void operator delete[](void* p) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::align_val_t) noexcept
{
    release(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept
{
    release(p);
}
