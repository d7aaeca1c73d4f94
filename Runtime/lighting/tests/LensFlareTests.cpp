// Lens flares without a device: the flare asset read back through the persistent manager,
// the image cells of the texture layouts, the flare manager's slots and per-camera fades
// (through the FlareLayer component), the flares of lights and LensFlare components, the
// fading and occlusion of the visibility jobs, and the grouping of elements into blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/modules/RaycastInterface.h"
#include "Runtime/lighting/Flare.h"
#include "Runtime/lighting/FlareManager.h"
#include "Runtime/lighting/LensFlare.h"
#include "Runtime/lighting/tests/LightTestSupport.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/textures/Texture2D.h"

namespace {

Flare& MakeFlare(int elements, Texture* texture)
{
    Flare* flare =
        static_cast<Flare*>(CreateObjectByClassID(Flare::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    flare->Reset();
    flare->m_Elements.clear();
    for (int i = 0; i < elements; ++i) {
        FlareElement element;
        element.m_ImageIndex = static_cast<uint32_t>(i);
        element.m_Position = 0.1f * static_cast<float>(i);
        flare->m_Elements.push_back(element);
    }
    flare->m_FlareTexture = PPtr<Texture>(texture != nullptr ? texture->GetInstanceID() : 0);
    return *flare;
}

Texture2D& MakeTexture()
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    texture->InitTexture(8, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    return *texture;
}

class FlareTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cameras see a square screen.
        if (GetScreenManagerPtr() == nullptr)
            InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectImmediate(gameObject);
        for (Object* object : m_Assets)
            DestroySingleObject(object);
    }
    Flare& Asset(int elements, Texture* texture)
    {
        Flare& flare = MakeFlare(elements, texture);
        m_Assets.push_back(&flare);
        return flare;
    }
    Texture2D& Texture()
    {
        Texture2D& texture = MakeTexture();
        m_Assets.push_back(&texture);
        return texture;
    }
    // A camera at the origin looking along +z.
    Camera& MakeCamera()
    {
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        m_GameObjects.push_back(eye);
        return *static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
    }
    template <class T> T& AddTo(GameObject& gameObject)
    {
        return *static_cast<T*>(AddComponent(gameObject, T::kClassID));
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<Object*> m_Assets;
    LightObjects m_Lights;
};

} // namespace

TEST(FlareLayout, ImagesTakeTheirCellsOfTheLayout)
{
    const struct
    {
        int32_t layout;
        uint32_t image;
        float hx, hy;
        FlareUVRect rect;
    } cases[] = {
        // 2 x 2 grid: image 3 is the cell of the highest u and v.
        {3, 3, 0, 0, {0.5f, 1.0f, 0.5f, 1.0f}},
        {3, 0, 0.25f, 0.125f, {0.25f, 0.25f, 0.125f, 0.375f}},
        // 3 x 3 grid: image 5 is column 2, row 1.
        {4, 5, 0, 0, {2.0f / 3.0f, 1.0f, 1.0f / 3.0f, 2.0f / 3.0f}},
        // The first three images of layout 1 keep their lower and left edges uninset.
        {1, 2, 0, 0, {0.0f, 0.5f, 0.75f, 1.0f}},
        {1, 2, 0.125f, 0.0625f, {0.0f, 0.375f, 0.75f, 0.9375f}},
        {1, 0, 0.125f, 0.0625f, {0.0f, 0.875f, 0.0f, 0.4375f}},
        {1, 6, 0, 0, {0.75f, 1.0f, 0.625f, 0.75f}},
        {0, 0, 0.125f, 0.0625f, {0.125f, 0.875f, 0.0625f, 0.4375f}},
        {0, 4, 0, 0, {0.5f, 1.0f, 0.75f, 1.0f}},
    };
    for (const auto& c : cases) {
        const FlareUVRect rect = GetFlareImageRect(c.layout, c.image, c.hx, c.hy);
        EXPECT_FLOAT_EQ(rect.umin, c.rect.umin) << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(rect.umax, c.rect.umax) << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(rect.vmin, c.rect.vmin) << c.layout << " image " << c.image;
        EXPECT_FLOAT_EQ(rect.vmax, c.rect.vmax) << c.layout << " image " << c.image;
    }
}

class FlareStoredTest : public StoredObjectTest
{
};

TEST_F(FlareStoredTest, AFlareWrittenByTheEngineLoadsThroughThePersistentManager)
{
    Texture2D& texture = MakeTexture();
    Flare& flare = MakeFlare(3, &texture);
    flare.m_Elements[1].m_Color = ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f);
    flare.m_Elements[1].m_Size = 7.5f;
    flare.m_Elements[2].m_UseLightColor = false;
    flare.m_Elements[2].m_Rotate = true;
    flare.m_Elements[2].m_Zoom = false;
    flare.m_Elements[2].m_Fade = false;
    flare.m_TextureLayout = 3;
    flare.m_UseFog = false;
    for (bool typeTrees : {true, false}) {
        SerializedFileWriter writer(typeTrees, false);
        writer.MapInstanceID(texture.GetInstanceID(), 0, 2);
        ASSERT_TRUE(writer.AddObject(1, flare));
        ASSERT_TRUE(writer.AddObject(2, texture));
        const std::string path = m_Folder + "/flare" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        Flare* loaded =
            dynamic_cast<Flare*>(PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1)));
        ASSERT_NE(loaded, nullptr) << typeTrees;
        m_Loaded.push_back(loaded->GetInstanceID());
        ASSERT_EQ(loaded->m_Elements.size(), 3u);
        for (size_t i = 0; i < 3; ++i) {
            const FlareElement& a = flare.m_Elements[i];
            const FlareElement& b = loaded->m_Elements[i];
            EXPECT_EQ(a.m_ImageIndex, b.m_ImageIndex);
            EXPECT_EQ(a.m_Position, b.m_Position);
            EXPECT_EQ(a.m_Size, b.m_Size);
            EXPECT_EQ(a.m_Color, b.m_Color);
            EXPECT_EQ(a.m_UseLightColor, b.m_UseLightColor);
            EXPECT_EQ(a.m_Rotate, b.m_Rotate);
            EXPECT_EQ(a.m_Zoom, b.m_Zoom);
            EXPECT_EQ(a.m_Fade, b.m_Fade) << i;
        }
        EXPECT_EQ(loaded->m_TextureLayout, 3);
        EXPECT_FALSE(loaded->m_UseFog);
        // The texture reference resolves to the texture stored beside it.
        EXPECT_EQ(loaded->m_FlareTexture.GetInstanceID(),
                  GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2));
        Texture* loadedTexture = loaded->GetTexture();
        ASSERT_NE(loadedTexture, nullptr);
        m_Loaded.push_back(loadedTexture->GetInstanceID());
        EXPECT_EQ(loadedTexture->GetDataWidth(), 8);
    }
    DestroySingleObject(&flare);
    DestroySingleObject(&texture);
}

