#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/sprites/Sprite.h"
#include "Runtime/textures/sprites/SpriteMeshGeneration.h"

namespace {

class SpriteTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        static bool s_Device = [] {
            SetGfxDevice(VorlaNew<GfxDeviceNull>(kMemLabelGfxDevice));
            return true;
        }();
        (void)s_Device;
        StoredObjectTest::SetUp();
    }
    void TearDown() override
    {
        for (int32_t id : m_Made) {
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        }
        StoredObjectTest::TearDown();
    }

    // A width x height RGBA32 texture whose pixels come from the function (alpha 0 for transparent).
    Texture2D* NewTexture(int width, int height, std::function<ColorRGBA32(int, int)> pixel = nullptr)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, -1, 0);
        ColorRGBA32* data = reinterpret_cast<ColorRGBA32*>(texture->GetTextureData()->GetData());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                data[y * width + x] = pixel ? pixel(x, y) : ColorRGBA32(255, 255, 255, 255);
        texture->UploadAsIs();
        m_Made.push_back(texture->GetInstanceID());
        return texture;
    }
    Sprite* NewSprite()
    {
        Sprite* sprite =
            static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        sprite->Reset();
        m_Made.push_back(sprite->GetInstanceID());
        return sprite;
    }
    Sprite* MakeSprite(Texture2D* texture, Rectf rect, Vector2f pivot, SpriteMeshType type, uint32_t extrude = 0)
    {
        Sprite* sprite = NewSprite();
        sprite->Create(texture, rect, pivot, extrude, type, Vector4f(), false, 100.0f, -1.0f);
        sprite->AwakeAfterLoad(4);
        return sprite;
    }
    std::vector<int32_t> m_Made;
};

void ExpectNear(const Vector2f& actual, float x, float y)
{
    EXPECT_NEAR(actual.x, x, 1e-6f);
    EXPECT_NEAR(actual.y, y, 1e-6f);
}

ColorRGBA32 Disc(int x, int y)
{
    const float dx = x + 0.5f - 32.0f, dy = y + 0.5f - 32.0f;
    return dx * dx + dy * dy <= 24.0f * 24.0f ? ColorRGBA32(255, 255, 255, 255) : ColorRGBA32(0, 0, 0, 0);
}

// Whether the point lies in one of the mesh's triangles (either winding).
bool MeshCovers(const SharedSpriteRenderData& mesh, float x, float y)
{
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3f& a = mesh.vertices[mesh.indices[i]].pos;
        const Vector3f& b = mesh.vertices[mesh.indices[i + 1]].pos;
        const Vector3f& c = mesh.vertices[mesh.indices[i + 2]].pos;
        const float d1 = (x - b.x) * (a.y - b.y) - (a.x - b.x) * (y - b.y);
        const float d2 = (x - c.x) * (b.y - c.y) - (b.x - c.x) * (y - c.y);
        const float d3 = (x - a.x) * (c.y - a.y) - (c.x - a.x) * (y - a.y);
        const bool negative = d1 < 0 || d2 < 0 || d3<0, positive = d1> 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive))
            return true;
    }
    return false;
}

float MeshArea(const SharedSpriteRenderData& mesh)
{
    float area = 0.0f;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const Vector3f& a = mesh.vertices[mesh.indices[i]].pos;
        const Vector3f& b = mesh.vertices[mesh.indices[i + 1]].pos;
        const Vector3f& c = mesh.vertices[mesh.indices[i + 2]].pos;
        area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    return area;
}

} // namespace

