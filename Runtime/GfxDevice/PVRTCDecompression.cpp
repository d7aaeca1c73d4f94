#include "Runtime/GfxDevice/PVRTCDecompression.h"

#include <algorithm>

#include "Runtime/GfxDevice/TextureFormat.h"

namespace {
struct Layout
{
    int blockWidth; // 8 at 2 bpp, 4 at 4 bpp; blocks are 4 pixels high
    int blocksX;
    int blocksY;
    int blockBits; // log2 of the smaller block count
};

Layout MakeLayout(int width, int height, bool twoBpp)
{
    Layout l;
    l.blockWidth = twoBpp ? 8 : 4;
    l.blocksX = std::max(width / l.blockWidth, 2);
    l.blocksY = std::max(height / 4, 2);
    int smaller = std::min(l.blocksX, l.blocksY);
    l.blockBits = 0;
    while ((1 << l.blockBits) < smaller)
        ++l.blockBits;
    return l;
}

// Morton order: bits of y in the even positions, x in the odd ones, up to the smaller
// block count; the remaining high bits of the larger coordinate above them.
uint32_t TwiddledIndex(const Layout& l, uint32_t x, uint32_t y)
{
    uint32_t index = 0;
    for (int bit = 0; bit < l.blockBits; ++bit) {
        index |= ((y >> bit) & 1) << (2 * bit);
        index |= ((x >> bit) & 1) << (2 * bit + 1);
    }
    const uint32_t rest = l.blocksX > l.blocksY ? (x >> l.blockBits) : (y >> l.blockBits);
    return index | (rest << (2 * l.blockBits));
}

struct Color5554
{
    int r, g, b, a; // 5-bit colour channels, 4-bit alpha
};

struct BlockColors
{
    Color5554 a;
    Color5554 b;
};

inline uint32_t Load32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline int Widen4To5(int v)
{
    return (v << 1) | (v >> 3);
}

BlockColors UnpackColors(uint32_t word)
{
    BlockColors c;
    if (word & 0x80000000u) {
        c.b = {static_cast<int>((word >> 26) & 31), static_cast<int>((word >> 21) & 31),
               static_cast<int>((word >> 16) & 31), 15};
    } else {
        c.b = {Widen4To5((word >> 24) & 15), Widen4To5((word >> 20) & 15), Widen4To5((word >> 16) & 15),
               static_cast<int>(((word >> 28) & 7) << 1)};
    }
    if (word & 0x8000u) {
        c.a = {static_cast<int>((word >> 10) & 31), static_cast<int>((word >> 5) & 31), Widen4To5((word >> 1) & 15),
               15};
    } else {
        const int b3 = static_cast<int>((word >> 1) & 7);
        c.a = {Widen4To5((word >> 8) & 15), Widen4To5((word >> 4) & 15), (b3 << 2) | (b3 >> 1),
               static_cast<int>(((word >> 12) & 7) << 1)};
    }
    return c;
}

class PVRTCDecoder
{
public:
    PVRTCDecoder(const uint8_t* source, const Layout& layout, bool twoBpp)
        : m_Source(source), m_Layout(layout), m_TwoBpp(twoBpp)
    {
    }

    const uint8_t* Block(int bx, int by) const
    {
        bx &= m_Layout.blocksX - 1;
        by &= m_Layout.blocksY - 1;
        return m_Source + 8 * static_cast<size_t>(TwiddledIndex(m_Layout, bx, by));
    }

    // Raw 2-bit modulation value of pixel (x, y) (wrapped), and the block's mode.
    int RawModulation(int x, int y, int& mode) const
    {
        const int bw = m_Layout.blockWidth;
        x &= m_Layout.blocksX * bw - 1;
        y &= m_Layout.blocksY * 4 - 1;
        const uint8_t* block = Block(x / bw, y / 4);
        uint32_t bits = Load32(block);
        const bool modeFlag = (Load32(block + 4) & 1) != 0;
        const int lx = x % bw, ly = y % 4;
        if (!m_TwoBpp) {
            mode = modeFlag ? 4 : 0; // 4: punch-through
            return static_cast<int>((bits >> (2 * (ly * 4 + lx))) & 3);
        }
        if (!modeFlag) {
            mode = 0; // one bit per pixel
            return ((bits >> (ly * 8 + lx)) & 1) ? 3 : 0;
        }
        // Interpolated: 16 values on the checkerboard; flag bits choose how the others
        // are filled in.
        mode = 1;
        if (bits & 1) {
            mode = (bits & (1u << 20)) ? 3 : 2;
            if (bits & (1u << 21))
                bits |= 1u << 20;
            else
                bits &= ~(1u << 20);
        }
        if (bits & 2)
            bits |= 1;
        else
            bits &= ~1u;
        if (((lx ^ ly) & 1) != 0)
            return -1; // not stored
        const int stored = (ly * 8 + lx) / 2;
        return static_cast<int>((bits >> (2 * stored)) & 3);
    }

