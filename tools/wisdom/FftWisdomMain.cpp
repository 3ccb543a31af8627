// Prints FFTW's estimated plans for every transform size the plug-in makes, as wisdom text.
#include "core/ParameterChoices.h"
#include "dsp/RealFft.h"
#include "dsp/SpectrumAnalyser.h"

#include <iostream>
#include <memory>
#include <vector>

int main()
{
    RealFft::startPlanning(false);
    std::vector<std::unique_ptr<RealFft>> transforms;
    for (const auto order : resolutionOrders)
        transforms.push_back(std::make_unique<RealFft>(order));
    // The analyser plans its own size, which may be one of those.
    const auto analyser = std::make_unique<SpectrumAnalyser>();
    std::cout << RealFft::wisdom();
    return 0;
}
