// What the particle system does for its renderer: the geometry fence, visibility culling
// with catch-up, the texture-sheet tiles and the render-time channels of a geometry job.
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleMainSettings.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/ParticleSystemRegistry.h"
#include "Runtime/particles/modules/ColorBySpeedModule.h"
#include "Runtime/particles/modules/ColorModule.h"
#include "Runtime/particles/modules/InitialModule.h"
#include "Runtime/particles/modules/SizeBySpeedModule.h"
#include "Runtime/particles/modules/SizeModule.h"
#include "Runtime/particles/modules/UVModule.h"
#include "Runtime/particles/rendering/ParticleGeometry.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"

void ParticleSystem::SetGeometryFence(uint32_t fence)
{
    if (ParticleSystemRegistry* registry = GetParticleSystemRegistry())
        registry->geometryFence = fence;
}

void ParticleSystem::WaitForGeometryFence()
{
    ParticleSystemRegistry* registry = GetParticleSystemRegistry();
    if (registry == nullptr || registry->geometryFence == 0)
        return;
    if (IsGfxDevicePresent())
        GetGfxDevice().WaitOnCPUFence(registry->geometryFence);
    registry->geometryFence = 0;
}

ParticleSystemRenderer* ParticleSystem::GetRenderer() const
{
    GameObject* gameObject = GetGameObjectPtr();
    Component* found =
        gameObject != nullptr ? gameObject->FindComponentOfType(ParticleSystemRenderer::kClassID) : nullptr;
    return static_cast<ParticleSystemRenderer*>(found);
}

void ParticleSystem::GetTextureSheetTiles(int32_t& tilesX, int32_t& tilesY) const
{
    // Each count fits the renderer's 14-bit field (a script may have set any value).
    auto fit = [](int32_t tiles) {
        return tiles < 1 ? 1 : (tiles > UVModule::kMaxTiles ? UVModule::kMaxTiles : tiles);
    };
    tilesX = m_UVModule->enabled ? fit(m_UVModule->tilesX) : 1;
    tilesY = m_UVModule->enabled ? fit(m_UVModule->tilesY) : 1;
}

void ParticleSystem::PrepareRenderChannels(ParticleSystemModule* const* modules, const ParticleArrays& particles,
                                           ParticleRenderArrays& out, uint64_t count)
{
    const uint64_t colors = particles.color.size() < count ? particles.color.size() : count;
    if (colors > 0)
        std::memcpy(out.colors, particles.color.data(), colors * sizeof(ColorRGBA32));
    for (uint64_t i = colors; i < count; ++i)
        out.colors[i] = ColorRGBA32(255, 255, 255, 255);
    float* const sizes[3] = {out.sizeX, out.sizeY, out.sizeZ};
    const int axes = out.sizeY != out.sizeX ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis) {
        const ParticleArrays::FloatChannel& channel = particles.size[axis];
        const uint64_t present = channel.size() < count ? channel.size() : count;
        if (present > 0)
            std::memcpy(sizes[axis], channel.data(), present * sizeof(float));
        for (uint64_t i = present; i < count; ++i)
            sizes[axis][i] = 0.0f;
    }
    if (out.frames != nullptr)
        for (uint64_t i = 0; i < count; ++i)
            out.frames[i] = 0.0f;
    // The modules evaluate only particles the arrays hold.
    ApplyRenderModules(modules, particles, out,
                       particles.GetParticleCount() < count ? particles.GetParticleCount() : count);
}

void ParticleSystem::ApplyRenderModules(ParticleSystemModule* const* modules, const ParticleArrays& particles,
                                        ParticleRenderArrays& out, uint64_t count)
{
    if (count == 0)
        return;
    const ColorModule* color = static_cast<const ColorModule*>(modules[0]);
    const ColorBySpeedModule* colorBySpeed = static_cast<const ColorBySpeedModule*>(modules[1]);
    const SizeModule* size = static_cast<const SizeModule*>(modules[5]);
    const SizeBySpeedModule* sizeBySpeed = static_cast<const SizeBySpeedModule*>(modules[6]);
    if (color != nullptr && color->enabled)
        color->Update(particles, out.colors, count);
    if (colorBySpeed != nullptr && colorBySpeed->enabled)
        colorBySpeed->Update(particles, out.colors, count);
    float* const sizes[3] = {out.sizeX, out.sizeY, out.sizeZ};
    const int axes = out.sizeY != out.sizeX ? 3 : 1;
    if (size != nullptr && size->enabled)
        size->Update(particles, sizes, axes, count);
    if (sizeBySpeed != nullptr && sizeBySpeed->enabled)
        sizeBySpeed->Update(particles, sizes, axes, count);
    const UVModule* sheet = static_cast<const UVModule*>(modules[7]);
    if (sheet != nullptr && sheet->enabled && out.frames != nullptr)
        sheet->Update(particles, out.frames, count);
}

void ParticleSystem::RendererBecameInvisible()
{
    ParticleSystemRenderer* renderer = GetRenderer();
    if (renderer == nullptr || !renderer->IsInScene() || m_State->culled || !CanCull())
        return;
    if (!IsPlayerRunning() || !SurvivesSyncJobs(false))
        return;
    m_State->culled = true;
    if (TimeManager* time = GetTimeManagerPtr())
        m_State->cullTime = time->GetCurTime();
    RemoveFromActiveList();
}

void ParticleSystem::RendererBecameVisible()
{
    ParticleRuntimeState& state = *m_State;
    if (!state.culled)
        return;
    state.culled = false;
    TimeManager* time = GetTimeManagerPtr();
    if (!state.playing || !IsPlayerRunning() || time == nullptr)
        return;
    if (!SurvivesSyncJobs(true))
        return;
    const ParticleMainSettings& settings = *m_Settings;
    const double now = time->GetCurTime();
    float elapsed = static_cast<float>(now - state.cullTime);
    const float lifetime = m_InitialModule->startLifetime.scalar;
    const float duration = settings.lengthInSec;
    if ((!settings.looping && elapsed + state.time > duration + lifetime) ||
        (state.stopEmitting && static_cast<float>(now - state.stopTime) > lifetime)) {
        Stop();
        Clear(kClearRecomputeBounds);
        return;
    }
    const bool stopEmitting = state.stopEmitting;
    const double stopTime = state.stopTime;
    // Catch-up: one full update of fixed steps, after which the system is paused and unlisted;
    // false when a receiver of its messages destroyed the system.
    auto catchUp = [this](float span) {
        m_State->playing = true;
        if (!UpdateFull(span, true, false))
            return false;
        m_State->playing = false;
        m_State->stopped = false;
        RemoveFromActiveList();
        return true;
    };
    if (state.cullTime < stopTime) {
        state.stopEmitting = false;
        float span = static_cast<float>(stopTime - state.cullTime);
        if (settings.looping)
            span = std::fmod(span, duration);
        if (!catchUp(span))
            return;
        state.stopEmitting = true;
        elapsed -= span;
    }
    if (settings.looping)
        elapsed = std::fmod(elapsed, duration);
    if (!catchUp(elapsed))
        return;
    const LiveObject<const ParticleSystem> self(*this);
    Play(true);
    if (!self.Alive())
        return;
    state.stopEmitting = stopEmitting;
    state.stopTime = stopTime;
}
