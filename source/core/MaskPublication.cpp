#include "MaskPublication.h"

void MaskPublication::publish(GridPtr newGrid, MaskPtr newMask)
{
    std::vector<MaskPtr> released;
    {
        const juce::SpinLock::ScopedLockType lock(slotLock);
        released.swap(retired);
        retired.reserve(retiredCapacity);
        grid = std::move(newGrid);
        mask = std::move(newMask);
        version.fetch_add(1);
    }
    released.clear();
}

MaskPublication::Snapshot MaskPublication::snapshot() const
{
    const juce::SpinLock::ScopedLockType lock(slotLock);
    return {grid, mask, version.load()};
}

void MaskPublication::pickUp(MaskPtr& current, int& currentVersion) noexcept
{
    if (version.load() == currentVersion)
        return;

    const juce::SpinLock::ScopedTryLockType lock(slotLock);
    if (!lock.isLocked())
        return;

    if (current != nullptr && retired.size() < retired.capacity())
        retired.push_back(std::move(current));
    current = mask;
    currentVersion = version.load();
}
