#include "Runtime/camera/gui/GUITexture.h"

#include <cstring>

#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/Texture.h"

namespace {

const int kEngineObjectHideFlags = 61;
const uint32_t kGUIChannelMask = 13; // position, colour, first texture coordinate

StaticVertexFormat s_GUIVertexFormat(kGUIChannelMask);
PPtr<Material> s_GUIMaterial;

int32_t MainTexID()
{
    static const int32_t id = FastPropertyName("_MainTex").GetIndex();
    return id;
}

// 1 where the stored size is below one texel.
float StoredScale(int imageSize, int storedSize)
{
    return storedSize >= 1 ? static_cast<float>(imageSize) / static_cast<float>(storedSize) : 1.0f;
}

bool IsPowerOfTwo(int value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

} // namespace

float SnapGUICoordinate(float value)
{
    float shifted = value + 0.5f;
    if (shifted < 0.0f)
        shifted -= 0.99999994f;
    return static_cast<float>(static_cast<int>(shifted));
}

int BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, int left, int right, int top, int bottom,
                            uint32_t color, float pixelScale, int textureWidth, int textureHeight, GUIVertex* vertices,
                            uint16_t* indices, int& indexCount)
{
    const float x0 = SnapGUICoordinate(screenRect.x), x1 = SnapGUICoordinate(screenRect.x + screenRect.width);
    const float y0 = SnapGUICoordinate(screenRect.y), y1 = SnapGUICoordinate(screenRect.y + screenRect.height);
    const float u0 = sourceRect.x, u1 = sourceRect.x + sourceRect.width;
    const float t0 = sourceRect.y, t1 = sourceRect.y + sourceRect.height;

    if (left == 0 && right == 0 && top == 0 && bottom == 0) {
        vertices[0] = {x0, y1, 0.0f, color, u0, t0};
        vertices[1] = {x1, y1, 0.0f, color, u1, t0};
        vertices[2] = {x0, y0, 0.0f, color, u0, t1};
        vertices[3] = {x1, y0, 0.0f, color, u1, t1};
        const uint16_t quad[6] = {0, 2, 1, 1, 2, 3};
        for (int i = 0; i < 6; ++i)
            indices[i] = quad[i];
        indexCount = 6;
        return 4;
    }

    // A texture without texels gives no border in texture coordinates.
    const float du = textureWidth > 0 ? pixelScale / static_cast<float>(textureWidth) : 0.0f;
    const float dv = textureHeight > 0 ? pixelScale / static_cast<float>(textureHeight) : 0.0f;
    const float xs[4] = {x0, x0 + left, x1 - right, x1};
    const float ys[4] = {y1, y1 - bottom, y0 + top, y0};
    const float us[4] = {u0, u0 + left * du, u1 - right * du, u1};
    const float vs[4] = {t0, t0 + bottom * dv, t1 - top * dv, t1};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            vertices[r * 4 + c] = {xs[c], ys[r], 0.0f, color, us[c], vs[r]};
    }
    int at = 0;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            const uint16_t b = static_cast<uint16_t>(r * 4 + c);
            const uint16_t cell[6] = {b,
                                      static_cast<uint16_t>(b + 4),
                                      static_cast<uint16_t>(b + 1),
                                      static_cast<uint16_t>(b + 1),
                                      static_cast<uint16_t>(b + 4),
                                      static_cast<uint16_t>(b + 5)};
            for (uint16_t index : cell)
                indices[at++] = index;
        }
    }
    indexCount = at;
    return 16;
}

Material* GetGUITextureMaterial()
{
    if (Material* material = s_GUIMaterial.Get())
        return material;
    Shader* shader = FindShaderThroughScriptMapper("Hidden/Internal-GUITexture");
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kEngineObjectHideFlags);
    s_GUIMaterial = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right, int top,
                    int bottom, uint32_t color, float pixelScale, Material* material)
{
    Material* guiMaterial = GetGUITextureMaterial();
    if (texture == nullptr) {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (material == nullptr)
        material = guiMaterial;
    if (vbo == nullptr || material == nullptr)
        return;

    GUIVertex vertices[16];
    uint16_t indices[54];
    int indexCount = 0;
    const int vertexCount =
        BuildGUITextureGeometry(screenRect, sourceRect, left, right, top, bottom, color, pixelScale,
                                texture->GetDataWidth(), texture->GetDataHeight(), vertices, indices, indexCount);
    DynamicVBOChunkHandle chunk;
    if (!vbo->GetChunk(sizeof(GUIVertex), static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount),
                       kPrimitiveTriangles, chunk))
        return;
    std::memcpy(chunk.vertexData, vertices, sizeof(GUIVertex) * static_cast<size_t>(vertexCount));
    std::memcpy(chunk.indexData, indices, sizeof(uint16_t) * static_cast<size_t>(indexCount));
    vbo->ReleaseChunk(chunk, static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount));

    // A non-power-of-two image kept in a larger stored texture samples only its part.
    Vector2f scale(1.0f, 1.0f);
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    if ((!IsPowerOfTwo(width) || !IsPowerOfTwo(height)) && texture->HasUnscaledTexture())
        scale = Vector2f(StoredScale(width, texture->GetGPUWidth()), StoredScale(height, texture->GetGPUHeight()));
    material->BuildProperties();
    material->SetTexture(MainTexID(), texture);
    material->SetTextureScaleOffset(MainTexID(), scale, Vector2f(0.0f, 0.0f));

    VertexFormat* format = s_GUIVertexFormat.Get();
    ShaderPassState localState;
    ShaderPassState* global = GetGlobalShaderPassStatePtr();
    ShaderPassState& passState = global != nullptr ? *global : localState;
    for (int pass = 0; pass < material->GetPassCount(); ++pass) {
        const ChannelAssigns* channels = material->SetPass(pass, passState);
        if (channels == nullptr)
            continue;
        VertexDeclaration* declaration =
            format != nullptr ? format->GetVertexDeclaration(channels->channelMask) : nullptr;
        vbo->DrawChunk(chunk, *channels, kGUIChannelMask, declaration);
    }
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, uint32_t color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), 0, 0, 0, 0, color, 1.0f, material);
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom, uint32_t color,
                    Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0, 0, 1, 1), left, right, top, bottom, color, 1.0f, material);
}
