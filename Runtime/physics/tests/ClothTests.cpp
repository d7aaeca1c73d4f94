// Cloth on a skinned mesh through the player loop: the skinning pass hands the skinned
// vertices to the cloth, the cloth scene steps late in the frame and the simulated
// positions come back into the renderer's vertices, blended, bounded and collided.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "Platform/physx/PxCloth.h"
#include "Platform/physx/PxScene.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/physics/CapsuleCollider.h"
#include "Runtime/physics/Cloth.h"
#include "Runtime/physics/PhysicsModule.h"
#include "Runtime/physics/PhysicsWorld.h"
#include "Runtime/physics/SphereCollider.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/physics/tests/PhysicsTestSupport.h"

namespace {

const float kSpacing = 0.5f;

class ClothTest : public PhysicsFrameTest
{
protected:
    void SetUp() override
    {
        m_Device = std::make_unique<GfxDeviceNull>();
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(m_Device.get());
        PhysicsModule::Create();
        PhysicsFrameTest::SetUp();
    }
    void TearDown() override
    {
        m_Cloth.reset();
        DestroyObjects();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        m_Meshes.clear();
        PhysicsFrameTest::TearDown();
        PhysicsModule::Destroy();
        SetGfxDevice(m_Previous);
        m_Device.reset();
    }
    // A flat sheet of side x side vertices kSpacing apart in the XZ plane, centred on the
    // origin, with normals up.
    Mesh& Sheet(int side)
    {
        Mesh* mesh =
            static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Meshes.push_back(mesh);
        const uint32_t count = static_cast<uint32_t>(side * side);
        mesh->ResizeVertices(count, (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), 0,
                             kDefaultChannelFormats, kSkinnedStreamLayout);
        const ChannelPointer positions = mesh->GetVertexData().GetChannelPointer(kShaderChannelVertex, 0);
        const ChannelPointer normals = mesh->GetVertexData().GetChannelPointer(kShaderChannelNormal, 0);
        const float half = kSpacing * static_cast<float>(side - 1) * 0.5f;
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x) {
                const size_t v = static_cast<size_t>(z * side + x);
                const Vector3f p(static_cast<float>(x) * kSpacing - half, 0.0f,
                                 static_cast<float>(z) * kSpacing - half);
                const Vector3f n(0.0f, 1.0f, 0.0f);
                std::memcpy(positions.pointer + v * positions.stride, &p, sizeof(p));
                std::memcpy(normals.pointer + v * normals.stride, &n, sizeof(n));
            }
        mesh->SetChannelsDirty((1u << kShaderChannelVertex) | (1u << kShaderChannelNormal), false);
        std::vector<uint16_t> triangles;
        for (int z = 0; z + 1 < side; ++z)
            for (int x = 0; x + 1 < side; ++x) {
                const uint16_t a = static_cast<uint16_t>(z * side + x), b = static_cast<uint16_t>(a + 1),
                               c = static_cast<uint16_t>(a + side), d = static_cast<uint16_t>(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
        mesh->SetSubMeshCount(1, false);
        EXPECT_TRUE(
            mesh->SetTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()), 0, 0, Mesh::kIndices16Bit));
        return *mesh;
    }
    SkinnedMeshRenderer& Renderer(Mesh& mesh, const Vector3f& position)
    {
        GameObject& object = Make("Banner", position);
        SkinnedMeshRenderer& renderer = Add<ClothTestRenderer>(object);
        renderer.SetMesh(mesh.GetInstanceID());
        renderer.SetInSkinnedList(true);
        return renderer;
    }
    Cloth& MakeCloth(GameObject& owner)
    {
        m_Cloth = std::make_unique<Cloth>(&owner, 4242);
        return *m_Cloth;
    }
    // The renderer's skinned position of vertex i after the frame's read-back.
    static Vector3f Drawn(const SkinnedMeshRenderer& renderer, size_t i)
    {
        const dynamic_array<uint8_t>& bytes = renderer.GetCPUVertices();
        const size_t stride = bytes.size() / renderer.GetMesh()->GetVertexCount();
        Vector3f p;
        std::memcpy(&p, bytes.data() + i * stride, sizeof(p));
        return p;
    }
    static Vector3f Simulated(const Cloth& cloth, size_t particle)
    {
        physx::PxClothParticleData* data = cloth.GetKitCloth()->lockParticleData();
        const physx::PxVec3 p = data->particles[particle].pos;
        data->unlock();
        return Vector3f(p.x, p.y, p.z);
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
            Frame(0.02);
    }

