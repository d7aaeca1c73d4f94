// The shadow maps one camera rendered for its lights during one render, by the light's owner
// instance id: later loops of the same render (and the second eye of a stereo camera) use
// them instead of drawing the map again. Emptied when the camera's render ends.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"

class RenderTexture;

struct CachedShadowMap
{
    // A pool temporary owned by the cache until Clear.
    RenderTexture* shadowTexture = nullptr;
    Matrix4x4f shadowMatrices[4];
    float cascadeVector[4] = {};
    int32_t cascadeValue = 0;
    Vector4f cascadeSpheres[4];
    int32_t trailingValue = 0;
};

class CameraShadowMapCache
{
public:
    static CameraShadowMapCache* Create();
    // Frees the entries; their textures are not released.
    static void Destroy(CameraShadowMapCache* cache);

    // The entry under the key, or null.
    CachedShadowMap* Find(int32_t key);
    // A copy under the key; a key already present keeps its first entry.
    void Insert(const CachedShadowMap& value, int32_t key);
    // Every entry's texture back to the temporary pool, then the map emptied.
    void Clear();

    size_t GetCount() const { return m_Entries.size(); }

private:
    std::map<int32_t, CachedShadowMap> m_Entries;
};
