// Feeds arbitrary text to the UI text generator as scripts bring it: the first twelve bytes
// choose the settings (size, scale, best fit, rich text, overflow, anchor with one invalid
// value, extents, pivot, line spacing, style), the rest is the UTF-8 text, markup
// included, laid out with a static font of round glyphs. The records must stay within
// what the text allows. Seeds: plain, rich, malformed UTF-8 and best-fit inputs.
#include <cstddef>
#include <cstdint>

#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextGenerator.h"

namespace {
TextRenderingPrivate::Font* gFont = nullptr;
TextGenerator* gGenerator = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using TextRenderingPrivate::Font;
    InitializeSerializedFileFuzzing();
    gFont = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    gFont->Reset();
    gFont->SetFontSize(16);
    for (int code = 32; code < 127; ++code) {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(code);
        info.vert = Rectf(0.0f, 12.0f, 8.0f, -16.0f);
        info.uv = Rectf(0.0f, 0.0f, 0.01f, 0.01f);
        info.advance = code == 'W' ? 40.0f : 8.0f;
        gFont->GetCharacterRects().push_back(info);
    }
    gFont->RebuildCharacterCache();
    gFont->SetLineMetrics(12.0f, -4.0f, 20.0f);
    // One generator for every input: results of one population meet the next's.
    gGenerator = new TextGenerator();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 12)
        return 0;
    TextGenerationParameters p;
    p.font = gFont;
    p.fontSize = data[0];
    p.scaleFactor = static_cast<float>(data[1] % 8 + 1) / 2.0f;
    p.bestFit = (data[2] & 1) != 0;
    p.richText = (data[2] & 2) != 0;
    p.generateOutOfBounds = (data[2] & 4) != 0;
    p.alignByGeometry = (data[2] & 8) != 0;
    p.verticalOverflow = (data[2] >> 4) & 1;
    p.horizontalOverflow = (data[2] >> 5) & 1;
    p.updateBounds = (data[2] & 64) != 0;
    p.bestFitMinSize = data[3];
    p.bestFitMaxSize = data[4];
    p.anchor = data[5] % 10;
    p.extents = Vector2f(static_cast<float>(data[6]) * 2.0f, static_cast<float>(data[7]) * 2.0f);
    p.pivot = Vector2f(static_cast<float>(data[8]) / 255.0f, static_cast<float>(data[9]) / 255.0f);
    p.lineSpacing = static_cast<float>(data[10]) / 64.0f;
    p.fontStyle = data[11] & 3;
    p.text = reinterpret_cast<const char*>(data + 12);
    p.textBytes = size - 12;
    if (!gGenerator->Populate(p))
        __builtin_trap();
    // Never more UTF-16 units than bytes: at most a record a byte plus the line end.
    const size_t characters = static_cast<size_t>(gGenerator->GetCharacterCount());
    if (characters > p.textBytes + 1 || gGenerator->GetVertices().size() > 4 * p.textBytes + 4 ||
        static_cast<size_t>(gGenerator->GetVertexCount()) != gGenerator->GetVertices().size())
        __builtin_trap();
    return 0;
}
