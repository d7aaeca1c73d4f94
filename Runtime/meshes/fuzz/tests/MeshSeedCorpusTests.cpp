// Seed corpus of the stored-mesh fuzzer. The seeds are written here: run this program with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteMeshSeedCorpus to rewrite
// corpus/MeshRead after a change of the stored form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/meshes/Mesh.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/testing/SeedCorpus.h"

namespace {

::testing::Environment* const gEnvironment = SeedCorpusEnvironment::Add(SeedCorpusEnvironment::kNullDevice);

const std::filesystem::path kCorpusFolder = SeedCorpusFolder("MeshRead");

Mesh* NewSeedMesh(uint8_t compression, bool skinned)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    mesh->SetName("Seed");
    const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
    mesh->SetVertices(positions, 4);
    const Vector3f normals[4] = {{0, 0, 1}, {0, 0, 1}, {0, 0.6f, 0.8f}, {0, 0, -1}};
    mesh->SetNormals(normals, 4);
    const float uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    mesh->SetUVs(0, uv, 2, 4);
    const ColorRGBA32 colors[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 9}};
    mesh->SetChannelChecked(colors, 4);
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    mesh->SetTriangles(quad, 6, 0, 0, Mesh::kIndices16Bit);
    if (skinned) {
        BoneInfluence skin[4];
        for (int v = 0; v < 4; ++v) {
            skin[v].weight[0] = 0.75f;
            skin[v].weight[1] = 0.25f;
            skin[v].boneIndex[1] = 1;
        }
        mesh->SetBoneWeights(skin, 4);
        Matrix4x4f poses[2];
        poses[0].SetIdentity();
        poses[1].SetIdentity();
        mesh->SetBindPoses(poses, 2);
    }
    mesh->SetMeshCompression(compression);
    return mesh;
}

struct Seed
{
    const char* name;
    uint8_t compression;
    bool skinned;
    bool typeTrees;
    bool otherByteOrder;
};
const Seed kSeeds[] = {
    {"raw-trees", 0, false, true, false},           {"raw-plain-swapped", 0, false, false, true},
    {"compressed-trees", 1, false, true, false},    {"compressed-plain", 3, false, false, false},
    {"skinned-trees-swapped", 0, true, true, true}, {"skinned-compressed-plain", 2, true, false, false},
};

TEST(MeshSeedCorpus, DISABLED_WriteMeshSeedCorpus)
{
    std::filesystem::create_directories(kCorpusFolder);
    for (const Seed& seed : kSeeds) {
        Mesh* mesh = NewSeedMesh(seed.compression, seed.skinned);
        SerializedFileWriter writer(seed.typeTrees, seed.otherByteOrder);
        ASSERT_TRUE(writer.AddObject(1, *mesh));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        DestroySingleObject(mesh);
        WriteSeedFile(kCorpusFolder / seed.name, bytes.data(), bytes.size());
    }
}

// Every seed opens and loads its mesh whole through the harness of the fuzzer, and a cut
// or bit-flipped seed loads without a crash.
TEST(MeshSeedCorpus, SeedsLoadThroughTheFuzzHarness)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kCorpusFolder)) {
        const std::vector<uint8_t> bytes = ReadSeedFile(entry.path());
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(FuzzSerializedFile(bytes.data(), bytes.size()), kSerializedFileOpened) << entry.path();
        FuzzDamagedSeed(bytes, 41);
        ++seeds;
    }
    EXPECT_EQ(seeds, static_cast<int>(std::size(kSeeds)));
}

} // namespace
