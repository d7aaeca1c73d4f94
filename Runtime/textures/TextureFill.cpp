#include "Runtime/textures/TextureFill.h"

#include "Runtime/objects/BaseObject.h"

namespace {
// Per face: the component and sign of s (U), of t (V), and the major component and sign.
struct FaceAxes
{
    int u;
    float uSign;
    int v;
    float vSign;
    int major;
    float majorSign;
};
const FaceAxes kFaceAxes[6] = {
    {2, -1.0f, 1, -1.0f, 0, 1.0f}, {2, 1.0f, 1, -1.0f, 0, -1.0f}, {0, 1.0f, 2, 1.0f, 1, 1.0f},
    {0, 1.0f, 2, -1.0f, 1, -1.0f}, {0, 1.0f, 1, -1.0f, 2, 1.0f},  {0, -1.0f, 1, -1.0f, 2, -1.0f},
};

// Zeroed by static initialisation and given its start-up values below.
BuiltinTextureRecord s_BuiltinRecords[kBuiltinTextureRecordCount];
BuiltinTextureRandom s_Random;

struct BuiltinTextureStateInit
{
    BuiltinTextureStateInit()
    {
        for (BuiltinTextureRecord& record : s_BuiltinRecords)
            record = {0, 0, 6, -1};
        s_Random = {0, 1, 0x6C078966u, 0x714ACB3Fu};
    }
} s_BuiltinTextureStateInit;

template <class T> T* CreateTextureObject(int awakeMode, MemoryLabel label)
{
    T* texture = static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, label, kCreateAndRegister));
    if (texture == nullptr)
        return nullptr;
    texture->Reset();
    texture->AwakeAfterLoad(awakeMode);
    return texture;
}
} // namespace

Vector3f CubemapFaceDirection(int face, float s, float t)
{
    const FaceAxes& axes = kFaceAxes[face];
    float d[3];
    d[axes.u] = axes.uSign * s;
    d[axes.v] = axes.vSign * t;
    d[axes.major] = axes.majorSign;
    return Vector3f(d[0], d[1], d[2]);
}

Cubemap* CreateCubemapObject(int awakeMode, MemoryLabel label)
{
    return CreateTextureObject<Cubemap>(awakeMode, label);
}

Texture2DArray* CreateTexture2DArrayObject(int awakeMode, MemoryLabel label)
{
    return CreateTextureObject<Texture2DArray>(awakeMode, label);
}

const BuiltinTextureRecord* GetBuiltinTextureRecords()
{
    return s_BuiltinRecords;
}

BuiltinTextureRandom& GetBuiltinTextureRandom()
{
    return s_Random;
}

uint32_t BuiltinTextureRandom::Next()
{
    const uint32_t t = x ^ (x << 11);
    x = y;
    y = z;
    z = w;
    w = w ^ (w >> 19) ^ t ^ (t >> 8);
    return w;
}