TEST_F(SpriteTest, RectangleSpriteHasItsOffsetMeshAndTextureCoordinates)
{
    Texture2D* texture = NewTexture(128, 128);
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshTypeFullRect);
    ExpectNear(sprite->GetOffset(), 0.0f, 0.0f);
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_EQ(rd.uvTransform.x, 100.0f);
    EXPECT_EQ(rd.uvTransform.y, 32.0f);
    EXPECT_EQ(rd.uvTransform.z, 100.0f);
    EXPECT_EQ(rd.uvTransform.w, 32.0f);
    EXPECT_EQ(rd.settingsRaw & kSpriteSettingTightMesh, 0u);
    EXPECT_FALSE(rd.IsDirty());
    const SharedSpriteRenderData& mesh = rd.GetSharedData();
    ASSERT_EQ(mesh.vertices.size(), 4u);
    const float positions[4][2] = {{-0.32f, 0.32f}, {0.32f, 0.32f}, {-0.32f, -0.32f}, {0.32f, -0.32f}};
    const float uvs[4][2] = {{0.0f, 0.5f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}};
    for (int v = 0; v < 4; ++v) {
        ExpectNear(Vector2f(mesh.vertices[v].pos.x, mesh.vertices[v].pos.y), positions[v][0], positions[v][1]);
        ExpectNear(mesh.vertices[v].uv, uvs[v][0], uvs[v][1]);
    }
    EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));

    const AABB bounds = sprite->GetBounds(Vector2f(1.0f, 0.0f), true, false);
    EXPECT_NEAR(bounds.m_Center.x, -1.0f, 1e-6f);
    EXPECT_NEAR(bounds.m_Center.y, 0.0f, 1e-6f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.32f, 1e-6f);
    EXPECT_NEAR(bounds.m_Extent.y, 0.32f, 1e-6f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);

    // A corner pivot moves the mesh onto the positive quadrant.
    Sprite* corner = MakeSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.0f, 0.0f), kSpriteMeshTypeFullRect);
    ExpectNear(corner->GetOffset(), -32.0f, -32.0f);
    const SharedSpriteRenderData& cornerMesh = corner->GetRenderData().GetSharedData();
    ExpectNear(Vector2f(cornerMesh.vertices[2].pos.x, cornerMesh.vertices[2].pos.y), 0.0f, 0.0f);
    ExpectNear(Vector2f(cornerMesh.vertices[1].pos.x, cornerMesh.vertices[1].pos.y), 0.64f, 0.64f);
    ExpectNear(cornerMesh.vertices[0].uv, 0.0f, 0.5f); // the same texels whatever the pivot

    // A tight request on a small rectangle keeps the quad but records the mesh type.
    Sprite* small = MakeSprite(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), kSpriteMeshTypeTight);
    EXPECT_EQ(small->GetRenderData().GetSharedData().vertices.size(), 4u);
    EXPECT_NE(small->GetRenderData().settingsRaw & kSpriteSettingTightMesh, 0u);
}

TEST_F(SpriteTest, ScriptCreationRefusesRectanglesPastTheTexture)
{
    Texture2D* texture = NewTexture(128, 128);
    EngineString error;
    EXPECT_EQ(CreateSpriteFromScript(texture, Rectf(100, 0, 50, 50), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                     kSpriteMeshTypeTight, Vector4f(), error),
              nullptr);
    EXPECT_STREQ(error.c_str(), "Could not create sprite (100.000000, 0.000000, 50.000000, 50.000000) from a 128x128 "
                                "texture.");
    EXPECT_EQ(CreateSpriteFromScript(nullptr, Rectf(0, 0, 8, 8), Vector2f(), 100.0f, 0, kSpriteMeshTypeFullRect,
                                     Vector4f(), error),
              nullptr);
    Sprite* sprite = CreateSpriteFromScript(texture, Rectf(64, 64, 64, 64), Vector2f(0.5f, 0.5f), 100.0f, 0,
                                            kSpriteMeshTypeFullRect, Vector4f(), error);
    ASSERT_NE(sprite, nullptr);
    m_Made.push_back(sprite->GetInstanceID());
    EXPECT_FALSE(sprite->GetRenderData().IsDirty());
    ExpectNear(sprite->GetRenderData().GetSharedData().vertices[3].uv, 1.0f, 0.5f);
}

