#include "Runtime/GfxDevice/ImageConversion.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include <stb/stb_image_resize.h>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/GfxDevice/TextureDecompression.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/HalfConversion.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"

namespace {
// ---- 8-bit channel formats, with ARGB32 (bytes A, R, G, B) as the hub ----

struct Argb
{
    uint8_t a, r, g, b;
};

struct LuminanceWeights
{
    uint8_t w[256][4];
    bool built = false;
};
LuminanceWeights s_Luminance;

void BuildLuminanceTable()
{
    // Built on the first conversion; concurrent first calls write the same values.
    if (__atomic_load_n(&s_Luminance.built, __ATOMIC_ACQUIRE))
        return;
    static LuminanceWeights table;
    for (int v = 0; v < 256; ++v) {
        table.w[v][0] = static_cast<uint8_t>(static_cast<float>(v) * 0.299f);
        table.w[v][1] = static_cast<uint8_t>(static_cast<float>(v) * 0.587f);
        table.w[v][2] = static_cast<uint8_t>(static_cast<float>(v) * 0.114f);
        table.w[v][3] = 0;
    }
    static const bool s_Copied = [] {
        std::memcpy(s_Luminance.w, table.w, sizeof(table.w));
        __atomic_store_n(&s_Luminance.built, true, __ATOMIC_RELEASE);
        return true;
    }();
    (void)s_Copied;
}

inline uint16_t Load16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline void Store16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline uint8_t Widen4(uint32_t v)
{
    return static_cast<uint8_t>(v * 17);
}
inline uint8_t Widen5(uint32_t v)
{
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}
inline uint8_t Widen6(uint32_t v)
{
    return static_cast<uint8_t>((v << 2) | (v >> 4));
}

template <TextureFormat F> struct Px;
template <> struct Px<kTexFormatLuminance8>
{
    static constexpr int kBytes = 1;
    static Argb Read(const uint8_t* s) { return {255, s[0], s[0], s[0]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = static_cast<uint8_t>(s_Luminance.w[p.r][0] + s_Luminance.w[p.g][1] + s_Luminance.w[p.b][2]);
    }
};
template <> struct Px<kTexFormatAlpha8>
{
    static constexpr int kBytes = 1;
    static Argb Read(const uint8_t* s) { return {s[0], 0, 0, 0}; }
    static void Write(uint8_t* d, Argb p) { d[0] = p.a; }
};
template <> struct Px<kTexFormatRGB565>
{
    static constexpr int kBytes = 2;
    static Argb Read(const uint8_t* s)
    {
        const uint32_t w = Load16(s);
        return {255, Widen5(w >> 11), Widen6((w >> 5) & 63), Widen5(w & 31)};
    }
    static void Write(uint8_t* d, Argb p) { Store16(d, ((p.r >> 3) << 11) | ((p.g >> 2) << 5) | (p.b >> 3)); }
};
template <> struct Px<kTexFormatRGB24>
{
    static constexpr int kBytes = 3;
    static Argb Read(const uint8_t* s) { return {255, s[0], s[1], s[2]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = p.r;
        d[1] = p.g;
        d[2] = p.b;
    }
};
template <> struct Px<kTexFormatARGB4444>
{
    static constexpr int kBytes = 2;
    static Argb Read(const uint8_t* s)
    {
        const uint32_t w = Load16(s);
        return {Widen4(w >> 12), Widen4((w >> 8) & 15), Widen4((w >> 4) & 15), Widen4(w & 15)};
    }
    static void Write(uint8_t* d, Argb p)
    {
        Store16(d, ((p.a >> 4) << 12) | ((p.r >> 4) << 8) | ((p.g >> 4) << 4) | (p.b >> 4));
    }
};
template <> struct Px<kTexFormatARGB32>
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* s) { return {s[0], s[1], s[2], s[3]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = p.a;
        d[1] = p.r;
        d[2] = p.g;
        d[3] = p.b;
    }
};
template <> struct Px<kTexFormatBGR24>
{
    static constexpr int kBytes = 3;
    static Argb Read(const uint8_t* s) { return {255, s[2], s[1], s[0]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = p.b;
        d[1] = p.g;
        d[2] = p.r;
    }
};
template <> struct Px<kTexFormatABGR32>
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* s) { return {s[0], s[3], s[2], s[1]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = p.a;
        d[1] = p.b;
        d[2] = p.g;
        d[3] = p.r;
    }
};
template <> struct Px<kTexFormatRGBA4444>
{
    static constexpr int kBytes = 2;
    static Argb Read(const uint8_t* s)
    {
        const uint32_t w = Load16(s);
        return {Widen4(w & 15), Widen4(w >> 12), Widen4((w >> 8) & 15), Widen4((w >> 4) & 15)};
    }
    static void Write(uint8_t* d, Argb p)
    {
        Store16(d, ((p.r >> 4) << 12) | ((p.g >> 4) << 8) | ((p.b >> 4) << 4) | (p.a >> 4));
    }
};
template <> struct Px<kTexFormatBGRA32>
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* s) { return {s[3], s[2], s[1], s[0]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = p.b;
        d[1] = p.g;
        d[2] = p.r;
        d[3] = p.a;
    }
};
template <> struct Px<kTexFormatRGBA32>
{
    static constexpr int kBytes = 4;
    static Argb Read(const uint8_t* s) { return {s[3], s[0], s[1], s[2]}; }
    static void Write(uint8_t* d, Argb p)
    {
        d[0] = p.r;
        d[1] = p.g;
        d[2] = p.b;
        d[3] = p.a;
    }
};

template <TextureFormat F, TextureFormat T> void ConvertRow8(const RowJob& job)
{
    const uint8_t* s = job.source0;
    uint8_t* d = job.destination;
    for (int i = 0; i < job.count; ++i, s += Px<F>::kBytes, d += Px<T>::kBytes)
        Px<T>::Write(d, Px<F>::Read(s));
}

constexpr TextureFormat k8BitFormats[11] = {
    kTexFormatLuminance8, kTexFormatAlpha8, kTexFormatRGB565,   kTexFormatRGB24,  kTexFormatARGB4444, kTexFormatARGB32,
    kTexFormatBGR24,      kTexFormatABGR32, kTexFormatRGBA4444, kTexFormatBGRA32, kTexFormatRGBA32,
};

// Which pairs have a direct routine (rows: from, columns: to, in the list's order).
constexpr uint16_t kDirect8[11] = {
    // bit c set: a direct routine to k8BitFormats[c]
    0b00000111100, // Luminance8: RGB565, RGB24, ARGB4444, ARGB32
    0b00000100000, // Alpha8: ARGB32
    0b00001111001, // RGB565: Luminance8, RGB24, ARGB4444, ARGB32, BGR24
    0b00000110101, // RGB24: Luminance8, RGB565, ARGB4444, ARGB32
    0b00010101101, // ARGB4444: Luminance8, RGB565, RGB24, ARGB32, ABGR32
    0b11111011111, // ARGB32: all others
    0b00000100000, // BGR24: ARGB32
    0b00000100000, // ABGR32: ARGB32
    0b00010100000, // RGBA4444: ARGB32, ABGR32
    0b00010100000, // BGRA32: ARGB32, ABGR32
    0b00010100000, // RGBA32: ARGB32, ABGR32
};

template <size_t... I> constexpr auto Make8BitTable(std::index_sequence<I...>)
{
    return std::array<RowRoutine, sizeof...(I)>{&ConvertRow8<k8BitFormats[I / 11], k8BitFormats[I % 11]>...};
}
} // namespace

