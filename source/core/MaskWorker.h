#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

// The thread that rebuilds the mask after a picture or an image parameter changes. A request is one atomic
// increment, so the audio thread (where hosts may change parameters) can make one without locking; the
// worker notices it within a poll interval. Threads that may block also wake it at once.
class MaskWorker final : private juce::Thread
{
public:
    static constexpr int pollIntervalMs = 10;

    // rebuild runs on the worker, once per batch of requests.
    explicit MaskWorker(std::function<void()> rebuild);
    ~MaskWorker() override;

    void request() noexcept;
    // Not on the audio thread: waking the worker takes a lock.
    void requestAndWake();

    // Blocks until a rebuild that began after every request so far has finished; false on time-out.
    bool waitForRebuilds(int timeoutMs) const;

private:
    void run() override;

    std::function<void()> rebuildMask;
    std::atomic<int> requested{0};
    std::atomic<int> covered{0};
};