TEST_F(SpriteTest, PackingRotationsMirrorOrSwapCoordinates)
{
    Texture2D* texture = NewTexture(128, 128);
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), kSpriteMeshTypeFullRect);
    SpriteRenderData& rd = sprite->GetRenderData();
    struct Case
    {
        uint32_t rotation;
        float u, v; // of vertex 0, the top left corner
    } cases[] = {{0, 0.0f, 0.25f}, {1, 0.5f, 0.25f}, {2, 0.0f, 0.0f}, {3, 0.5f, 0.0f}, {4, 0.0f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        rd.settingsRaw = c.rotation << kSpriteSettingRotationShift;
        sprite->RefreshUVs(true);
        const SpriteVertex& v0 = rd.GetSharedData().vertices[0];
        if (c.rotation == 4) {
            // x and y swap roles: ((y ppu + px) / W, (x ppu + py) / H).
            ExpectNear(v0.uv, (0.16f * 100.0f + 32.0f) / 128.0f, (-0.32f * 100.0f + 16.0f) / 128.0f);
        } else {
            ExpectNear(v0.uv, c.u, c.v);
        }
    }
    // Unknown rotations leave the coordinates alone.
    const Vector2f before = rd.GetSharedData().vertices[0].uv;
    rd.settingsRaw = 9u << kSpriteSettingRotationShift;
    sprite->RefreshUVs(true);
    EXPECT_EQ(rd.GetSharedData().vertices[0].uv.x, before.x);
    EXPECT_FALSE(rd.IsDirty());

    Sprite::MarkAllSpritesDirty();
    EXPECT_TRUE(rd.IsDirty());
    Texture::SetMasterTextureLimit(0, false);
    sprite->RefreshUVs(false);
    Texture::SetMasterTextureLimit(1, false);
    EXPECT_TRUE(rd.IsDirty()); // the limit changes GPU sizes
    Texture::SetMasterTextureLimit(0, false);
}

TEST_F(SpriteTest, SharedMeshIsCopiedBeforeItChanges)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* sprite = MakeSprite(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), kSpriteMeshTypeFullRect);
    SharedSpriteRenderData* held = sprite->GetRenderData().AcquireSharedData();
    sprite->Create(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(), false,
                   100.0f, -1.0f);
    EXPECT_NE(&sprite->GetRenderData().GetSharedData(), held);
    EXPECT_NEAR(held->vertices[1].pos.x, 0.32f, 1e-6f); // the job's copy is intact
    EXPECT_NEAR(sprite->GetRenderData().GetSharedData().vertices[1].pos.x, 0.16f, 1e-6f);
    held->Release();

    // Users lose their sprite when it is cleaned up.
    SpriteUserLink first, second;
    sprite->AddUser(first);
    sprite->AddUser(second);
    {
        SpriteUserLink gone;
        sprite->AddUser(gone);
    }
    sprite->CleanupOnMainThread();
    EXPECT_EQ(first.m_Sprite, nullptr);
    EXPECT_EQ(second.m_Sprite, nullptr);
}

TEST_F(SpriteTest, UtilityValuesComeFromTheTextureRectangleAndBorder)
{
    Texture2D* texture = NewTexture(128, 64);
    Sprite* sprite = NewSprite();
    sprite->Create(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                   Vector4f(4, 2, 8, 6), false, 100.0f, -1.0f);
    const Vector4f outer = SpriteDataUtility::GetOuterUV(*sprite);
    EXPECT_FLOAT_EQ(outer.x, 0.25f);
    EXPECT_FLOAT_EQ(outer.y, 0.25f);
    EXPECT_FLOAT_EQ(outer.z, 0.75f);
    EXPECT_FLOAT_EQ(outer.w, 0.75f);
    const Vector4f inner = SpriteDataUtility::GetInnerUV(*sprite);
    EXPECT_FLOAT_EQ(inner.x, 36.0f / 128.0f);
    EXPECT_FLOAT_EQ(inner.y, 18.0f / 64.0f);
    EXPECT_FLOAT_EQ(inner.z, 88.0f / 128.0f);
    EXPECT_FLOAT_EQ(inner.w, 42.0f / 64.0f);
    const Vector4f padding = SpriteDataUtility::GetPadding(*sprite);
    EXPECT_EQ(padding.x + padding.y + padding.z + padding.w, 0.0f);
    const Vector2f minimum = SpriteDataUtility::GetMinSize(*sprite);
    ExpectNear(minimum, 12.0f, 8.0f);

    Sprite* bare = NewSprite();
    const Vector4f none = SpriteDataUtility::GetOuterUV(*bare);
    EXPECT_EQ(none.z, 1.0f);
    EXPECT_EQ(none.x, 0.0f);
}