TEST(FlareAsset, ResetGivesOneDefaultElement)
{
    Flare& flare = MakeFlare(4, nullptr);
    flare.m_TextureLayout = 2;
    flare.m_UseFog = false;
    flare.Reset();
    ASSERT_EQ(flare.m_Elements.size(), 1u);
    const FlareElement& e = flare.m_Elements[0];
    EXPECT_EQ(e.m_ImageIndex, 0u);
    EXPECT_EQ(e.m_Position, 0.0f);
    EXPECT_EQ(e.m_Size, 0.5f);
    EXPECT_EQ(e.m_Color, ColorRGBA(1, 1, 1, 0));
    EXPECT_TRUE(e.m_UseLightColor && !e.m_Rotate && e.m_Zoom && e.m_Fade);
    EXPECT_EQ(flare.m_TextureLayout, 0);
    EXPECT_TRUE(flare.m_UseFog);
    DestroySingleObject(&flare);
}

TEST_F(FlareTest, FreeSlotsAreReusedAndStartAtZeroInEveryCamera)
{
    FlareManager manager;
    Camera& a = MakeCamera();
    Camera& b = MakeCamera();
    EXPECT_EQ(manager.AddFlare(), 0);
    EXPECT_EQ(manager.AddFlare(), 1);
    manager.AddCamera(a);
    EXPECT_EQ(manager.AddFlare(), 2);
    manager.AddCamera(b);
    ASSERT_EQ(manager.GetFades(a)->size(), 3u);
    ASSERT_EQ(manager.GetFades(b)->size(), 3u);
    const FlareSlot& fresh = manager.GetSlots()[2];
    EXPECT_EQ(fresh.layerMask, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.ignoreLayers, 0xFFFFFFFFu);
    EXPECT_EQ(fresh.fadeSpeed, 3.0f);
    EXPECT_EQ(fresh.brightness, 0.0f);
    EXPECT_TRUE(fresh.used && !fresh.directional);

    // A camera with the slot faded in sees a reused slot start again at 0.
    const_cast<dynamic_array<float>&>(*manager.GetFades(a))[1] = 0.75f;
    manager.DeleteFlare(1);
    EXPECT_FALSE(manager.GetSlots()[1].used);
    EXPECT_EQ(manager.AddFlare(), 1);
    EXPECT_EQ((*manager.GetFades(a))[1], 0.0f);
    EXPECT_EQ(manager.AddFlare(), 3);
    EXPECT_EQ(manager.GetFades(a)->size(), 4u);
    EXPECT_EQ(manager.GetFades(b)->size(), 4u);
    manager.RemoveCamera(a);
    EXPECT_EQ(manager.GetFades(a), nullptr);
    EXPECT_NE(manager.GetFades(b), nullptr);
}

