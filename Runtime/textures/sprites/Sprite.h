// Sprite: a rectangle of a 2D texture drawn as a small mesh, with its pivot, nine-slice
// border and pixels-per-unit scale. The mesh lives in reference-counted shared data that
// rendering jobs may keep while the sprite replaces it (copy on write).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"

class Texture2D;
class Sprite;

struct SpriteVertex
{
    Vector3f pos; // units, relative to the pivot
    Vector2f uv;

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct SharedSpriteRenderData : public ThreadSharedObject
{
    dynamic_array<SpriteVertex> vertices{kMemLabelSprites};
    dynamic_array<uint16_t> indices{kMemLabelSprites}; // three per triangle
};

enum SpriteMeshType
{
    kSpriteMeshTypeFullRect = 0,
    kSpriteMeshTypeTight = 1,
};

// settingsRaw bits.
const uint32_t kSpriteSettingPacked = 1u << 0;
const uint32_t kSpriteSettingPackingModeRect = 1u << 1;
const uint32_t kSpriteSettingRotationShift = 2;
const uint32_t kSpriteSettingRotationMask = 0xFu << kSpriteSettingRotationShift;
const uint32_t kSpriteSettingTightMesh = 1u << 6;

struct SpriteRenderData
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> alphaTexture;
    Rectf textureRect;
    Vector2f textureRectOffset;
    Vector2f atlasRectOffset{-1.0f, -1.0f};
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{1.0f, 0.0f, 1.0f, 0.0f};
    bool dirty = true;

    SpriteRenderData();
    ~SpriteRenderData();
    SpriteRenderData(const SpriteRenderData&) = delete;
    SpriteRenderData& operator=(const SpriteRenderData&) = delete;

    bool IsDirty() const { return dirty; }
    uint32_t GetPackingRotation() const
    {
        return (settingsRaw & kSpriteSettingRotationMask) >> kSpriteSettingRotationShift;
    }
    const SharedSpriteRenderData& GetSharedData() const { return *m_Shared; }
    // The shared data with a reference added for a rendering job (which releases it).
    SharedSpriteRenderData* AcquireSharedData() const;
    // The shared data, copied first when anyone else holds it.
    SharedSpriteRenderData& UnshareData();

    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    SharedSpriteRenderData* m_Shared;
};

// A renderer showing a sprite links one of these into the sprite's users list; the
// sprite clears m_Sprite when it is cleaned up and tells the owner through m_OnCleared.
struct SpriteUserLink
{
    Sprite* m_Sprite = nullptr;
    SpriteUserLink* m_Previous = nullptr;
    SpriteUserLink* m_Next = nullptr;
    void* m_Owner = nullptr;
    void (*m_OnCleared)(void* owner) = nullptr;

    ~SpriteUserLink() { Unlink(); }
    void Unlink();
};

class Sprite : public NamedObject
{
    VORLA_OBJECT_CLASS(Sprite, NamedObject, 213)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Sprite(MemoryLabel label, CreationMode mode);
    ~Sprite() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;

    void Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude, SpriteMeshType meshType,
                const Vector4f& border, bool isPolygon, float pixelsPerUnit, float detail);
    void RefreshUVs(bool force, const Vector2f& pivot, const Rectf& rect);
    void RefreshUVs(bool force) { RefreshUVs(force, m_Pivot, m_Rect); }
    AABB GetBounds(const Vector2f& offset, bool flipX, bool flipY) const;

    SpriteRenderData& GetRenderData() { return m_RD; }
    const SpriteRenderData& GetRenderData() const { return m_RD; }
    const Rectf& GetRect() const { return m_Rect; }
    const Vector2f& GetOffset() const { return m_Offset; }
    const Vector4f& GetBorder() const { return m_Border; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    float GetPixelsToUnits() const { return m_PixelsToUnits; }
    uint32_t GetExtrude() const { return m_Extrude; }
    bool IsPolygon() const { return m_IsPolygon; }

    void AddUser(SpriteUserLink& link);

    // Sets the dirty flag of every live sprite.
    static void MarkAllSpritesDirty();

    // The scripts' creation: null for a null texture; null with the argument-exception text in
    // outError when the rectangle reaches past the texture's data; otherwise a new sprite,
    // created (not a polygon, automatic detail) and awoken.
    Sprite* CreateSpriteFromScript(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                                   uint32_t extrude, SpriteMeshType meshType, const Vector4f& border,
                                   EngineString& outError);

private:
    Rectf m_Rect;
    Vector2f m_Offset;
    Vector4f m_Border;
    Vector2f m_Pivot;
    SpriteRenderData m_RD;
    float m_PixelsToUnits = 100.0f;
    uint32_t m_Extrude = 0;
    bool m_IsPolygon = false;
    SpriteUserLink m_Users; // list head; m_Next is the first user
    // Live sprites, for MarkAllSpritesDirty.
    Sprite* m_PreviousLive = nullptr;
    Sprite* m_NextLive = nullptr;
};

void MarkAllSpritesDirty();

// The scripts' creation: null for a null texture; null with the argument-exception text in
// outError when the rectangle reaches past the texture's data; otherwise a new sprite,
// created (not a polygon, automatic detail) and awoken.
Sprite* CreateSpriteFromScript(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                               uint32_t extrude, SpriteMeshType meshType, const Vector4f& border,
                               EngineString& outError);

// Texture-space values for nine-slicing in the UI.
namespace SpriteDataUtility {
Vector4f GetOuterUV(const Sprite& sprite);
Vector4f GetInnerUV(const Sprite& sprite);
Vector4f GetPadding(const Sprite& sprite);
Vector2f GetMinSize(const Sprite& sprite);
} // namespace SpriteDataUtility
