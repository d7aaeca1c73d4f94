#include "Runtime/foundation/math/SphericalHarmonicsL2.h"

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector3.h"

void SphericalHarmonicsL2::Clear()
{
    for (float& v : sh)
        v = 0.0f;
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i];
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight)
{
    for (int i = 0; i < kFloatCount; ++i)
        sh[i] += other.sh[i] * weight;
}

void SphericalHarmonicsL2::AddConstantTerm(const ColorRGBA& colour)
{
    GetCoefficient(0, 0) += colour.r;
    GetCoefficient(1, 0) += colour.g;
    GetCoefficient(2, 0) += colour.b;
}

void SphericalHarmonicsL2::AddDirectionalTerm(const Vector3f& d, const ColorRGBA& colour)
{
    const ColorRGBA c = colour * 2.956793f;
    // Basis normalisation times the cosine-lobe convolution weight divided by it.
    const float basis[kCoefficientCount] = {
        0.2820948f * 0.28209478f,
        0.48860252f * 0.32573497f * d.y,
        0.48860252f * 0.32573497f * d.z,
        0.48860252f * 0.32573497f * d.x,
        1.0925485f * 0.2731371f * d.x * d.y,
        1.0925485f * 0.2731371f * d.y * d.z,
        0.9461747f * 0.07884789f * (d.z * d.z - 0.33333334f),
        1.0925485f * 0.2731371f * d.x * d.z,
        0.54627424f * 0.13656855f * (d.x * d.x - d.y * d.y),
    };
    const float channels[3] = {c.r, c.g, c.b};
    for (int channel = 0; channel < 3; ++channel)
        for (int i = 0; i < kCoefficientCount; ++i)
            GetCoefficient(channel, i) += channels[channel] * basis[i];
}

bool SphericalHarmonicsL2::operator==(const SphericalHarmonicsL2& other) const
{
    for (int i = 0; i < kFloatCount; ++i)
        if (sh[i] != other.sh[i])
            return false;
    return true;
}

const char* SphericalHarmonicsL2::GetFieldName(int index)
{
    static const char* const kNames[kFloatCount] = {
        "sh[ 0]", "sh[ 1]", "sh[ 2]", "sh[ 3]", "sh[ 4]", "sh[ 5]", "sh[ 6]", "sh[ 7]", "sh[ 8]",
        "sh[ 9]", "sh[10]", "sh[11]", "sh[12]", "sh[13]", "sh[14]", "sh[15]", "sh[16]", "sh[17]",
        "sh[18]", "sh[19]", "sh[20]", "sh[21]", "sh[22]", "sh[23]", "sh[24]", "sh[25]", "sh[26]"};
    return kNames[index];
}