    std::unique_ptr<GfxDeviceNull> m_Device;
    GfxDevice* m_Previous = nullptr;
    std::unique_ptr<Cloth> m_Cloth;
    std::vector<Mesh*> m_Meshes;
};

TEST_F(ClothTest, SetUpFailuresLeaveAnInertCloth)
{
    {
        GameObject& bare = Make("Bare", Vector3f());
        Cloth cloth(&bare, 7);
        LogRecorder log;
        cloth.Create();
        EXPECT_EQ(log.Count("Cannot initialize Cloth: Missing SkinnedMeshRenderer component"), 1);
        EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    }

    SkinnedMeshRenderer& renderer = Renderer(Sheet(3), Vector3f(0.0f, 1.0f, 0.0f));
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetParticleCount(), 9u);
    for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
        c = ClothConstrainCoefficients{0.0f, 0.0f};
    LogRecorder log;
    cloth.Create();
    ASSERT_EQ(log.Count("All cloth particles are fixed so the Cloth component is not initialized"), 1);
    for (const RecordedLog& entry : log.entries) {
        if (entry.message.find("All cloth particles") != std::string::npos) {
            EXPECT_EQ(entry.mode, kLogModeLog);
        }
    }
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(renderer.GetCloth(), &cloth);
    // Inert: the frames draw the skinned sheet unchanged and give no further messages.
    Frames(10);
    EXPECT_EQ(log.entries.size(), 1u);
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(Drawn(renderer, i).y, 0.0f);
}

TEST_F(ClothTest, AFreeSheetFallsOntoASphereAndStaysOutsideIt)
{
    GameObject& ball = Make("Ball", Vector3f(0.0f, -0.5f, 0.0f));
    SphereCollider& sphere = Add<SphereCollider>(ball);
    sphere.radius = 0.3f;
    SkinnedMeshRenderer& renderer = Renderer(Sheet(5), Vector3f(0.0f, 0.0f, 0.0f));
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    cloth.GetSphereColliders().push_back(ClothSphereColliderPair{sphere.GetInstanceID(), sphere.GetInstanceID()});
    cloth.SetUseGravity(false);
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), 1u);
    EXPECT_TRUE(cloth.GetKitCloth()->isGravityDisabled());

    // Without gravity nothing moves.
    Frames(10);
    for (size_t i = 0; i < 25; ++i)
        EXPECT_NEAR(Drawn(renderer, i).y, 0.0f, 1e-5f);

    cloth.SetUseGravity(true);
    Frames(50);
    const Vector3f centre(0.0f, -0.5f, 0.0f);
    // The middle particle rests on the ball (slipping a little off its top); none gets
    // inside it.
    for (size_t i = 0; i < 25; ++i)
        EXPECT_GE(Magnitude(Drawn(renderer, i) - centre), 0.3f - 1e-3f) << i;
    EXPECT_LT(Magnitude(Drawn(renderer, 12) - centre), 0.3f + 0.02f);
    EXPECT_GT(Drawn(renderer, 12).y, -0.5f);
    // The corners hang below it.
    EXPECT_LT(Drawn(renderer, 0).y, -0.3f);
    // The renderer's bounds follow the cloth's, in its root's frame.
    const AABB& bounds = cloth.GetBounds();
    EXPECT_LT(bounds.m_Center.y, -0.2f);
    EXPECT_NEAR(renderer.GetSkinnedLocalBounds().m_Center.y, bounds.m_Center.y, 1e-4f);
    EXPECT_NEAR(renderer.GetSkinnedLocalBounds().m_Extent.x, bounds.m_Extent.x, 1e-4f);
}