namespace {
// ---- half and float formats, channels read by name into R, G, B, A floats ----

// Element index of each channel (R, G, B, A), -1 when absent.
template <TextureFormat F> struct Fx;
#define VORLA_FLOAT_FORMAT(F, N, HALF, R, G, B, A)                                                                     \
    template <> struct Fx<F>                                                                                           \
    {                                                                                                                  \
        static constexpr int kElements = N;                                                                            \
        static constexpr bool kHalf = HALF;                                                                            \
        static constexpr int kIndex[4] = {R, G, B, A};                                                                 \
    };
VORLA_FLOAT_FORMAT(kTexFormatRFloat, 1, false, 0, -1, -1, -1)
VORLA_FLOAT_FORMAT(kTexFormatRGFloat, 2, false, 0, 1, -1, -1)
VORLA_FLOAT_FORMAT(kTexFormatRGBFloat, 3, false, 0, 1, 2, -1)
VORLA_FLOAT_FORMAT(kTexFormatRGBAFloat, 4, false, 0, 1, 2, 3)
VORLA_FLOAT_FORMAT(kTexFormatARGBFloat, 4, false, 1, 2, 3, 0)
VORLA_FLOAT_FORMAT(kTexFormatRHalf, 1, true, 0, -1, -1, -1)
VORLA_FLOAT_FORMAT(kTexFormatRGHalf, 2, true, 0, 1, -1, -1)
VORLA_FLOAT_FORMAT(kTexFormatRGBAHalf, 4, true, 0, 1, 2, 3)
#undef VORLA_FLOAT_FORMAT

constexpr TextureFormat kFloatFormats[8] = {
    kTexFormatRFloat,    kTexFormatRGFloat, kTexFormatRGBFloat, kTexFormatRGBAFloat,
    kTexFormatARGBFloat, kTexFormatRHalf,   kTexFormatRGHalf,   kTexFormatRGBAHalf,
};

template <bool Half> inline float LoadElement(const uint8_t* p, int index)
{
    if constexpr (Half) {
        uint16_t h;
        std::memcpy(&h, p + 2 * index, 2);
        return HalfToFloat(h);
    } else {
        float f;
        std::memcpy(&f, p + 4 * index, 4);
        return f;
    }
}
template <bool Half> inline void StoreElement(uint8_t* p, int index, float value)
{
    if constexpr (Half) {
        const uint16_t h = FloatToHalf(value);
        std::memcpy(p + 2 * index, &h, 2);
    } else {
        std::memcpy(p + 4 * index, &value, 4);
    }
}

template <TextureFormat F> constexpr int FloatPixelBytes()
{
    return Fx<F>::kElements * (Fx<F>::kHalf ? 2 : 4);
}

// Channels the source lacks read as 1.
template <TextureFormat F> inline void ReadFloat(const uint8_t* s, float c[4])
{
    for (int k = 0; k < 4; ++k)
        c[k] = Fx<F>::kIndex[k] >= 0 ? LoadElement<Fx<F>::kHalf>(s, Fx<F>::kIndex[k]) : 1.0f;
}
template <TextureFormat F> inline void WriteFloat(uint8_t* d, const float c[4])
{
    for (int k = 0; k < 4; ++k) {
        if (Fx<F>::kIndex[k] >= 0)
            StoreElement<Fx<F>::kHalf>(d, Fx<F>::kIndex[k], c[k]);
    }
}

inline uint8_t FloatToByte(float v)
{
    v = std::clamp(v, 0.0f, 1.0f);
    return static_cast<uint8_t>(v * 255.0f + 0.5f);
}

template <TextureFormat F, TextureFormat T> void ConvertRowFloat(const RowJob& job)
{
    const uint8_t* s = job.source0;
    uint8_t* d = job.destination;
    float c[4];
    for (int i = 0; i < job.count; ++i, s += FloatPixelBytes<F>(), d += FloatPixelBytes<T>()) {
        ReadFloat<F>(s, c);
        WriteFloat<T>(d, c);
    }
}

template <TextureFormat F> void FloatToARGB32(const RowJob& job)
{
    const uint8_t* s = job.source0;
    uint8_t* d = job.destination;
    float c[4];
    for (int i = 0; i < job.count; ++i, s += FloatPixelBytes<F>(), d += 4) {
        ReadFloat<F>(s, c);
        d[0] = FloatToByte(c[3]);
        d[1] = FloatToByte(c[0]);
        d[2] = FloatToByte(c[1]);
        d[3] = FloatToByte(c[2]);
    }
}

template <TextureFormat T> void ARGB32ToFloat(const RowJob& job)
{
    const uint8_t* s = job.source0;
    uint8_t* d = job.destination;
    const float kScale = 0.003921569f;
    for (int i = 0; i < job.count; ++i, s += 4, d += FloatPixelBytes<T>()) {
        const float c[4] = {s[1] * kScale, s[2] * kScale, s[3] * kScale, s[0] * kScale};
        WriteFloat<T>(d, c);
    }
}

template <size_t... I> constexpr auto MakeFloatTable(std::index_sequence<I...>)
{
    return std::array<RowRoutine, sizeof...(I)>{&ConvertRowFloat<kFloatFormats[I / 8], kFloatFormats[I % 8]>...};
}
template <size_t... I> constexpr auto MakeFloatToARGB(std::index_sequence<I...>)
{
    return std::array<RowRoutine, sizeof...(I)>{&FloatToARGB32<kFloatFormats[I]>...};
}
template <size_t... I> constexpr auto MakeARGBToFloat(std::index_sequence<I...>)
{
    return std::array<RowRoutine, sizeof...(I)>{&ARGB32ToFloat<kFloatFormats[I]>...};
}

constexpr auto k8BitTable = Make8BitTable(std::make_index_sequence<121>());
constexpr auto kFloatTable = MakeFloatTable(std::make_index_sequence<64>());
constexpr auto kFloatToARGB = MakeFloatToARGB(std::make_index_sequence<8>());
constexpr auto kARGBToFloat = MakeARGBToFloat(std::make_index_sequence<8>());

int Index8Bit(TextureFormat format)
{
    for (int i = 0; i < 11; ++i) {
        if (k8BitFormats[i] == format)
            return i;
    }
    return -1;
}
int IndexFloat(TextureFormat format)
{
    for (int i = 0; i < 8; ++i) {
        if (kFloatFormats[i] == format)
            return i;
    }
    return -1;
}

bool IsHalfOrFloat(TextureFormat format)
{
    return IndexFloat(format) >= 0;
}

// ---- scaling row routines ----

template <int Bytes> void NearestRow(const RowJob& job)
{
    uint32_t position = job.start;
    uint8_t* d = job.destination;
    for (int i = 0; i < job.count; ++i, position += job.step, d += Bytes) {
        const int x = std::min(static_cast<int>(position >> 16), job.sourceWidth - 1);
        std::memcpy(d, job.source0 + x * Bytes, Bytes);
    }
}

template <int Bytes> void BilinearRow8(const RowJob& job)
{
    uint32_t position = job.start;
    uint8_t* d = job.destination;
    const uint32_t fy = (job.fraction >> 8) & 0xFF;
    for (int i = 0; i < job.count; ++i, position += job.step, d += Bytes) {
        const int left = std::min(static_cast<int>(position >> 16), job.sourceWidth - 1);
        const int right = std::min(left + 1, job.sourceWidth - 1);
        const uint32_t fx = (position >> 8) & 0xFF;
        for (int b = 0; b < Bytes; ++b) {
            const uint32_t top =
                (job.source0[left * Bytes + b] * (256 - fx) + job.source0[right * Bytes + b] * fx) >> 8;
            const uint32_t bottom =
                (job.source1[left * Bytes + b] * (256 - fx) + job.source1[right * Bytes + b] * fx) >> 8;
            d[b] = static_cast<uint8_t>((top * (256 - fy) + bottom * fy) >> 8);
        }
    }
}

// Bilinear blend of packed 16-bit pixels, field by field, with weights of Shift bits.
template <int Shift> inline uint32_t BlendField(uint32_t a, uint32_t b, uint32_t f)
{
    return (a * ((1u << Shift) - f) + b * f) >> Shift;
}

template <int Shift, int FieldCount, const int* FieldShifts, const int* FieldBits>
void BilinearRowPacked(const RowJob& job)
{
    uint32_t position = job.start;
    uint8_t* d = job.destination;
    const uint32_t mask = (1u << Shift) - 1;
    const uint32_t fy = (job.fraction >> (16 - Shift)) & mask;
    for (int i = 0; i < job.count; ++i, position += job.step, d += 2) {
        const int left = std::min(static_cast<int>(position >> 16), job.sourceWidth - 1);
        const int right = std::min(left + 1, job.sourceWidth - 1);
        const uint32_t fx = (position >> (16 - Shift)) & mask;
        const uint32_t tl = Load16(job.source0 + 2 * left), tr = Load16(job.source0 + 2 * right);
        const uint32_t bl = Load16(job.source1 + 2 * left), br = Load16(job.source1 + 2 * right);
        uint32_t out = 0;
        for (int k = 0; k < FieldCount; ++k) {
            const int s = FieldShifts[k];
            const uint32_t m = (1u << FieldBits[k]) - 1;
            const uint32_t top = BlendField<Shift>((tl >> s) & m, (tr >> s) & m, fx);
            const uint32_t bottom = BlendField<Shift>((bl >> s) & m, (br >> s) & m, fx);
            out |= (BlendField<Shift>(top, bottom, fy) & m) << s;
        }
        Store16(d, out);
    }
}
constexpr int k565Shifts[3] = {11, 5, 0};
constexpr int k565Bits[3] = {5, 6, 5};
constexpr int k4444Shifts[4] = {12, 8, 4, 0};
constexpr int k4444Bits[4] = {4, 4, 4, 4};

RowRoutine GetBilinearRow(TextureFormat format)
{
    switch (format) {
    case kTexFormatAlpha8:
    case kTexFormatLuminance8:
        return &BilinearRow8<1>;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        return &BilinearRow8<3>;
    case kTexFormatARGB32:
    case kTexFormatABGR32:
    case kTexFormatBGRA32:
    case kTexFormatRGBA32:
        return &BilinearRow8<4>;
    case kTexFormatRGB565:
        return &BilinearRowPacked<5, 3, k565Shifts, k565Bits>;
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444:
        return &BilinearRowPacked<4, 4, k4444Shifts, k4444Bits>;
    default:
        return nullptr;
    }
}

RowRoutine GetNearestRow(TextureFormat format)
{
    if (Index8Bit(format) < 0)
        return nullptr;
    const int bytes = format == kTexFormatLuminance8 ? 1 : GetPixelFormatDesc(format).bytesPerPixel;
    switch (bytes) {
    case 1:
        return &NearestRow<1>;
    case 2:
        return &NearestRow<2>;
    case 3:
        return &NearestRow<3>;
    case 4:
        return &NearestRow<4>;
    default:
        return nullptr;
    }
}

struct AxisSteps
{
    uint32_t start;
    uint32_t step;
};

AxisSteps NearestSteps(int s, int d)
{
    const uint32_t step = static_cast<uint32_t>((static_cast<uint64_t>(s) << 16) / static_cast<uint64_t>(d));
    return {step / 2, step};
}

AxisSteps BilinearSteps(int s, int d)
{
    if (d < s) {
        const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(s) * 65536 / static_cast<uint64_t>(d));
        return {step / 2 - 0x8000, step};
    }
    const uint64_t step = ((static_cast<uint64_t>(s) << 16) - 0x10000) / static_cast<uint64_t>(std::max(d - 1, 1));
    return {0, static_cast<uint32_t>(step)};
}

