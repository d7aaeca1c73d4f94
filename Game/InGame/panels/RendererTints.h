// The renderer tints: small components that give one renderer its own shader values without
// material copies. Each keeps its values, writes them into its one property block (made in
// Init) and applies the block to the renderer on every change; no value change makes a
// material. Property names: the colour "_Color", the amount "_VorlaAmount", the fill
// "_VorlaFill", the mesh parameters "_VorlaParams". Call Init before any setter.
//   RendererTint  amount (1) and colour: the HUD gauges.
//   SpriteTint    texture, amount (1: hidden, 0: shown for the fading artwork) and colour.
//   FillTint      fill and colour; its size is the bar's full size.
//   FrameMeshTint a frame mesh of 8 vertices rebuilt for a new size, and its colour.
//   MeshTint      a bar whose parameters follow its value by mode.
//   ColorTint     colour only.
// ReplacementShaderRenderer renders its camera with a replacement shader.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Camera;
class GameObject;
class MaterialPropertyBlock;
class Mesh;
class Renderer;
class Shader;
class Texture;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

// The shader property names of the tints, and the tag of the replacement render.
struct TintProperties
{
    static constexpr const char* kColor = "_Color";
    static constexpr const char* kAmount = "_VorlaAmount";
    static constexpr const char* kFill = "_VorlaFill";
    static constexpr const char* kParams = "_VorlaParams";
    static constexpr const char* kMainTexture = "_MainTex";
    static constexpr const char* kReplacementTag = "RenderType";
};

// What every tint shares: its renderer, its block and the colour.
class TintBase : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(TintBase, VorlaEngine::ScriptBehaviour)

    TintBase();

    bool get_Enabled();
    void set_Enabled(bool value);
    VorlaEngine::Color GetColor() const { return m_Color; }
    void SetColor(VorlaEngine::Color color);

    Ref<VorlaEngine::Renderer> m_Renderer;
    VorlaEngine::Color m_Color;
    Ref<VorlaEngine::MaterialPropertyBlock> m_Block;
    int32_t m_ColorId;

protected:
    // The block and the colour id, made once.
    void InitBlock();
    void Apply();
};

class RendererTint final : public TintBase
{
    TARNIC_CLASS_WITH_CTORS(RendererTint, TintBase)

    RendererTint();
    void Init();
    float GetAmount() const { return m_Amount; }
    void SetFloat(float value);
    void Set(float amount, VorlaEngine::Color color);

    float m_Amount;
    int32_t m_AmountId;
};

class SpriteTint final : public TintBase
{
    TARNIC_CLASS_WITH_CTORS(SpriteTint, TintBase)

    SpriteTint();
    void Init();
    float GetFloat() const { return m_Float; }
    void SetFloat(float value);
    Ref<VorlaEngine::Texture> GetTexture() const { return m_Texture; }
    void SetTexture(Ref<VorlaEngine::Texture> texture);
    int32_t get_Layer();
    void set_Layer(int32_t layer);
    int32_t get_SortingLayerId();
    void set_SortingLayerId(int32_t id);
    int32_t get_SortingOrder();
    void set_SortingOrder(int32_t order);
    float get_Angle();
    void SetAngle(float angle);

    Ref<VorlaEngine::Texture> m_Texture;
    float m_Float;
    Ref<VorlaEngine::GameObject> m_CachedObject;
    Ref<VorlaEngine::Transform> m_CachedTransform;
    int32_t m_FloatId;
    int32_t m_TextureId;
};

class FillTint final : public TintBase
{
    TARNIC_CLASS_WITH_CTORS(FillTint, TintBase)

    FillTint();
    void Init();
    float GetFill() const { return m_Fill; }
    void SetFloat(float value);
    VorlaEngine::Vector2 GetSize() const { return m_Size; }
    int32_t get_SortingLayerId();
    void set_SortingLayerId(int32_t id);
    int32_t get_SortingOrder();
    void set_SortingOrder(int32_t order);

    float m_Fill;
    VorlaEngine::Vector2 m_Size;
    int32_t m_FillId;
};

class FrameMeshTint final : public TintBase
{
    TARNIC_CLASS_WITH_CTORS(FrameMeshTint, TintBase)

    static constexpr int32_t kVertexCount = 8;

    FrameMeshTint();
    void Init();
    // Nothing for the current size; else the frame's 8 vertices for the new outer size.
    void SetSize(float width, float height);
    VorlaEngine::Vector2 GetSize() const { return m_Size; }

    VorlaEngine::Vector2 m_Size;
    VorlaEngine::Vector2 m_Border;
    Ref<VorlaEngine::Mesh> m_Mesh;
    Ref<Array<VorlaEngine::Vector3>> m_Vertices;
};

class MeshTint final : public TintBase
{
    TARNIC_CLASS_WITH_CTORS(MeshTint, TintBase)

    MeshTint();
    void Init();
    // The parameters by mode: 0 (v, 1, 0, 0), 1 (1, v, 0, 0), 2 (v, 1, 0.5, 0); another mode
    // keeps them.
    void SetValue(float value);
    float GetValue() const { return m_Value; }
    VorlaEngine::Vector2 GetSize() const { return m_Size; }
    VorlaEngine::Vector4 GetParams() const { return m_Params; }

    int32_t m_Mode;
    VorlaEngine::Vector2 m_Size;
    float m_Value;
    VorlaEngine::Vector4 m_Params;
    int32_t m_ParamsId;
};

class ColorTint final : public TintBase
{
    TARNIC_CLASS_WITH_CTORS(ColorTint, TintBase)

    ColorTint() = default;
    void Init();
};

class ReplacementShaderRenderer final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ReplacementShaderRenderer, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kDepthNormals = 2;

    ReplacementShaderRenderer();
    // Start-up: the camera's depth texture mode becomes depth and normals.
    void Start() { EnableDepthNormals(); }
    void EnableDepthNormals();
    // Renders the camera at once with the replacement shader and tag.
    void Render();

    Ref<VorlaEngine::Shader> m_Shader;
    Ref<VorlaEngine::Camera> m_Camera;
    Ref<System::String> m_ReplacementTag;
};

} // namespace Game::InGame
