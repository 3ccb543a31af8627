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

    // Every frame of the picture, rebuilt: a still picture is a sequence of one.
    struct Frames
    {
        std::vector<GridPtr> grids;
        std::vector<MaskPtr> masks;
    };
    using FramesPtr = std::shared_ptr<const Frames>;

    struct Snapshot
    {
        GridPtr grid; // the first frame's
        MaskPtr mask;
        int version = 0;
        FramesPtr frames; // null with no picture
    };

    static constexpr int retiredCapacity = 64;

    MaskPublication() { retiredMasks.reserve(retiredCapacity); }

    // The worker.
    void publish(GridPtr grid, MaskPtr mask);
    void publish(FramesPtr frames);

    // Any thread but the audio thread.
    Snapshot snapshot() const;

    // Audio thread: swaps in the newest frames when there are new ones and the slot is free.
    void pickUpNewFrames(FramesPtr& current, int& currentVersion) noexcept;

private:
    juce::SpinLock maskSlotLock;
    FramesPtr publishedFrames;
    std::vector<FramesPtr> retiredMasks;
    std::atomic<int> publishedVersion{0};
};
