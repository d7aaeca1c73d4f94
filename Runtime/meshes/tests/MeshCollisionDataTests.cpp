// The physics meshes a mesh carries, with a recording physics module installed: cooked when
// a stored mesh's usage flags ask for them as it loads, made from stored baked bytes, marked
// dirty by geometry changes, released once with the mesh.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/PhysicsInterface.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/tests/NullPhysics.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// Hands out handles 1, 2, ... and notes every call.
class RecordingPhysics : public NullPhysics
{
public:
    PhysicsMeshHandle CreateKitMeshFromMesh(Mesh& mesh, int kind, const Matrix4x4f&, int) override
    {
        calls.push_back("create " + std::to_string(kind) + " " + std::to_string(mesh.GetVertexCount()));
        return Next();
    }
    void SetClothSkinnedVertices(Cloth&, Vector3f*, Vector3f*, const void*, int, bool) override
    {
        calls.push_back("cloth");
    }
    void ReleaseTriangleMesh(PhysicsMeshHandle mesh) override { calls.push_back("release triangle " + Name(mesh)); }
    void ReleaseConvexMesh(PhysicsMeshHandle mesh) override { calls.push_back("release convex " + Name(mesh)); }
    PhysicsMeshHandle CreateKitMeshFromCookedBytes(bool convex, const void* bytes, int size) override
    {
        calls.push_back("baked " + std::to_string(convex ? 1 : 0) + " " +
                        std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)));
        return Next();
    }

    static std::string Name(PhysicsMeshHandle handle) { return std::to_string(reinterpret_cast<intptr_t>(handle)); }
    PhysicsMeshHandle Next() { return reinterpret_cast<PhysicsMeshHandle>(++m_Next); }

    std::vector<std::string> calls;

private:
    intptr_t m_Next = 0;
};

Mesh* NewTriangleMesh(int32_t usageFlags)
{
    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    const uint16_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0, 0, Mesh::kIndices16Bit);
    mesh->SetMeshUsageFlags(usageFlags);
    return mesh;
}

class MeshCollisionTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        StoredObjectTest::SetUp();
        // The engine's own module, when the program started the engine, comes back after.
        m_PreviousPhysics = GetPhysicsInterface();
        SetPhysicsInterface(&m_Physics);
    }
    void TearDown() override
    {
        StoredObjectTest::TearDown();
        SetPhysicsInterface(m_PreviousPhysics);
        SetGfxDevice(m_Previous);
    }

    GfxDeviceNull m_Device;
    GfxDevice* m_Previous = nullptr;
    RecordingPhysics m_Physics;
    IPhysics* m_PreviousPhysics = nullptr;
};

TEST_F(MeshCollisionTest, AStoredMeshGetsTheMeshesItsFlagsAskForOnceAndReleasesEachOnce)
{
    Mesh* loaded = static_cast<Mesh*>(WriteAndReload(NewTriangleMesh(6), false));
    ASSERT_NE(loaded, nullptr);
    // Cooked on load: the triangle mesh first, then the convex one, each of the loaded mesh.
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"create 0 3", "create 1 3"}));
    MeshCollisionData& collision = loaded->GetCollisionData();
    EXPECT_EQ(RecordingPhysics::Name(collision.GetTriangleMesh()), "1");
    EXPECT_EQ(RecordingPhysics::Name(collision.GetConvexMesh()), "2");
    // A later wake makes nothing new.
    loaded->AwakeOnLoadingThread();
    EXPECT_EQ(m_Physics.calls.size(), 2u);

    EXPECT_EQ(collision.IsDirty(), 0);
    const uint16_t flipped[3] = {0, 2, 1};
    loaded->SetTriangles(flipped, 3, 0, 0, Mesh::kIndices16Bit);
    EXPECT_EQ(collision.IsDirty(), 1);

    m_Physics.calls.clear();
    DestroySingleObject(loaded);
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"release triangle 1", "release convex 2"}));
}

