// SpriteRenderer (class 212): draws one Sprite tinted by a colour and optionally mirrored
// on x and y. The sprite's few vertices are never kept in a buffer of their own: every
// frame they are transformed, coloured and written into the device's dynamic vertex
// buffer, one sprite per draw or, for runs the render loop batches, many sprites per draw
// through geometry jobs. The sprite's texture reaches the shader through the renderer's
// own property sheet ("_MainTex", "_MainTex_TexelSize", "_AlphaTex").
#pragma once

#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/textures/sprites/Sprite.h"

class RenderNodeQueue;
class ShaderPassState;
struct StaticVertexFormat;
struct RenderNodeBatchDescriptor;
struct RenderNodePrepareJob;

// A stored sprite reference kept as a bare instance id.
struct SpriteReference
{
    int32_t& instanceID;
    static const char* GetTypeString() { return "PPtr<Sprite>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// What a sprite render node draws: the sprite's geometry (one reference, null when the
// sprite has none), the flips and the tint.
struct SpriteRenderNodeData
{
    SharedSpriteRenderData* sharedData;
    bool flipX;
    bool flipY;
    ColorRGBA color;
};

// A run of sprites drawn in one call holds at most this many vertices.
constexpr uint32_t kSpriteBatchMaxVertices = 32767;
// Sprites per geometry job, and jobs per draw.
constexpr int kSpritesPerGeometryJob = 64;
constexpr int kSpriteGeometryJobsPerDraw = 128;
// The animation binding kind of the renderer's sprite.
constexpr int32_t kSpriteRendererBindingKind = 23;

class SpriteRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(SpriteRenderer, Renderer, 212)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    SpriteRenderer(MemoryLabel label, CreationMode mode);
    ~SpriteRenderer() override;

    // Registers the node preparation and, with the animation module, the "m_Sprite" binding.
    static void InitializeClass();
    static void CleanupClass();

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    // One material slot holding the graphics settings' default sprite material.
    void Reset() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    uint32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry) override;

    void SetSprite(int32_t spriteID);
    int32_t GetSprite() const { return m_Sprite; }
    Sprite* GetCachedSprite() const { return m_CachedSprite; }
    void SetColor(const ColorRGBA& color) { m_Color = color; }
    const ColorRGBA& GetColor() const { return m_Color; }
    void SetFlipX(bool flip);
    bool GetFlipX() const { return m_FlipX; }
    void SetFlipY(bool flip);
    bool GetFlipY() const { return m_FlipY; }

    // Resolves m_Sprite; a different sprite becomes the cached one and the renderer joins
    // its users list.
    void RefreshCachedSprite();
    // The sprite's clean-up: it is gone.
    void ClearCachedSprite() { m_CachedSprite = nullptr; }
    // The texture properties of the renderer's sheet and the external-alpha keyword of its
    // materials, from the sprite.
    void UpdateSpriteProperties();
    // The sprite's geometry with one reference taken; null without sprite, vertices or
    // indices.
    SharedSpriteRenderData* GetSharedRenderDataForNode() const;

    // Node preparation for renderer type 3 (main thread and job threads).
    static uint32_t PrepareRenderNode(RenderNode* nodes, const RenderNodePrepareEntry& entry);
    static int32_t PrepareRenderNodesJob(RenderNodePrepareJob& job, int32_t list, int32_t first, int32_t end);

private:
    static void OnSpriteCleared(void* owner);
    // More than one material: the warning, and true (no node).
    bool RefusesNode() const;
    // The sprite part of a filled node: record and callbacks; false without memory.
    bool FillSpriteNode(RenderNode& node, PageBuffer& allocator) const;

    Sprite* m_CachedSprite;
    SpriteUserLink m_SpriteUser;
    int32_t m_Sprite; // PPtr<Sprite>
    ColorRGBA m_Color;
    bool m_FlipX;
    bool m_FlipY;
};

// The tint in the active colour space: r, g, b decoded from gamma when linear, alpha kept.
ColorRGBA SpriteTintInColorSpace(const ColorRGBA& color, bool linear);
// Its bytes, the vertex colour.
ColorRGBA32 SpriteVertexColor(const ColorRGBA& color, bool linear);
// The static format of the pass's channels: Vertex, Color, TexCoord0, plus the normal
// when the pass reads one; a pass reading tangents gets normals and tangents (the writer
// writes tangents only together with normals).
const StaticVertexFormat& SpriteVertexFormatForChannels(uint32_t passChannels);
// The four formats, in their fixed order (masks 13, 15, 141, 143).
const StaticVertexFormat& GetSpriteVertexFormat(int index);

// The node callbacks of sprite render nodes.
void DrawSpriteRenderNode(const RenderNodeQueue& queue, uint32_t nodeIndex, const ShaderPassState& state,
                          int32_t subsetIndex);
void DrawSpriteRenderNodeBatch(const RenderNodeQueue& queue, const RenderNodeBatchDescriptor& batch,
                               const ShaderPassState& state);
void ReleaseSpriteRenderNode(RenderNode* nodes, uint32_t nodeIndex);
