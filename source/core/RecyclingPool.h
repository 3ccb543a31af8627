#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// Objects handed out through shared pointers and taken back once nobody else holds them, so a producer that
// keeps publishing new ones reuses warm memory instead of allocating afresh. Only one thread may acquire;
// any thread may hold and drop what it got, and dropping never frees a pooled object.
template <typename T> class RecyclingPool
{
public:
    static constexpr size_t capacity = 8;

    RecyclingPool() { entries.reserve(capacity); }

    // An object no one else holds, with whatever its last user left in it; a new one when all are in use
    // (pooled while there is room, otherwise it is freed by its last holder as usual).
    std::shared_ptr<T> acquire()
    {
        for (const auto& entry : entries)
            if (entry.use_count() == 1)
            {
                // Only this pool can hand out a new reference, so a count of one cannot rise under us; the
                // fence orders our writes after the last holder's reads, which its release decrement ended.
                std::atomic_thread_fence(std::memory_order_acquire);
                return entry;
            }

        auto fresh = std::make_shared<T>();
        if (entries.size() < capacity)
            entries.push_back(fresh);
        return fresh;
    }

private:
    std::vector<std::shared_ptr<T>> entries;
};
