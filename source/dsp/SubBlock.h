#pragma once

// The longest piece of audio any stage is handed at once. The engine cuts host blocks to it, and every stage
// sizes its scratch buffers from it, so they cannot disagree.
constexpr int maxSubBlock = 1024;