// Formats the converters handle.
bool HasConverters(TextureFormat format)
{
    return Index8Bit(format) >= 0 || IndexFloat(format) >= 0;
}

uint8_t* AllocateRowBuffer(size_t bytes)
{
    return static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(kMemLabelNewDelete, bytes, 16));
}
} // namespace

RowRoutine GetRowConverter(TextureFormat from, TextureFormat to, unsigned mode)
{
    if (mode == kConvertNearest)
        return GetNearestRow(from);
    if (mode == kConvertBilinear)
        return GetBilinearRow(from);
    const int from8 = Index8Bit(from), to8 = Index8Bit(to);
    const int fromF = IndexFloat(from), toF = IndexFloat(to);
    if (from8 >= 0 && to8 >= 0)
        return (kDirect8[from8] >> to8) & 1 ? k8BitTable[from8 * 11 + to8] : nullptr;
    if (fromF >= 0 && toF >= 0)
        return fromF != toF ? kFloatTable[fromF * 8 + toF] : nullptr;
    if (from == kTexFormatARGB32 && toF >= 0)
        return kARGBToFloat[toF];
    if (fromF >= 0 && to == kTexFormatARGB32)
        return kFloatToARGB[fromF];
    return nullptr;
}

RowConverter::RowConverter(TextureFormat from, TextureFormat to)
{
    m_First = GetRowConverter(from, to, kConvertOnly);
    if (m_First != nullptr)
        return;
    m_TwoStep = true;
    m_First = GetRowConverter(from, kTexFormatARGB32, kConvertOnly);
    m_Second = GetRowConverter(kTexFormatARGB32, to, kConvertOnly);
}

