#include "Runtime/text-and-ui/imgui/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/gui/GUIProjection.h"
#include "Runtime/camera/gui/GUITexture.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/imgui/GUIState.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/builtin/BuiltinTextures.h"
#include "Runtime/textures/render/RenderTexture.h"

namespace {

const int kHiddenDontSave = 61;
const int kClipTextureSize = 16;

Rectf s_ClipRect;
PPtr<Texture2D> s_ClipTexture;
PPtr<Material> s_ClipMaterial;
PPtr<Material> s_ClipTextMaterial;

// (x, y, 0, 1) through the matrix, divided by w; (0, 0) for a degenerate w.
Vector2f Project(const Matrix4x4f& m, float x, float y)
{
    const float px = m.Get(0, 0) * x + m.Get(0, 1) * y + m.Get(0, 3);
    const float py = m.Get(1, 0) * x + m.Get(1, 1) * y + m.Get(1, 3);
    const float pw = m.Get(3, 0) * x + m.Get(3, 1) * y + m.Get(3, 3);
    if (std::fabs(pw) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(px / pw, py / pw);
}

void ClipPixel(Texture2D&, uint8_t* pixel, int x, int y, int width, int height)
{
    const bool ring = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    *pixel = ring ? 0 : 255;
}

Material* ClipMaterialFor(PPtr<Material>& slot, const char* shaderName)
{
    if (Material* material = slot.Get())
        return material;
    GetGUIClipTexture();
    Shader* shader = FindShaderThroughScriptMapper(shaderName);
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHiddenDontSave);
    slot = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}

} // namespace

void GUIClipState::BeginOnGUI(InputEvent& event)
{
    absoluteMousePosition = Vector2f(event.position[0], event.position[1]);
    absoluteLastMousePosition = Vector2f(event.position[0] - event.delta[0], event.position[1] - event.delta[1]);
    matrix.SetIdentity();
    inverseMatrix.SetIdentity();
    entries.clear();
    GUIClipEntry root;
    root.physicalRect = root.rect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    root.globalScrollOffset = Vector2f(0.0f, 0.0f);
    root.renderOffset = Vector2f(0.0f, 0.0f);
    entries.push_back(root);
    Apply(event);
}

void GUIClipState::EndOnGUI(InputEvent& event)
{
    if (!entries.empty())
        entries.pop_back();
    event.position[0] = absoluteMousePosition.x;
    event.position[1] = absoluteMousePosition.y;
    event.delta[0] = absoluteMousePosition.x - absoluteLastMousePosition.x;
    event.delta[1] = absoluteMousePosition.y - absoluteLastMousePosition.y;
}

void GUIClipState::Pop(InputEvent& event)
{
    if (entries.size() < 2) {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    entries.pop_back();
    Apply(event);
}

Vector2f GUIClipState::UnclipToTop(const Vector2f& absolute) const
{
    if (entries.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipEntry& top = entries.back();
    const Vector2f q = Project(inverseMatrix, absolute.x, absolute.y);
    return Vector2f(q.x - top.physicalRect.x - top.scrollOffset.x, q.y - top.physicalRect.y - top.scrollOffset.y);
}

void GUIClipState::SetMouse(InputEvent& event)
{
    if (entries.empty())
        return;
    const Vector2f local = UnclipToTop(absoluteMousePosition);
    event.position[0] = local.x;
    event.position[1] = local.y;
    const Rectf& physical = entries.back().physicalRect;
    const Vector2f q = Project(inverseMatrix, absoluteMousePosition.x, absoluteMousePosition.y);
    const bool inside = q.x >= physical.x && q.x < physical.x + physical.width && q.y >= physical.y &&
                        q.y < physical.y + physical.height;
    mouseInside = inside ? 0xFFFFFFFFu : 0u;
    // A scroll wheel's delta is the scroll amount, not a movement.
    if (event.type != kInputEventScrollWheel) {
        const Vector2f last = UnclipToTop(absoluteLastMousePosition);
        event.delta[0] = local.x - last.x;
        event.delta[1] = local.y - last.y;
    }
}

void GUIClipState::Apply(InputEvent& event)
{
    if (entries.empty())
        return;
    SetMouse(event);
    const GUIClipEntry& top = entries.back();
    visibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);
    if (event.type != kInputEventRepaint || !IsGfxDevicePresent())
        return;

    float targetWidth = 0.0f, targetHeight = 0.0f;
    if (RenderTexture* active = RenderTexture::GetActive()) {
        targetWidth = static_cast<float>(active->GetDataWidth());
        targetHeight = static_cast<float>(active->GetDataHeight());
    } else if (ScreenManager* screen = GetScreenManagerPtr()) {
        targetWidth = static_cast<float>(screen->GetWidth());
        targetHeight = static_cast<float>(screen->GetHeight());
    }
    if (targetWidth <= 0.0f || targetHeight <= 0.0f)
        return;
    const Rectf& physical = top.physicalRect;
    const Vector3f s(std::max(physical.width, 0.0f) / targetWidth, std::max(physical.height, 0.0f) / targetHeight,
                     1.0f);
    const Vector2f f = Project(matrix, physical.x - top.renderOffset.x, physical.y - top.renderOffset.y);
    Matrix4x4f transform;
    transform.SetScale(s);
    transform.Get(0, 3) = s.x * f.x;
    transform.Get(1, 3) = s.y * f.y;

    GfxDevice& device = GetGfxDevice();
    RectInt viewport;
    viewport.width = static_cast<int>(targetWidth);
    viewport.height = static_cast<int>(targetHeight);
    device.SetViewport(viewport);

    const float pixelsPerPoint = GUIStatesExist() ? GetGUIState().pixelsPerPoint : 1.0f;
    const Vector2f u = Project(matrix, -top.scrollOffset.x, -top.scrollOffset.y);
    const float left = s.x * u.x, topEdge = s.y * u.y;
    const float right = left + physical.width / pixelsPerPoint;
    const float bottom = topEdge + physical.height / pixelsPerPoint;
    Matrix4x4f projection = OrthoFromRect(Rectf(left, bottom, right - left, topEdge - bottom));
    projection *= transform;
    projection *= matrix;
    // The device applies the render target's flip itself when it loads the projection.
    AdjustDeviceProjection(projection, false);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f());
    SetGUIClipRect(visibleRect);
}

