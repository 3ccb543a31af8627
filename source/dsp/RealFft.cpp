#include "RealFft.h"

#include "CacheLineVector.h"

#include <fftw3.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>

// Generated from resources/fft-wisdom.txt.
extern const char* const tessarineFftWisdom;

namespace
{
// FFTW's planner shares tables between plans and is not thread-safe; instances may be built on any thread.
std::mutex& plannerMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Plans alive, guarded by the planner mutex. When the last one goes, FFTW's planner tables are freed: a host
// that removes every instance and unloads the module must not be left holding them.
int livePlans = 0;

// Planning the transforms afresh in every process was most of a short render's start-up; with FFTW's own
// estimates at hand it takes a tenth of that and yields the same plans. Guarded by the planner mutex.
bool planFromBuiltInWisdom = true;
bool wisdomLoaded = false;
bool wisdomTaken = false;

void loadBuiltInWisdom() noexcept
{
    if (wisdomLoaded)
        return;
    wisdomLoaded = true;
    // FFTW refuses wisdom from another build of itself as a whole; plans it names that this CPU cannot run
    // are planned afresh.
    wisdomTaken = planFromBuiltInWisdom && fftwf_import_wisdom_from_string(tessarineFftWisdom) != 0;
}

struct FreeWithFftw
{
    void operator()(char* text) const noexcept { std::free(text); }
};

std::string takeText(char* text)
{
    const std::unique_ptr<char, FreeWithFftw> owned(text);
    return owned != nullptr ? std::string(owned.get()) : std::string();
}

float* allocateFloats(size_t count) noexcept
{
    return static_cast<float*>(
        ::operator new(sizeof(float) * count, CacheLineAllocator<float>::alignment, std::nothrow));
}

fftwf_complex* asComplex(float* interleaved) noexcept
{
    return reinterpret_cast<fftwf_complex*>(interleaved);
}
} // namespace

RealFft::RealFft(int order) : size(1 << std::clamp(order, 1, 24))
{
    const auto numBinFloats = static_cast<size_t>(2 * getNumBins());

    const std::lock_guard<std::mutex> lock(plannerMutex());
    // On cache lines rather than fftwf_malloc's 32 bytes, for the callers' widest loops over them. FFTW plans
    // the same either way: it asks only for its own SIMD alignment, which this also meets.
    timeData = allocateFloats(static_cast<size_t>(size));
    binData = allocateFloats(numBinFloats);
    loadBuiltInWisdom();

    // FFTW_ESTIMATE builds quickly, is deterministic and leaves the arrays alone. The inverse may scribble
    // over its input, which inverse() documents.
    if (timeData != nullptr && binData != nullptr)
    {
        forwardPlan = fftwf_plan_dft_r2c_1d(size, timeData, asComplex(binData), FFTW_ESTIMATE);
        inversePlan =
            fftwf_plan_dft_c2r_1d(size, asComplex(binData), timeData, FFTW_ESTIMATE | FFTW_DESTROY_INPUT);
    }
    if (forwardPlan == nullptr || inversePlan == nullptr)
    {
        release();
        throw std::bad_alloc();
    }

    ++livePlans;
    std::fill(timeData, timeData + size, 0.0f);
    std::fill(binData, binData + numBinFloats, 0.0f);
}

RealFft::~RealFft()
{
    const std::lock_guard<std::mutex> lock(plannerMutex());
    release();
    if (--livePlans == 0)
    {
        fftwf_cleanup();
        wisdomLoaded = false;
    }
}

std::string RealFft::describePlans() const
{
    const std::lock_guard<std::mutex> lock(plannerMutex());
    return takeText(fftwf_sprint_plan(forwardPlan)) + "\n" + takeText(fftwf_sprint_plan(inversePlan));
}

void RealFft::startPlanning(bool fromBuiltInWisdom)
{
    const std::lock_guard<std::mutex> lock(plannerMutex());
    fftwf_forget_wisdom();
    planFromBuiltInWisdom = fromBuiltInWisdom;
    wisdomLoaded = false;
    wisdomTaken = false;
}

std::string RealFft::wisdom()
{
    const std::lock_guard<std::mutex> lock(plannerMutex());
    return takeText(fftwf_export_wisdom_to_string());
}

bool RealFft::builtInWisdomTaken()
{
    const std::lock_guard<std::mutex> lock(plannerMutex());
    return wisdomTaken;
}

void RealFft::release() noexcept
{
    if (inversePlan != nullptr)
        fftwf_destroy_plan(inversePlan);
    if (forwardPlan != nullptr)
        fftwf_destroy_plan(forwardPlan);
    ::operator delete(binData, CacheLineAllocator<float>::alignment);
    ::operator delete(timeData, CacheLineAllocator<float>::alignment);
    inversePlan = forwardPlan = nullptr;
    binData = timeData = nullptr;
}

void RealFft::forward() noexcept
{
    fftwf_execute_dft_r2c(forwardPlan, timeData, asComplex(binData));
}

void RealFft::inverseUnscaled() noexcept
{
    fftwf_execute_dft_c2r(inversePlan, asComplex(binData), timeData);
}

void RealFft::inverse() noexcept
{
    inverseUnscaled();

    const auto scale = 1.0f / static_cast<float>(size);
    for (int n = 0; n < size; ++n)
        timeData[n] *= scale;
}
