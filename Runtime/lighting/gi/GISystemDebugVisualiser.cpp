#include "Runtime/lighting/gi/GISystemDebugVisualiser.h"

#include <new>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/lighting/LightmapSettings.h"
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"
#include "Runtime/lighting/gi/GIDebugViews.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/textures/Texture2D.h"

namespace {

GISystemDebugVisualiser* gVisualiser = nullptr;
bool gRuntimeAvailable = false;

void CreateVisualiser(void*)
{
    gVisualiser =
        new (VORLA_MALLOC_ALIGNED(kMemLabelGI, sizeof(GISystemDebugVisualiser), 16)) GISystemDebugVisualiser();
}

void DestroyVisualiser(void*)
{
    if (gVisualiser == nullptr)
        return;
    gVisualiser->~GISystemDebugVisualiser();
    VORLA_FREE(kMemLabelGI, gVisualiser);
    gVisualiser = nullptr;
}

[[maybe_unused]] const int s_Registered =
    RegisterStartupCallbacks(0, &CreateVisualiser, &DestroyVisualiser, 0, nullptr);

} // namespace

bool HasGISystemDebugVisualiser()
{
    return gVisualiser != nullptr;
}

GISystemDebugVisualiser& GetGISystemDebugVisualiser()
{
    return *gVisualiser;
}

void SetGIRuntimeAvailable(bool available)
{
    gRuntimeAvailable = available;
}

bool IsGIRuntimeAvailable()
{
    return gRuntimeAvailable;
}

void GISystemDebugVisualiser::Update()
{
    ++m_UpdateCalls;
    if (!IsPlayerRunning() || !IsGIRuntimeAvailable())
        return;
    if (m_Enabled && !m_Paused) {
        const double now = TimeSinceStartup();
        if (now > m_NextSwitchTime) {
            m_NextSwitchTime = now + m_SwitchInterval;
            Select(1);
        }
    }
    Object* selected = m_SelectedRenderer != 0 ? PPtrToObject(m_SelectedRenderer) : nullptr;
    EnlightenRuntimeManager* runtime = GIModule::GetRuntimeManager();
    if (selected == nullptr || runtime == nullptr)
        return;
    const Hash128 key = runtime->GetDebugTextureHash(m_SelectedSystemHash, m_TextureType);
    if (key != m_TextureKey) {
        if (m_Texture != nullptr)
            DestroySingleObject(m_Texture);
        m_Texture = runtime->CreateDebugTexture(m_SelectedSystemHash, m_TextureType);
        m_TextureKey = key;
    }
    Texture2D* texture = dynamic_cast<Texture2D*>(m_Texture);
    if (texture == nullptr || !IsDerivedFrom(selected, MeshRenderer::kClassID))
        return;
    const int filter = texture->GetSettings().m_FilterMode;
    texture->SetFilterMode(m_FilterMode);
    MeshRenderer& renderer = *static_cast<MeshRenderer*>(selected);
    DrawBoundsBox(renderer.GetWorldAABB());
    DrawDebugTexturePreview(texture, 1, &renderer, m_TextureType, 1.0f);
    texture->SetFilterMode(filter);
}

void GISystemDebugVisualiser::Select(int32_t step)
{
    const LightmapSettings* settings = GetLightmapSettings();
    if (settings == nullptr)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int32_t count = static_cast<int32_t>(mapping.m_Renderers.size());
    if (count == 0)
        return;
    int32_t index = m_SelectedIndex + step % count;
    if (index < 0)
        index += count;
    else if (index >= count)
        index -= count;
    index = index < 0 ? 0 : (index > count - 1 ? count - 1 : index);
    m_SelectedIndex = index;
    const EnlightenRendererInformation& record = mapping.m_Renderers[size_t(index)];
    if (record.renderer.Get() == nullptr)
        return;
    const int32_t system = record.systemId;
    m_SelectedRenderer = record.renderer.GetInstanceID();
    if (system >= 0 && size_t(system) < mapping.m_Systems.size())
        m_SelectedSystemHash = mapping.m_Systems[size_t(system)].inputSystemHash;
}
