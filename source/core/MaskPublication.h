#pragma once

#include "image/Grid.h"
#include "image/Mask.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

// The hand-over of rebuilt masks from the worker to the audio thread and the editor. The audio thread takes
// a new mask with the one try-lock it ever makes, and never frees one: what it lets go of is retiredMasks
// here and released on the worker's next publication.
class MaskPublication
{
public:
    using GridPtr = std::shared_ptr<const ImageEngine::Grid>;
    using MaskPtr = std::shared_ptr<const ImageEngine::Mask>;

    struct Snapshot
    {
        GridPtr grid;
        MaskPtr mask;
        int version = 0;
    };

    static constexpr int retiredCapacity = 64;

    MaskPublication() { retiredMasks.reserve(retiredCapacity); }

    // The worker.
    void publish(GridPtr grid, MaskPtr mask);

    // Any thread but the audio thread.
    Snapshot snapshot() const;

    // Audio thread: swaps in the newest mask when there is one and the slot is free.
    void pickUpNewMask(MaskPtr& current, int& currentVersion) noexcept;

private:
    juce::SpinLock maskSlotLock;
    GridPtr publishedGrid;
    MaskPtr publishedMask;
    std::vector<MaskPtr> retiredMasks;
    std::atomic<int> publishedVersion{0};
};