RowConverter::~RowConverter()
{
    if (m_Buffer != nullptr)
        VORLA_FREE(kMemLabelNewDelete, m_Buffer);
}

void RowConverter::Run(uint8_t* destination, const uint8_t* source, int count)
{
    if (m_First == nullptr || (m_TwoStep && m_Second == nullptr))
        return;
    if (!m_TwoStep) {
        m_First({destination, source, nullptr, count, 0, 0, 0, count});
        return;
    }
    if (count > m_Capacity) {
        if (m_Buffer != nullptr)
            VORLA_FREE(kMemLabelNewDelete, m_Buffer);
        m_Buffer = AllocateRowBuffer(static_cast<size_t>(count + 1) * m_HubBytesPerPixel);
        m_Capacity = count;
    }
    m_First({m_Buffer, source, nullptr, count, 0, 0, 0, count});
    m_Second({destination, m_Buffer, nullptr, count, 0, 0, 0, count});
}

namespace {
void ConvertRows(const ImageView& source, const ImageView& destination)
{
    RowConverter converter(source.GetFormat(), destination.GetFormat());
    const int rows = std::min(source.GetHeight(), destination.GetHeight());
    const int width = std::min(source.GetWidth(), destination.GetWidth());
    for (int y = 0; y < rows; ++y)
        converter.Run(destination.GetRowPtr(y), source.GetRowPtr(y), width);
}

TextureFormat ChooseWorkingFormat(TextureFormat from, TextureFormat to, unsigned mode)
{
    if (from == to)
        return from;
    if (mode == kConvertNearest)
        return GetTextureFormatPixelSize(to) < GetTextureFormatPixelSize(from) ? from : to;
    static const TextureFormat kPreferred[] = {
        kTexFormatARGB32,   kTexFormatABGR32, kTexFormatBGRA32,     kTexFormatRGBA32,
        kTexFormatRGB24,    kTexFormatBGR24,  kTexFormatRGB565,     kTexFormatARGB4444,
        kTexFormatRGBA4444, kTexFormatAlpha8, kTexFormatLuminance8,
    };
    for (TextureFormat f : kPreferred) {
        if (f == from || f == to)
            return f;
    }
    return kTexFormatARGB32;
}

// Scaling of 8-bit channel images, converting through a working format when needed.
void ScaleInteger(const ImageView& source, const ImageView& destination, unsigned mode)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    TextureFormat f = ChooseWorkingFormat(sf, df, mode);
    RowRoutine scaler = GetRowConverter(f, f, mode);
    if (scaler == nullptr) {
        f = kTexFormatARGB32;
        scaler = GetRowConverter(f, f, mode);
    }
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const AxisSteps x = mode == kConvertNearest ? NearestSteps(sw, dw) : BilinearSteps(sw, dw);
    const AxisSteps y = mode == kConvertNearest ? NearestSteps(sh, dh) : BilinearSteps(sh, dh);