TEST_F(SpriteTest, StoredSpritesLoadThroughThePersistentManager)
{
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees);
        Texture2D* texture = NewTexture(128, 128);
        Sprite* sprite = NewSprite();
        sprite->SetName("Player ship");
        sprite->Create(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 3, kSpriteMeshTypeFullRect,
                       Vector4f(1, 2, 3, 4), false, 50.0f, -1.0f);
        // The texture and the sprite in one file; the sprite's awake finds the texture.
        const std::string path = m_Folder + "/sprite" + std::to_string(typeTrees);
        ASSERT_TRUE(WriteObjectsToFile(path, {texture, sprite}, typeTrees));
        DestroySingleObject(sprite);
        DestroySingleObject(texture);
        Sprite* loaded = dynamic_cast<Sprite*>(LoadObjectFromFile(path, 2));
        ASSERT_NE(loaded, nullptr);
        m_Made.push_back(loaded->GetInstanceID());
        EXPECT_STREQ(loaded->GetName(), "Player ship");
        EXPECT_EQ(loaded->GetPixelsToUnits(), 50.0f);
        EXPECT_EQ(loaded->GetExtrude(), 3u);
        EXPECT_EQ(loaded->GetBorder().w, 4.0f);
        const SpriteRenderData& rd = loaded->GetRenderData();
        Texture2D* loadedTexture = rd.texture;
        ASSERT_NE(loadedTexture, nullptr);
        m_Made.push_back(loadedTexture->GetInstanceID());
        EXPECT_EQ(loadedTexture->GetDataWidth(), 128);
        EXPECT_FALSE(rd.IsDirty()); // the awake computed the coordinates
        ASSERT_EQ(rd.GetSharedData().vertices.size(), 4u);
        EXPECT_NEAR(rd.GetSharedData().vertices[0].pos.x, -0.64f, 1e-6f);
        ExpectNear(rd.GetSharedData().vertices[1].uv, 0.5f, 0.5f);
    }
}

namespace {
// The stored form of version-1 sprite vertices, which carry their texture coordinates.
struct StoredVertexV1
{
    Vector3f pos;
    Vector2f uv;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};
struct StoredRenderDataV1
{
    PPtr<Texture2D> texture, alphaTexture;
    dynamic_array<StoredVertexV1> vertices{kMemLabelTempAlloc};
    dynamic_array<uint16_t> indices{kMemLabelTempAlloc};
    Rectf textureRect;
    Vector2f textureRectOffset, atlasRectOffset;
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{100, 8, 100, 8};
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(atlasRectOffset, "atlasRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
};
struct StoredSpriteV1
{
    EngineString m_Name{"Old sprite"};
    Rectf m_Rect{0, 0, 16, 16};
    Vector2f m_Offset;
    Vector4f m_Border;
    float m_PixelsToUnits = 100.0f;
    Vector2f m_Pivot{0.5f, 0.5f};
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    StoredRenderDataV1 m_RD;
    static const char* GetTypeString() { return "Sprite"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Rect, "m_Rect");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_PixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(m_Pivot, "m_Pivot");
        transfer.Transfer(m_Extrude, "m_Extrude");
        transfer.Transfer(m_IsPolygon, "m_IsPolygon");
        transfer.Align();
        transfer.Transfer(m_RD, "m_RD");
        transfer.Align();
    }
};
} // namespace

