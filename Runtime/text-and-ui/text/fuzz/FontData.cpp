// Feeds arbitrary bytes to a dynamic font as its font data, as a stored font brings them:
// the font is woken (FreeType opens the face, the line metrics are read, the texture is
// cleared), then text is cached at a few sizes and styles, which renders and packs its
// glyphs into the texture on the null device, and measured. Seeds: small subsets of
// DejaVu Sans (regular and bold) and a cut one.
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextFormatStack.h"
#include "Runtime/textures/Texture2D.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitializeSerializedFileFuzzing();
    static GfxDeviceNull* device = new GfxDeviceNull();
    SetGfxDevice(device);
    GetGraphicsCapabilities().maxTextureSize = 1024;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using TextRenderingPrivate::Font;
    Font* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    font->Reset();
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(16);
    font->GetFontData().AssignRange(data, data + size);
    font->GetFontNames().push_back(EngineString("Vorla Fuzz"));
    font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
    font->AwakeAfterLoad(0);

    static const uint16_t kText[] = {'S', 'c', 'o', 'r', 'e', ' ', '0', '1', '2', '3',    '4',
                                     '5', '6', '7', '8', '9', 'A', 'g', '-', 'l', 0x4E00, 0xE9};
    const int32_t count = static_cast<int32_t>(sizeof(kText) / sizeof(kText[0]));
    TextFormatChange bold;
    bold.position = 3;
    bold.flags = kTextFormatBold | kTextFormatItalic;
    for (int32_t mode = 0; mode < 4; ++mode) {
        font->SetFontRenderingMode(mode);
        font->CacheFontForText(kText, count, 12 + mode * 20, mode & 3, mode == 1 ? &bold : nullptr, mode == 1 ? 1 : 0,
                               mode == 3 ? 2.0f : 1.0f);
    }
    Font::GetNumCharactersThatFitWithinWidth(*font, kText, count, 24, 0, 200.0f);
    DestroySingleObject(font);
    DestroySingleObject(texture);
    return 0;
}
