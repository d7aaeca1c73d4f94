// Collision data from engine meshes through the module's cooking slots: the extraction
// errors and their messages, strips, welding, the memory stream's growth and bounds, and
// cooking for another platform.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/physics/CollisionMeshCooking.h"
#include "Runtime/physics/MemoryStream.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

namespace {

class CookingTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        PhysicsModule::Create();
    }
    void TearDown() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        PhysicsModule::Destroy();
        physx::PxStandInSetFailure(physx::PxStandInFailure::eNone);
        if (!IsPhysicsKitLoaded())
            RestartKit();
        SetGfxDevice(m_Previous);
        PhysicsTest::TearDown();
    }
    Mesh& NewMesh(const std::vector<Vector3f>& positions)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        mesh->SetName("Cooked");
        mesh->SetVertices(positions.data(), static_cast<uint32_t>(positions.size()));
        m_Meshes.push_back(mesh);
        return *mesh;
    }
    static void SetSubMesh(Mesh& mesh, uint32_t subMesh, const std::vector<uint32_t>& indices, int topology)
    {
        if (mesh.GetSubMeshCount() <= subMesh)
            mesh.SetSubMeshCount(subMesh + 1, false);
        ASSERT_TRUE(mesh.SetIndices(indices.data(), static_cast<uint32_t>(indices.size()), subMesh, topology, false));
    }
    static std::vector<Vector3f> Grid(int count)
    {
        std::vector<Vector3f> positions;
        for (int i = 0; i < count; ++i)
            positions.emplace_back(static_cast<float>(i % 3), static_cast<float>(i / 3), static_cast<float>(i % 2));
        return positions;
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    std::vector<Mesh*> m_Meshes;
};

} // namespace

TEST_F(CookingTest, MeshesThatCannotBeExtractedLogWhyAndCreateNothing)
{
    struct Case
    {
        const char* what;
        std::function<void(Mesh&)> prepare;
        std::vector<std::string> texts;
        std::string absent;
    };
    const std::string description = " Mesh asset path \"\" Mesh name \"Cooked\"";
    const Case cases[] = {
        {"a NaN at vertex 7",
         [](Mesh& mesh) {
             std::vector<Vector3f> positions = Grid(9);
             positions[7] = Vector3f(1.0f, NAN, 2.5f);
             mesh.SetVertices(positions.data(), 9);
             SetSubMesh(mesh, 0, {0, 1, 2}, 0);
         },
         {"Failed extracting collision mesh because vertex at index 7 contains a non-finite value (1.000000, nan, "
          "2.500000)." +
          description},
         ""},
        {"quads",
         [](Mesh& mesh) {
             SetSubMesh(mesh, 0, {0, 1, 4, 3}, 2);
         },
         {"Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use either "
          "\"TriangleStrip\" or \"Triangles\". Quads must be converted to triangles before they are used for "
          "collision." +
          description},
         ""},
        {"lines",
         [](Mesh& mesh) {
             SetSubMesh(mesh, 0, {0, 1, 2}, 0);
             SetSubMesh(mesh, 1, {0, 1}, 3);
         },
         {"Failed to extract collision data: Submesh 1 uses unsupported primitive type \"Lines\". Please use either "
          "\"TriangleStrip\" or \"Triangles\"." +
          description},
         "Quads must"},
        {"a mesh that is not readable",
         [](Mesh& mesh) {
             SetSubMesh(mesh, 0, {0, 1, 2}, 0);
             mesh.SetIsReadable(false);
         },
         {"CollisionMeshData couldn't be created because the mesh has been marked as non-accessible." + description},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Mesh& mesh = NewMesh(Grid(9));
        c.prepare(mesh);
        LogRecorder log;
        for (int kind : {IPhysics::kTriangleMesh, IPhysics::kConvexMesh})
            EXPECT_EQ(GetPhysicsInterface()->CreateKitMeshFromMesh(mesh, kind, Matrix4x4f(), 0), nullptr);
        ASSERT_EQ(log.entries.size(), 2u);
        for (const std::string& text : c.texts)
            EXPECT_EQ(log.entries[0].message, text) << log.entries[0].message;
        if (!c.absent.empty()) {
            EXPECT_EQ(log.Count(c.absent.c_str()), 0);
        }
        EXPECT_EQ(log.entries[0].mode & kLogModeError, kLogModeError);
    }
}

TEST_F(CookingTest, TrianglesAndStripsBecomeOneWeldedList)
{
    // Vertex 6 repeats vertex 1's position.
    std::vector<Vector3f> positions = Grid(6);
    positions.push_back(positions[1]);
    Mesh& mesh = NewMesh(positions);
    SetSubMesh(mesh, 0, {0, 6, 2}, 0);
    // Strip triangles (2,1,3), (1,3,3) and (3,3,4) without area, (3,4,5) at an odd place.
    SetSubMesh(mesh, 1, {2, 1, 3, 3, 4, 5}, 1);
    dynamic_array<Vector3f> vertices(kMemLabelTempAlloc);
    dynamic_array<uint16_t> indices(kMemLabelTempAlloc);
    dynamic_array<uint16_t> remap(kMemLabelTempAlloc);
    ASSERT_TRUE(ExtractCollisionMeshData(mesh, vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(remap.begin(), remap.end()), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5, 1}));
    EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 3, 5}));

    // The same mesh cooks into a kit triangle mesh of three triangles and a convex hull.
    auto* triangles = static_cast<physx::PxTriangleMesh*>(
        GetPhysicsInterface()->CreateKitMeshFromMesh(mesh, IPhysics::kTriangleMesh, Matrix4x4f(), 0));
    ASSERT_NE(triangles, nullptr);
    EXPECT_EQ(triangles->getNbTriangles(), 3u);
    GetPhysicsInterface()->ReleaseTriangleMesh(triangles);
    auto* hull = static_cast<physx::PxConvexMesh*>(
        GetPhysicsInterface()->CreateKitMeshFromMesh(mesh, IPhysics::kConvexMesh, Matrix4x4f(), 0));
    ASSERT_NE(hull, nullptr);
    EXPECT_GE(hull->getNbVertices(), 4u);
    EXPECT_LE(hull->getNbVertices(), 6u);
    GetPhysicsInterface()->ReleaseConvexMesh(hull);

    // Cooking for another platform gives bytes that make the same mesh, and restores the
    // cooking parameters.
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    GetPhysicsInterface()->CookMeshToBytes(mesh, false, physx::PxCookingPlatform::ePC, bytes);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(GetKitCooking()->getParams().targetPlatform, physx::PxCookingPlatform::eARM);
    auto* again = static_cast<physx::PxTriangleMesh*>(
        GetPhysicsInterface()->CreateKitMeshFromCookedBytes(false, bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->getNbTriangles(), 3u);
    GetPhysicsInterface()->ReleaseTriangleMesh(again);
}

