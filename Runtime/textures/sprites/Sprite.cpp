#include "Runtime/textures/sprites/Sprite.h"

#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "Runtime/foundation/geometry/VertexKernels.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/sprites/SpriteMeshGeneration.h"

// The vertex kernels read a sprite's vertices as their own.
static_assert(sizeof(SpriteVertex) == sizeof(KernelSpriteVertex) &&
                  offsetof(SpriteVertex, uv) == offsetof(KernelSpriteVertex, uv),
              "a sprite vertex is laid out as the kernels' vertex");

VORLA_IMPLEMENT_OBJECT_CLASS(Sprite)
VORLA_REGISTER_ENGINE_CLASS(Sprite, nullptr, nullptr, nullptr);

namespace {
// Head of the live sprites (main thread only).
Sprite* s_FirstLiveSprite = nullptr;
} // namespace

template <class TransferFunction> void SpriteVertex::Transfer(TransferFunction& transfer)
{
    // Version 2 stores the position only; the coordinates are computed after loading.
    transfer.SetVersion(2);
    transfer.Transfer(pos, "pos");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
        if (transfer.IsVersionAtMost(1))
            transfer.Transfer(uv, "uv");
    }
}

SpriteRenderData::SpriteRenderData() : m_Shared(new SharedSpriteRenderData) {}

SpriteRenderData::~SpriteRenderData()
{
    m_Shared->Release();
}

SharedSpriteRenderData* SpriteRenderData::AcquireSharedData() const
{
    m_Shared->AddRef();
    return m_Shared;
}

SharedSpriteRenderData& SpriteRenderData::UnshareData()
{
    if (m_Shared->GetRefCount() != 1) {
        SharedSpriteRenderData* copy = new SharedSpriteRenderData;
        copy->vertices = m_Shared->vertices;
        copy->indices = m_Shared->indices;
        m_Shared->Release();
        m_Shared = copy;
    }
    return *m_Shared;
}

template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    if constexpr (TransferFunction::IsReading()) {
        SharedSpriteRenderData& shared = UnshareData();
        transfer.Transfer(shared.vertices, "vertices");
        transfer.Transfer(shared.indices, "indices");
    } else {
        transfer.Transfer(m_Shared->vertices, "vertices");
        transfer.Transfer(m_Shared->indices, "indices");
    }
    transfer.Align();
    transfer.Transfer(textureRect, "textureRect");
    transfer.Transfer(textureRectOffset, "textureRectOffset");
    transfer.Transfer(atlasRectOffset, "atlasRectOffset");
    transfer.Transfer(settingsRaw, "settingsRaw");
    transfer.Transfer(uvTransform, "uvTransform");
}

void SpriteUserLink::Unlink()
{
    if (m_Previous != nullptr)
        m_Previous->m_Next = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Previous = m_Previous;
    m_Previous = m_Next = nullptr;
}

Sprite::Sprite(MemoryLabel label, CreationMode mode) : NamedObject(label, mode)
{
    m_NextLive = s_FirstLiveSprite;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = this;
    s_FirstLiveSprite = this;
}

Sprite::~Sprite()
{
    CleanupOnMainThread();
    if (m_PreviousLive != nullptr)
        m_PreviousLive->m_NextLive = m_NextLive;
    else if (s_FirstLiveSprite == this)
        s_FirstLiveSprite = m_NextLive;
    if (m_NextLive != nullptr)
        m_NextLive->m_PreviousLive = m_PreviousLive;
}

void Sprite::AddUser(SpriteUserLink& link)
{
    link.Unlink();
    link.m_Sprite = this;
    link.m_Previous = &m_Users;
    link.m_Next = m_Users.m_Next;
    if (m_Users.m_Next != nullptr)
        m_Users.m_Next->m_Previous = &link;
    m_Users.m_Next = &link;
}

void Sprite::CleanupOnMainThread()
{
    while (SpriteUserLink* user = m_Users.m_Next) {
        user->m_Sprite = nullptr;
        user->Unlink();
        if (user->m_OnCleared != nullptr)
            user->m_OnCleared(user->m_Owner);
    }
}

void Sprite::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    RefreshUVs(false, m_Pivot, m_Rect);
}

