/*
 * Frames pass through one shared pointer guarded by a spin lock, with a version read outside it to
 * see whether anything is new, and frames the audio thread replaces wait in a list that the next
 * publication empties.
 */
#include "MaskPublication.h"

void MaskPublication::publish(GridPtr newGrid, MaskPtr newMask)
{
    if (newMask == nullptr)
        return publish(FramesPtr());
    auto frames = std::make_shared<Frames>();
    frames->grids.push_back(std::move(newGrid));
    frames->masks.push_back(std::move(newMask));
    publish(std::move(frames));
}

void MaskPublication::publish(FramesPtr newFrames)
{
    std::vector<FramesPtr> released;
    {
        const juce::SpinLock::ScopedLockType lock(maskSlotLock);
        released.swap(retiredMasks);
        // The swap leaves a list with no capacity, and the audio thread retires frames only while
        // there is room, since growing the list would allocate.
        retiredMasks.reserve(retiredCapacity);
        publishedFrames = std::move(newFrames);
        publishedVersion.fetch_add(1);
    }
    // Released after the lock is gone, so freeing these frames does not make the audio thread's
    // try-lock fail.
    released.clear();
}

MaskPublication::Snapshot MaskPublication::snapshot() const
{
    const juce::SpinLock::ScopedLockType lock(maskSlotLock);
    Snapshot s;
    s.frames = publishedFrames;
    s.version = publishedVersion.load();
    if (s.frames != nullptr && !s.frames->masks.empty())
    {
        s.grid = s.frames->grids.front();
        s.mask = s.frames->masks.front();
    }
    return s;
}

void MaskPublication::pickUpNewFrames(FramesPtr& current, int& currentVersion) noexcept
{
    if (publishedVersion.load() == currentVersion)
        return;

    const juce::SpinLock::ScopedTryLockType lock(maskSlotLock);
    // The caller's version stays as it was, so its next call tries again.
    if (!lock.isLocked())
        return;

    if (current != nullptr && retiredMasks.size() < retiredMasks.capacity())
        retiredMasks.push_back(std::move(current));
    current = publishedFrames;
    currentVersion = publishedVersion.load();
}