uint32_t GUIColorToUInt32(const ColorRGBA& color)
{
    uint32_t packed = 0;
    for (int i = 0; i < 4; ++i) {
        const float c = std::clamp(color[i], 0.0f, 1.0f);
        packed |= static_cast<uint32_t>(std::lround(c * 255.0f)) << (8 * i);
    }
    return packed;
}

Matrix4x4f BuildGUIClipTextureMatrix(const Rectf& rect)
{
    Matrix4x4f m;
    m.SetZero();
    if (rect.width <= 0.0f || rect.height <= 0.0f || !std::isfinite(rect.width) || !std::isfinite(rect.height)) {
        // Clip everything: every point lands at (-1, -1), inside the transparent ring.
        m.Get(0, 3) = -1.0f;
        m.Get(1, 3) = -1.0f;
        m.Get(2, 3) = 1.0f;
        m.Get(3, 3) = 1.0f;
        return m;
    }
    const float scaleX = 0.875f / rect.width, scaleY = 0.875f / rect.height;
    m.Get(0, 0) = scaleX;
    m.Get(1, 1) = scaleY;
    m.Get(0, 3) = 0.0625f - rect.x * scaleX;
    m.Get(1, 3) = 0.0625f - rect.y * scaleY;
    m.Get(2, 3) = 1.0f;
    m.Get(3, 3) = 1.0f;
    return m;
}

void SetGUIClipRect(const Rectf& rect)
{
    s_ClipRect = rect;
    if (IsGfxDevicePresent())
        GetGfxDevice().GetBuiltinParamValues().SetMatrixParam(kShaderMatGUIClipTexture,
                                                              BuildGUIClipTextureMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
    return s_ClipRect;
}

Texture2D* GetGUIClipTexture()
{
    if (Texture2D* texture = s_ClipTexture.Get())
        return texture;
    Texture2D* texture = CreateBuiltinTexture2D("VorlaGUIClip", kClipTextureSize, kClipTextureSize, kTexFormatAlpha8,
                                                &ClipPixel, 0, false);
    if (texture == nullptr)
        return nullptr;
    texture->SetHideFlags(kHiddenDontSave);
    texture->SetFilterMode(0);
    texture->SetWrapMode(1);
    s_ClipTexture = PPtr<Texture2D>(texture->GetInstanceID());
    if (ShaderPassState* global = GetGlobalShaderPassStatePtr())
        global->properties.SetTexture(FastPropertyName("_GUIClipTexture").GetIndex(), texture);
    return texture;
}

Material* GetGUIClipMaterial()
{
    return ClipMaterialFor(s_ClipMaterial, "Hidden/Internal-GUITextureClip");
}

Material* GetGUIClipTextMaterial()
{
    return ClipMaterialFor(s_ClipTextMaterial, "Hidden/Internal-GUITextureClipText");
}

void ReleaseGUIClipResources()
{
    if (Material* material = s_ClipMaterial.Get())
        DestroySingleObject(material);
    if (Material* material = s_ClipTextMaterial.Get())
        DestroySingleObject(material);
    if (Texture2D* texture = s_ClipTexture.Get())
        DestroySingleObject(texture);
    s_ClipMaterial = PPtr<Material>();
    s_ClipTextMaterial = PPtr<Material>();
    s_ClipTexture = PPtr<Texture2D>();
}

void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const ColorRGBA& color, int left, int right, int top,
                           int bottom)
{
    Material* material = GetGUIClipMaterial();
    if (material == nullptr)
        return;
    DrawGUITexture(rect, texture, left, right, top, bottom, GUIColorToUInt32(color), material);
}