    const bool convertIn = f != sf, convertOut = f != df;
    const size_t bufferBytes = static_cast<size_t>(std::max(sw, dw) + 1) * GetTextureFormatPixelSize(f);
    uint8_t* block = nullptr;
    uint8_t* rows[2] = {nullptr, nullptr};
    uint8_t* outRow = nullptr;
    if (convertIn || convertOut) {
        block = AllocateRowBuffer(bufferBytes * 3);
        rows[0] = block;
        rows[1] = block + bufferBytes;
        outRow = block + 2 * bufferBytes;
    }
    RowConverter in(sf, f);
    RowConverter out(f, df);
    int cached[2] = {-1, -1};
    auto sourceRow = [&](int index, int keepSlot) -> const uint8_t* {
        if (!convertIn)
            return source.GetRowPtr(index);
        for (int s = 0; s < 2; ++s) {
            if (cached[s] == index)
                return rows[s];
        }
        const int slot = keepSlot == 0 ? 1 : 0;
        in.Run(rows[slot], source.GetRowPtr(index), sw);
        cached[slot] = index;
        return rows[slot];
    };

    for (int j = 0; j < dh; ++j) {
        const uint32_t position = y.start + static_cast<uint32_t>(j) * y.step;
        const int i0 = std::min(static_cast<int>(position >> 16), sh - 1);
        const int i1 = mode == kConvertBilinear ? std::min(i0 + 1, sh - 1) : i0;
        const uint8_t* row0 = sourceRow(i0, -1);
        const int slot0 = row0 == rows[0] ? 0 : 1;
        const uint8_t* row1 = i1 == i0 ? row0 : sourceRow(i1, convertIn ? slot0 : -1);
        uint8_t* target = convertOut ? outRow : destination.GetRowPtr(j);
        scaler({target, row0, row1, dw, x.start, x.step, position & 0xFFFF, sw});
        if (convertOut)
            out.Run(destination.GetRowPtr(j), outRow, dw);
    }
    if (block != nullptr)
        VORLA_FREE(kMemLabelNewDelete, block);
}

void ConvertFloatPath(const ImageView& source, const ImageView& destination, bool scale)
{
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const bool floatSource = IsHalfOrFloat(sf), floatDestination = IsHalfOrFloat(df);
    if (!scale) {
        ConvertRows(source, destination);
        return;
    }
    if (!floatSource) {
        OwnedImage converted(source.GetWidth(), source.GetHeight(), df);
        ConvertRows(source, converted);
        BlitBilinear(converted, destination);
    } else if (floatDestination) {
        BlitBilinear(source, destination);
    } else {
        OwnedImage scaled(destination.GetWidth(), destination.GetHeight(), sf);
        BlitBilinear(source, scaled);
        ConvertRows(scaled, destination);
    }
}

