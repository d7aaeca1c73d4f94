// Seed corpus of the stored-light, light-probe and lens-flare fuzzer. The seeds are written here: run this program with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteLightSeedCorpus to rewrite
// corpus/LightRead after a change of the stored form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/lighting/Flare.h"
#include "Runtime/lighting/LensFlare.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/testing/SeedCorpus.h"

namespace {

::testing::Environment* const gEnvironment = SeedCorpusEnvironment::Add(SeedCorpusEnvironment::kNoDevice);

const std::filesystem::path kCorpusFolder = SeedCorpusFolder("LightRead");

struct Seed
{
    const char* name;
    int32_t type; // a light type, -1 for light probes, -2 for a flare asset, -3 for a lens flare
    bool typeTrees;
    bool otherByteOrder;
};
const Seed kSeeds[] = {
    {"spot-trees", kLightSpot, true, false},
    {"directional-plain-swapped", kLightDirectional, false, true},
    {"point-trees-swapped", kLightPoint, true, true},
    {"area-plain", kLightArea, false, false},
    {"probes-trees", -1, true, false},
    {"probes-plain-swapped", -1, false, true},
    {"flare-trees", -2, true, false},
    {"flare-plain-swapped", -2, false, true},
    {"lensflare-trees-swapped", -3, true, true},
};

// A flare of three elements in layout 1, and a lens flare component with its settings.
Object* NewSeedFlare(bool component)
{
    if (component) {
        LensFlare* lens = static_cast<LensFlare*>(
            CreateObjectByClassID(LensFlare::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        lens->Reset();
        lens->m_Color = ColorRGBA(0.5f, 0.25f, 1.0f, 1.0f);
        lens->m_Brightness = 2.0f;
        lens->m_IgnoreLayers = 0x30;
        lens->m_Directional = true;
        return lens;
    }
    Flare* flare =
        static_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    flare->Reset();
    for (uint32_t i = 1; i < 3; ++i) {
        FlareElement element;
        element.m_ImageIndex = i;
        element.m_Position = 0.5f * static_cast<float>(i);
        element.m_Rotate = i == 2;
        flare->m_Elements.push_back(element);
    }
    flare->m_TextureLayout = 1;
    return flare;
}

// Five probes in one tetrahedron and its outer cells.
Object* NewSeedProbes()
{
    LightProbes* probes = static_cast<LightProbes*>(
        CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    for (int i = 0; i < 5; ++i) {
        probes->m_Data.m_Positions.push_back(Vector3f(float(i & 1), float((i >> 1) & 1), float(i >> 2)));
        probes->m_Data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(0, 0, 1));
        probes->m_BakedCoefficients.push_back(SphericalHarmonicsL2());
        probes->m_BakedLightOcclusion.push_back(LightProbeOcclusion());
    }
    for (int t = 0; t < 2; ++t) {
        Tetrahedron tetrahedron;
        for (int k = 0; k < 4; ++k) {
            tetrahedron.indices[k] = t + k;
            tetrahedron.neighbors[k] = k == 3 ? 1 - t : -1;
        }
        if (t == 1)
            tetrahedron.indices[3] = -1;
        probes->m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(tetrahedron);
    }
    Hash128 hash;
    hash.bytes[3] = 7;
    probes->m_Data.m_ProbeSets.push_back({hash, 0, 5});
    probes->m_Data.m_NonTetrahedralizedProbeSetIndexMap.push_back({hash, 1});
    return probes;
}

TEST(LightSeedCorpus, DISABLED_WriteLightSeedCorpus)
{
    std::filesystem::create_directories(kCorpusFolder);
    for (const Seed& seed : kSeeds) {
        if (seed.type < 0) {
            Object* probes = seed.type == -1 ? NewSeedProbes() : NewSeedFlare(seed.type == -3);
            SerializedFileWriter writer(seed.typeTrees, seed.otherByteOrder);
            ASSERT_TRUE(writer.AddObject(1, *probes));
            dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
            ASSERT_TRUE(writer.WriteToMemory(bytes));
            DestroySingleObject(probes);
            WriteSeedFile(kCorpusFolder / seed.name, bytes.data(), bytes.size());
            continue;
        }
        Light* light =
            static_cast<Light*>(CreateObjectByClassID(Light::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        light->Reset();
        SharedLightData& data = light->GetWritableLightData();
        data.m_Type = seed.type;
        data.m_SpotAngle = 50.0f;
        data.m_Shadows.m_Type = 1;
        data.m_DrawHalo = true;
        data.m_BakedIndex = 2;
        data.m_Lightmapping = kLightmappingMixed;
        SerializedFileWriter writer(seed.typeTrees, seed.otherByteOrder);
        ASSERT_TRUE(writer.AddObject(1, *light));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        DestroySingleObject(light);
        WriteSeedFile(kCorpusFolder / seed.name, bytes.data(), bytes.size());
    }
}

// Every seed opens and loads its light through the harness of the fuzzer, and a cut or
// bit-flipped seed loads without a crash.
TEST(LightSeedCorpus, SeedsLoadThroughTheFuzzHarness)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder)) {
        const std::vector<uint8_t> bytes = ReadSeedFile(entry.path());
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(FuzzSerializedFile(bytes.data(), bytes.size()), kSerializedFileOpened) << entry.path();
        FuzzDamagedSeed(bytes, 7);
        ++seeds;
    }
    EXPECT_EQ(seeds, static_cast<int>(std::size(kSeeds)));
}

} // namespace