TEST_F(SpriteTest, VersionOneVerticesKeepTheirStoredCoordinates)
{
    StoredSpriteV1 layout;
    for (int v = 0; v < 3; ++v) {
        StoredVertexV1 vertex;
        vertex.pos = Vector3f(0.01f * v, 0.0f, 0.0f);
        vertex.uv = Vector2f(0.25f * v, 0.75f);
        layout.m_RD.vertices.push_back(vertex);
    }
    const uint16_t triangle[3] = {0, 1, 2};
    layout.m_RD.indices.AssignRange(triangle, triangle + 3);
    TypeTree tree(kMemLabelTempAlloc);
    GenerateLayoutTree(layout, tree);
    const dynamic_array<uint8_t> data = WriteLayout(layout);

    Sprite* sprite = NewSprite();
    LogCapture log;
    ReadChecked(*sprite, tree, data);
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    EXPECT_STREQ(sprite->GetName(), "Old sprite");
    const SharedSpriteRenderData& mesh = sprite->GetRenderData().GetSharedData();
    ASSERT_EQ(mesh.vertices.size(), 3u);
    ExpectNear(mesh.vertices[2].uv, 0.5f, 0.75f);
    EXPECT_FLOAT_EQ(mesh.vertices[2].pos.x, 0.02f);
    EXPECT_TRUE(sprite->GetRenderData().IsDirty()); // no texture: nothing recomputed
}

TEST_F(SpriteTest, DamagedStoredMeshesLoadEmptyWithAnError)
{
    struct Case
    {
        const char* name;
        std::vector<uint16_t> indices;
    } cases[] = {{"not in threes", {0, 1, 2, 2}}, {"past the vertices", {0, 1, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoredSpriteV1 layout;
        layout.m_RD.vertices.resize(4);
        layout.m_RD.indices.AssignRange(c.indices.data(), c.indices.data() + c.indices.size());
        TypeTree tree(kMemLabelTempAlloc);
        GenerateLayoutTree(layout, tree);
        const dynamic_array<uint8_t> data = WriteLayout(layout);
        Sprite* sprite = NewSprite();
        LogCapture log;
        ReadChecked(*sprite, tree, data);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("damaged mesh"), std::string::npos) << log.messages[0];
        EXPECT_EQ(sprite->GetRenderData().GetSharedData().vertices.size(), 0u);
        EXPECT_EQ(sprite->GetRenderData().GetSharedData().indices.size(), 0u);
    }
}

TEST_F(SpriteTest, TracedMeshes)
{
    Texture2D* disc = NewTexture(64, 64, Disc);
    const Rectf whole(0, 0, 64, 64);
    Sprite* traced = MakeSprite(disc, whole, Vector2f(0.5f, 0.5f), kSpriteMeshTypeTight);
    const SpriteRenderData& rd = traced->GetRenderData();
    EXPECT_NE(rd.settingsRaw & kSpriteSettingTightMesh, 0u);
    const SharedSpriteRenderData& mesh = rd.GetSharedData();
    ASSERT_GT(mesh.indices.size(), 0u);
    EXPECT_EQ(mesh.indices.size() % 3, 0u);
    // Every opaque pixel's centre is covered, and the mesh is smaller than the quad.
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (Disc(x, y).a != 0) {
                ASSERT_TRUE(MeshCovers(mesh, (x + 0.5f - 32.0f) / 100.0f, (y + 0.5f - 32.0f) / 100.0f))
                    << x << ", " << y;
            }
        }
    }
    EXPECT_LT(MeshArea(mesh), 0.64f * 0.64f);
    EXPECT_GT(rd.textureRect.width, 0.0f);
    EXPECT_LE(rd.textureRect.width, 64.0f);

    // Extrusion is limited to 1..32.
    auto meshOf = [&](uint32_t extrude) {
        Sprite* s = MakeSprite(disc, whole, Vector2f(0.5f, 0.5f), kSpriteMeshTypeTight, extrude);
        std::vector<float> coords;
        for (const SpriteVertex& v : s->GetRenderData().GetSharedData().vertices) {
            coords.push_back(v.pos.x);
            coords.push_back(v.pos.y);
        }
        return coords;
    };
    EXPECT_EQ(meshOf(0), meshOf(1));
    EXPECT_EQ(meshOf(40), meshOf(32));
    EXPECT_NE(meshOf(1), meshOf(32));

    // Nothing opaque: the previous mesh stays, the covered rectangle is the whole block.
    Texture2D* clear = NewTexture(64, 64, [](int, int) { return ColorRGBA32(0, 0, 0, 0); });
    Sprite* empty = MakeSprite(disc, whole, Vector2f(0.5f, 0.5f), kSpriteMeshTypeFullRect);
    empty->Create(clear, whole, Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeTight, Vector4f(), false, 100.0f, -1.0f);
    EXPECT_EQ(empty->GetRenderData().GetSharedData().vertices.size(), 4u);
    EXPECT_EQ(empty->GetRenderData().textureRect, whole);
}