void Sprite::Create(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, uint32_t extrude,
                    SpriteMeshType meshType, const Vector4f& border, bool isPolygon, float pixelsPerUnit, float detail)
{
    m_Rect = rect;
    m_Pivot = pivot;
    m_Offset = Vector2f((rect.x + rect.width * pivot.x) - (rect.x + rect.width * 0.5f),
                        (rect.y + rect.height * pivot.y) - (rect.y + rect.height * 0.5f));
    m_PixelsToUnits = pixelsPerUnit;
    m_Extrude = extrude;
    m_Border = border;
    m_IsPolygon = isPolygon;
    m_RD.texture = PPtr<Texture2D>(texture != nullptr ? texture->GetInstanceID() : 0);

    const bool hasPixels =
        texture != nullptr && texture->GetTextureData() != nullptr && texture->GetTextureData()->HasData();
    const bool tight =
        isPolygon || (meshType == kSpriteMeshTypeTight && rect.width >= 32.0f && rect.height >= 32.0f && hasPixels);
    Rectf covered(0.0f, 0.0f, 0.0f, 0.0f);
    if (tight && BuildOutlineMesh(m_RD, rect, m_Offset, extrude, covered, isPolygon, pixelsPerUnit, detail) !=
                     kSpriteOutlineTooLarge) {
        m_RD.textureRect = Rectf(covered.x + rect.x, covered.y + rect.y, covered.width, covered.height);
        m_RD.settingsRaw |= kSpriteSettingTightMesh;
    } else {
        if (!tight)
            BuildRectangleMesh(m_RD, rect, m_Offset, pixelsPerUnit);
        m_RD.textureRect = rect;
        m_RD.settingsRaw = (m_RD.settingsRaw & ~kSpriteSettingTightMesh) | ((meshType & 1u) << 6);
    }
    m_RD.textureRectOffset = Vector2f(m_RD.textureRect.x - rect.x, m_RD.textureRect.y - rect.y);
    m_RD.dirty = true;
}

void Sprite::RefreshUVs(bool force, const Vector2f& pivot, const Rectf& rect)
{
    if (!m_RD.dirty && !force)
        return;
    Texture2D* texture = m_RD.texture;
    if (texture == nullptr)
        return;
    SharedSpriteRenderData& shared = m_RD.UnshareData();
    const float width = static_cast<float>(texture->GetGPUWidth());
    const float height = static_cast<float>(texture->GetGPUHeight());
    const uint32_t rotation = m_RD.GetPackingRotation();
    const Vector4f& t = m_RD.uvTransform;
    if (rotation <= 4 && width > 0.0f && height > 0.0f) {
        const float left = t.y - rect.width * pivot.x + m_RD.textureRectOffset.x;
        const float bottom = t.w - rect.height * pivot.y + m_RD.textureRectOffset.y;
        const float uSum = (left + (left + m_RD.textureRect.width)) / width;
        const float vSum = (bottom + (bottom + m_RD.textureRect.height)) / height;
        for (SpriteVertex& vertex : shared.vertices) {
            const float x = vertex.pos.x, y = vertex.pos.y;
            const float u0 = (x * t.x + t.y) / width, v0 = (y * t.z + t.w) / height;
            switch (rotation) {
            case 0:
                vertex.uv = Vector2f(u0, v0);
                break;
            case 1:
                vertex.uv = Vector2f(uSum - u0, v0);
                break;
            case 2:
                vertex.uv = Vector2f(u0, vSum - v0);
                break;
            case 3:
                vertex.uv = Vector2f(uSum - u0, vSum - v0);
                break;
            default:
                vertex.uv = Vector2f((y * t.x + t.y) / width, (x * t.z + t.w) / height);
                break;
            }
        }
    }
    m_RD.dirty = false;
}

