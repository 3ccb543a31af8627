#pragma once

#include <cstddef>

// Counts the calls the calling thread makes to the pthread mutex and condition-variable primitives while a
// scope is alive. Every blocking primitive of JUCE and the standard library on Linux comes down to these.
class LockCounter
{
public:
    LockCounter();
    ~LockCounter();

    size_t mutexLocks() const;     // pthread_mutex_lock
    size_t mutexTryLocks() const;  // pthread_mutex_trylock
    size_t conditionCalls() const; // pthread_cond_signal, _broadcast, _wait, _timedwait
};
