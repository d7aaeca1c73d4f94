// Game.NoiseWobble: smooth sway for a position and a rotation. Each sample advances a time
// and reads fractal gradient noise along six random directions, three for the position
// offset and three for the rotation offset.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class NoiseWobble final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(NoiseWobble, System::Object)

    NoiseWobble();

    // New times in [0, range] and six new directions, from the engine's random values.
    void Reseed(float range);
    VorlaEngine::Vector3 Sample(float dt);
    VorlaEngine::Vector3 SampleRotation(float dt);
    void SampleBoth(float dt, VorlaEngine::Vector3& position, VorlaEngine::Vector3& rotation);

    static float FractalNoise(int32_t octaves, float x, float y);
    // One octave of two-dimensional improved gradient noise; 0 at every lattice point.
    static float Noise(float x, float y);
    // The 257-entry table: a permutation of 0-255, entry 256 repeating entry 0.
    static const int32_t* NoiseTable();

    float m_Speed;
    float m_RotationSpeed;
    float m_Amplitude;
    float m_RotationAmplitude;
    VorlaEngine::Vector3 m_Scale;
    VorlaEngine::Vector3 m_RotationScale;
    int32_t m_Octaves;
    int32_t m_RotationOctaves;
    float m_Time;
    float m_RotationTime;
    Ref<Array<VorlaEngine::Vector2>> m_Directions;

private:
    VorlaEngine::Vector3 Offset(int32_t first, float time, float amplitude, int32_t octaves,
                                VorlaEngine::Vector3 scale) const;
};

} // namespace Game
