#include "MaskPublication.h"

void MaskPublication::publish(GridPtr newGrid, MaskPtr newMask)
{
    std::vector<MaskPtr> released;
    {
        const juce::SpinLock::ScopedLockType lock(maskSlotLock);
        released.swap(retiredMasks);
        retiredMasks.reserve(retiredCapacity);
        publishedGrid = std::move(newGrid);
        publishedMask = std::move(newMask);
        publishedVersion.fetch_add(1);
    }
    released.clear();
}

MaskPublication::Snapshot MaskPublication::snapshot() const
{
    const juce::SpinLock::ScopedLockType lock(maskSlotLock);
    return {publishedGrid, publishedMask, publishedVersion.load()};
}

void MaskPublication::pickUpNewMask(MaskPtr& current, int& currentVersion) noexcept
{
    if (publishedVersion.load() == currentVersion)
        return;

    const juce::SpinLock::ScopedTryLockType lock(maskSlotLock);
    if (!lock.isLocked())
        return;

    if (current != nullptr && retiredMasks.size() < retiredMasks.capacity())
        retiredMasks.push_back(std::move(current));
    current = publishedMask;
    currentVersion = publishedVersion.load();
}
