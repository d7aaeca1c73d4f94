#include "Runtime/GfxDevice/ETC2Decompression.h"

#include <algorithm>

namespace {
const int kIntensityModifiers[8][2] = {{2, 8}, {5, 17}, {9, 29}, {13, 42}, {18, 60}, {24, 80}, {33, 106}, {47, 183}};
const int kDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};
const int kAlphaModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8},
};

// One decoded block: 16 RGBA texels in row-major order (texel [y][x]).
struct Block
{
    uint8_t texel[4][4][4];
};

inline uint64_t LoadBigEndian64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i)
        v = (v << 8) | p[i];
    return v;
}

inline uint32_t Bits(uint64_t v, int high, int low)
{
    return static_cast<uint32_t>((v >> low) & ((uint64_t(1) << (high - low + 1)) - 1));
}

inline uint8_t Clamp255(int v)
{
    return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

inline int Extend4(uint32_t v)
{
    return static_cast<int>((v << 4) | v);
}
inline int Extend5(uint32_t v)
{
    return static_cast<int>((v << 3) | (v >> 2));
}
inline int Extend6(uint32_t v)
{
    return static_cast<int>((v << 2) | (v >> 4));
}
inline int Extend7(uint32_t v)
{
    return static_cast<int>((v << 1) | (v >> 6));
}

// The 2-bit selector of pixel (x, y): index x * 4 + y, high bit in the upper half-word.
inline int Selector(uint64_t block, int x, int y)
{
    const int k = x * 4 + y;
    return static_cast<int>(((block >> (16 + k)) & 1) << 1 | ((block >> k) & 1));
}

inline void SetTexel(Block& out, int x, int y, int r, int g, int b, int a)
{
    uint8_t* t = out.texel[y][x];
    t[0] = Clamp255(r);
    t[1] = Clamp255(g);
    t[2] = Clamp255(b);
    t[3] = static_cast<uint8_t>(a);
}

void DecodePlanar(uint64_t v, Block& out)
{
    const int ro = Extend6(Bits(v, 62, 57));
    const int go = Extend7((Bits(v, 56, 56) << 6) | Bits(v, 54, 49));
    const int bo = Extend6((Bits(v, 48, 48) << 5) | (Bits(v, 44, 43) << 3) | Bits(v, 41, 39));
    const int rh = Extend6((Bits(v, 38, 34) << 1) | Bits(v, 32, 32));
    const int gh = Extend7(Bits(v, 31, 25));
    const int bh = Extend6(Bits(v, 24, 19));
    const int rv = Extend6(Bits(v, 18, 13));
    const int gv = Extend7(Bits(v, 12, 6));
    const int bv = Extend6(Bits(v, 5, 0));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            SetTexel(out, x, y, (x * (rh - ro) + y * (rv - ro) + 4 * ro + 2) >> 2,
                     (x * (gh - go) + y * (gv - go) + 4 * go + 2) >> 2,
                     (x * (bh - bo) + y * (bv - bo) + 4 * bo + 2) >> 2, 255);
        }
    }
}

// T and H modes: four paint colours chosen by the selectors. With punch-through and the
// opaque bit clear, selector 2 is transparent black.
void DecodePaint(const int paint[4][3], uint64_t v, bool punchThrough, Block& out)
{
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int s = Selector(v, x, y);
            if (punchThrough && s == 2)
                SetTexel(out, x, y, 0, 0, 0, 0);
            else
                SetTexel(out, x, y, paint[s][0], paint[s][1], paint[s][2], 255);
        }
    }
}

void DecodeT(uint64_t v, bool punchThrough, Block& out)
{
    const int r1 = Extend4((Bits(v, 60, 59) << 2) | Bits(v, 57, 56));
    const int g1 = Extend4(Bits(v, 55, 52));
    const int b1 = Extend4(Bits(v, 51, 48));
    const int r2 = Extend4(Bits(v, 47, 44));
    const int g2 = Extend4(Bits(v, 43, 40));
    const int b2 = Extend4(Bits(v, 39, 36));
    const int d = kDistances[(Bits(v, 35, 34) << 1) | Bits(v, 32, 32)];
    const int paint[4][3] = {{r1, g1, b1}, {r2 + d, g2 + d, b2 + d}, {r2, g2, b2}, {r2 - d, g2 - d, b2 - d}};
    DecodePaint(paint, v, punchThrough, out);
}

void DecodeH(uint64_t v, bool punchThrough, Block& out)
{
    const uint32_t r1 = Bits(v, 62, 59);
    const uint32_t g1 = (Bits(v, 58, 56) << 1) | Bits(v, 52, 52);
    const uint32_t b1 = (Bits(v, 51, 51) << 3) | Bits(v, 49, 47);
    const uint32_t r2 = Bits(v, 46, 43);
    const uint32_t g2 = Bits(v, 42, 39);
    const uint32_t b2 = Bits(v, 38, 35);
    const uint32_t c1 = (r1 << 8) | (g1 << 4) | b1;
    const uint32_t c2 = (r2 << 8) | (g2 << 4) | b2;
    const int d = kDistances[(Bits(v, 34, 34) << 2) | (Bits(v, 32, 32) << 1) | (c1 >= c2 ? 1 : 0)];
    const int R1 = Extend4(r1), G1 = Extend4(g1), B1 = Extend4(b1);
    const int R2 = Extend4(r2), G2 = Extend4(g2), B2 = Extend4(b2);
    const int paint[4][3] = {
        {R1 + d, G1 + d, B1 + d}, {R1 - d, G1 - d, B1 - d}, {R2 + d, G2 + d, B2 + d}, {R2 - d, G2 - d, B2 - d}};
    DecodePaint(paint, v, punchThrough, out);
}