TEST_F(CookingTest, TheTransformScalesAndFlipsAndTheKitAbsentCooksNothing)
{
    Mesh& mesh = NewMesh({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)});
    SetSubMesh(mesh, 0, {0, 1, 2}, 0);
    Matrix4x4f scale;
    scale.SetScale(Vector3f(2.0f, 3.0f, 4.0f));
    scale.SetPosition(Vector3f(100, 100, 100));
    auto* mesh2 = static_cast<physx::PxTriangleMesh*>(
        GetPhysicsInterface()->CreateKitMeshFromMesh(mesh, IPhysics::kTriangleMesh, scale, 1 | 4));
    ASSERT_NE(mesh2, nullptr);
    EXPECT_EQ(mesh2->getVertices()[1].x, 2.0f) << "rotation and scale, no translation";
    EXPECT_EQ(mesh2->getVertices()[2].y, 3.0f);
    EXPECT_EQ(mesh2->getTriangles()[1], 2u) << "flipped";
    GetPhysicsInterface()->ReleaseTriangleMesh(mesh2);

    physx::PxStandInSetFailure(physx::PxStandInFailure::ePhysics);
    {
        LogRecorder log;
        RestartKit();
    }
    ASSERT_FALSE(IsPhysicsKitLoaded());
    EXPECT_EQ(GetPhysicsInterface()->CreateKitMeshFromMesh(mesh, IPhysics::kTriangleMesh, Matrix4x4f(), 0), nullptr);
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.push_back(1);
    GetPhysicsInterface()->CookMeshToBytes(mesh, false, 0, bytes);
    EXPECT_TRUE(bytes.empty());
}

TEST(MemoryStream, GrowsByPageOrTwiceTheWriteAndReadsWhatIsThere)
{
    const uint8_t data[5000] = {};
    MemoryStream small(nullptr, 0);
    EXPECT_EQ(small.write(data, 10), 10u);
    EXPECT_EQ(small.GetCapacity(), 4096u);
    EXPECT_EQ(small.GetWrittenSize(), 10u);
    EXPECT_EQ(small.write(data, 4086), 4086u);
    EXPECT_EQ(small.GetCapacity(), 8192u) << "a write that reaches the capacity grows it";
    MemoryStream large(nullptr, 0);
    large.write(data, 5000);
    EXPECT_EQ(large.GetCapacity(), 10000u);

    uint8_t out[100];
    MemoryStream over(data, 60);
    EXPECT_EQ(over.read(out, 100), 60u);
    EXPECT_EQ(over.read(out, 100), 0u);
    // An owned buffer reads back only what was written, not its spare capacity.
    EXPECT_EQ(small.read(out, 100), 100u);
    MemoryStream written(nullptr, 0);
    const uint8_t bytes[3] = {7, 8, 9};
    written.write(bytes, 3);
    EXPECT_EQ(written.read(out, 100), 3u);
    EXPECT_EQ(out[2], 9);
}