TEST_F(ClothTest, TheSimulationBlendMixesSimulatedAndSkinnedPositions)
{
    SkinnedMeshRenderer& renderer = Renderer(Sheet(3), Vector3f(0.0f, 2.0f, 0.0f));
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // Unlimited distances with blend 1: no motion constraints are kept.
    Frames(2);
    EXPECT_EQ(cloth.GetKitCloth()->getNbMotionConstraints(), 0u);

    cloth.SetSimulationBlend(0.25f);
    Frames(5);
    ASSERT_EQ(cloth.GetKitCloth()->getNbMotionConstraints(), 9u);
    const Vector3f simulated = Simulated(cloth, 4);
    EXPECT_LT(simulated.y, -0.01f) << "the free sheet falls";
    // Skinned: the sheet at rest (rotation and scale only: y 0).
    EXPECT_NEAR(Drawn(renderer, 4).y, 0.25f * simulated.y + 0.75f * 0.0f, 1e-5f);

    // Back to blend 1 the constraints go again; one finite distance brings them back.
    cloth.SetSimulationBlend(1.0f);
    Frames(1);
    EXPECT_EQ(cloth.GetKitCloth()->getNbMotionConstraints(), 0u);
    EXPECT_NEAR(Drawn(renderer, 4).y, Simulated(cloth, 4).y, 1e-6f);
    cloth.GetCoefficients()[0].maxDistance = 0.1f;
    Frames(20);
    EXPECT_EQ(cloth.GetKitCloth()->getNbMotionConstraints(), 9u);
    EXPECT_LE(Magnitude(Simulated(cloth, 0) - Vector3f(-0.5f, 0.0f, -0.5f)), 0.1f + 1e-4f);
}

TEST_F(ClothTest, ReplacingTheMeshRecreatesTheClothWithFreshCoefficients)
{
    SkinnedMeshRenderer& renderer = Renderer(Sheet(3), Vector3f());
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    cloth.Create();
    cloth.GetCoefficients()[0].maxDistance = 0.0f;
    cloth.Create();
    ASSERT_TRUE(cloth.HasFixedParticles());
    Frames(2);

    // A larger mesh: the next skinning re-creates the cloth for its 16 particles, the old
    // coefficients dropped, and never reads past the new buffers.
    renderer.SetMesh(Sheet(4).GetInstanceID());
    Frames(2);
    // (The new kit cloth may take the old one's freed address, so it is told apart by its
    // particle count.)
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetParticleCount(), 16u);
    EXPECT_EQ(cloth.GetRenderVertexCount(), 16u);
    ASSERT_EQ(cloth.GetCoefficients().size(), 16u);
    for (const ClothConstrainCoefficients& c : cloth.GetCoefficients())
        EXPECT_EQ(c.maxDistance, Cloth::kUnlimited);
    EXPECT_FALSE(cloth.HasFixedParticles());
    EXPECT_EQ(renderer.GetCPUVertices().size() % 16, 0u);
}

TEST_F(ClothTest, SettersCorrectOutOfRangeValuesAndReachTheKitCloth)
{
    SkinnedMeshRenderer& renderer = Renderer(Sheet(3), Vector3f());
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    cloth.Create();
    physx::PxCloth& kit = *cloth.GetKitCloth();
    struct Case
    {
        void (Cloth::*set)(float);
        float (Cloth::*get)() const;
        float value;
        float expected;
        const char* message;
    };
    const Case cases[] = {
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, -1.0f, 0.0f, "greater than or equal to 0"},
        {&Cloth::SetBendingStiffness, &Cloth::GetBendingStiffness, 2.0f, 1.0f, "smaller than or equal to 1"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.5f, 0.5f, nullptr},
        // Refused: the previous value stays.
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 0.0f, 0.5f, "value must be greater than 0"},
        {&Cloth::SetStretchingStiffness, &Cloth::GetStretchingStiffness, 1.5f, 1.0f, "smaller than or equal to 1"},
        {&Cloth::SetDamping, &Cloth::GetDamping, 3.0f, 1.0f, "smaller than or equal to 1"},
        {&Cloth::SetFriction, &Cloth::GetFriction, -0.5f, 0.0f, "greater than or equal to 0"},
        {&Cloth::SetSolverFrequency, &Cloth::GetSolverFrequency, 0.5f, 1.0f, "greater than or equal to 1"},
    };
    for (const Case& c : cases) {
        LogRecorder log;
        (cloth.*c.set)(c.value);
        EXPECT_EQ((cloth.*c.get)(), c.expected) << c.value;
        if (c.message != nullptr) {
            ASSERT_EQ(log.entries.size(), 1u) << c.message;
            EXPECT_NE(log.entries[0].message.find(c.message), std::string::npos) << log.entries[0].message;
            EXPECT_EQ(log.entries[0].mode & kLogModeError, kLogModeError);
        } else {
            EXPECT_TRUE(log.entries.empty());
        }
    }
    EXPECT_EQ(kit.getStretchConfig(physx::PxClothFabricPhaseType::eVERTICAL).stiffness, 1.0f);
    EXPECT_EQ(kit.getStretchConfig(physx::PxClothFabricPhaseType::eHORIZONTAL).stiffness, 1.0f);
    EXPECT_EQ(kit.getStretchConfig(physx::PxClothFabricPhaseType::eBENDING).stiffness, 1.0f);
    EXPECT_EQ(kit.getDampingCoefficient().z, 1.0f);
    EXPECT_EQ(kit.getSolverFrequency(), 1.0f);
    cloth.SetUseVirtualParticles(true);
    EXPECT_EQ(kit.getNbVirtualParticles(), 8u);
    cloth.SetUseVirtualParticles(false);
    EXPECT_EQ(kit.getNbVirtualParticles(), 0u);
    // Tethers only pull with fixed particles.
    EXPECT_EQ(kit.getTetherConfig().stiffness, 0.0f);
}

} // namespace

