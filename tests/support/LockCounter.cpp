#include "LockCounter.h"

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>

// The test binary defines the primitives itself, so that its own code, JUCE's (linked into it) and the
// standard library's all call these; each counts and passes the call on to the C library's.
namespace
{
thread_local bool counting = false;
thread_local size_t locks = 0;
thread_local size_t tryLocks = 0;
thread_local size_t conditions = 0;

// Looked up without a function-local static: its guard may itself take a mutex.
template <typename Function> Function next(std::atomic<Function>& cached, const char* name)
{
    auto f = cached.load(std::memory_order_acquire);
    if (f == nullptr)
    {
        // The condition variables have an old ABI beside the current one; ask for the current one.
        auto* symbol = dlvsym(RTLD_NEXT, name, "GLIBC_2.3.2");
        if (symbol == nullptr)
            symbol = dlsym(RTLD_NEXT, name);
        f = reinterpret_cast<Function>(symbol);
        cached.store(f, std::memory_order_release);
    }
    return f;
}

void count(size_t& counter) noexcept
{
    if (counting)
        ++counter;
}

using MutexFunction = int (*)(pthread_mutex_t*);
using SignalFunction = int (*)(pthread_cond_t*);
using WaitFunction = int (*)(pthread_cond_t*, pthread_mutex_t*);
using TimedWaitFunction = int (*)(pthread_cond_t*, pthread_mutex_t*, const timespec*);
std::atomic<MutexFunction> realLock{nullptr};
std::atomic<MutexFunction> realTryLock{nullptr};
std::atomic<SignalFunction> realSignal{nullptr};
std::atomic<SignalFunction> realBroadcast{nullptr};
std::atomic<WaitFunction> realWait{nullptr};
std::atomic<TimedWaitFunction> realTimedWait{nullptr};
} // namespace

extern "C"
{
    int pthread_mutex_lock(pthread_mutex_t* mutex)
    {
        count(locks);
        return next(realLock, "pthread_mutex_lock")(mutex);
    }

    int pthread_mutex_trylock(pthread_mutex_t* mutex)
    {
        count(tryLocks);
        return next(realTryLock, "pthread_mutex_trylock")(mutex);
    }

    int pthread_cond_signal(pthread_cond_t* condition)
    {
        count(conditions);
        return next(realSignal, "pthread_cond_signal")(condition);
    }

    int pthread_cond_broadcast(pthread_cond_t* condition)
    {
        count(conditions);
        return next(realBroadcast, "pthread_cond_broadcast")(condition);
    }

    int pthread_cond_wait(pthread_cond_t* condition, pthread_mutex_t* mutex)
    {
        count(conditions);
        return next(realWait, "pthread_cond_wait")(condition, mutex);
    }

    int pthread_cond_timedwait(pthread_cond_t* condition, pthread_mutex_t* mutex, const timespec* until)
    {
        count(conditions);
        return next(realTimedWait, "pthread_cond_timedwait")(condition, mutex, until);
    }
}

LockCounter::LockCounter()
{
    locks = 0;
    tryLocks = 0;
    conditions = 0;
    counting = true;
}

LockCounter::~LockCounter()
{
    counting = false;
}

size_t LockCounter::mutexLocks() const
{
    return locks;
}

size_t LockCounter::mutexTryLocks() const
{
    return tryLocks;
}

size_t LockCounter::conditionCalls() const
{
    return conditions;
}