AABB Sprite::GetBounds(const Vector2f& offset, bool flipX, bool flipY) const
{
    const float ppu = m_PixelsToUnits;
    float minX = -m_Rect.width / (2.0f * ppu) - m_Offset.x / ppu + offset.x;
    float maxX = m_Rect.width / (2.0f * ppu) - m_Offset.x / ppu + offset.x;
    float minY = -m_Rect.height / (2.0f * ppu) - m_Offset.y / ppu + offset.y;
    float maxY = m_Rect.height / (2.0f * ppu) - m_Offset.y / ppu + offset.y;
    if (flipX) {
        const float oldMin = minX;
        minX = -maxX;
        maxX = -oldMin;
    }
    if (flipY) {
        const float oldMin = minY;
        minY = -maxY;
        maxY = -oldMin;
    }
    return AABB(Vector3f((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 0.0f),
                Vector3f((maxX - minX) * 0.5f, (maxY - minY) * 0.5f, 0.1f));
}

void Sprite::MarkAllSpritesDirty()
{
    for (Sprite* sprite = s_FirstLiveSprite; sprite != nullptr; sprite = sprite->m_NextLive)
        sprite->m_RD.dirty = true;
}

void MarkAllSpritesDirty()
{
    Sprite::MarkAllSpritesDirty();
}

Sprite* CreateSpriteFromScript(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                               uint32_t extrude, SpriteMeshType meshType, const Vector4f& border,
                               EngineString& outError)
{
    if (texture == nullptr)
        return nullptr;
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if (rect.x + rect.width > width || rect.y + rect.height > height) {
        outError = FormatString("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.", rect.x, rect.y,
                                rect.width, rect.height, width, height);
        return nullptr;
    }
    Sprite* sprite =
        static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    sprite->Reset();
    sprite->Create(texture, rect, pivot, extrude, meshType, border, false, pixelsPerUnit, -1.0f);
    sprite->AwakeAfterLoad(4);
    return sprite;
}

template <class TransferFunction> void Sprite::TransferFields(TransferFunction& transfer)
{
    Super::TransferFields(transfer);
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
    if constexpr (TransferFunction::IsReading()) {
        // A stored mesh is outside input: whole triangles only, every index on a vertex.
        SharedSpriteRenderData& shared = m_RD.UnshareData();
        const size_t vertexCount = shared.vertices.size();
        const bool damaged = shared.indices.size() % 3 != 0 ||
                             std::any_of(shared.indices.begin(), shared.indices.end(),
                                         [vertexCount](uint16_t index) { return index >= vertexCount; });
        if (damaged) {
            ErrorStringObject(FormatString("Sprite '%s' has a damaged mesh (%zu indices for %zu vertices); it is "
                                           "loaded without one.",
                                           GetName(), shared.indices.size(), vertexCount)
                                  .c_str(),
                              GetInstanceID());
            shared.vertices.clear();
            shared.indices.clear();
        }
        m_RD.dirty = true;
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Sprite)

namespace SpriteDataUtility {
namespace {
bool GetTextureSize(const Sprite& sprite, float& width, float& height)
{
    Texture2D* texture = sprite.GetRenderData().texture;
    if (texture == nullptr)
        return false;
    const bool unscaled = texture->HasUnscaledTexture();
    width = static_cast<float>(unscaled ? texture->GetDataWidth() : texture->GetGPUWidth());
    height = static_cast<float>(unscaled ? texture->GetDataHeight() : texture->GetGPUHeight());
    return width > 0.0f && height > 0.0f;
}
} // namespace

Vector4f GetOuterUV(const Sprite& sprite)
{
    float w, h;
    if (!GetTextureSize(sprite, w, h))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const Rectf& t = sprite.GetRenderData().textureRect;
    return Vector4f(t.x / w, t.y / h, (t.x + t.width) / w, (t.y + t.height) / h);
}

Vector4f GetPadding(const Sprite& sprite)
{
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Rectf& t = rd.textureRect;
    const Vector2f& o = rd.textureRectOffset;
    return Vector4f(o.x, o.y, sprite.GetRect().width - o.x - t.width, sprite.GetRect().height - o.y - t.height);
}

Vector4f GetInnerUV(const Sprite& sprite)
{
    float w, h;
    if (!GetTextureSize(sprite, w, h))
        return Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    const SpriteRenderData& rd = sprite.GetRenderData();
    const Rectf& t = rd.textureRect;
    const Vector2f& o = rd.textureRectOffset;
    const Vector4f& b = sprite.GetBorder();
    const Vector4f padding = GetPadding(sprite);
    return Vector4f((t.x + b.x - o.x) / w, (t.y + b.y - o.y) / h, (t.x + t.width - b.z + padding.z) / w,
                    (t.y + t.height - b.w + padding.w) / h);
}

Vector2f GetMinSize(const Sprite& sprite)
{
    const Vector4f& b = sprite.GetBorder();
    return Vector2f(b.x + b.z, b.y + b.w);
}
} // namespace SpriteDataUtility