namespace {

TEST_F(ClothTest, SphereAndCapsuleCollidersBecomeCollisionSpheresAndCapsules)
{
    GameObject& a = Make("A", Vector3f(1.0f, 0.0f, 0.0f));
    GameObject& b = Make("B", Vector3f(-1.0f, 0.0f, 0.0f));
    SphereCollider& first = Add<SphereCollider>(a);
    SphereCollider& second = Add<SphereCollider>(b);
    second.radius = 0.25f;
    GameObject& post = Make("Post", Vector3f(0.0f, 3.0f, 0.0f));
    CapsuleCollider& capsule = Add<CapsuleCollider>(post);
    capsule.radius = 0.5f;
    capsule.height = 2.0f;
    capsule.direction = 1;

    SkinnedMeshRenderer& renderer = Renderer(Sheet(3), Vector3f(0.0f, 1.0f, 0.0f));
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    // A tapered capsule between the two spheres, the first again alone, and the capsule.
    cloth.GetSphereColliders().push_back(ClothSphereColliderPair{first.GetInstanceID(), second.GetInstanceID()});
    cloth.GetSphereColliders().push_back(ClothSphereColliderPair{first.GetInstanceID(), first.GetInstanceID()});
    cloth.GetCapsuleColliders().push_back(capsule.GetInstanceID());
    cloth.Create();
    physx::PxCloth& kit = *cloth.GetKitCloth();
    ASSERT_EQ(kit.getNbCollisionSpheres(), 4u);
    EXPECT_EQ(kit.getNbCollisionCapsules(), 2u);
    // In the renderer's frame (1 up): the spheres, then the capsule's two ends along y (the
    // end at +x of its axis turn first).
    const dynamic_array<Vector4f>& spheres = cloth.GetCollisionSpheres();
    EXPECT_NEAR(spheres[0].x, 1.0f, 1e-5f);
    EXPECT_NEAR(spheres[0].y, -1.0f, 1e-5f);
    EXPECT_NEAR(spheres[1].w, 0.25f, 1e-5f);
    EXPECT_NEAR(spheres[2].y, 1.5f, 1e-4f);
    EXPECT_NEAR(spheres[3].y, 2.5f, 1e-4f);
    EXPECT_NEAR(spheres[3].w, 0.5f, 1e-5f);

    // A collider that is gone is left out at the next set-up.
    m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), &b));
    DestroyGameObjectHierarchy(b);
    cloth.Create();
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionSpheres(), 3u);
    EXPECT_EQ(cloth.GetKitCloth()->getNbCollisionCapsules(), 1u);
}

TEST_F(ClothTest, AHangingBannerIsHeldByItsFixedRowAndTethers)
{
    SkinnedMeshRenderer& renderer = Renderer(Sheet(4), Vector3f(0.0f, 2.0f, 0.0f));
    Cloth& cloth = MakeCloth(renderer.GetGameObject());
    cloth.Create();
    // The first row (z = -0.75) holds the banner.
    for (int x = 0; x < 4; ++x)
        cloth.GetCoefficients()[static_cast<size_t>(x)].maxDistance = 0.0f;
    cloth.SetStretchingStiffness(0.2f);
    cloth.Create();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_EQ(cloth.GetKitCloth()->getTetherConfig().stiffness, 1.0f);
    Frames(100);
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(Drawn(renderer, static_cast<size_t>(x)).y, 0.0f, 1e-5f) << "fixed";
    // The far row swung down under the fixed one, no further than its tether allows.
    for (int x = 0; x < 4; ++x) {
        const Vector3f end = Drawn(renderer, static_cast<size_t>(12 + x));
        const Vector3f anchor = Drawn(renderer, static_cast<size_t>(x));
        EXPECT_LT(end.y, -1.0f);
        EXPECT_LE(Magnitude(end - anchor), 1.5f + 0.02f);
    }
}

} // namespace
