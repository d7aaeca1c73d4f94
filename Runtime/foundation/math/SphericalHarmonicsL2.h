// Second-order spherical harmonics: 9 coefficients for red, then 9 for green, then 9 for blue.
#pragma once

struct ColorRGBA;
struct Vector3f;

struct SphericalHarmonicsL2
{
    static const int kCoefficientCount = 9;
    static const int kFloatCount = 27;

    float sh[kFloatCount] = {};

    float& GetCoefficient(int channel, int index) { return sh[channel * kCoefficientCount + index]; }
    float GetCoefficient(int channel, int index) const { return sh[channel * kCoefficientCount + index]; }

    void Clear();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds r, g, b to coefficient 0 of the red, green and blue sets.
    void AddConstantTerm(const ColorRGBA& colour);
    // Projects a directional light (unit direction) into the nine coefficients of each channel.
    void AddDirectionalTerm(const Vector3f& direction, const ColorRGBA& colour);

    bool operator==(const SphericalHarmonicsL2& other) const;
    bool operator!=(const SphericalHarmonicsL2& other) const { return !(*this == other); }

    static const char* GetTypeString() { return "SphericalHarmonicsL2"; }
    // Fields "sh[ 0]" to "sh[26]".
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        for (int i = 0; i < kFloatCount; ++i)
            transfer.Transfer(sh[i], GetFieldName(i));
    }
    static const char* GetFieldName(int index);
};
