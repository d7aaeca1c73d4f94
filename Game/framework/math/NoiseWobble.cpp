#include "Game/framework/math/NoiseWobble.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

#include <cmath>

#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game {

using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

// The standard improved-noise permutation, its first entry repeated at the end so that the
// corner indices A + 1 and B + 1 (up to 256) stay inside.
const int32_t kNoiseTable[257] = {
    151, 160, 137, 91,  90,  15,  131, 13,  201, 95,  96,  53,  194, 233, 7,   225, 140, 36,  103, 30,  69,  142,
    8,   99,  37,  240, 21,  10,  23,  190, 6,   148, 247, 120, 234, 75,  0,   26,  197, 62,  94,  252, 219, 203,
    117, 35,  11,  32,  57,  177, 33,  88,  237, 149, 56,  87,  174, 20,  125, 136, 171, 168, 68,  175, 74,  165,
    71,  134, 139, 48,  27,  166, 77,  146, 158, 231, 83,  111, 229, 122, 60,  211, 133, 230, 220, 105, 92,  41,
    55,  46,  245, 40,  244, 102, 143, 54,  65,  25,  63,  161, 1,   216, 80,  73,  209, 76,  132, 187, 208, 89,
    18,  169, 200, 196, 135, 130, 116, 188, 159, 86,  164, 100, 109, 198, 173, 186, 3,   64,  52,  217, 226, 250,
    124, 123, 5,   202, 38,  147, 118, 126, 255, 82,  85,  212, 207, 206, 59,  227, 47,  16,  58,  17,  182, 189,
    28,  42,  223, 183, 170, 213, 119, 248, 152, 2,   44,  154, 163, 70,  221, 153, 101, 155, 167, 43,  172, 9,
    129, 22,  39,  253, 19,  98,  108, 110, 79,  113, 224, 232, 178, 185, 112, 104, 218, 246, 97,  228, 251, 34,
    242, 193, 238, 210, 144, 12,  191, 179, 162, 241, 81,  51,  145, 235, 249, 14,  239, 107, 49,  192, 214, 31,
    181, 199, 106, 157, 184, 84,  204, 176, 115, 121, 50,  45,  127, 4,   150, 254, 138, 236, 205, 93,  222, 114,
    67,  29,  24,  72,  243, 141, 128, 195, 78,  66,  215, 61,  156, 180, 151};

float Fade(float t)
{
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Grad(int32_t index, float x, float y)
{
    const int32_t h = kNoiseTable[index];
    return ((h & 1) != 0 ? x : -x) + ((h & 2) != 0 ? y : -y);
}

float Lerp(float a, float b, float t)
{
    return a + (b - a) * t;
}

} // namespace

const int32_t* NoiseWobble::NoiseTable()
{
    return kNoiseTable;
}

NoiseWobble::NoiseWobble()
{
    m_Speed = 0.2f;
    m_RotationSpeed = 0.2f;
    m_Amplitude = 1.0f;
    m_RotationAmplitude = 30.0f;
    m_Scale = Vector3(1, 1, 1);
    m_RotationScale = Vector3(1, 1, 0);
    m_Octaves = 3;
    m_RotationOctaves = 3;
    m_Time = 0;
    m_RotationTime = 0;
    m_Directions = Array<Vector2>::New(6);
}

void NoiseWobble::Reseed(float range)
{
    m_Time = VorlaEngine::Random::get_value() * range;
    m_RotationTime = VorlaEngine::Random::get_value() * range;
    for (int32_t i = 0; i < 6; ++i) {
        const float a = VorlaEngine::Random::get_value() * 2.0f * static_cast<float>(M_PI);
        m_Directions[i] = Vector2(std::cos(a), std::sin(a));
    }
}

