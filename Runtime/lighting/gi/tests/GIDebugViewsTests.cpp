// The GI debug views over the sample box: debug texture sizes, keys and contents, and the input
// lighting texture.
#include "Runtime/lighting/gi/GIDebugViews.h"
#include "Runtime/lighting/gi/tests/GIRuntimeTestSupport.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"

namespace {

TEST(GIInputLightingTexture, TenPointsFillThreeByFourWithTheLastTwoBlack)
{
    int32_t w = 0;
    int32_t h = 0;
    ASSERT_TRUE(GetInputLightingTextureSize(10, w, h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 4);
    int32_t none[2];
    EXPECT_FALSE(GetInputLightingTextureSize(0, none[0], none[1]));
    GIInputLightingRecord records[10];
    for (GIInputLightingRecord& record : records) {
        record.colour[0] = 2.0f; // clamped
        record.colour[1] = 0.5f;
    }
    uint8_t pixels[12 * 4];
    std::memset(pixels, 0xAB, sizeof(pixels));
    FillInputLightingPixels(records, 10, w, h, pixels);
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[1], 128);
    EXPECT_EQ(pixels[3], 255);
    for (int i = 40; i < 48; ++i)
        EXPECT_EQ(pixels[i], 0) << i;
}

TEST_F(GIRuntimeTest, DebugTexturesOfTheBoxFollowTheirSourcesAndKeys)
{
    MapSampleBox();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    const Hash128 guid = SampleGISystemGuid();
    const Hash128 outputKey = m_Runtime->GetDebugTextureHash(guid, 3);
    const Hash128 albedoKey = m_Runtime->GetDebugTextureHash(guid, 1);
    Frame();
    EXPECT_NE(m_Runtime->GetDebugTextureHash(guid, 3), outputKey); // new output uploaded
    EXPECT_EQ(m_Runtime->GetDebugTextureHash(guid, 1), albedoKey); // no albedo sent
    EXPECT_NE(m_Runtime->GetDebugTextureHash(guid, 3), m_Runtime->GetDebugTextureHash(guid, 4));

    // Type 0 has a size but no pixels.
    int32_t w = 0;
    int32_t h = 0;
    EXPECT_TRUE(m_Runtime->GetDebugTextureSize(guid, 0, w, h));
    EXPECT_EQ(m_Runtime->CreateDebugTexture(guid, 0), nullptr);
    EXPECT_EQ(m_Runtime->CreateDebugTexture(Hash128(), 3), nullptr);

    // Solver output 0: the system's rectangle of its atlas.
    Texture2D* output = m_Runtime->CreateDebugTexture(guid, 3);
    ASSERT_NE(output, nullptr);
    EXPECT_STREQ(output->GetName(), "Vorla GI textype:3 (24x4)");
    const uint8_t* atlas = m_Runtime->GetAtlasTexture(SampleGISystemHash(), 0)->GetTextureData()->GetData();
    EXPECT_EQ(std::memcmp(output->GetTextureData()->GetData(), atlas, 24 * 4 * 4), 0);
    DestroySingleObject(output);

    // Input lighting: one texel per input point (96 of them, in 9 x 11).
    EXPECT_EQ(m_Runtime->GetInputPointCount(guid), kSampleBoxFaces * kSampleBoxCells * kSampleBoxCells);
    Texture2D* lighting = m_Runtime->CreateDebugTexture(guid, 7);
    ASSERT_NE(lighting, nullptr);
    EXPECT_EQ(lighting->GetDataWidth(), 9);
    EXPECT_EQ(lighting->GetDataHeight(), 11);
    EXPECT_EQ(lighting->GetSettings().m_FilterMode, 0);
    const uint8_t* texels = lighting->GetTextureData()->GetData();
    EXPECT_EQ(texels[95 * 4 + 3], 255);
    EXPECT_EQ(texels[96 * 4 + 3], 0);
    DestroySingleObject(lighting);
}

} // namespace
