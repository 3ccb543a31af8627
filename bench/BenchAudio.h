#pragma once

// What every benchmark plays: a common studio rate in a typical host block.
namespace BenchAudio
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
} // namespace BenchAudio
