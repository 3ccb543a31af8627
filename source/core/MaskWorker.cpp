/*
 * Requests raise a counter, and the worker thread rebuilds until the count it has covered catches
 * up.
 */
#include "MaskWorker.h"

MaskWorker::MaskWorker(std::function<void()> rebuild)
    : juce::Thread("Tessarine mask"), rebuildMask(std::move(rebuild))
{
    startThread();
}

MaskWorker::~MaskWorker()
{
    signalThreadShouldExit();
    notify();
    stopThread(2000);
}

void MaskWorker::request() noexcept
{
    requested.fetch_add(1);
}

void MaskWorker::requestAndWake()
{
    request();
    notify();
}

void MaskWorker::run()
{
    while (!threadShouldExit())
    {
        // Read before the rebuild, so a request made during it is not lost: with 5 read here and 7
        // reached by the end, covered becomes 5 and another rebuild follows.
        const auto request = requested.load();
        if (request == covered.load())
        {
            wait(pollIntervalMs);
            continue;
        }
        rebuildMask();
        covered.store(request);
    }
}

bool MaskWorker::waitForRebuilds(int timeoutMs) const
{
    // Requests made after this point do not lengthen the wait.
    const auto target = requested.load();
    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32>(timeoutMs);
    while (covered.load() < target)
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;
        juce::Thread::sleep(1);
    }
    return true;
}
