// A trail item launched across the field on the OpenGL ES device under Mesa: its ribbon,
// drawn with a vertex-colour material by a mesh renderer on the item, seen from above by an
// orthographic camera one pixel a field unit (x to the right, z up the screen).
#include <gtest/gtest.h>

#include <vector>

#include "Game/InGame/items/DynamicMesh.h"
#include "Game/InGame/items/tests/ItemFixture.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace {

using ItemTests::Pickups;
using VorlaEngine::Color;

class TrailOnMesa : public ItemTests::ItemFixtureOf<MesaLoadedLevelTest>
{
protected:
    void SetUp() override
    {
        ItemFixtureOf::SetUp();
        UseBuiltinShaders({"UI/Default"});
        ::Shader* shader = m_Mapper->FindShader("UI/Default");
        ASSERT_NE(nullptr, shader);
        m_Material = TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(shader)));
        m_Made.push_back(m_Material->GetInstanceID());
        // The material's texture is plain white: the ribbon shows its vertex colour.
        Ref<VorlaEngine::Texture2D> white = TarnicNew<VorlaEngine::Texture2D>(2, 2);
        Ref<Array<Color>> texels = Array<Color>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            texels[i] = Color(1, 1, 1, 1);
        white->SetPixels(0, 0, 2, 2, texels);
        white->Apply(false);
        m_Made.push_back(white->GetInstanceID());
        m_Material->set_mainTexture(white);
        // The prefab's mesh filter and renderer, on the made trail items (the stored probe has neither).
        Ref<Array<Ref<Game::Actor>>> trails = m_Pool->GetRowInstances(2);
        for (int32_t i = 0; i < trails->GetLength(); ++i) {
            Ref<TrailItem> item = TarnicCast<TrailItem>(trails[i].Get());
            Ref<VorlaEngine::GameObject> object = item->get_gameObject();
            object->AddComponent<VorlaEngine::MeshFilter>()->set_sharedMesh(item->trailMesh);
            object->AddComponent<VorlaEngine::MeshRenderer>()->set_sharedMaterial(m_Material);
        }
        Ref<VorlaEngine::GameObject> eye = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new("Eye"));
        m_Made.push_back(eye->GetInstanceID());
        eye->get_transform()->set_position(Vector3(0, 20, 0));
        eye->get_transform()->set_localEulerAngles(Vector3(90, 0, 0));
        Ref<VorlaEngine::Camera> camera = eye->AddComponent<VorlaEngine::Camera>();
        camera->set_orthographic(true);
        camera->set_orthographicSize(32.0f);
        camera->set_nearClipPlane(1);
        camera->set_farClipPlane(40);
        camera->set_clearFlags(2);
        camera->set_backgroundColor(Color(0, 0, 0, 1));
    }
    void TearDown() override
    {
        m_Pool->Destroy();
        m_Pool = nullptr;
        for (int32_t id : m_Made) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        m_Material = nullptr;
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath((m_Folder / "vorla default resources").c_str(), ids);
        for (int32_t id : ids) {
            if (::Object* object = ::Object::IDToPointer(id); dynamic_cast<::Shader*>(object) != nullptr)
                DestroySingleObject(object);
        }
        CleanupShaders();
        ItemFixtureOf::TearDown();
    }
    // The colour at field point (x, z).
    std::vector<int> At(const std::vector<uint8_t>& pixels, float x, float z)
    {
        const int px = static_cast<int>(x + 32);
        const int py = static_cast<int>(z + 32);
        const size_t at = static_cast<size_t>((py * 64 + px) * 4);
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    Ref<VorlaEngine::Material> m_Material;
    std::vector<int32_t> m_Made;
};

TEST_F(TrailOnMesa, RibbonFollowsTheHeadInItsVertexColourAndShrinksAsItsPointsExpire)
{
    const std::vector<int> black{0, 0, 0};
    const std::vector<int> green{0, 255, 0};
    PlacePlayer(28, 0.5f);
    Ref<TrailItem> item = SpawnTrail(-28, 0.5f);
    item->trailColor = Color(0, 1, 0, 1);
    item->Setup(0, Vector3(1, 0, 0));
    item->Launch(0);
    // Six frames: about 31 units flown at 200 a second after the launch's 350.
    Step(6);
    ASSERT_TRUE(item->IsActive());
    ASSERT_FALSE(item->collecting);
    const float head = item->position.x;
    ASSERT_GT(head, -10.0f);
    ASSERT_LT(head, 20.0f);
    std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    EXPECT_EQ(green, At(pixels, head - 3, 0.5f)) << "just behind the head";
    EXPECT_EQ(green, At(pixels, head - 12, 0.5f)) << "further back, within 0.12 s of flight";
    EXPECT_EQ(green, At(pixels, head - 12, 1.5f)) << "within the half width of 2";
    EXPECT_EQ(black, At(pixels, head - 12, 4.5f)) << "outside it";
    EXPECT_EQ(black, At(pixels, head + 4, 0.5f)) << "nothing ahead of the head";
    EXPECT_EQ(green, At(pixels, -27, 0.5f)) << "the start lives 0.12 s";
    // Three frames on (0.15 s after the launch) the oldest points have expired.
    Step(3);
    ASSERT_FALSE(item->collecting);
    const float later = item->position.x;
    pixels = m_Mesa.ReadAll();
    EXPECT_EQ(black, At(pixels, -27, 0.5f)) << "the start has expired";
    EXPECT_EQ(green, At(pixels, later - 3, 0.5f));
    EXPECT_EQ(black, At(pixels, later + 4, 0.5f));

    // Collected, it rides on the player, fading, and is gone within 0.1 s with its ribbon.
    while (Pickups().empty() && item->IsActive())
        Step();
    ASSERT_EQ(1u, Pickups().size());
    for (int i = 0; i < 8 && item->IsActive(); ++i)
        Step();
    EXPECT_FALSE(item->IsActive());
    Step();
    pixels = m_Mesa.ReadAll();
    for (float x : {-20.0f, 0.0f, 20.0f, 27.0f})
        EXPECT_EQ(black, At(pixels, x, 0.5f)) << x;
}

} // namespace
