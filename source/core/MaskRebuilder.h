#pragma once

#include "RecyclingPool.h"
#include "image/Grid.h"
#include "image/GridScratch.h"
#include "image/Mask.h"
#include "image/Settings.h"

#include <memory>

// The picture-to-mask work of one rebuild. Its grids and masks come from pools, so once warm a rebuild
// allocates nothing and writes into memory that is already mapped: freshly allocated grids cost page faults
// every time the allocator had handed the last ones back to the system. Use from one thread.
class MaskRebuilder
{
public:
    struct Result
    {
        std::shared_ptr<const ImageEngine::Grid> grid;
        std::shared_ptr<const ImageEngine::Mask> mask;
    };

    // The source re-rendered, rearranged and turned into gains.
    Result rebuild(const ImageEngine::Grid& source, const ImageEngine::Settings& settings);

private:
    ImageEngine::Grid treated;
    ImageEngine::GridScratch scratch;
    RecyclingPool<ImageEngine::Grid> grids;
    RecyclingPool<ImageEngine::Mask> masks;
};
