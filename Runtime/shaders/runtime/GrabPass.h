// Grab passes: a pass that draws nothing but copies what has been rendered so far into a
// pool temporary, bound for the following passes. "_GrabTexture" is grabbed anew at every
// such pass; a named grab is copied once per frame and reused by later passes of that
// name. ReleaseGrabTextures hands the frame's textures back to the pool.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

class RenderTexture;
class ShaderPassState;
class ShaderPropertySheet;
namespace ShaderDesc {
class Pass;
}

// The property id of "_GrabTexture".
int32_t GetGrabTextureNameId();

// One grab prepared ahead of jobified drawing: the texture's binding, the surface to copy
// into and the rectangle, copied lazily the first time a pass uses it.
struct PreparedGrab
{
    ShaderPropertySheet* sheet;
    RenderTexture* texture;
    RenderSurfaceHandle surface;
    int32_t x, y, width, height;
    uint8_t flags; // bit 0 the shared "_GrabTexture", bit 1 copied
};

class PreparedGrabMap
{
public:
    explicit PreparedGrabMap(MemoryLabel label) : m_Label(label) {}
    ~PreparedGrabMap() { Clear(); }
    PreparedGrabMap(const PreparedGrabMap&) = delete;
    PreparedGrabMap& operator=(const PreparedGrabMap&) = delete;

    void Clear();
    PreparedGrab* Find(int32_t nameId) const;
    void Insert(int32_t nameId, PreparedGrab* record) { m_Records[nameId] = record; }
    MemoryLabel GetLabel() const { return m_Label; }
    size_t GetCount() const { return m_Records.size(); }

private:
    MemoryLabel m_Label;
    std::map<int32_t, PreparedGrab*> m_Records;
};

// The grab texture of the name (null when the pool has none); a named one already grabbed
// this frame is answered with alreadyGrabbed set and nothing else happens.
RenderTexture* GetGrabTexture(int32_t nameId, bool shared, bool grabNow, bool& alreadyGrabbed);
void ApplyGrabPass(const ShaderDesc::Pass& pass, const ShaderPassState& passState);
// False when no texture or no target surface could be had.
bool PrepareGrabPass(PreparedGrabMap& map, const ShaderDesc::Pass& pass);
void ApplyPreparedGrabPass(const ShaderDesc::Pass& pass, const ShaderPassState& passState,
                           PreparedGrabMap& preparedGrabs);
// Every grab texture of the frame back to the pool.
void ReleaseGrabTextures();
// Forgets the grab textures without returning them (every object is being destroyed).
void ForgetGrabTextures();