// Individual and differential blocks: two sub-blocks of 2x4 (or 4x2 when flipped), each
// with four colours chosen by the selectors.
void DecodeSubBlocks(uint64_t v, const int base[2][3], bool punchThrough, Block& out)
{
    uint8_t colors[2][4][4];
    for (int sub = 0; sub < 2; ++sub) {
        const int* modifiers = kIntensityModifiers[Bits(v, sub == 0 ? 39 : 36, sub == 0 ? 37 : 34)];
        for (int s = 0; s < 4; ++s) {
            int modifier = (s & 2) ? -modifiers[s & 1] : modifiers[s & 1];
            if (punchThrough && (s & 1) == 0)
                modifier = 0;
            uint8_t* c = colors[sub][s];
            c[0] = Clamp255(base[sub][0] + modifier);
            c[1] = Clamp255(base[sub][1] + modifier);
            c[2] = Clamp255(base[sub][2] + modifier);
            c[3] = 255;
        }
        if (punchThrough)
            std::fill_n(colors[sub][2], 4, 0);
    }
    const bool flip = Bits(v, 32, 32) != 0;
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const int sub = flip ? (y >= 2) : (x >= 2);
            std::copy_n(colors[sub][Selector(v, x, y)], 4, out.texel[y][x]);
        }
    }
}

// punchThroughAlpha: the block is of the RGBA1 format (bit 33 is the opaque bit).
void DecodeColorBlock(const uint8_t* data, bool punchThroughAlpha, Block& out)
{
    const uint64_t v = LoadBigEndian64(data);
    const bool bit33 = Bits(v, 33, 33) != 0;
    const bool differential = punchThroughAlpha || bit33;
    const bool transparentSelectors = punchThroughAlpha && !bit33;
    if (!differential) {
        const int base[2][3] = {{Extend4(Bits(v, 63, 60)), Extend4(Bits(v, 55, 52)), Extend4(Bits(v, 47, 44))},
                                {Extend4(Bits(v, 59, 56)), Extend4(Bits(v, 51, 48)), Extend4(Bits(v, 43, 40))}};
        DecodeSubBlocks(v, base, false, out);
        return;
    }
    const int r = static_cast<int>(Bits(v, 63, 59)), g = static_cast<int>(Bits(v, 55, 51));
    const int b = static_cast<int>(Bits(v, 47, 43));
    auto delta = [](uint32_t d) { return static_cast<int>(d) - ((d & 4) ? 8 : 0); };
    const int r2 = r + delta(Bits(v, 58, 56));
    const int g2 = g + delta(Bits(v, 50, 48));
    const int b2 = b + delta(Bits(v, 42, 40));
    if (r2 < 0 || r2 > 31) {
        DecodeT(v, transparentSelectors, out);
    } else if (g2 < 0 || g2 > 31) {
        DecodeH(v, transparentSelectors, out);
    } else if (b2 < 0 || b2 > 31) {
        DecodePlanar(v, out);
    } else {
        const int base[2][3] = {{Extend5(r), Extend5(g), Extend5(b)},
                                {Extend5(static_cast<uint32_t>(r2)), Extend5(static_cast<uint32_t>(g2)),
                                 Extend5(static_cast<uint32_t>(b2))}};
        DecodeSubBlocks(v, base, transparentSelectors, out);
    }
}

void DecodeAlphaBlock(const uint8_t* data, Block& out)
{
    const uint64_t v = LoadBigEndian64(data);
    const int base = static_cast<int>(Bits(v, 63, 56));
    const int multiplier = static_cast<int>(Bits(v, 55, 52));
    const int* modifiers = kAlphaModifiers[Bits(v, 51, 48)];
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            const int k = x * 4 + y;
            const int selector = static_cast<int>((v >> (45 - 3 * k)) & 7);
            out.texel[y][x][3] = Clamp255(base + modifiers[selector] * multiplier);
        }
    }
}

enum class Kind
{
    kRGB,
    kRGBA1,
    kRGBA8,
};

void DecodeBlocks(Kind kind, uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                  int destinationHeight)
{
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0)
        return;
    const int blocksX = (width + 3) / 4;
    const int blocksY = (height + 3) / 4;
    const int blockBytes = kind == Kind::kRGBA8 ? 16 : 8;
    const size_t pitch = static_cast<size_t>(destinationWidth) * 4;
    Block block;
    for (int by = 0; by < blocksY; ++by) {
        const int rows = std::min(4, destinationHeight - 4 * by);
        for (int bx = 0; bx < blocksX; ++bx, source += blockBytes) {
            const int columns = std::min(4, destinationWidth - 4 * bx);
            if (rows <= 0 || columns <= 0)
                continue;
            if (kind == Kind::kRGBA8) {
                DecodeColorBlock(source + 8, false, block);
                DecodeAlphaBlock(source, block);
            } else {
                DecodeColorBlock(source, kind == Kind::kRGBA1, block);
            }
            uint8_t* out = destination + static_cast<size_t>(4 * by) * pitch + static_cast<size_t>(4 * bx) * 4;
            for (int y = 0; y < rows; ++y, out += pitch)
                std::copy_n(&block.texel[y][0][0], 4 * columns, out);
        }
    }
}
} // namespace

void DecompressETC2RGB(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                       int destinationHeight)
{
    DecodeBlocks(Kind::kRGB, destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2RGBA1(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight)
{
    DecodeBlocks(Kind::kRGBA1, destination, source, width, height, destinationWidth, destinationHeight);
}

void DecompressETC2RGBA8(uint8_t* destination, const uint8_t* source, int width, int height, int destinationWidth,
                         int destinationHeight)
{
    DecodeBlocks(Kind::kRGBA8, destination, source, width, height, destinationWidth, destinationHeight);
}