TEST_F(FlareTest, RemovingTheFlareLayerDropsTheCamerasFadesAndAddingItStartsAtZero)
{
    Camera& camera = MakeCamera();
    FlareManager& manager = GetFlareManager();
    const int32_t slot = manager.AddFlare();
    FlareLayer& layer = AddTo<FlareLayer>(camera.GetGameObject());
    ASSERT_NE(manager.GetFades(camera), nullptr);
    EXPECT_EQ(manager.GetFades(camera)->size(), manager.GetSlots().size());
    const_cast<dynamic_array<float>&>(*manager.GetFades(camera))[slot] = 1.0f;
    layer.SetEnabled(false);
    EXPECT_EQ(manager.GetFades(camera), nullptr);
    layer.SetEnabled(true);
    ASSERT_NE(manager.GetFades(camera), nullptr);
    for (float fade : *manager.GetFades(camera))
        EXPECT_EQ(fade, 0.0f);
    // The camera's object going away takes its fades with it (the id is taken first: the
    // camera's memory may be freed at once).
    const int32_t cameraID = camera.GetInstanceID();
    DestroyObjectImmediate(&camera.GetGameObject());
    m_GameObjects.clear();
    EXPECT_EQ(manager.GetFadeMap().count(cameraID), 0u);
    manager.DeleteFlare(slot);
}

TEST_F(FlareTest, ALightsFlareFollowsItsTypeColourAndState)
{
    Flare& flare = Asset(2, nullptr);
    Light& light = m_Lights.Make(kLightPoint, Vector3f(1, 2, 3));
    light.GetGameObject().SetLayer(4);
    light.SetColor(ColorRGBA(1.0f, 0.5f, 0.25f, 1.0f));
    light.SetIntensity(2.0f);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    light.SetFlare(flare.GetInstanceID());
    const int32_t handle = light.GetFlareHandle();
    ASSERT_NE(handle, -1);
    const FlareSlot* slot = &GetFlareManager().GetSlots()[handle];
    EXPECT_EQ(slot->flareID, flare.GetInstanceID());
    EXPECT_EQ(slot->position, Vector3f(1, 2, 3));
    EXPECT_FALSE(slot->directional);
    EXPECT_EQ(slot->color, ColorRGBA(2.0f, 1.0f, 0.5f, 2.0f));
    EXPECT_EQ(slot->layerMask, 1u << 4);
    EXPECT_EQ(slot->ignoreLayers, 6u);
    EXPECT_EQ(slot->brightness, 1.0f);
    EXPECT_EQ(slot->fadeSpeed, 3.0f);

    // A directional light's flare carries its forward axis.
    light.GetGameObject().GetTransform()->SetRotation(
        Quaternionf::FromToRotation(Vector3f(0, 0, 1), Vector3f(1, 0, 0)));
    light.SetType(kLightDirectional);
    EXPECT_EQ(light.GetFlareHandle(), handle);
    slot = &GetFlareManager().GetSlots()[handle];
    EXPECT_TRUE(slot->directional);
    EXPECT_NEAR(slot->position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(slot->position.z, 0.0f, 1e-5f);

    light.SetEnabled(false);
    EXPECT_EQ(light.GetFlareHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetSlots()[handle].used);
    light.SetEnabled(true);
    EXPECT_NE(light.GetFlareHandle(), -1);
    light.SetFlare(0);
    EXPECT_EQ(light.GetFlareHandle(), -1);
}

TEST_F(FlareTest, ALensFlareKeepsItsSlotInStepWithItsTransformAndSettings)
{
    Flare& flare = Asset(1, nullptr);
    GameObject* holder = CreateGameObjectWithTransform("Holder");
    m_GameObjects.push_back(holder);
    holder->SetLayer(3);
    LensFlare& lens = AddTo<LensFlare>(*holder);
    lens.Reset();
    const int32_t handle = lens.GetHandle();
    ASSERT_NE(handle, -1);
    lens.SetFlare(&flare);
    lens.SetColor(ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f));
    holder->GetTransform()->SetPosition(Vector3f(4, 5, 6));
    const FlareSlot& slot = GetFlareManager().GetSlots()[handle];
    EXPECT_EQ(slot.flareID, flare.GetInstanceID());
    EXPECT_EQ(slot.position, Vector3f(4, 5, 6));
    EXPECT_EQ(slot.color, ColorRGBA(0.5f, 0.5f, 1.0f, 1.0f));
    EXPECT_EQ(slot.layerMask, 1u << 3);
    EXPECT_EQ(slot.ignoreLayers, 6u);
    EXPECT_EQ(slot.fadeSpeed, 3.0f);
    lens.SetEnabled(false);
    EXPECT_EQ(lens.GetHandle(), -1);
    EXPECT_FALSE(GetFlareManager().GetSlots()[handle].used);
}

