#pragma once

// Where a frequency falls on the mask's rows: 30 Hz to 18 kHz on a log scale, the top held below 0.49 x the
// sample rate so that low rates still use every row. The filter and the editor's curve both read it here.
class MaskRowAxis
{
public:
    static constexpr double lowestHz = 30.0;
    static constexpr double highestHz = 18000.0;

    explicit MaskRowAxis(double sampleRate) noexcept;

    // Row position in [0, 1]: 0 at and below the lowest row, 1 at and above the top one.
    double positionOf(double frequencyHz) const noexcept;

private:
    double logSpan;
};
