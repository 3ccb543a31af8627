/*
 * Checks a serialised tree by moving one cursor, pos, over its bytes. A tree is a type name,
 * counted properties and counted child trees, so tree calls itself for children and variant for
 * values. The first check that fails ends the walk, and success also needs the cursor to stop
 * exactly at the end, with no bytes left over.
 */
#include "StateStreamCheck.h"

bool StateStreamCheck::isWellFormed(const void* data, size_t size)
{
    StateStreamCheck check(static_cast<const uint8_t*>(data), size);
    return check.tree(0) && check.pos == check.size;
}

bool StateStreamCheck::nonEmptyString()
{
    if (pos >= size || bytes[pos] == 0)
        return false;
    while (pos < size && bytes[pos] != 0)
        ++pos;
    // The bytes ran out before the terminating zero.
    if (pos == size)
        return false;
    ++pos;
    return true;
}

// writeCompressedInt: a length byte (top bit = negative), then that many little-endian bytes.
bool StateStreamCheck::count(uint32_t& value)
{
    if (pos >= size)
        return false;
    const auto lengthByte = bytes[pos++];
    const auto n = static_cast<size_t>(lengthByte & 0x7F);
    if ((lengthByte & 0x80) != 0 || n > 4 || n > remaining())
        return false;
    // The bytes 2, 44, 1 mean two bytes of value: 44 + 1 * 256 = 300. A length byte of 0 gives 0.
    value = 0;
    for (size_t i = 0; i < n; ++i)
        value |= static_cast<uint32_t>(bytes[pos + i]) << (8 * i);
    pos += n;
    // Each counted item takes at least one byte, so a count above what remains cannot be true.
    return value <= remaining();
}

bool StateStreamCheck::skip(size_t n)
{
    if (n > remaining())
        return false;
    pos += n;
    return true;
}

bool StateStreamCheck::variant(int depth)
{
    uint32_t length = 0;
    if (depth > maxDepth || !count(length))
        return false;
    if (length == 0)
        return true;
    // The length includes the marker byte, and count has shown that this many bytes remain, so
    // reading the marker stays in bounds.
    const auto end = pos + length;
    const auto marker = bytes[pos++];
    switch (marker)
    {
    case 7: // array: a count, then that many variants
    {
        uint32_t elements = 0;
        if (!count(elements))
            return false;
        for (uint32_t i = 0; i < elements; ++i)
            if (!variant(depth + 1))
                return false;
        // The elements must fill the declared length exactly, neither short of it nor past it.
        return pos == end;
    }
    case 1: // int
        return length == 5 && skip(4);
    case 4: // double
    case 6: // int64
        return length == 9 && skip(8);
    case 2: // true
    case 3: // false
    case 9: // undefined
        return length == 1;
    default: // string, binary: length - 1 bytes of payload
        // Length is at least 1 here, so the subtraction cannot wrap.
        return skip(length - 1);
    }
}

bool StateStreamCheck::tree(int depth)
{
    uint32_t properties = 0;
    uint32_t children = 0;
    // Trees and variants pass on the same depth, so nesting one in the other counts towards one
    // limit.
    if (depth > maxDepth || !nonEmptyString() || !count(properties))
        return false;
    for (uint32_t i = 0; i < properties; ++i)
        if (!nonEmptyString() || !variant(depth + 1))
            return false;
    if (!count(children))
        return false;
    for (uint32_t i = 0; i < children; ++i)
        if (!tree(depth + 1))
            return false;
    return true;
}