template <bool Half>
void BlitBilinearElements(const ImageView& source, const ImageView& destination, int elements, int pixelBytes)
{
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    const AxisSteps x = BilinearSteps(sw, dw);
    const AxisSteps y = BilinearSteps(sh, dh);
    for (int j = 0; j < dh; ++j) {
        const uint32_t py = y.start + static_cast<uint32_t>(j) * y.step;
        const int i0 = std::min(static_cast<int>(py >> 16), sh - 1);
        const int i1 = std::min(i0 + 1, sh - 1);
        const float fy = static_cast<float>(py & 0xFFFF) / 65536.0f;
        const uint8_t* top = source.GetRowPtr(i0);
        const uint8_t* bottom = source.GetRowPtr(i1);
        uint8_t* out = destination.GetRowPtr(j);
        uint32_t px = x.start;
        for (int i = 0; i < dw; ++i, px += x.step, out += pixelBytes) {
            const int left = std::min(static_cast<int>(px >> 16), sw - 1);
            const int right = std::min(left + 1, sw - 1);
            const float fx = static_cast<float>(px & 0xFFFF) / 65536.0f;
            for (int e = 0; e < elements; ++e) {
                const float tl = LoadElement<Half>(top + left * pixelBytes, e);
                const float tr = LoadElement<Half>(top + right * pixelBytes, e);
                const float bl = LoadElement<Half>(bottom + left * pixelBytes, e);
                const float br = LoadElement<Half>(bottom + right * pixelBytes, e);
                const float v = (1.0f - fy) * ((1.0f - fx) * tl + fx * tr) + fy * ((1.0f - fx) * bl + fx * br);
                StoreElement<Half>(out, e, v);
            }
        }
    }
}
} // namespace

void BlitBilinear(const ImageView& source, const ImageView& destination)
{
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return;
    if (source.GetFormat() != destination.GetFormat()) {
        ErrorString("Bilinear floating-point blitter is not supported for different pixel formats");
        return;
    }
    const TextureFormat format = source.GetFormat();
    const int bytes = GetTextureFormatPixelSize(format);
    if (IsHalfFormat(format))
        BlitBilinearElements<true>(source, destination, bytes / 2, bytes);
    else if (IsFloatFormat(format))
        BlitBilinearElements<false>(source, destination, bytes / 4, bytes);
}

void ConvertImage(const ImageView& source, const ImageView& destination, unsigned mode)
{
    BuildLuminanceTable();
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return;
    if (source.GetWidth() == 0 || source.GetHeight() == 0 || destination.GetWidth() == 0 ||
        destination.GetHeight() == 0)
        return;
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const bool scale = (mode == kConvertNearest || mode == kConvertBilinear) &&
                       (source.GetWidth() != destination.GetWidth() || source.GetHeight() != destination.GetHeight());
    if (!scale && sf == df) {
        const int rows = std::min(source.GetHeight(), destination.GetHeight());
        const size_t bytes =
            static_cast<size_t>(std::min(source.GetWidth(), destination.GetWidth())) * GetTextureFormatPixelSize(sf);
        for (int y = 0; y < rows; ++y)
            std::memmove(destination.GetRowPtr(y), source.GetRowPtr(y), bytes);
        return;
    }
    if (!HasConverters(sf) || !HasConverters(df)) {
        // A float blit goes through ARGB32 rows; a format without rows (Packed16 among them)
        // cannot take part, and the destination is left as it is.
        if (IsHalfOrFloat(sf) || IsHalfOrFloat(df))
            ErrorString(FormatString("Image blit from texture format %d to %d is not supported", sf, df).c_str());
        return;
    }
    if (IsHalfOrFloat(sf) || IsHalfOrFloat(df)) {
        ConvertFloatPath(source, destination, scale);
        return;
    }
    if (!scale)
        ConvertRows(source, destination);
    else
        ScaleInteger(source, destination, mode);
}

namespace {
struct ResizeLayout
{
    stbir_datatype type;
    int channels;
    int alpha;
};

bool GetResizeLayout(TextureFormat format, ResizeLayout& layout)
{
    switch (format) {
    case kTexFormatAlpha8:
        layout = {STBIR_TYPE_UINT8, 1, 0};
        return true;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        layout = {STBIR_TYPE_UINT8, 3, STBIR_ALPHA_CHANNEL_NONE};
        return true;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        layout = {STBIR_TYPE_UINT8, 4, 3};
        return true;
    case kTexFormatARGB32:
        layout = {STBIR_TYPE_UINT8, 4, 0};
        return true;
    case kTexFormatRGBFloat:
        layout = {STBIR_TYPE_FLOAT, 3, STBIR_ALPHA_CHANNEL_NONE};
        return true;
    case kTexFormatARGBFloat:
        layout = {STBIR_TYPE_FLOAT, 4, 0};
        return true;
    case kTexFormatRGBAFloat:
        layout = {STBIR_TYPE_FLOAT, 4, 3};
        return true;
    default:
        return false;
    }
}
} // namespace