float NoiseWobble::Noise(float x, float y)
{
    const float floorX = std::floor(x);
    const float floorY = std::floor(y);
    // Lattice cells wrap every 256 (the floor taken as an unsigned byte).
    const int32_t cellX = static_cast<int32_t>(static_cast<uint8_t>(static_cast<int64_t>(floorX)));
    const int32_t cellY = static_cast<int32_t>(static_cast<uint8_t>(static_cast<int64_t>(floorY)));
    const float fx = x - floorX;
    const float fy = y - floorY;
    const float u = VorlaEngine::Mathf::Clamp01(Fade(fx));
    const float v = VorlaEngine::Mathf::Clamp01(Fade(fy));
    const int32_t a = (kNoiseTable[cellX] + cellY) & 255;
    const int32_t b = (kNoiseTable[cellX + 1] + cellY) & 255;
    return Lerp(Lerp(Grad(a, fx, fy), Grad(b, fx - 1, fy), u),
                Lerp(Grad(a + 1, fx, fy - 1), Grad(b + 1, fx - 1, fy - 1), u), v);
}

float NoiseWobble::FractalNoise(int32_t octaves, float x, float y)
{
    float sum = 0;
    float weight = 1;
    for (int32_t i = 0; i < octaves; ++i) {
        sum += weight * Noise(x, y) * 0.5f;
        x *= 2;
        y *= 2;
        weight *= 0.5f;
    }
    return sum;
}

Vector3 NoiseWobble::Offset(int32_t first, float time, float amplitude, int32_t octaves, Vector3 scale) const
{
    if (amplitude == 0)
        return Vector3(0, 0, 0);
    float n[3];
    for (int32_t k = 0; k < 3; ++k) {
        const Vector2 d = m_Directions[first + k];
        n[k] = FractalNoise(octaves, d.x * time, d.y * time);
    }
    return Vector3(n[0] * scale.x, n[1] * scale.y, n[2] * scale.z) * (2.0f * amplitude);
}

Vector3 NoiseWobble::Sample(float dt)
{
    m_Time += m_Speed * dt;
    return Offset(0, m_Time, m_Amplitude, m_Octaves, m_Scale);
}

Vector3 NoiseWobble::SampleRotation(float dt)
{
    m_RotationTime += m_RotationSpeed * dt;
    return Offset(3, m_RotationTime, m_RotationAmplitude, m_RotationOctaves, m_RotationScale);
}

void NoiseWobble::SampleBoth(float dt, Vector3& position, Vector3& rotation)
{
    m_Time += m_Speed * dt;
    m_RotationTime += m_RotationSpeed * dt;
    position = Offset(0, m_Time, m_Amplitude, m_Octaves, m_Scale);
    rotation = Offset(3, m_RotationTime, m_RotationAmplitude, m_RotationOctaves, m_RotationScale);
}

} // namespace Game

using Game::NoiseWobble;

TARNIC_DEFINE_CLASS(Game::NoiseWobble, "Game", "NoiseWobble", [](TarnicClassBuilder& b) {
    b.Field("speed", &NoiseWobble::m_Speed);
    b.Field("rotationSpeed", &NoiseWobble::m_RotationSpeed);
    b.Field("amplitude", &NoiseWobble::m_Amplitude);
    b.Field("rotationAmplitude", &NoiseWobble::m_RotationAmplitude);
    b.Field("scale", &NoiseWobble::m_Scale);
    b.Field("rotationScale", &NoiseWobble::m_RotationScale);
    b.Field("octaves", &NoiseWobble::m_Octaves);
    b.Field("rotationOctaves", &NoiseWobble::m_RotationOctaves);
    b.Field("time", &NoiseWobble::m_Time);
    b.Field("rotationTime", &NoiseWobble::m_RotationTime);
    b.Field("directions", &NoiseWobble::m_Directions);
    TarnicAddConstructor<NoiseWobble>(b);
    TARNIC_METHOD(b, NoiseWobble, Reseed);
    TARNIC_METHOD(b, NoiseWobble, Sample);
    TARNIC_METHOD(b, NoiseWobble, SampleRotation);
    TARNIC_METHOD(b, NoiseWobble, SampleBoth);
    TARNIC_METHOD(b, NoiseWobble, FractalNoise);
    TARNIC_METHOD(b, NoiseWobble, Noise);
})