TEST_F(SpriteTest, OutlinePixelRectanglesAndFailures)
{
    // Half-pixel corners crop whole pixels; the pivot lies in the crop's coordinates.
    SpritePixelRect crop = GetSpritePixelRect(64, 64, Rectf(10.5f, 0, 40, 40));
    EXPECT_FALSE(crop.outside);
    EXPECT_EQ(crop.x0, 10);
    EXPECT_EQ(crop.x1 - crop.x0, 41);
    EXPECT_EQ(crop.y1 - crop.y0, 40);
    EXPECT_TRUE(GetSpritePixelRect(64, 64, Rectf(-1, 0, 40, 40)).outside);
    EXPECT_TRUE(GetSpritePixelRect(64, 64, Rectf(26, 0, 40, 40)).outside); // two pixels beyond
    EXPECT_FALSE(GetSpritePixelRect(64, 64, Rectf(25, 0, 40, 40)).outside);

    Texture2D* disc = NewTexture(64, 64, Disc);
    dynamic_array<SpriteVertex> vertices(kMemLabelTempAlloc);
    dynamic_array<uint16_t> indices(kMemLabelTempAlloc);
    Rectf covered(0, 0, 0, 0);
    Vector4f uvTransform;
    GenerateOutlineMesh(disc, Rectf(10.5f, 0, 40, 40), Vector2f(), 0, false, 100.0f, -1.0f, vertices, indices, covered,
                        uvTransform);
    EXPECT_FLOAT_EQ(uvTransform.y - 10.5f, 20.0f); // E = 41 / 2 - 0.5
    EXPECT_FLOAT_EQ(uvTransform.w, 20.0f);

    vertices.clear();
    EXPECT_EQ(GenerateOutlineMesh(disc, Rectf(-1, 0, 40, 40), Vector2f(), 0, false, 100.0f, -1.0f, vertices, indices,
                                  covered, uvTransform),
              kSpriteOutlineNotBuilt);
    EXPECT_EQ(vertices.size(), 0u);

    // A texture without a CPU copy cannot be traced.
    Texture2D* unreadable = NewTexture(64, 64, Disc);
    unreadable->Apply(false, true); // drops the CPU copy
    Sprite* sprite = NewSprite();
    {
        LogCapture log;
        sprite->Create(unreadable, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeTight, Vector4f(), true,
                       100.0f, -1.0f);
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0], "Sprite outline generation failed - could not read texture pixel data. Did you "
                                   "forget to make the texture readable?");
    }
    EXPECT_EQ(sprite->GetRenderData().GetSharedData().vertices.size(), 0u);
    EXPECT_EQ(sprite->GetRenderData().textureRect, Rectf(0, 0, 0, 0));
}
