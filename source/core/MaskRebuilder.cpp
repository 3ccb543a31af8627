/*
 * The treated picture stays in a member grid that each rebuild overwrites, while the distorted
 * grid and the mask made from it leave in the result.
 */
#include "MaskRebuilder.h"

#include "image/Distortions.h"
#include "image/GridConversion.h"
#include "image/Treatments.h"

MaskRebuilder::Result MaskRebuilder::rebuild(const ImageEngine::Grid& source,
                                             const ImageEngine::Settings& settings)
{
    ImageEngine::applyTreatment(source, settings, treated, scratch);
    auto grid = grids.acquire();
    ImageEngine::applyDistortion(treated, settings, *grid, scratch);
    auto mask = masks.acquire();
    ImageEngine::makeMask(*grid, *mask);
    return {std::move(grid), std::move(mask)};
}
