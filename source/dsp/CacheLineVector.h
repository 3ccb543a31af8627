#pragma once

#include <cstddef>
#include <new>
#include <vector>

// A vector whose data starts on a 64-byte boundary: the widest vector loads (AVX-512) then never straddle
// two cache lines, which costs a loop over such arrays a third of its speed.
template <typename T> struct CacheLineAllocator
{
    using value_type = T;
    static constexpr std::align_val_t alignment{64};

    CacheLineAllocator() noexcept = default;
    template <typename U> CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), alignment)); }
    void deallocate(T* p, std::size_t) noexcept { ::operator delete(p, alignment); }

    template <typename U> bool operator==(const CacheLineAllocator<U>&) const noexcept { return true; }
    template <typename U> bool operator!=(const CacheLineAllocator<U>&) const noexcept { return false; }
};

template <typename T> using CacheLineVector = std::vector<T, CacheLineAllocator<T>>;
