#pragma once

#include <cstdint>
#include <vector>

namespace replytest {

// A framed reply: echo, words big-endian, ticks, checksum (+ delta to spoil it).
inline std::vector<unsigned char> frame(unsigned char echo, const std::vector<uint16_t>& words,
                                        uint16_t ticks, int checksumDelta = 0)
{
    std::vector<unsigned char> out{echo};
    unsigned sum = echo;
    auto put = [&out](uint16_t w) {
        out.push_back(static_cast<unsigned char>(w >> 8));
        out.push_back(static_cast<unsigned char>(w & 0xFF));
    };
    for (uint16_t w : words) {
        put(w);
        sum += w;
    }
    put(ticks);
    sum += ticks;
    put(static_cast<uint16_t>((sum + unsigned(checksumDelta)) & 0xFFFF));
    return out;
}

} // namespace replytest