void ResizeImage(const ImageView& source, const ImageView& destination, bool sRGB)
{
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return;
    ResizeLayout layout;
    if (source.GetFormat() != destination.GetFormat() || !GetResizeLayout(source.GetFormat(), layout))
        return;
    const stbir_filter horizontal =
        destination.GetWidth() < source.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical =
        destination.GetHeight() < source.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                 destination.GetImageData(), destination.GetWidth(), destination.GetHeight(), destination.GetRowBytes(),
                 layout.type, layout.channels, layout.alpha, STBIR_FLAG_ALPHA_PREMULTIPLIED, STBIR_EDGE_CLAMP,
                 STBIR_EDGE_CLAMP, horizontal, vertical, sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR,
                 nullptr);
}

void BlitImage(const ImageView& destination, const ImageView& source, bool sRGB, unsigned mode)
{
    if (source.GetImageData() == nullptr || destination.GetImageData() == nullptr)
        return;
    if (mode != kConvertHighQuality) {
        ConvertImage(source, destination, mode);
        return;
    }
    const TextureFormat sf = source.GetFormat(), df = destination.GetFormat();
    const bool alphaOK = !(HasAlphaTextureFormat(sf) && !HasAlphaTextureFormat(df));
    static const TextureFormat kResizeFormats[] = {
        kTexFormatAlpha8, kTexFormatRGB24,    kTexFormatBGR24,     kTexFormatRGBA32,    kTexFormatBGRA32,
        kTexFormatARGB32, kTexFormatRGBFloat, kTexFormatARGBFloat, kTexFormatRGBAFloat,
    };
    TextureFormat d = kTexFormatNone;
    for (TextureFormat f : kResizeFormats) {
        if (f == sf || (alphaOK && f == df)) {
            d = f;
            break;
        }
    }
    if (d == kTexFormatNone) {
        if (sf == kTexFormatARGB4444 || df == kTexFormatARGB4444)
            d = kTexFormatARGB32;
        else if (sf == kTexFormatRGBA4444 || df == kTexFormatRGBA4444)
            d = kTexFormatRGBA32;
        else if (sf == kTexFormatRGB565 || df == kTexFormatRGB565)
            d = kTexFormatRGB24;
        else
            return;
    }
    const int sw = source.GetWidth(), sh = source.GetHeight();
    const int dw = destination.GetWidth(), dh = destination.GetHeight();
    if (sw == dw && sh == dh) {
        ConvertImage(source, destination, kConvertOnly);
    } else if (d == sf && d == df) {
        ResizeImage(source, destination, sRGB);
    } else if (d == sf) {
        OwnedImage resized(dw, dh, d);
        ResizeImage(source, resized, sRGB);
        ConvertImage(resized, destination, kConvertOnly);
    } else if (d == df) {
        OwnedImage converted(sw, sh, d);
        ConvertImage(source, converted, kConvertOnly);
        ResizeImage(converted, destination, sRGB);
    } else {
        OwnedImage converted(sw, sh, d);
        ConvertImage(source, converted, kConvertOnly);
        OwnedImage resized(dw, dh, d);
        ResizeImage(converted, resized, sRGB);
        ConvertImage(resized, destination, kConvertOnly);
    }
}

