// The tree wind module: a pool of local wind objects, the shared and positioned winds that
// the player loop advances once per frame from the wind zones, and the property names and
// wind-less property sheets of the tree-wind shaders. Made by a start-up callback; nothing
// in the engine creates winds yet, so the frame's update walks empty lists until a
// component does.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/meshes/wind/SpeedTreeWind.h"

class MemoryPool;
class ShaderPropertySheet;

class WindManager
{
public:
    // The pool's block: one local wind object.
    static constexpr int32_t kWindBlockSize = 1904;
    static constexpr int32_t kWindBubbleSize = 38080;

    WindManager();
    ~WindManager();
    WindManager(const WindManager&) = delete;
    WindManager& operator=(const WindManager&) = delete;

    // Start-up and shut-down callbacks: the pool, the manager, the player-loop hook and the
    // two wind-less sheets.
    static void Initialize(void*);
    static void Shutdown(void*);

    // Advances the winds that are marked for update to time t; the others only take the
    // time.
    void UpdateAll(double time);

    // What a wind component will call: a shared wind from the pool, a positioned wind.
    SpeedTreeWind* AddSharedWind();
    void RemoveSharedWind(SpeedTreeWind* wind);
    void MarkForUpdate(SpeedTreeWind* wind);
    PositionedWind* AddPositionedWind(const Vector3f& position, float extent);
    void RemovePositionedWind(PositionedWind* wind);

    // The sum of the directional zones' forces at the origin, as of the last update.
    const Vector3f& GetGlobalWind() const { return m_GlobalWind; }
    size_t GetSharedWindCount() const { return m_SharedWinds.size(); }
    size_t GetPositionedWindCount() const { return m_PositionedWinds.size(); }
    // Hashes of the sheets that switch wind off: all 15 vectors zero, or only the four the
    // reduced shaders read.
    uint32_t GetWindlessSheetHash() const { return m_WindlessHash; }
    uint32_t GetReducedWindlessSheetHash() const { return m_ReducedWindlessHash; }

private:
    struct SharedWind
    {
        SpeedTreeWind* wind;
        bool needsUpdate;
    };
    void UpdateWind(SpeedTreeWind& wind, const Vector3f& target, double time);

    MemoryPool* m_Pool;
    dynamic_array<SharedWind> m_SharedWinds;
    dynamic_array<PositionedWind*> m_PositionedWinds;
    Vector3f m_GlobalWind = Vector3f(0.0f, 0.0f, 0.0f);
    double m_GlobalWindTime = -1.0;
    double m_LastUpdateTime = -1.0;
    ShaderPropertySheet* m_WindlessSheet = nullptr;
    ShaderPropertySheet* m_ReducedWindlessSheet = nullptr;
    uint32_t m_WindlessHash = 0;
    uint32_t m_ReducedWindlessHash = 0;
};

// Null before start-up and after shut-down.
WindManager* GetWindManagerPtr();

// Property ids of the tree-wind shaders.
int32_t GetWindShaderVectorID(WindShaderVector which);
int32_t GetWindAnimationID();
int32_t GetWindEnabledID();
