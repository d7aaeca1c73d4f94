#include "Runtime/shaders/runtime/GrabPass.h"

#include <algorithm>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/runtime/ShaderPass.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {
struct NamedGrab
{
    int32_t nameId;
    RenderTexture* texture;
};

RenderTexture* s_SharedGrab = nullptr;
dynamic_array<NamedGrab>& NamedGrabs()
{
    static dynamic_array<NamedGrab> grabs(kMemLabelShader);
    return grabs;
}

const Vector2f kUnitScale(1.0f, 1.0f);
const Vector2f kZeroOffset(0.0f, 0.0f);

bool GrabRectangle(RectInt& rect)
{
    if (RenderTexture* active = RenderTexture::GetActive(0)) {
        rect = RectInt{0, 0, active->GetDataWidth(), active->GetDataHeight()};
        return true;
    }
    const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
    return hooks.currentCameraViewport != nullptr && hooks.currentCameraViewport(rect);
}

RenderTexture* NewGrabTexture(const RectInt& rect)
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (pool == nullptr)
        return nullptr;
    const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
    const bool hdr = hooks.currentCameraHDR != nullptr && hooks.currentCameraHDR();
    RenderTexture* texture = pool->GetTemporary(rect.width, rect.height, kDepthFormatNone,
                                                hdr ? kRTFormatDefaultHDR : kRTFormatDefault, 0, 0, 0, 1);
    if (texture != nullptr)
        texture->SetName("GrabPass Temp");
    return texture;
}

int32_t PassGrabName(const ShaderDesc::Pass& pass, bool& shared)
{
    shared = pass.grabTextureName == -1;
    return shared ? GetGrabTextureNameId() : pass.grabTextureName;
}

bool HasCurrentCamera()
{
    RectInt unused;
    const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
    return hooks.currentCameraViewport != nullptr && hooks.currentCameraViewport(unused);
}

// Pass states are handed down const; the grab's binding is the one value a pass writes.
ShaderPropertySheet& WritableSheet(const ShaderPassState& state)
{
    return const_cast<ShaderPassState&>(state).properties;
}
} // namespace

int32_t GetGrabTextureNameId()
{
    static const int32_t id = FastPropertyName("_GrabTexture").GetIndex();
    return id;
}

void PreparedGrabMap::Clear()
{
    for (auto& entry : m_Records) {
        if (entry.second == nullptr)
            continue;
        VorlaDelete(entry.second->sheet, m_Label);
        VorlaDelete(entry.second, m_Label);
    }
    m_Records.clear();
}

PreparedGrab* PreparedGrabMap::Find(int32_t nameId) const
{
    const auto it = m_Records.find(nameId);
    return it != m_Records.end() ? it->second : nullptr;
}

RenderTexture* GetGrabTexture(int32_t nameId, bool shared, bool grabNow, bool& alreadyGrabbed)
{
    alreadyGrabbed = false;
    RectInt rect;
    if (!GrabRectangle(rect))
        return nullptr;
    RenderTexture* texture = nullptr;
    if (shared) {
        if (s_SharedGrab != nullptr && GetRenderTexturePoolPtr() != nullptr)
            GetRenderTexturePool().ReleaseTemporary(s_SharedGrab);
        s_SharedGrab = texture = NewGrabTexture(rect);
    } else {
        dynamic_array<NamedGrab>& grabs = NamedGrabs();
        NamedGrab* found =
            std::find_if(grabs.begin(), grabs.end(), [nameId](const NamedGrab& grab) { return grab.nameId == nameId; });
        // A name whose earlier request this frame got no texture tries again.
        if (found != grabs.end() && found->texture != nullptr) {
            alreadyGrabbed = true;
            return found->texture;
        }
        texture = NewGrabTexture(rect);
        if (found != grabs.end())
            found->texture = texture;
        else
            grabs.push_back(NamedGrab{nameId, texture});
    }
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    texture->CorrectVerticalTexelSize(false);
    if (grabNow)
        texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
    texture->SetFilterMode(1);
    return texture;
}

void ApplyGrabPass(const ShaderDesc::Pass& pass, const ShaderPassState& passState)
{
    if (!HasCurrentCamera())
        return;
    bool shared = false;
    const int32_t name = PassGrabName(pass, shared);
    bool alreadyGrabbed = false;
    if (RenderTexture* texture = GetGrabTexture(name, shared, true, alreadyGrabbed))
        WritableSheet(passState).SetTextureWithScaleOffset(name, texture, kUnitScale, kZeroOffset);
}

bool PrepareGrabPass(PreparedGrabMap& map, const ShaderDesc::Pass& pass)
{
    bool shared = false;
    const int32_t name = PassGrabName(pass, shared);
    if (map.Find(name) != nullptr)
        return true;
    bool alreadyGrabbed = false;
    RenderTexture* texture = GetGrabTexture(name, shared, false, alreadyGrabbed);
    if (texture == nullptr)
        return false;
    const RenderSurfaceHandle surface =
        texture->GetAntiAliasing() > 1 ? texture->GetResolveSurface() : texture->GetColorSurface();
    if (surface == nullptr)
        return false;
    RectInt rect;
    const RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
    if (hooks.currentCameraRenderRect == nullptr || !hooks.currentCameraRenderRect(rect))
        rect = RectInt{0, 0, texture->GetDataWidth(), texture->GetDataHeight()};
    texture->ClipToTexture(rect.x, rect.y, rect.width, rect.height);

    PreparedGrab* record = VorlaNew<PreparedGrab>(map.GetLabel());
    record->sheet = VorlaNew<ShaderPropertySheet>(map.GetLabel(), map.GetLabel());
    record->sheet->SetTextureWithScaleOffset(name, texture, kUnitScale, kZeroOffset);
    record->texture = texture;
    record->surface = surface;
    record->x = rect.x;
    record->y = rect.y;
    record->width = rect.width;
    record->height = rect.height;
    record->flags = static_cast<uint8_t>((shared ? 1 : 0) | (alreadyGrabbed ? 2 : 0));
    map.Insert(name, record);
    if (ShaderPassState* global = GetGlobalShaderPassStatePtr())
        global->properties.SetTextureWithScaleOffset(name, texture, kUnitScale, kZeroOffset);
    return true;
}

void ApplyPreparedGrabPass(const ShaderDesc::Pass& pass, const ShaderPassState& passState,
                           PreparedGrabMap& preparedGrabs)
{
    bool shared = false;
    const int32_t name = PassGrabName(pass, shared);
    PreparedGrab* record = preparedGrabs.Find(name);
    if (record == nullptr)
        return;
    if (!(record->flags & 2)) {
        RenderTexture::GrabIntoSurface(record->surface, nullptr, record->x, record->y, record->width, record->height);
        record->flags |= 2;
    }
    WritableSheet(passState).SetTextureWithScaleOffset(name, record->texture, kUnitScale, kZeroOffset);
}

void ReleaseGrabTextures()
{
    RenderTexturePool* pool = GetRenderTexturePoolPtr();
    if (pool != nullptr) {
        pool->ReleaseTemporary(s_SharedGrab);
        for (const NamedGrab& grab : NamedGrabs())
            pool->ReleaseTemporary(grab.texture);
    }
    s_SharedGrab = nullptr;
    NamedGrabs().clear();
}

void ForgetGrabTextures()
{
    s_SharedGrab = nullptr;
    NamedGrabs().clear();
}
