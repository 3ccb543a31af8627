#pragma once

#include <vector>

// Loops compiled for wider instruction sets than the build's own, chosen at run time by the CPU. AVX on
// 64-bit Windows needs stack alignment MinGW's GCC does not give, so Windows keeps the plain loops.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__) && !defined(_WIN32)
#define TESSARINE_WIDE_VECTORS 1
#else
#define TESSARINE_WIDE_VECTORS 0
#endif

#if TESSARINE_WIDE_VECTORS
inline bool cpuRunsAvx2() noexcept
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

inline bool cpuRunsAvx512() noexcept
{
    return cpuRunsAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl") &&
           __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512dq");
}

// Appends the sets of loops this CPU runs, narrowest first: for tests that hold each against the plain loops.
template <typename Set>
void appendSetsThisCpuRuns(std::vector<const Set*>& sets, const Set& avx2, const Set& avx512)
{
    if (cpuRunsAvx2())
        sets.push_back(&avx2);
    if (cpuRunsAvx512())
        sets.push_back(&avx512);
}
#endif

// AVX-512 loops that use zmm16-31 leave values there that vzeroupper does not clear, and the plain and AVX
// code that runs next (the FFT among it) was measured up to a fifth slower on an EPYC until they were
// cleared. Only for functions compiled for AVX-512, on the platforms that build them.
#if TESSARINE_WIDE_VECTORS
[[gnu::target("avx512f")]] inline void clearUpperVectorRegisters() noexcept
{
    asm volatile("vpxord %%zmm16, %%zmm16, %%zmm16\n"
                 "vpxord %%zmm17, %%zmm17, %%zmm17\n"
                 "vpxord %%zmm18, %%zmm18, %%zmm18\n"
                 "vpxord %%zmm19, %%zmm19, %%zmm19\n"
                 "vpxord %%zmm20, %%zmm20, %%zmm20\n"
                 "vpxord %%zmm21, %%zmm21, %%zmm21\n"
                 "vpxord %%zmm22, %%zmm22, %%zmm22\n"
                 "vpxord %%zmm23, %%zmm23, %%zmm23\n"
                 "vpxord %%zmm24, %%zmm24, %%zmm24\n"
                 "vpxord %%zmm25, %%zmm25, %%zmm25\n"
                 "vpxord %%zmm26, %%zmm26, %%zmm26\n"
                 "vpxord %%zmm27, %%zmm27, %%zmm27\n"
                 "vpxord %%zmm28, %%zmm28, %%zmm28\n"
                 "vpxord %%zmm29, %%zmm29, %%zmm29\n"
                 "vpxord %%zmm30, %%zmm30, %%zmm30\n"
                 "vpxord %%zmm31, %%zmm31, %%zmm31\n" ::
                     : "xmm16", "xmm17", "xmm18", "xmm19", "xmm20", "xmm21", "xmm22", "xmm23", "xmm24",
                       "xmm25", "xmm26", "xmm27", "xmm28", "xmm29", "xmm30", "xmm31");
}
#endif
