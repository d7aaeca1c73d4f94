#include "Runtime/camera/renderloops/ImageFilters.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "Runtime/GfxDevice/CameraUtility.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/renderloops/RenderLoop.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"

namespace {

const int kEngineObjectHideFlags = 61;
// Surface flag: a multisampled surface draws into its resolved texture.
const int32_t kSurfaceFlagResolvedContinue = 4;

// The chain of one filter run: destination surfaces pair the final target's colour with the
// chain source's depth while a filter is called.
struct BlitChain
{
    bool inChain = false;
    RenderTexture* source = nullptr;
    RenderTexture* finalTarget = nullptr;
};
BlitChain gChain;

PPtr<Material> s_CopyMaterial;

// The copy material lives until the engine's clean-up.
void DestroyCopyMaterial(void*)
{
    if (Object* material = Object::IDToPointer(s_CopyMaterial.GetInstanceID()))
        DestroySingleObject(material);
    s_CopyMaterial = PPtr<Material>();
}
void DestroyCopyMaterialNow()
{
    DestroyCopyMaterial(nullptr);
}
[[maybe_unused]] const int s_CopyMaterialCleanup =
    RegisterStartupCallbacks(0, nullptr, &DestroyCopyMaterial, 0, nullptr);

int32_t MainTexID()
{
    static const int32_t s_ID = FastPropertyName("_MainTex").GetIndex();
    return s_ID;
}

bool ImageFiltersSupported()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.hasRenderTextures && caps.npotRenderTextureSupport > 0;
}

bool BothMultisampleCaps()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    return caps.hasMultiSample && caps.hasMultiSampleResolvedContinue;
}

// OpenGL ES binds the destination again for every blit; the other direct devices do not.
bool MustRebindTarget(GfxDevice& device)
{
    const int renderer = static_cast<int>(device.GetRenderer());
    return renderer == 8 || renderer == 11 || renderer == 17;
}

void ContinueOnResolved(GfxDevice& device, RenderSurfaceHandle surface)
{
    if (surface != nullptr && surface->samples > 1)
        device.ModifyRenderSurfaceFlags(surface, kSurfaceFlagResolvedContinue, 0);
}

void ReturnToPool(RenderTexture* texture)
{
    if (texture != nullptr && GetRenderTexturePoolPtr() != nullptr)
        GetRenderTexturePool().ReleaseTemporary(texture);
}

// A filter temporary of the current camera's size, marked upright and named.
RenderTexture* GetFilterTemporary(bool depth, bool hdr, int samples)
{
    if (GetRenderTexturePoolPtr() == nullptr || !IsGfxDevicePresent())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    const int format = hdr ? device.GetDefaultHDRRTFormat() : device.GetDefaultRTFormat();
    RenderTexture* texture = GetRenderTexturePool().GetTemporary(-1, -1, depth ? 2 : 0, format, 0, 0, 0, samples);
    if (texture != nullptr) {
        texture->CorrectVerticalTexelSize(true);
        texture->SetName("ImageEffects Temp");
    }
    return texture;
}

// The surfaces a render texture is drawn into (null: the back buffer); false when the
// texture cannot be created.
bool DestinationSurfaces(RenderTexture* texture, RenderSurfaceHandle& color, RenderSurfaceHandle& depth)
{
    GfxDevice& device = GetGfxDevice();
    if (texture == nullptr) {
        color = device.GetBackBufferColorSurface();
        depth = device.GetBackBufferDepthSurface();
        return true;
    }
    if (!texture->IsCreated() && !texture->Create())
        return false;
    color = texture->GetColorSurface();
    depth = texture->GetDepthSurface();
    RenderTexture* source = gChain.source;
    if (gChain.inChain && texture == gChain.finalTarget && source != nullptr &&
        source->GetDataWidth() == texture->GetDataWidth() && source->GetDataHeight() == texture->GetDataHeight()) {
        if (!source->IsCreated())
            source->Create();
        depth = source->GetDepthSurface();
    }
    return color != nullptr;
}

