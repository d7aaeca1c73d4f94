// The physics module interface: its registration into the module callback lists, the
// rigid-body state and gravity slots, kit meshes from cooked bytes (valid, truncated,
// corrupted, out of range) and the slots that give nothing while the kit is not loaded.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/physx/PxMeshes.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/physics/MemoryStream.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/Rigidbody.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

namespace {

class PhysicsModuleTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        PhysicsModule::Create();
    }
    void TearDown() override
    {
        PhysicsModule::Destroy();
        physx::PxStandInSetFailure(physx::PxStandInFailure::eNone);
        if (!IsPhysicsKitLoaded())
            RestartKit();
        PhysicsTest::TearDown();
    }
    static IPhysics& Module() { return *GetPhysicsInterface(); }
};

// Cooked bytes of two triangles over four points, the second triangle's source index 2.
std::vector<uint8_t> CookedQuad()
{
    const float vertices[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint16_t triangles[] = {0, 1, 2, 1, 1, 3, 0, 2, 3};
    physx::PxTriangleMeshDesc description;
    description.points = {vertices, 12, 4};
    description.triangles = {triangles, 6, 3};
    description.flags = physx::PxMeshFlag::e16_BIT_INDICES;
    MemoryStream stream(nullptr, 0);
    EXPECT_TRUE(GetKitCooking()->cookTriangleMesh(description, stream));
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetWrittenSize());
}

uint32_t Fnv1a(const uint8_t* data, size_t size)
{
    uint32_t hash = 2166136261u;
    for (size_t i = 0; i < size; ++i)
        hash = (hash ^ data[i]) * 16777619u;
    return hash;
}

void Reseal(std::vector<uint8_t>& bytes)
{
    const uint32_t checksum = Fnv1a(bytes.data(), bytes.size() - 4);
    std::memcpy(bytes.data() + bytes.size() - 4, &checksum, 4);
}

} // namespace

TEST_F(PhysicsModuleTest, TheRegistrationAddsCreateAndDestroyToTheModuleLists)
{
    PhysicsModule::Destroy();
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    static GlobalCallbacks block{};
    RegisterPhysicsModule(block);
    EXPECT_EQ(block.unused.count, 1);
    ASSERT_EQ(block.onModulesInitialize.count, 1);
    ASSERT_EQ(block.onModulesCleanup.count, 1);
    block.onModulesInitialize.Invoke();
    EXPECT_NE(GetPhysicsInterface(), nullptr);
    block.onModulesCleanup.Invoke();
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    // A second clean-up finds nothing to free.
    block.onModulesCleanup.Invoke();
    EXPECT_EQ(GetPhysicsInterface(), nullptr);
    PhysicsModule::Create();
}

