#include "TessarineEditor.h"
#include "core/TessarineProcessor.h"

// The plug-in formats' entry point: the processor with its editor, as a host makes it.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessarineProcessor(createTessarineEditor);
}