// Binds the destination when it must be: the previous target is multisampled, the caller
// asks for it, or the device rebinds for every blit.
void SetupDestination(RenderTexture* destination, bool setTarget, int cubeFace)
{
    GfxDevice& device = GetGfxDevice();
    RenderTexture* previous = RenderTexture::GetActive();
    const bool previousMultisampled = previous != nullptr && previous->GetAntiAliasing() > 1;
    if (!previousMultisampled && !setTarget && !MustRebindTarget(device))
        return;
    RenderSurfaceHandle color = nullptr, depth = nullptr;
    if (!DestinationSurfaces(destination, color, depth))
        return;
    if (BothMultisampleCaps())
        ContinueOnResolved(device, color);
    RenderTexture::SetActiveTargets(1, &color, depth, &destination, 0, cubeFace, 0, previousMultisampled ? 2 : 0);
}

// The quad over the unit square with the rectangle's texture coordinates (v turned over for
// a source stored upside down), drawn with the applied pass's channels.
void DrawBlitQuad(GfxDevice& device, const ChannelAssigns* channels, const Rectf& uv, bool upsideDown)
{
    const float u0 = uv.x, u1 = uv.x + uv.width;
    float v0 = uv.y, v1 = uv.y + uv.height;
    if (upsideDown)
        std::swap(v0, v1);
    device.ImmediateBegin(kPrimitiveQuads, channels);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}

// The OpenGL ES device turns the projection over while drawing into a render texture (it
// does not follow the OpenGL origin convention) but samples every texture with the OpenGL
// origin: a render texture drawn upright is read turned over, one stored the other way (a
// grab of the back buffer) is read straight.
bool ReadsRenderTexturesTurnedOver()
{
    if (!IsGfxDevicePresent() || GetGraphicsCapabilities().usesOpenGLTextureCoords)
        return false;
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    return renderer == kGfxRendererOpenGLES20 || renderer == kGfxRendererOpenGLES3x;
}

bool IsUpsideDown(const Texture* source)
{
    if (source == nullptr)
        return false;
    const bool storedUpsideDown = source->GetTexelSizeY() < 0.0f;
    if (IsDerivedFrom(source, RenderTexture::kClassID) && ReadsRenderTexturesTurnedOver())
        return !storedUpsideDown;
    return storedUpsideDown;
}

// The position of the component among its GameObject's components, -1 when it has none.
int ComponentOrder(Component* component)
{
    if (component == nullptr || component->GetGameObjectPtr() == nullptr)
        return -1;
    const GameObject& gameObject = *component->GetGameObjectPtr();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        if (gameObject.GetComponentAtIndex(i) == component)
            return static_cast<int>(i);
    }
    return -1;
}

void RemoveFrom(dynamic_array<ImageFilterEntry>& list, Component* target, ImageFilterCallback callback)
{
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].target == target && list[i].callback == callback)
            list.erase(list.begin() + i);
    }
}

} // namespace

Material* GetBlitCopyMaterial()
{
    Material* material = s_CopyMaterial.Get();
    // The material lives on; a shader unloaded under it is looked up again.
    if (material != nullptr && Object::IDToPointer(material->GetShaderInstanceID()) != nullptr)
        return material;
    Shader* shader = FindShaderThroughScriptMapper("Hidden/BlitCopy");
    if (shader == nullptr)
        return nullptr;
    if (material != nullptr) {
        material->SetShader(shader);
        return material;
    }
    material = Material::CreateMaterial(shader, kEngineObjectHideFlags);
    s_CopyMaterial = PPtr<Material>(material->GetInstanceID());
    // Gone with the engine's modules, while objects can still be destroyed; the start-up
    // table's clean-up covers programs that never start the engine.
    static bool s_CleanupRegistered = false;
    if (!s_CleanupRegistered) {
        s_CleanupRegistered = true;
        GetGlobalCallbacks().onModulesCleanup.Register(&DestroyCopyMaterialNow);
    }
    return material;
}

ImageFilters::ImageFilters() : m_AfterOpaqueFilters(kMemLabelRenderer), m_FinalFilters(kMemLabelRenderer) {}