TEST_F(MeshCollisionTest, AMeshWithoutHandlesStaysCleanAndReleasesNothing)
{
    for (int32_t flags : {0, 1}) {
        Mesh* loaded = static_cast<Mesh*>(WriteAndReload(NewTriangleMesh(flags), true));
        ASSERT_NE(loaded, nullptr);
        const uint16_t flipped[3] = {0, 2, 1};
        loaded->SetTriangles(flipped, 3, 0, 0, Mesh::kIndices16Bit);
        EXPECT_EQ(loaded->GetCollisionData().IsDirty(), 0) << flags;
        DestroySingleObject(loaded);
        EXPECT_TRUE(m_Physics.calls.empty()) << flags;
    }
}

TEST_F(MeshCollisionTest, StoredBakedBytesBecomeHandlesAndAreWrittenEmpty)
{
    Mesh* source = NewTriangleMesh(6);
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    WriteObjectToVector(*source, &data);
    DestroySingleObject(source);
    // The stored form ends with the two baked arrays, empty as written: put bytes in them.
    ASSERT_GE(data.size(), 8u);
    const uint8_t empty[8] = {};
    ASSERT_EQ(std::memcmp(data.data() + data.size() - 8, empty, 8), 0);
    data.resize_uninitialized(data.size() - 8);
    for (const char* bytes : {"HULL", "TRIS"}) {
        const int32_t count = 4;
        uint8_t field[8];
        std::memcpy(field, &count, 4);
        std::memcpy(field + 4, bytes, 4);
        for (uint8_t byte : field)
            data.push_back(byte);
    }

    Mesh* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    ASSERT_TRUE(ReadObjectFromVector(mesh, data));
    // Convex first, then the triangle mesh; the flags then find both made.
    EXPECT_EQ(m_Physics.calls, (std::vector<std::string>{"baked 1 HULL", "baked 0 TRIS"}));
    mesh->AwakeOnLoadingThread();
    EXPECT_EQ(m_Physics.calls.size(), 2u);
    EXPECT_EQ(RecordingPhysics::Name(mesh->GetCollisionData().GetConvexMesh()), "1");
    EXPECT_EQ(RecordingPhysics::Name(mesh->GetCollisionData().GetTriangleMesh()), "2");

    dynamic_array<uint8_t> again(kMemLabelTempAlloc);
    WriteObjectToVector(*mesh, &again);
    ASSERT_GE(again.size(), 8u);
    EXPECT_EQ(std::memcmp(again.data() + again.size() - 8, empty, 8), 0);
    DestroySingleObject(mesh);
}

TEST_F(MeshCollisionTest, WithoutAPhysicsModuleNothingIsCookedOrLogged)
{
    SetPhysicsInterface(nullptr);
    LogCapture log;
    Mesh* loaded = static_cast<Mesh*>(WriteAndReload(NewTriangleMesh(6), false));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetCollisionData().GetTriangleMesh(), nullptr);
    EXPECT_EQ(loaded->GetCollisionData().GetConvexMesh(), nullptr);
    DestroySingleObject(loaded);
    EXPECT_TRUE(log.messages.empty());
    EXPECT_TRUE(m_Physics.calls.empty());
}

// The physics module itself cooks a stored mesh into a kit triangle mesh as it loads, and
// releases it with the mesh.
TEST_F(MeshCollisionTest, ThePhysicsModuleGivesALoadedMeshItsKitMesh)
{
    ASSERT_TRUE(IsPhysicsKitLoaded());
    PhysicsModule::Create();
    Mesh* loaded = static_cast<Mesh*>(WriteAndReload(NewTriangleMesh(4), false));
    ASSERT_NE(loaded, nullptr);
    auto* kit = static_cast<physx::PxTriangleMesh*>(loaded->GetCollisionData().GetTriangleMesh());
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->getNbTriangles(), 1u);
    EXPECT_EQ(kit->getVertices()[1].x, 1.0f);
    EXPECT_EQ(loaded->GetCollisionData().GetConvexMesh(), nullptr);
    DestroySingleObject(loaded);
    PhysicsModule::Destroy();
}

} // namespace