namespace {

// Everything on layer 2 lies between the camera and the flares.
class LayerTwoWall : public IRaycast
{
public:
    int SweepParticleSegments(const dynamic_array<ParticleSegment>&, dynamic_array<ParticleSegmentHit>&, int, bool, int,
                              int, bool) override
    {
        return 0;
    }
    void TestSegmentsAgainstColliders(dynamic_array<ParticleSegmentTest>&, Collider* const*, size_t) override {}
    bool Raycast(const Ray&, int layerMask, int, RaycastHit&, float) override
    {
        ++casts;
        return (layerMask & (1 << 2)) != 0;
    }
    void RaycastAll(const Ray&, int, int, dynamic_array<RaycastHit>&, float) override {}
    GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    int casts = 0;
};

} // namespace

TEST_F(FlareTest, FlaresFadeTowardsTheirVisibilityAndOnlyUnignoredLayersHideThem)
{
    FlareManager manager;
    Camera& camera = MakeCamera();
    manager.AddCamera(camera);
    // In front, behind, beyond the far plane, off to the side; then two flares in front,
    // one ignoring layers 1 and 2 as a light's does and one ignoring nothing.
    const struct
    {
        Vector3f position;
        uint32_t ignore;
        bool visibleWithoutPhysics;
        bool visibleBehindTheWall;
    } cases[] = {
        {{0, 0, 10}, 6, true, true},     {{0, 0, -10}, 6, false, false}, {{0, 0, 2000}, 6, false, false},
        {{100, 0, 10}, 6, false, false}, {{0, 1, 10}, 0, true, false},
    };
    for (const auto& c : cases) {
        const int32_t slot = manager.AddFlare();
        manager.UpdateFlare(slot, nullptr, c.position, false, ColorRGBA(1, 1, 1, 1), 1, c.ignore, 1.0f, 3.0f);
    }
    // A directional flare is tested by its direction, whatever the far plane.
    const int32_t directional = manager.AddFlare();
    manager.UpdateFlare(directional, nullptr, Vector3f(0, 0, 1), true, ColorRGBA(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);

    // Without the physics module flares are never hidden: 0.1 s at speed 3 is 0.3 in.
    manager.UpdateFades(camera, 0.1f, nullptr);
    const dynamic_array<float>& fades = *manager.GetFades(camera);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(fades[i], cases[i].visibleWithoutPhysics ? 0.3f : 0.0f) << i;
    EXPECT_FLOAT_EQ(fades[directional], 0.3f);
    manager.UpdateFades(camera, 1.0f, nullptr);
    EXPECT_EQ(fades[0], 1.0f);

    LayerTwoWall wall;
    // Fading out goes at half the speed: 0.1 s takes 0.15 off.
    manager.UpdateFades(camera, 0.1f, &wall);
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_FLOAT_EQ(fades[i],
                        cases[i].visibleBehindTheWall ? 1.0f : (cases[i].visibleWithoutPhysics ? 0.85f : 0.0f))
            << i;
    // Only the flares on screen are cast for: the two in front and the directional one.
    EXPECT_EQ(wall.casts, 3);
}

TEST(FlareFade, StepsUpByTheStepAndDownByHalfWithinZeroAndOne)
{
    const struct
    {
        float value, target, step, result;
    } cases[] = {
        {0.0f, 1.0f, 0.25f, 0.25f}, {0.9f, 1.0f, 0.25f, 1.0f}, {1.0f, 0.0f, 0.25f, 0.875f},
        {0.1f, 0.0f, 0.25f, 0.0f},  {1.0f, 1.0f, 0.25f, 1.0f}, {0.0f, 0.0f, 0.25f, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(StepFlareFade(c.value, c.target, c.step), c.result) << c.value << " to " << c.target;
}

TEST_F(FlareTest, VisibleFlaresGoIntoBlocksOfAtMost64ElementsWithoutSplittingAFlare)
{
    Texture2D& texture = Texture();
    Flare& forty = Asset(40, &texture);
    Flare& ten = Asset(10, &texture);
    Flare& hundred = Asset(100, &texture);
    Flare& bare = Asset(5, nullptr);
    const struct
    {
        std::vector<Flare*> flares;
        std::vector<float> fades;
        std::vector<int32_t> blockSizes;
    } cases[] = {
        {{&forty, &forty}, {1, 1}, {40, 40}},
        {{&ten, &forty}, {1, 1}, {50}},
        {{&hundred}, {1}, {64, 36}},
        // The last block of a split flare takes the next flare that fits.
        {{&forty, &hundred, &ten}, {1, 1, 1}, {40, 64, 46}},
        // A missing texture or a fade of 0 is not drawn.
        {{&bare, &forty, &ten}, {1, 0, 0.5f}, {10}},
    };
    for (const auto& c : cases) {
        FlareManager manager;
        dynamic_array<float> fades(kMemLabelTempAlloc);
        for (size_t i = 0; i < c.flares.size(); ++i) {
            const int32_t slot = manager.AddFlare();
            manager.UpdateFlare(slot, c.flares[i], Vector3f(0, 0, 10), false, ColorRGBA(1, 1, 1, 1), 1, 6, 1.0f, 3.0f);
            fades.push_back(c.fades[i]);
        }
        dynamic_array<FlareBlock> blocks(kMemLabelTempAlloc);
        dynamic_array<FlareManager::DrawnFlare> drawn(kMemLabelTempAlloc);
        manager.GatherBlocks(fades, Matrix4x4f(), 0.3f, false, blocks, drawn);
        std::vector<int32_t> sizes;
        for (const FlareBlock& block : blocks)
            sizes.push_back(block.count);
        EXPECT_EQ(sizes, c.blockSizes) << c.flares.size();
        int32_t elements = 0;
        for (const FlareManager::DrawnFlare& flare : drawn)
            elements += flare.elementCount;
        int32_t total = 0;
        for (int32_t size : sizes)
            total += size;
        EXPECT_EQ(elements, total);
    }
}

TEST(FlareGeometry, AnElementIsASquareAlongTheLineThroughTheScreenCentre)
{
    FlareDrawElement item{};
    item.element = FlareElement();
    item.element.m_Position = 0.5f;
    item.element.m_Size = 20.0f;
    item.element.m_Zoom = false;
    item.element.m_Color = ColorRGBA(1, 1, 1, 1);
    item.element.m_UseLightColor = true;
    item.element.m_Fade = false;
    item.brightness = 1.0f;
    item.slotColor = ColorRGBA(1.0f, 0.5f, 0.0f, 1.0f);
    item.layout = 3;
    item.element.m_ImageIndex = 1;
    item.cameraSpacePosition = Vector3f(2.0f, 1.0f, -10.0f);
    FlareVertex v[4];
    // The identity camera: camera space is world space.
    WriteFlareElementVertices(item, Matrix4x4f(), false, v);
    // Half way to the centre, half size 20 x 10 x 0.01 = 2 on each axis (of either sign).
    // The square faces the camera: its diagonals cross at the centre and are 2 x 2 x sqrt 2.
    const Vector3f p0(v[0].x, v[0].y, v[0].z), p1(v[1].x, v[1].y, v[1].z), p2(v[2].x, v[2].y, v[2].z),
        p3(v[3].x, v[3].y, v[3].z);
    const Vector3f centre = (p0 + p2) * 0.5f;
    EXPECT_NEAR(centre.x, 1.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.z, -10.0f, 1e-4f);
    EXPECT_NEAR(Magnitude((p1 + p3) * 0.5f - centre), 0.0f, 1e-4f);
    EXPECT_NEAR(Magnitude(p2 - p0), 4.0f * 1.4142135f, 1e-3f);
    EXPECT_NEAR(Magnitude(p3 - p1), 4.0f * 1.4142135f, 1e-3f);
    EXPECT_NEAR(Dot(p2 - p0, p3 - p1), 0.0f, 1e-3f);
    EXPECT_NEAR(Dot(p2 - p0, centre), 0.0f, 1e-3f);
    // Image 1 of the 2 x 2 grid, flipped vertically.
    EXPECT_FLOAT_EQ(v[0].u, 0.5f);
    EXPECT_FLOAT_EQ(v[2].u, 1.0f);
    EXPECT_FLOAT_EQ(v[0].v, 1.0f);
    EXPECT_FLOAT_EQ(v[2].v, 0.5f);
    EXPECT_EQ(v[0].color.r, 255);
    EXPECT_EQ(v[0].color.g, 128);
    EXPECT_EQ(v[0].color.b, 0);
}