    // Modulation weight in eighths; punchThrough set for the transparent value.
    int Weight(int x, int y, bool& punchThrough) const
    {
        static const int kNormal[4] = {0, 3, 5, 8};
        static const int kPunch[4] = {0, 4, 4, 8};
        punchThrough = false;
        int mode = 0;
        const int raw = RawModulation(x, y, mode);
        if (mode == 4) {
            punchThrough = raw == 2;
            return kPunch[raw];
        }
        if (raw >= 0)
            return kNormal[raw];
        int unused;
        auto at = [&](int px, int py) { return kNormal[std::max(RawModulation(px, py, unused), 0)]; };
        if (mode == 2)
            return (at(x - 1, y) + at(x + 1, y) + 1) / 2;
        if (mode == 3)
            return (at(x, y - 1) + at(x, y + 1) + 1) / 2;
        return (at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1) + 2) / 4;
    }

private:
    const uint8_t* m_Source;
    Layout m_Layout;
    bool m_TwoBpp;
};

inline int ToByteColor(int value, int shift)
{
    const int v = value >> shift; // value x 8 / weight total
    return v + (v >> 5);
}
inline int ToByteAlpha(int value, int shift)
{
    const int v = value >> shift; // value x 16 / weight total
    return v + (v >> 4);
}
} // namespace

size_t PVRTCSourceBytes(int width, int height, bool twoBitsPerPixel)
{
    const Layout l = MakeLayout(width, height, twoBitsPerPixel);
    return static_cast<size_t>(l.blocksX) * static_cast<size_t>(l.blocksY) * 8;
}

bool DecompressPVRTC(const uint8_t* source, int width, int height, bool twoBitsPerPixel, uint8_t* destination,
                     int destinationPitch, int destinationRows)
{
    if (!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height))
        return false;
    const Layout l = MakeLayout(width, height, twoBitsPerPixel);
    const PVRTCDecoder decoder(source, l, twoBitsPerPixel);
    const int bw = l.blockWidth;
    const int colorShift = twoBitsPerPixel ? 2 : 1; // x 8 / 32 or x 8 / 16
    const int alphaShift = twoBitsPerPixel ? 1 : 0;
    const int rows = std::min(height, destinationRows);
    const int columns = std::min(width, destinationPitch);
    int cachedX = 0, cachedY = 0;
    bool cached = false;
    BlockColors corner[4];
    for (int y = 0; y < rows; ++y) {
        uint8_t* out = destination + static_cast<size_t>(y) * destinationPitch * 4;
        for (int x = 0; x < columns; ++x, out += 4) {
            // The blocks whose centres surround the pixel, and its position between them.
            const int px = x - bw / 2, py = y - 2;
            const int bx = px >= 0 ? px / bw : -1;
            const int by = py >= 0 ? py / 4 : -1;
            const int u = px - bx * bw, v = py - by * 4;
            if (!cached || bx != cachedX || by != cachedY) {
                corner[0] = UnpackColors(Load32(decoder.Block(bx, by) + 4));
                corner[1] = UnpackColors(Load32(decoder.Block(bx + 1, by) + 4));
                corner[2] = UnpackColors(Load32(decoder.Block(bx, by + 1) + 4));
                corner[3] = UnpackColors(Load32(decoder.Block(bx + 1, by + 1) + 4));
                cachedX = bx;
                cachedY = by;
                cached = true;
            }
            const int w[4] = {(bw - u) * (4 - v), u * (4 - v), (bw - u) * v, u * v};
            int ca[4] = {0, 0, 0, 0}, cb[4] = {0, 0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                ca[0] += corner[k].a.r * w[k];
                ca[1] += corner[k].a.g * w[k];
                ca[2] += corner[k].a.b * w[k];
                ca[3] += corner[k].a.a * w[k];
                cb[0] += corner[k].b.r * w[k];
                cb[1] += corner[k].b.g * w[k];
                cb[2] += corner[k].b.b * w[k];
                cb[3] += corner[k].b.a * w[k];
            }
            bool punchThrough = false;
            const int weight = decoder.Weight(x, y, punchThrough);
            for (int c = 0; c < 4; ++c) {
                const int p = c < 3 ? ToByteColor(ca[c], colorShift) : ToByteAlpha(ca[c], alphaShift);
                const int q = c < 3 ? ToByteColor(cb[c], colorShift) : ToByteAlpha(cb[c], alphaShift);
                out[c] = static_cast<uint8_t>((p * 8 + (q - p) * weight) >> 3);
            }
            if (punchThrough)
                out[3] = 0;
        }
    }
    return true;
}
