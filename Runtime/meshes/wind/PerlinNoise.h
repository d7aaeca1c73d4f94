// Two-dimensional gradient noise: improved Perlin noise at z = 0 on |x| and |y|. Values lie
// about in [-1, 1]; integer arguments give 0.
#pragma once

float PerlinNoise(float x, float y);
