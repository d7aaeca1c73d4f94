// Fonts for tests: a static font with round glyphs, and DejaVu Sans (fonts-dejavu-core) as a
// dynamic font woken as after a load.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"

namespace TestFonts {

// Records for codes 32-126: each quad `advance` wide, from `top` down by `height`.
inline void AddRoundGlyphs(TextRenderingPrivate::Font& font, float top, float height, float advance)
{
    for (int code = 32; code < 127; ++code) {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(code);
        info.vert = Rectf(0.0f, top, advance, -height);
        info.uv = Rectf(0.0f, 0.0f, 0.01f, 0.01f);
        info.advance = advance;
        font.GetCharacterRects().push_back(info);
    }
    font.RebuildCharacterCache();
}

inline std::vector<uint8_t> ReadFontFile(const char* family, bool bold)
{
    const std::string path = FindSystemFont(family, bold, false).filePath;
    EXPECT_FALSE(path.empty()) << family << " is not installed (fonts-dejavu-core)";
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// DejaVu Sans (or its bold face) at the size, named "Arial" as stored fonts name it, drawing
// into the texture; woken with mode 0, which tells the scripts of the new texture.
inline void MakeDejaVuSans(TextRenderingPrivate::Font& font, Texture2D& texture, int32_t size, bool bold = false)
{
    const std::vector<uint8_t> data = ReadFontFile("DejaVu Sans", bold);
    font.SetConvertCase(TextRenderingPrivate::Font::kDynamicFont);
    font.SetFontSize(size);
    font.GetFontData().AssignRange(data.data(), data.data() + data.size());
    font.GetFontNames().push_back(EngineString("Arial"));
    font.SetTexture(PPtr<Texture>(texture.GetInstanceID()));
    font.AwakeAfterLoad(0);
}

} // namespace TestFonts
