// Laying out a 1,000-character paragraph (wrapped, centred, with kerning pairs) through the
// layout pass, against a flat loop over the same glyph records that wraps at spaces, centres
// each line and writes the same four vertices and six indices a glyph. Interleaved in one run.
// Two fonts: a static font of made-up glyph records, and DejaVu Sans (fonts-dejavu-core) as a
// dynamic font, whose layout pass includes its glyph caching (every glyph of the paragraph
// looked up in the font's cache, already rendered by a first pass outside the timing); the
// flat loop reads copies of the glyph records the cache holds.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextLayout.h"
#include "Runtime/textures/Texture2D.h"
#include "bench/Interleaved.h"

using TextRenderingPrivate::Font;

namespace {

void InitializeOnce()
{
    static const bool s_Initialized = [] {
        ExecuteInitCallbacks();
        RegisterEngineClasses();
        InitializeClassRegistry();
        return true;
    }();
    (void)s_Initialized;
}

Font* MakeFont()
{
    static Font* font = [] {
        InitializeOnce();
        Font* made =
            static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        made->Reset();
        made->SetFontSize(16);
        for (int code = 32; code < 127; ++code) {
            CharacterInfo info;
            info.index = static_cast<uint32_t>(code);
            const float advance = 6.0f + static_cast<float>(code % 5);
            info.vert = Rectf(0.0f, 12.0f, advance, -16.0f);
            info.uv = Rectf(0.01f * (code % 10), 0.01f * (code / 10), 0.01f, 0.01f);
            info.advance = advance;
            made->GetCharacterRects().push_back(info);
        }
        const char* pairs[] = {"AV", "To", "Wa", "Ty", "av", "ye"};
        for (const char* pair : pairs) {
            FontKerningEntry entry;
            entry.first.first = static_cast<uint16_t>(pair[0]);
            entry.first.second = static_cast<uint16_t>(pair[1]);
            entry.second = -1.0f;
            made->GetKerningValues().push_back(entry);
        }
        made->RebuildCharacterCache();
        made->SetLineMetrics(12.0f, -4.0f, 20.0f);
        return made;
    }();
    return font;
}

// DejaVu Sans at size 16 as a dynamic font drawing into its own texture on the null device
// (the glyphs are uploaded by the first pass only); null when the font file is missing.
Font* MakeDynamicFont()
{
    static Font* font = []() -> Font* {
        InitializeOnce();
        const std::string path = FindSystemFont("DejaVu Sans", false, false).filePath;
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (path.empty() || data.empty())
            return nullptr;
        static GfxDeviceNull* device = new GfxDeviceNull();
        SetGfxDevice(device);
        auto* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        Font* made =
            static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        made->Reset();
        made->SetConvertCase(Font::kDynamicFont);
        made->SetFontSize(16);
        made->GetFontData().AssignRange(data.data(), data.data() + data.size());
        made->GetFontNames().push_back(EngineString("Vorla Sans"));
        made->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
        made->AwakeAfterLoad(0);
        return made;
    }();
    return font;
}

const char kParagraphWords[] = "To Wave away the Tyrant fleet, every pilot stays ready: AV cannons, ye shields! ";

std::vector<uint16_t> Paragraph()
{
    const std::string words = kParagraphWords;
    std::string text;
    while (text.size() < 1000)
        text += words;
    text.resize(1000);
    return std::vector<uint16_t>(text.begin(), text.end());
}

// The same records in flat tables the compiler cannot fold: per code the glyph record and
// per pair the kerning, filled at run time from the font.
struct FlatGlyphs
{
    CharacterInfo glyphs[128] = {};
    float kerning[128][128] = {};
};

// Pixel-correct text: every edge and advance lands on the pixel grid, as the layout's do.
float Snap(float value)
{
    return std::floor(value + 0.5f);
}

void FlatLayout(const FlatGlyphs& flat, const std::vector<uint16_t>& text, float wrapWidth, uint32_t color,
                dynamic_array<UIVertex>& out, dynamic_array<uint16_t>& indices, std::vector<int>& lineStarts,
                std::vector<float>& lineWidths)
{
    indices.resize_uninitialized(0);
    lineStarts.clear();
    lineWidths.clear();
    lineStarts.push_back(0);
    float x = 0.0f, lastSpaceX = 0.0f;
    int lastSpace = -1;
    const int n = static_cast<int>(text.size());
    for (int i = 0; i < n; ++i) {
        const uint16_t c = text[i];
        const float advance = Snap(flat.glyphs[c].advance) + (i > 0 ? Snap(flat.kerning[text[i - 1]][c]) : 0.0f);
        if (c == ' ') {
            lastSpace = i;
            lastSpaceX = x;
        } else if (x + advance > wrapWidth && lastSpace > lineStarts.back()) {
            lineWidths.push_back(lastSpaceX);
            lineStarts.push_back(lastSpace + 1);
            x -= lastSpaceX + flat.glyphs[' '].advance;
        }
        x += advance;
    }
    lineWidths.push_back(x);
    ColorRGBA32 rgba(static_cast<uint8_t>(color), static_cast<uint8_t>(color >> 8), static_cast<uint8_t>(color >> 16),
                     static_cast<uint8_t>(color >> 24));
    for (size_t line = 0; line < lineStarts.size(); ++line) {
        const int end = line + 1 < lineStarts.size() ? lineStarts[line + 1] : n;
        float pen = Snap((wrapWidth - lineWidths[line]) * 0.5f);
        const float y = 20.0f * static_cast<float>(line);
        for (int i = lineStarts[line]; i < end; ++i) {
            const CharacterInfo& g = flat.glyphs[text[i]];
            pen += i > lineStarts[line] ? Snap(flat.kerning[text[i - 1]][text[i]]) : 0.0f;
            UIVertex* v = &out[static_cast<size_t>(i) * 4];
            const float left = pen + Snap(g.vert.x), right = pen + Snap(g.vert.x + g.vert.width);
            const float top = y + Snap(-g.vert.y), bottom = y + Snap(-(g.vert.y + g.vert.height));
            v[0].position = Vector3f(left, top, 0.0f);
            v[1].position = Vector3f(right, top, 0.0f);
            v[2].position = Vector3f(right, bottom, 0.0f);
            v[3].position = Vector3f(left, bottom, 0.0f);
            v[0].uv0 = Vector2f(g.uv.x, g.uv.y + g.uv.height);
            v[1].uv0 = Vector2f(g.uv.x + g.uv.width, g.uv.y + g.uv.height);
            v[2].uv0 = Vector2f(g.uv.x + g.uv.width, g.uv.y);
            v[3].uv0 = Vector2f(g.uv.x, g.uv.y);
            v[0].color = v[1].color = v[2].color = v[3].color = rgba;
            if (text[i] != ' ') {
                const uint16_t base = static_cast<uint16_t>(i * 4);
                const uint16_t quad[] = {static_cast<uint16_t>(base + 1), static_cast<uint16_t>(base + 2), base,
                                         static_cast<uint16_t>(base + 2), static_cast<uint16_t>(base + 3), base};
                for (uint16_t index : quad)
                    indices.push_back(index);
            }
            pen += Snap(g.advance);
        }
    }
}

// The paragraph laid out on the font (the static one for 0, the dynamic one for 1), timed on
// the wall clock (0) or the thread's CPU clock (1).
void BM_TextLayoutParagraph(benchmark::State& state)
{
    const bool dynamic = state.range(0) != 0;
    const bool cpu = state.range(1) != 0;
    Font* font = dynamic ? MakeDynamicFont() : MakeFont();
    if (font == nullptr) {
        state.SkipWithError("DejaVu Sans is not installed (fonts-dejavu-core)");
        return;
    }
    const std::vector<uint16_t> text = Paragraph();
    float wrapWidth = 400.0f;
    uint32_t color = 0xFFFFFFFFu;
    benchmark::DoNotOptimize(wrapWidth);
    benchmark::DoNotOptimize(color);

    dynamic_array<UIVertex> layoutVertices(kMemLabelTempAlloc);
    layoutVertices.resize(text.size() * 4 + 4);
    auto layout = [&] {
        TextLayoutSettings settings;
        settings.font = font;
        settings.text = text.data();
        settings.textLength = static_cast<int32_t>(text.size());
        settings.wrapWidth = wrapWidth;
        settings.alignment = 1;
        settings.color = color;
        TextLayout pass(settings, layoutVertices);
        pass.Prepare();
        benchmark::DoNotOptimize(pass.Run());
        benchmark::DoNotOptimize(layoutVertices.data());
        benchmark::ClobberMemory();
    };
    // A first pass renders a dynamic font's glyphs; the records are read after it.
    layout();
    FlatGlyphs flat;
    if (dynamic) {
        for (int code = 32; code < 127; ++code) {
            const CharacterInfo* info = font->FindCharacter(code, font->GetFontSize(), 0, 1.0f);
            if (info == nullptr && code > ' ' && std::strchr(kParagraphWords, code) != nullptr) {
                state.SkipWithError("the dynamic font did not cache the paragraph's glyphs");
                return;
            }
            if (info != nullptr)
                flat.glyphs[code] = *info;
        }
    } else {
        for (const CharacterInfo& info : font->GetCharacterRects())
            if (info.index < 128)
                flat.glyphs[info.index] = info;
    }
    for (int a = 32; a < 127; ++a)
        for (int b = 32; b < 127; ++b)
            flat.kerning[a][b] = font->GetKerning(static_cast<uint16_t>(a), static_cast<uint16_t>(b));

    dynamic_array<UIVertex> flatVertices(kMemLabelTempAlloc);
    flatVertices.resize(text.size() * 4 + 4);
    dynamic_array<uint16_t> flatIndices(kMemLabelTempAlloc);
    flatIndices.Reserve(text.size() * 6);
    std::vector<int> lineStarts;
    std::vector<float> lineWidths;
    lineStarts.reserve(64);
    lineWidths.reserve(64);
    auto baseline = [&] {
        FlatLayout(flat, text, wrapWidth, color, flatVertices, flatIndices, lineStarts, lineWidths);
        benchmark::DoNotOptimize(flatVertices.data());
        benchmark::ClobberMemory();
    };
    BenchInterleaved::Run(state,
                          std::string(dynamic ? "dynamic" : "static") +
                              " font: text layout / flat glyph loop (goal <= 2, " +
                              (cpu ? "thread CPU)" : "wall clock)"),
                          layout, baseline, BenchInterleaved::Nothing,
                          cpu ? BenchInterleaved::Clock::kThreadCpu : BenchInterleaved::Clock::kWall);
}
BENCHMARK(BM_TextLayoutParagraph)
    ->ArgNames({"dynamic", "cpu"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

} // namespace
