// The light probe asset read back through the persistent manager by every reader, its
// change announcements, the probe-set lookup by hash and the realtime coefficients.
#include <string>

#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/lighting/LightProbes.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/transfer/StoredMap.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {

int gChanges = 0;
void CountChange()
{
    ++gChanges;
}

class LightProbesTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        gChanges = 0;
        GetEngineCallbacks().onLightProbesChanged.Register(&CountChange);
    }
    void TearDown() override
    {
        GetEngineCallbacks().onLightProbesChanged.Unregister(&CountChange);
        SetSceneLightProbes(0);
        StoredObjectTest::TearDown();
    }
    LightProbes* WriteAndLoad(Object& object, bool typeTrees, bool otherByteOrder)
    {
        SerializedFileWriter writer(typeTrees, otherByteOrder);
        EXPECT_TRUE(writer.AddObject(1, object));
        const std::string path = m_Folder + "/probes" + std::to_string(m_Files++);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        if (loaded == nullptr || loaded->GetClassID() != LightProbes::kClassID)
            return nullptr;
        m_Loaded.push_back(loaded->GetInstanceID());
        return static_cast<LightProbes*>(loaded);
    }
    static LightProbes& Make()
    {
        return *static_cast<LightProbes*>(
            CreateObjectByClassID(LightProbes::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    }
};

Hash128 HashOf(uint8_t first, uint8_t last)
{
    Hash128 hash;
    hash.bytes[0] = first;
    hash.bytes[15] = last;
    return hash;
}

// Probes whose occlusion entries store their one-element arrays with a chosen count.
template <class T> struct CountedStaticVector : StoredMap<T>
{
    static const char* GetTypeString() { return "staticvector"; }
};
struct CountedOcclusion
{
    int count = 0;
    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        dynamic_array<int32_t> indices(kMemLabelTempAlloc);
        dynamic_array<float> occlusion(kMemLabelTempAlloc);
        for (int i = 0; i < count; ++i) {
            indices.push_back(7 + i);
            occlusion.push_back(0.25f + float(i));
        }
        CountedStaticVector<int32_t> a{{indices}};
        CountedStaticVector<float> b{{occlusion}};
        transfer.Transfer(a, "m_BakedLightIndex");
        transfer.Transfer(b, "m_Occlusion");
    }
};
class StoredCountedProbes : public LightProbes
{
public:
    StoredCountedProbes() : LightProbes(kMemLabelBaseObject, kCreateUnregistered) {}
    dynamic_array<CountedOcclusion> occlusion{kMemLabelTempAlloc};

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        NamedObject::TransferFields(transfer);
        transfer.Transfer(m_Data, "m_Data");
        transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
        transfer.Transfer(occlusion, "m_BakedLightOcclusion");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "LightProbes", this, 0);
        Fields(transfer);
        // The stored layout's "Vector3f" nodes (hull rays, positions) are flow style.
        AddMetaFlagToNodesOfType(transfer.GetTypeTree(), "Vector3f", 0x200000);
        transfer.EndField();
    }
};

} // namespace

TEST_F(LightProbesTest, StoredProbesReadBackAlikeThroughEveryReaderAndAnnounceTheChange)
{
    LightProbes& probes = Make();
    for (int i = 0; i < 3; ++i) {
        probes.m_Data.m_Positions.push_back(Vector3f(float(i), 1.0f, 2.0f));
        probes.m_Data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(0.0f, float(i), 0.0f));
        SphericalHarmonicsL2 sh;
        sh.sh[i] = 0.5f + float(i);
        sh.sh[26] = -1.0f;
        probes.m_BakedCoefficients.push_back(sh);
        LightProbeOcclusion occlusion;
        occlusion.m_BakedLightIndex = i;
        occlusion.m_Occlusion = 0.25f * float(i);
        probes.m_BakedLightOcclusion.push_back(occlusion);
    }
    Tetrahedron tetrahedron;
    tetrahedron.indices[0] = 0;
    tetrahedron.indices[1] = 1;
    tetrahedron.indices[2] = 2;
    tetrahedron.indices[3] = -1;
    tetrahedron.neighbors[3] = 0;
    for (int k = 0; k < 12; ++k)
        tetrahedron.matrix.m_Data[k] = float(k) * 0.5f;
    probes.m_Data.m_Tetrahedralization.m_Tetrahedra.push_back(tetrahedron);
    probes.m_Data.m_ProbeSets.push_back({HashOf(1, 2), 0, 3});
    probes.m_Data.m_NonTetrahedralizedProbeSetIndexMap.push_back({HashOf(3, 4), 9});
    const struct
    {
        const char* what;
        bool typeTrees, otherByteOrder;
    } readers[] = {
        {"checked", true, false}, {"plain", false, false}, {"swapped", false, true}, {"checked, swapped", true, true}};
    for (const auto& reader : readers) {
        SCOPED_TRACE(reader.what);
        gChanges = 0;
        LightProbes* loaded = WriteAndLoad(probes, reader.typeTrees, reader.otherByteOrder);
        ASSERT_NE(nullptr, loaded);
        EXPECT_GE(gChanges, 1);
        ASSERT_EQ(3, loaded->GetProbeCount());
        ASSERT_EQ(1, loaded->GetTetrahedronCount());
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(probes.m_Data.m_Positions[i], loaded->m_Data.m_Positions[i]);
            EXPECT_EQ(probes.m_Data.m_Tetrahedralization.m_HullRays[i],
                      loaded->m_Data.m_Tetrahedralization.m_HullRays[i]);
            EXPECT_EQ(probes.m_BakedCoefficients[i], loaded->m_BakedCoefficients[i]);
            EXPECT_EQ(probes.m_BakedLightOcclusion[i].m_BakedLightIndex,
                      loaded->m_BakedLightOcclusion[i].m_BakedLightIndex);
            EXPECT_EQ(probes.m_BakedLightOcclusion[i].m_Occlusion, loaded->m_BakedLightOcclusion[i].m_Occlusion);
        }
        const Tetrahedron& t = loaded->m_Data.m_Tetrahedralization.m_Tetrahedra[0];
        EXPECT_EQ(-1, t.indices[3]);
        EXPECT_EQ(0, t.neighbors[3]);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(float(k) * 0.5f, t.matrix.m_Data[k]) << k;
        ASSERT_EQ(1u, loaded->m_Data.m_ProbeSets.size());
        EXPECT_EQ(HashOf(1, 2), loaded->m_Data.m_ProbeSets[0].m_Hash);
        EXPECT_EQ(3, loaded->m_Data.m_ProbeSets[0].m_Size);
        ASSERT_EQ(1u, loaded->m_Data.m_NonTetrahedralizedProbeSetIndexMap.size());
        EXPECT_EQ(9, loaded->m_Data.m_NonTetrahedralizedProbeSetIndexMap[0].second);
        EXPECT_FLOAT_EQ(0.5f, loaded->GetOcclusion(2, 2));
        EXPECT_EQ(1.0f, loaded->GetOcclusion(2, 1));
    }

    // No probes at all: empty arrays, and still the announcement.
    LightProbes& empty = Make();
    gChanges = 0;
    LightProbes* loaded = WriteAndLoad(empty, true, false);
    ASSERT_NE(nullptr, loaded);
    EXPECT_GE(gChanges, 1);
    EXPECT_EQ(0, loaded->GetProbeCount());
    EXPECT_EQ(0, loaded->GetTetrahedronCount());
    EXPECT_TRUE(loaded->m_BakedCoefficients.empty());
    DestroySingleObject(&probes);
    DestroySingleObject(&empty);
}

