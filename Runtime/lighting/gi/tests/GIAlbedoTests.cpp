// The CPU side of the GI albedo and emission: dilation within charts and downsampling of
// the meta pass images, which materials the emission render draws, and the fast emissive
// colour of a mapped renderer through the runtime.
#include <cmath>

#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/lighting/gi/GIAlbedo.h"
#include "Runtime/lighting/gi/tests/GIRuntimeTestSupport.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"

namespace {

TEST(GIDilation, EmptyTexelsTakeTheAlphaWeightedMeanOfTheirChartsCoveredNeighbours)
{
    // 3 x 3: the centre and a corner empty; the rest covered, chart 1 but for the right column.
    uint8_t image[9 * 4] = {};
    const uint32_t charts[9] = {1, 1, 2, 1, 1, 2, 1, 1, 2};
    auto set = [&](int i, uint8_t r, uint8_t a) {
        image[i * 4 + 0] = r;
        image[i * 4 + 3] = a;
    };
    set(0, 255, 255);
    set(1, 0, 85);
    set(2, 100, 255); // another chart
    set(3, 255, 255);
    set(5, 100, 255);
    set(6, 255, 255);
    set(7, 0, 85);
    set(8, 100, 255);
    uint8_t out[9 * 4] = {};
    DilateAndDownsample(image, 3, 3, 0, 1, out, charts);
    // Centre: chart 1 neighbours 0, 1, 3, 6, 7: alphas 1, 1/3, 1, 1, 1/3 (T = 3.667).
    const float total = 1 + 1.0f / 3 + 1 + 1 + 1.0f / 3;
    EXPECT_EQ(out[4 * 4 + 0], uint8_t(3.0f * (1.0f / total) * 255.0f));
    EXPECT_EQ(out[4 * 4 + 3], uint8_t(total * (1.0f / 5.0f) * 255.0f));
    // Covered texels are copied.
    EXPECT_EQ(out[2 * 4 + 0], 100);
    EXPECT_EQ(out[1 * 4 + 3], 85);
    // Without chart ids the right column counts too.
    DilateAndDownsample(image, 3, 3, 0, 1, out, nullptr);
    EXPECT_GT(out[4 * 4 + 3], uint8_t(total * (1.0f / 5.0f) * 255.0f));

    // A texel with no covered neighbour stays (0, 0, 0, 0).
    uint8_t lonely[5 * 5 * 4] = {};
    lonely[0] = 200;
    lonely[3] = 255;
    uint8_t lonelyOut[5 * 5 * 4];
    std::memset(lonelyOut, 7, sizeof(lonelyOut));
    DilateAndDownsample(lonely, 5, 5, 0, 1, lonelyOut, nullptr);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(lonelyOut[(2 * 5 + 2) * 4 + c], 0) << c;
    EXPECT_EQ(lonelyOut[(1 * 5 + 1) * 4 + 0], 200);
}

TEST(GIDilation, DownsamplingTruncatesTheMeanOfFour)
{
    const uint8_t image[4 * 4] = {1, 1, 1, 255, 1, 1, 1, 255, 1, 1, 1, 255, 0, 0, 0, 255};
    uint8_t out[4] = {9, 9, 9, 9};
    DilateAndDownsample(image, 2, 2, 1, 0, out, nullptr);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[3], 255);
}

TEST(GIMetaPass, EmissionDrawsOnlyMaterialsOfTheRenderFlags)
{
    struct Case
    {
        int32_t flags;
        uint32_t lightmapFlags;
        bool emission;
        bool drawn;
    } const cases[] = {
        {1, 4, false, true}, {2, 1, true, true},  {2, 2, true, false}, {2, 5, true, false},
        {6, 2, true, true},  {6, 6, true, false}, {2, 0, true, false}, {6, 1, true, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MetaPassDrawsMaterial(c.flags, c.lightmapFlags, c.emission), c.drawn)
            << c.flags << " " << c.lightmapFlags;
}

TEST_F(GIRuntimeTest, AnEmissionColourOfAMappedRendererGoesStraightToTheSolver)
{
    GameObject* gameObject = CreateGameObjectWithTransform("Glowing");
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(*gameObject, MeshRenderer::kClassID));
    MapSampleBox();
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    EnlightenRendererInformation record;
    record.renderer.SetInstanceID(renderer->GetInstanceID());
    record.systemId = 0;
    mapping.m_Renderers.push_back(record);
    mapping.m_Systems[0].rendererSize = 1;
    mapping.RebuildRendererLookup();
    m_Runtime->SyncWithSceneMapping(kSampleGIFolder);
    // A channel above 1 goes through the power 2.2, the others through the sRGB curve.
    const float colour[4] = {2.0f, 0.5f, 0.0f, 1.0f};
    IEnlighten* gi = GetEnlightenRuntimeManager();
    EXPECT_TRUE(gi->SetRendererEmission(*renderer, colour));
    EXPECT_TRUE(m_Runtime->GetReadyAlbedoSystems().contains(SampleGISystemGuid()));
    RadiosityData* data = m_Runtime->GetRadiosityData().FindRadiosityData(SampleGISystemHash());
    ASSERT_NE(data, nullptr);
    float values[kSampleBoxFaces * kSampleBoxCells * kSampleBoxCells * 3];
    ASSERT_TRUE(
        Enlighten::ReadPatchValues(data->emissiveBuffer, kSampleBoxFaces * kSampleBoxCells * kSampleBoxCells, values));
    EXPECT_FLOAT_EQ(values[0], std::pow(2.0f, 2.2f));
    EXPECT_FLOAT_EQ(values[1], GammaToLinearSpace(0.5f));
    EXPECT_FLOAT_EQ(values[2], 0.0f);
    // An unmapped renderer is refused.
    GameObject* other = CreateGameObjectWithTransform("Unmapped");
    auto* unmapped = static_cast<MeshRenderer*>(AddComponent(*other, MeshRenderer::kClassID));
    EXPECT_FALSE(gi->SetRendererEmission(*unmapped, colour));
    EXPECT_FALSE(gi->UpdateRendererMaterials(unmapped->GetInstanceID()));
    EXPECT_TRUE(gi->UpdateRendererMaterials(renderer->GetInstanceID()));
    DestroyObjectImmediate(other);
    DestroyObjectImmediate(gameObject);
}

} // namespace
