#include "Runtime/GfxDevice/DefaultTextureIDs.h"

namespace {
// Zeroed by static initialisation.
TextureID s_DefaultTextureIDs[kDefaultTextureDimensionCount];

bool IsValidDimension(int32_t dimension)
{
    return dimension >= 0 && dimension < kDefaultTextureDimensionCount;
}
} // namespace

TextureID GetDefaultTextureID(int32_t dimension)
{
    return IsValidDimension(dimension) ? s_DefaultTextureIDs[dimension] : 0;
}

void SetDefaultTextureID(int32_t dimension, TextureID texture)
{
    if (IsValidDimension(dimension))
        s_DefaultTextureIDs[dimension] = texture;
}