TEST_F(LightProbesTest, OcclusionOfCountZeroReadsAsNoLightAndACountAboveOneKeepsTheFirst)
{
    for (bool typeTrees : {true, false}) {
        SCOPED_TRACE(typeTrees);
        StoredCountedProbes stored;
        stored.occlusion.push_back(CountedOcclusion{0});
        stored.occlusion.push_back(CountedOcclusion{2});
        stored.occlusion.push_back(CountedOcclusion{1});
        LightProbes* loaded = WriteAndLoad(stored, typeTrees, false);
        ASSERT_NE(nullptr, loaded);
        ASSERT_EQ(3u, loaded->m_BakedLightOcclusion.size());
        EXPECT_EQ(-2, loaded->m_BakedLightOcclusion[0].m_BakedLightIndex);
        EXPECT_EQ(1.0f, loaded->m_BakedLightOcclusion[0].m_Occlusion);
        EXPECT_EQ(7, loaded->m_BakedLightOcclusion[1].m_BakedLightIndex);
        EXPECT_EQ(0.25f, loaded->m_BakedLightOcclusion[1].m_Occlusion);
        EXPECT_EQ(7, loaded->m_BakedLightOcclusion[2].m_BakedLightIndex);
    }
}

TEST_F(LightProbesTest, ProbeSetsAreFoundByHashAndRealtimeCoefficientsMustMatchTheProbeCount)
{
    LightProbes& probes = Make();
    probes.m_Data.m_Positions.resize(5);
    // Hashes that differ only in their last byte, and one whose first half orders first.
    probes.m_Data.m_ProbeSets.push_back({HashOf(9, 1), 0, 2});
    probes.m_Data.m_ProbeSets.push_back({HashOf(9, 2), 2, 2});
    probes.m_Data.m_ProbeSets.push_back({HashOf(1, 200), 4, 1});
    EXPECT_EQ(-1, probes.FindProbeSetOffset(HashOf(9, 1)));
    probes.RebuildProbeSetLookup();
    EXPECT_EQ(0, probes.FindProbeSetOffset(HashOf(9, 1)));
    EXPECT_EQ(2, probes.FindProbeSetOffset(HashOf(9, 2)));
    EXPECT_EQ(4, probes.FindProbeSetOffset(HashOf(1, 200)));
    EXPECT_EQ(-1, probes.FindProbeSetOffset(HashOf(9, 3)));
    EXPECT_TRUE(LightProbes::HashLess(HashOf(1, 200), HashOf(9, 1)));

    dynamic_array<SphericalHarmonicsL2> five(kMemLabelTempAlloc), four(kMemLabelTempAlloc);
    five.resize(5);
    four.resize(4);
    five[1].sh[0] = 2.0f;
    gChanges = 0;
    probes.SetRealtimeCoefficients(&five);
    EXPECT_EQ(&five, probes.GetRealtimeCoefficients());
    EXPECT_EQ(1, gChanges);
    probes.SetRealtimeCoefficients(&four);
    EXPECT_EQ(&five, probes.GetRealtimeCoefficients());
    EXPECT_EQ(1, gChanges);
    // Baked coefficients past their array count as zero; realtime ones are scaled.
    SphericalHarmonicsL2 sh;
    probes.GetCoefficients(1, 0.5f, sh);
    EXPECT_EQ(1.0f, sh.sh[0]);
    probes.SetRealtimeCoefficients(nullptr);
    EXPECT_EQ(nullptr, probes.GetRealtimeCoefficients());
    EXPECT_EQ(2, gChanges);

    // The scene's probes are what the render loops and the node fill see.
    SetSceneLightProbes(probes.GetInstanceID());
    EXPECT_EQ(&probes, GetSceneLightProbes());
    DestroySingleObject(&probes);
    EXPECT_EQ(nullptr, GetSceneLightProbes());
}
