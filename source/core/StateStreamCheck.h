#pragma once

#include <cstddef>
#include <cstdint>

// Walks JUCE's binary value-tree format without building anything. JUCE's reader trusts every count and
// size it reads (a damaged count makes it loop for minutes or allocate gigabytes) and recurses once per
// nesting level, so a state is parsed only after this has seen that every count fits the bytes that follow
// it and the nesting stays shallow. Stricter than JUCE on purpose: it only has to accept what
// writeToStream writes.
class StateStreamCheck
{
public:
    static bool isWellFormed(const void* data, size_t size);

private:
    static constexpr int maxDepth = 16;

    StateStreamCheck(const uint8_t* d, size_t n) : bytes(d), size(n) {}

    size_t remaining() const { return size - pos; }
    bool nonEmptyString();
    bool count(uint32_t& value);
    bool skip(size_t n);
    bool variant(int depth);
    bool tree(int depth);

    const uint8_t* bytes;
    size_t size;
    size_t pos = 0;
};
