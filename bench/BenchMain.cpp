#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

// JUCE lives for exactly the benchmark run, so it shuts down before its own singletons go.
int main(int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
