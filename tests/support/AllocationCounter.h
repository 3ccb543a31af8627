#pragma once

#include <cstddef>

// Counts heap allocations and releases made by the calling thread while a scope is alive.
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    size_t allocations() const;
    size_t releases() const;
};