TEST_F(PhysicsModuleTest, GravityStateAndFreeSlots)
{
    m_Manager->SetGravity(Vector3f(1.0f, -2.0f, 3.0f));
    const Vector3f gravity = Module().GetGravity();
    EXPECT_EQ(gravity.x, 1.0f);
    EXPECT_EQ(gravity.y, -2.0f);
    EXPECT_EQ(gravity.z, 3.0f);
    Module().FreeMemory(nullptr);
    Module().FreeMemory(::operator new(16));
    EXPECT_EQ(Module().CreateScriptingCollision(nullptr), nullptr);

    GameObject* object = CreateGameObject("Body", "Transform", nullptr);
    EngineString error;
    AddComponent(*object, TestBoxCollider::kClassID, nullptr, &error);
    Rigidbody& body = *static_cast<Rigidbody*>(AddComponent(*object, Rigidbody::kClassID, nullptr, &error));
    RigidbodyState state;
    state.position = Vector3f(1, 2, 3);
    state.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    state.velocity = Vector3f(4, 5, 6);
    state.angularVelocity = Vector3f(0.5f, 0, 0);
    Module().SetRigidbodyState(body, state);
    RigidbodyState out;
    Module().GetRigidbodyState(body, out);
    EXPECT_NEAR(out.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(out.velocity.z, 6.0f, 1e-5f);
    EXPECT_NEAR(out.angularVelocity.x, 0.5f, 1e-5f);
    EXPECT_NEAR(Module().GetRigidbodyVelocity(body).x, 4.0f, 1e-5f);
    // A rotation that is not unit length is refused; the rest still applies.
    LogRecorder log;
    state.rotation = Quaternionf(0.0f, 0.0f, 0.0f, 3.0f);
    state.velocity = Vector3f(7, 0, 0);
    Module().SetRigidbodyState(body, state);
    EXPECT_EQ(log.Count("Rotation quaternions must be unit length."), 1);
    EXPECT_NEAR(Module().GetRigidbodyVelocity(body).x, 7.0f, 1e-5f);
    DestroyGameObjectHierarchy(*object);
}

TEST_F(PhysicsModuleTest, CookedBytesBecomeAKitMeshOnlyWhenIntact)
{
    const std::vector<uint8_t> bytes = CookedQuad();
    auto* mesh = static_cast<physx::PxTriangleMesh*>(
        Module().CreateKitMeshFromCookedBytes(false, bytes.data(), static_cast<int>(bytes.size())));
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->getNbTriangles(), 2u) << "the triangle without area is dropped";
    EXPECT_EQ(mesh->getTrianglesRemap()[0], 0u);
    EXPECT_EQ(mesh->getTrianglesRemap()[1], 2u);
    EXPECT_EQ(mesh->getNbVertices(), 4u);
    Module().ReleaseTriangleMesh(mesh);
    // Triangle bytes are no convex mesh.
    EXPECT_EQ(Module().CreateKitMeshFromCookedBytes(true, bytes.data(), static_cast<int>(bytes.size())), nullptr);

    std::vector<std::vector<uint8_t>> bad;
    for (size_t cut : {size_t(0), size_t(4), size_t(19), size_t(20), size_t(40), bytes.size() - 1})
        bad.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    for (size_t at : {size_t(0), size_t(8), size_t(13), size_t(30), size_t(70), bytes.size() - 1}) {
        bad.push_back(bytes);
        bad.back()[at] ^= 0x40;
    }
    // Counts beyond the bytes there, an index past the vertices, a NaN vertex: all resealed.
    std::vector<uint8_t> counts = bytes;
    counts[16] = 0xFF;
    Reseal(counts);
    bad.push_back(counts);
    std::vector<uint8_t> index = bytes;
    const uint32_t past = 4;
    std::memcpy(index.data() + 20 + 4 * 12, &past, 4);
    Reseal(index);
    bad.push_back(index);
    std::vector<uint8_t> nan = bytes;
    const float value = NAN;
    std::memcpy(nan.data() + 24, &value, 4);
    Reseal(nan);
    bad.push_back(nan);
    for (size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Module().CreateKitMeshFromCookedBytes(false, bad[i].data(), static_cast<int>(bad[i].size())),
                  nullptr);
    }
    EXPECT_EQ(Module().CreateKitMeshFromCookedBytes(false, nullptr, 10), nullptr);
}

TEST_F(PhysicsModuleTest, HeightFieldsComeAndGoWithTheKit)
{
    const int16_t samples[4] = {0, 1, 2, 3};
    PhysicsHeightFieldDesc description;
    description.rows = 2;
    description.columns = 2;
    description.samples = samples;
    PhysicsHeightFieldHandle field = Module().CreateHeightField(description);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(static_cast<physx::PxHeightField*>(field)->getHeight(1, 0), 2.0f);
    Module().ReleaseHeightField(field);
    description.rows = 1;
    EXPECT_EQ(Module().CreateHeightField(description), nullptr);

    // Without the kit the creating slots give null and touch nothing.
    const std::vector<uint8_t> bytes = CookedQuad();
    physx::PxStandInSetFailure(physx::PxStandInFailure::ePhysics);
    {
        LogRecorder log;
        RestartKit();
    }
    ASSERT_FALSE(IsPhysicsKitLoaded());
    description.rows = 2;
    EXPECT_EQ(Module().CreateHeightField(description), nullptr);
    EXPECT_EQ(Module().CreateKitMeshFromCookedBytes(false, bytes.data(), static_cast<int>(bytes.size())), nullptr);
}