void GenerateMipLevels(uint8_t* data, int width, int height, int depth, TextureFormat format)
{
    const int levels = CalculateMipMapCount3D(width, height, depth);
    if (levels < 2 || data == nullptr)
        return;
    const int bpp = GetTextureFormatPixelSize(format);
    uint8_t* slice = nullptr;
    int w = width, h = height, d = std::max(depth, 1);
    uint8_t* level = data;
    for (int i = 0; i + 1 < levels; ++i) {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1), nd = std::max(d / 2, 1);
        const size_t levelBytes = static_cast<size_t>(w) * h * d * bpp;
        uint8_t* next = level + levelBytes;
        const size_t sliceBytes = static_cast<size_t>(w) * h * bpp;
        const size_t nextSliceBytes = static_cast<size_t>(nw) * nh * bpp;
        if (d == 1) {
            BlitImage(ImageView(nw, nh, nw * bpp, format, next), ImageView(w, h, w * bpp, format, level), false,
                      kConvertBilinear);
        } else {
            if (slice == nullptr)
                slice = static_cast<uint8_t*>(VORLA_MALLOC_ALIGNED(
                    kMemLabelTempAlloc, static_cast<size_t>(bpp) * (1 + static_cast<size_t>(nw) * nh), 16));
            for (int z = 0; z < nd; ++z) {
                uint8_t* out = next + z * nextSliceBytes;
                const ImageView a(w, h, w * bpp, format, level + (2 * z) * sliceBytes);
                const ImageView b(w, h, w * bpp, format, level + (2 * z + 1) * sliceBytes);
                BlitImage(ImageView(nw, nh, nw * bpp, format, out), a, false, kConvertBilinear);
                BlitImage(ImageView(nw, nh, nw * bpp, format, slice), b, false, kConvertBilinear);
                const size_t count = nextSliceBytes;
                if (IsHalfFormat(format)) {
                    for (size_t k = 0; k + 1 < count; k += 2) {
                        uint16_t x, y;
                        std::memcpy(&x, out + k, 2);
                        std::memcpy(&y, slice + k, 2);
                        const uint16_t m = FloatToHalfTruncated((HalfToFloat(x) + HalfToFloat(y)) * 0.5f);
                        std::memcpy(out + k, &m, 2);
                    }
                } else if (IsFloatFormat(format)) {
                    for (size_t k = 0; k + 3 < count; k += 4) {
                        float x, y;
                        std::memcpy(&x, out + k, 4);
                        std::memcpy(&y, slice + k, 4);
                        const float m = (x + y) * 0.5f;
                        std::memcpy(out + k, &m, 4);
                    }
                } else {
                    for (size_t k = 0; k < count; ++k)
                        out[k] = static_cast<uint8_t>((out[k] + slice[k]) >> 1);
                }
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (slice != nullptr)
        VORLA_FREE(kMemLabelTempAlloc, slice);
}

void MakeGPUSizedImages(const TextureImageSet& source, int width, int height, int sourceLevels, int imageCount,
                        int gpuWidth, int gpuHeight, int levelCount, const TextureImageSet& padded,
                        const TextureImageSet& rescaled)
{
    const TextureFormat format = source.format;
    const bool compressed = IsCompressedTextureFormat(format);
    for (int image = 0; image < imageCount; ++image) {
        for (int level = 0; level < levelCount; ++level) {
            const int lw = std::max(gpuWidth >> level, 1), lh = std::max(gpuHeight >> level, 1);
            const int from = std::min(GetMipLevelForSize(width, height, gpuWidth, gpuHeight) + level, sourceLevels - 1);
            const int sw = std::max(width >> from, 1), sh = std::max(height >> from, 1);
            const uint8_t* sourceData = source.data + static_cast<size_t>(image) * source.imageSize +
                                        CalculateImageMipMapSize(width, height, format, from);
            if (padded.data != nullptr) {
                uint8_t* paddedLevel = padded.data + static_cast<size_t>(image) * padded.imageSize +
                                       CalculateImageMipMapSize(gpuWidth, gpuHeight, format, level);
                if (compressed) {
                    // Stored levels may be shorter than their block rows (unrounded 4 and 8
                    // bits-per-pixel levels): the rows are copied from a zero-padded copy.
                    // Twiddled PVRTC levels do not fit rows of blocks; their padded level
                    // stays empty.
                    const int levelBytes = CalculateImageSize(sw, sh, format);
                    const int64_t rowsBytes = GetCompressedBlockRowsSize(format, sw, sh);
                    uint8_t* rows = nullptr;
                    if (GetCompressedBlockRowsSize(format, lw, lh) <= CalculateImageSize(lw, lh, format))
                        rows = static_cast<uint8_t*>(
                            VORLA_MALLOC_NULL(kMemLabelTempAlloc, static_cast<size_t>(rowsBytes)));
                    if (rows != nullptr) {
                        const size_t copied = static_cast<size_t>(std::min<int64_t>(levelBytes, rowsBytes));
                        std::memcpy(rows, sourceData, copied);
                        std::memset(rows + copied, 0, static_cast<size_t>(rowsBytes) - copied);
                        CopyCompressedImageRows(format, rows, sw, sh, paddedLevel, lw, lh, true);
                        VORLA_FREE(kMemLabelTempAlloc, rows);
                    } else {
                        std::memset(paddedLevel, 0, static_cast<size_t>(CalculateImageSize(lw, lh, format)));
                    }
                } else {
                    const ImageView in(sw, sh, GetRowBytesFromWidthAndFormat(sw, format), format,
                                       const_cast<uint8_t*>(sourceData));
                    const ImageView to(lw, lh, GetRowBytesFromWidthAndFormat(lw, format), format, paddedLevel);
                    BlitImage(to, in, kConvertOnly);
                    ExtendImageEdges(to, std::min(sw, lw), std::min(sh, lh));
                }
            }
            if (rescaled.data == nullptr)
                continue;
            const TextureFormat rf = rescaled.format;
            uint8_t* rescaledLevel = rescaled.data + static_cast<size_t>(image) * rescaled.imageSize +
                                     CalculateImageMipMapSize(gpuWidth, gpuHeight, rf, level);
            const ImageView to(lw, lh, GetRowBytesFromWidthAndFormat(lw, rf), rf, rescaledLevel);
            if (compressed) {
                // Decoders write whole 4 x 4 blocks: the scratch image is rounded up to them
                // and only its sw x sh corner is scaled. Without a decoder the level is zero.
                const int pitch = (sw + 3) & ~3, rows = (sh + 3) & ~3;
                OwnedImage decoded(pitch, rows, kTexFormatRGBA32);
                const size_t levelBytes = static_cast<size_t>(CalculateImageSize(sw, sh, format));
                if (decoded.GetImageData() != nullptr &&
                    DecompressBlocks(format, sw, sh, sourceData, levelBytes, pitch, rows, decoded.GetImageData()))
                    BlitImage(to, ImageView(sw, sh, pitch * 4, kTexFormatRGBA32, decoded.GetImageData()),
                              kConvertBilinear);
                else
                    std::memset(rescaledLevel, 0, static_cast<size_t>(CalculateImageSize(lw, lh, rf)));
            } else {
                const ImageView in(sw, sh, GetRowBytesFromWidthAndFormat(sw, format), format,
                                   const_cast<uint8_t*>(sourceData));
                BlitImage(to, in, kConvertBilinear);
            }
        }
    }
}