ImageFilters::~ImageFilters()
{
    ReturnToPool(m_FirstTarget);
    if (m_SecondTarget != m_FirstTarget)
        ReturnToPool(m_SecondTarget);
}

void ImageFilters::AddImageFilter(const ImageFilterEntry& entry)
{
    RemoveImageFilter(entry.target, entry.callback);
    dynamic_array<ImageFilterEntry>& list = entry.afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters;
    const int key = ComponentOrder(entry.target);
    size_t at = 0;
    for (size_t i = list.size(); i-- > 0;) {
        if (ComponentOrder(list[i].target) <= key) {
            at = i + 1;
            break;
        }
    }
    list.insert(list.begin() + at, entry);
}

void ImageFilters::RemoveImageFilter(Component* target, ImageFilterCallback callback)
{
    RemoveFrom(m_AfterOpaqueFilters, target, callback);
    RemoveFrom(m_FinalFilters, target, callback);
}

void ImageFilters::Prepare(bool force, bool useHDR, int antiAliasing)
{
    if (!HasFilters() && !force)
        return;
    if (!ImageFiltersSupported()) {
        static bool s_Reported = false;
        if (!s_Reported) {
            s_Reported = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    // A render that ended before its final stage still holds the last pair.
    ReturnToPool(m_FirstTarget);
    if (m_SecondTarget != m_FirstTarget)
        ReturnToPool(m_SecondTarget);
    m_ImageLost = false;
    m_FirstTarget = GetFilterTemporary(true, useHDR, antiAliasing);
    bool secondHDR = useHDR;
    for (const ImageFilterEntry& entry : m_AfterOpaqueFilters)
        secondHDR = secondHDR && !entry.transformsToLDR;
    m_SecondTarget = GetFilterTemporary(false, secondHDR, antiAliasing);
}

RenderTexture* ImageFilters::GetTargetFor(bool needsIntermediate, bool finalStage) const
{
    if (m_AfterOpaqueFilters.empty() || (m_FinalFilters.empty() && !needsIntermediate) ||
        (!needsIntermediate && finalStage))
        return m_FirstTarget;
    return m_SecondTarget;
}

void ImageFilters::DoRender(ShaderPassState& state, RenderTexture* finalTarget, bool needsIntermediate,
                            bool afterOpaque, bool rendersDirectlyToScreen, bool usesHDR)
{
    if (!ImageFiltersSupported())
        return;
    GfxDevice& device = GetGfxDevice();
    m_LastTarget = RenderTexture::GetActive(0);

    RenderTexture* source;
    RenderTexture* destination;
    if (afterOpaque) {
        source = m_FirstTarget;
        destination =
            !needsIntermediate && (m_FinalFilters.empty() || rendersDirectlyToScreen) ? finalTarget : m_SecondTarget;
    } else {
        // The camera drew into the first target; after-opaque filters moved the image into
        // the second one.
        source = !m_AfterOpaqueFilters.empty() ? m_SecondTarget : m_FirstTarget;
        destination = finalTarget;
    }

    // An earlier run of this render lost the image to a filter that destroyed it.
    if (source == nullptr && m_ImageLost) {
        if (!afterOpaque) {
            ReturnToPool(m_FirstTarget);
            ReturnToPool(m_SecondTarget);
            m_FirstTarget = nullptr;
            m_SecondTarget = nullptr;
        }
        return;
    }

    const BlitChain saved = gChain;
    gChain.inChain = false;
    gChain.source = source;
    gChain.finalTarget = destination;

    // A filter may add or remove filters: the run works on a copy. It may also destroy a
    // later filter's owner: each entry's owner is checked by instance id before its call.
    dynamic_array<ImageFilterEntry> entries(afterOpaque ? m_AfterOpaqueFilters : m_FinalFilters);
    dynamic_array<int32_t> owners(kMemLabelTempAlloc);
    owners.Reserve(entries.size());
    for (const ImageFilterEntry& entry : entries)
        owners.push_back(entry.target != nullptr ? entry.target->GetInstanceID() : 0);
    RenderTexture* current = source;
    RenderTexture* spare = nullptr;
    RenderTexture* target = nullptr;
    bool hdr = usesHDR;
    // A filter may destroy a render texture of the chain (often one it was handed): the
    // textures' ids are noted before each call and every reference to one gone is cleared,
    // so that it is never read, written or returned to the pool afterwards.
    RenderTexture** const slots[] = {
        &current,       &target,         &spare,        &source,        &finalTarget,
        &m_FirstTarget, &m_SecondTarget, &m_LastTarget, &gChain.source, &gChain.finalTarget};
    dynamic_array<RenderTexture*> gone(kMemLabelTempAlloc);
    const size_t count = entries.size();
    for (size_t i = 0; i < count; ++i) {
        const ImageFilterEntry& entry = entries[i];
        if (i + 1 == count) {
            target = gChain.finalTarget;
        } else {
            if (entry.transformsToLDR && hdr) {
                RenderTexture* ldr = GetFilterTemporary(false, false, 1);
                if (spare != nullptr) {
                    if (spare == m_FirstTarget)
                        m_FirstTarget = ldr;
                    else if (spare == m_SecondTarget)
                        m_SecondTarget = ldr;
                    ReturnToPool(spare);
                }
                spare = ldr;
                hdr = false;
            }
            if (spare == nullptr)
                spare = GetFilterTemporary(false, hdr, 1);
            target = spare;
        }

        gChain.inChain = true;
        RenderSurfaceHandle color = nullptr, depth = nullptr;
        if (DestinationSurfaces(target, color, depth)) {
            if (target == gChain.finalTarget && needsIntermediate &&
                GetGraphicsCapabilities().hasMultiSampleResolvedContinue) {
                ContinueOnResolved(device, color);
                ContinueOnResolved(device, depth);
            }
            const bool keepColor = color->backBuffer || (target == gChain.finalTarget && target != nullptr &&
                                                         target->GetCreatedFromScript());
            if (!keepColor)
                device.DiscardContents(color);
            if (depth != nullptr) {
                const RenderSurfaceHandle sourceDepth =
                    gChain.source != nullptr ? gChain.source->GetDepthSurface() : nullptr;
                if (depth == sourceDepth || depth->backBuffer)
                    device.ResetSurfaceFlags(depth);
                else
                    device.DiscardContents(depth);
            }
            if (entry.target == nullptr || Object::IDToPointer(owners[i]) == entry.target) {
                int32_t ids[std::size(slots)];
                for (size_t s = 0; s < std::size(slots); ++s)
                    ids[s] = *slots[s] != nullptr ? (*slots[s])->GetInstanceID() : 0;
                entry.callback(entry.target, current, target);
                for (size_t s = 0; s < std::size(slots); ++s) {
                    if (ids[s] == 0 || Object::IDToPointer(ids[s]) != nullptr)
                        continue;
                    gone.push_back(*slots[s]);
                }
            } else {
                BlitCopy(state, current, target); // its owner is gone: the image passes on as it is
            }
        }
        gChain.inChain = false;

        if (!gone.empty()) {
            const bool sourceGone = current != nullptr && std::find(gone.begin(), gone.end(), current) != gone.end();
            const bool targetGone = target != nullptr && std::find(gone.begin(), gone.end(), target) != gone.end();
            const bool finalGone =
                gChain.finalTarget != nullptr && std::find(gone.begin(), gone.end(), gChain.finalTarget) != gone.end();
            ErrorStringObject(sourceGone || targetGone
                                  ? "OnRenderImage destroyed a render texture it was handed"
                                  : "OnRenderImage destroyed a render texture of the image filter chain",
                              owners[i]);
            for (RenderTexture* texture : gone) {
                for (RenderTexture** slot : slots) {
                    if (*slot != texture)
                        continue;
                    if (slot == &m_FirstTarget || slot == &m_SecondTarget)
                        m_ImageLost = true;
                    *slot = nullptr;
                }
            }
            gone.clear();
            // Without its final target the run has nothing more to do; without both
            // textures of this filter the image is lost; a destroyed destination leaves the
            // image in the filter's source for the next filter.
            if (finalGone || (sourceGone && targetGone))
                break;
            if (targetGone)
                continue;
        }

        if (entry.transformsToLDR && usesHDR && !hdr && current != nullptr) {
            if (current == m_FirstTarget)
                m_FirstTarget = nullptr;
            else if (current == m_SecondTarget)
                m_SecondTarget = nullptr;
            ReturnToPool(current);
            current = nullptr;
        }
        if (current != nullptr)
            current->CorrectVerticalTexelSize(true);
        // The last filter writes the final target: a spare still held is not needed again.
        if (target != spare && spare != nullptr && spare != current && spare != m_FirstTarget &&
            spare != m_SecondTarget)
            ReturnToPool(spare);
        RenderTexture* read = current;
        current = target;
        spare = read;
    }

    bool copied = false;
    if (needsIntermediate && !afterOpaque && count == 0) {
        if (GetGraphicsCapabilities().hasMultiSampleResolvedContinue && finalTarget != nullptr) {
            ContinueOnResolved(device, finalTarget->GetColorSurface());
            ContinueOnResolved(device, finalTarget->GetDepthSurface());
        }
        if (finalTarget == nullptr) {
            if (RenderSurfaceHandle backDepth = device.GetBackBufferDepthSurface())
                backDepth->backendByte = 1;
        }
        BlitCopy(state, source, finalTarget);
        copied = true;
    }

    RenderTexture* chainSource = gChain.source;
    RenderTexture* chainFinal = gChain.finalTarget;
    if (chainSource != nullptr && chainFinal != nullptr && chainSource->GetDepthSurface() != nullptr) {
        RenderSurfaceHandle sourceDepth = chainSource->GetDepthSurface();
        RenderSurfaceHandle active = device.GetActiveRenderDepthSurface();
        const int width = active != nullptr ? active->width : 0;
        const int height = active != nullptr ? active->height : 0;
        const int samples = active != nullptr ? active->samples : 1;
        if (active != sourceDepth && width == sourceDepth->width && height == sourceDepth->height &&
            samples == sourceDepth->samples) {
            RenderSurfaceHandle color = device.GetActiveRenderColorSurface(0);
            if (BothMultisampleCaps()) {
                ContinueOnResolved(device, color);
                ContinueOnResolved(device, sourceDepth);
            }
            RenderTexture::SetActiveTargets(1, &color, sourceDepth, &chainFinal, 0, -1, 0, 0);
        }
    }
    if (count > 0 || copied)
        m_LastTarget = finalTarget;

    if (current != nullptr && current != m_FirstTarget && current != m_SecondTarget && current != finalTarget &&
        current != source)
        ReturnToPool(current);
    if (spare != nullptr && spare != m_FirstTarget && spare != m_SecondTarget && spare != finalTarget &&
        spare != source && spare != current)
        ReturnToPool(spare);

    if (!afterOpaque) {
        if (m_LastTarget == m_SecondTarget && m_SecondTarget != nullptr)
            m_LastTarget = nullptr;
        ReturnToPool(m_FirstTarget);
        ReturnToPool(m_SecondTarget);
        m_FirstTarget = nullptr;
        m_SecondTarget = nullptr;
    }
    gChain = saved;
}

void ImageFilters::Blit(ShaderPassState& state, Texture* source, RenderTexture* destination, Material* material,
                        int pass, bool setTarget, int cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    const int passCount = material->GetPassCount();
    if (pass < -1 || pass >= passCount) {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                                 material->GetName(), passCount)
                        .c_str());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    SetupDestination(destination, setTarget, cubeFace);

    // The device sends this sheet alone with the draw: it starts from the material's values.
    ShaderPassState values(kMemLabelTempAlloc);
    if (const SharedMaterialData* data = material->GetSharedMaterialData())
        values.properties = data->properties;
    if (source != nullptr && material->HasProperty(MainTexID())) {
        if (scale.x != 1.0f || scale.y != 1.0f || offset.x != 0.0f || offset.y != 0.0f)
            values.properties.SetTextureWithScaleOffset(MainTexID(), source, scale, offset);
        else
            values.properties.SetTexture(MainTexID(), source);
    }
    const Rectf uv(0.0f, 0.0f, 1.0f, 1.0f);
    const bool upsideDown = IsUpsideDown(source);

    DeviceMatrixScope matrices(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, true, device);
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? passCount : pass + 1;
    for (int p = first; p < last; ++p) {
        const ChannelAssigns* channels = material->SetPass(p, state);
        if (channels == nullptr)
            continue;
        device.SetShaders(values);
        DrawBlitQuad(device, channels, uv, upsideDown);
    }
}

void ImageFilters::BlitCopy(ShaderPassState& state, Texture* source, RenderTexture* destination)
{
    if (source != nullptr || destination == nullptr) {
        Material* material = GetBlitCopyMaterial();
        if (material == nullptr) {
            ErrorString("Unable to use Blit. Shader is not yet initialized!");
            return;
        }
        Blit(state, source, destination, material, -1, true, -1, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
        return;
    }
    Rectf rect(0.0f, 0.0f, static_cast<float>(destination->GetDataWidth()),
               static_cast<float>(destination->GetDataHeight()));
    if (RenderManager* manager = GetRenderManagerPtr()) {
        if (Camera* camera = manager->GetCurrentCamera())
            rect = camera->GetRenderTargetViewport();
    }
    const RectInt pixels = RoundRectToPixels(rect);
    destination->GrabPixels(pixels.x, pixels.y, pixels.width, pixels.height);
}

void ImageFilters::BlitWithMaterialData(ShaderPassState& state, Texture* source, RenderTexture* destination,
                                        const SharedMaterialData& material, Shader* shader, int pass, bool setTarget,
                                        int cubeFace)
{
    const ShaderDesc::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr || runtime->subShaders.empty() || !IsGfxDevicePresent())
        return;
    ShaderDesc::SubShader& subShader = *runtime->subShaders[0];
    const int passCount = static_cast<int>(subShader.passes.size());
    if (pass < -1 || pass >= passCount) {
        ErrorString(FormatString("Invalid pass number (%d) for Graphics.Blit. Material=%s, npasses=%d", pass,
                                 shader->GetName(), passCount)
                        .c_str());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    SetupDestination(destination, setTarget, cubeFace);
    const Rectf uv(0.0f, 0.0f, 1.0f, 1.0f);
    const bool upsideDown = IsUpsideDown(source);
    DeviceMatrixScope matrices(device);
    LoadFullScreenOrthoMatrix(-1.0f, 100.0f, true, device);
    const ShaderKeywordSet keywords = state.keywords;
    state.keywords |= material.keywords;
    const int first = pass < 0 ? 0 : pass;
    const int last = pass < 0 ? passCount : pass + 1;
    for (int p = first; p < last; ++p) {
        const ChannelAssigns* channels = subShader.passes[static_cast<size_t>(p)]->ApplyPass(
            material.stateHash, &material.properties, state, shader, p, nullptr, nullptr);
        if (channels != nullptr)
            DrawBlitQuad(device, channels, uv, upsideDown);
    }
    state.keywords = keywords;
}

void Camera::AddImageEffect(Component* target, ImageFilterCallback callback, bool afterOpaque, bool transformsToLDR)
{
    ImageFilterEntry entry;
    entry.target = target;
    entry.callback = callback;
    entry.afterOpaque = afterOpaque;
    entry.transformsToLDR = transformsToLDR;
    // A camera torn down during its render has left its loop to that render.
    if (m_RenderLoop != nullptr)
        m_RenderLoop->imageFilters->AddImageFilter(entry);
}

void Camera::RemoveImageEffect(Component* target, ImageFilterCallback callback)
{
    if (m_RenderLoop != nullptr)
        m_RenderLoop->imageFilters->RemoveImageFilter(target, callback);
}
