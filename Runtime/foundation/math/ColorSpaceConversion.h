// Conversions of one colour channel between gamma (sRGB) and linear space.
#pragma once

// sRGB decoding: c / 12.92 up to 0.04045, the 2.4 power curve below 1, exactly 1 at 1,
// and a plain 2.2 power above 1 (HDR values keep growing smoothly).
float GammaToLinearSpace(float value);

// The inverse: 12.92 c up to 0.0031308, the 1/2.4 power curve below 1, exactly 1 at 1,
// and the 1/2.2 power above 1.
float LinearToGammaSpace(float value);
