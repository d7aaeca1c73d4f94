// The runtime form of a material, shared by reference with render jobs: the property sheet
// built from the shader's defaults and the saved values, the keywords, per-material tag
// overrides and the hashes draws are batched by. Copy on write: the material changes its
// data only while it holds the only reference, so data a job holds never changes under it.
//
// Threads: only the main thread writes, and only after unsharing. Jobs that fill scene
// nodes take references (Material::TryAcquireSharedMaterialData) while the main thread does
// not change materials: the render loops keep those phases apart.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class Shader;
class ShaderLifetime;
class ShaderPassState;
struct ChannelAssigns;
namespace ShaderDesc {
class Pass;
class SubProgram;
} // namespace ShaderDesc

enum SharedMaterialFlags : uint8_t
{
    kSharedMaterialBuilt = 1,
    kSharedMaterialDirty = 2
};

class SharedMaterialData : public ThreadSharedObject
{
public:
    // (tag name id, tag value id), ascending by name id, one entry per name.
    typedef std::vector<std::pair<int32_t, int32_t>> TagList;

    SharedMaterialData();
    SharedMaterialData(const SharedMaterialData& other);
    ~SharedMaterialData() override;

    // Made and freed under the material label, 16-byte aligned.
    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    bool IsBuilt() const { return (flags & kSharedMaterialBuilt) != 0; }
    bool IsDirty() const { return (flags & kSharedMaterialDirty) != 0; }
    // Ready for a job: built and not dirty.
    bool IsReady() const { return (flags & (kSharedMaterialBuilt | kSharedMaterialDirty)) == kSharedMaterialBuilt; }

    // The tag value for the name id, -1 when none; insert or replace, remove.
    int32_t GetTag(int32_t nameId) const;
    void SetTag(int32_t nameId, int32_t valueId);
    void RemoveTag(int32_t nameId);

    // The shader while it is alive, else null. A script may destroy the shader while a frame's
    // render nodes (and their jobs) still hold this data: the data holds a reference on the
    // shader's lifetime record, which the shader's destruction clears, so every reader finds
    // it gone instead of reading freed memory. The only way to read the shader.
    Shader* GetLiveShader() const;
    // True when the data had a shader that has since been destroyed.
    bool IsShaderDestroyed() const { return m_Shader != nullptr && GetLiveShader() == nullptr; }
    // Whether this is the shader the data was given, alive or not (compares the pointer only).
    bool RefersTo(const Shader* value) const { return m_Shader == value; }
    void SetShader(Shader* value);

    ShaderPropertySheet properties{kMemLabelMaterial};
    ShaderKeywordSet keywords;
    uint32_t shadowCasterKey = 0;
    uint32_t stateHash = 0;
    uint8_t flags = 0;
    int32_t owner = 0;
    TagList tags;

private:
    Shader* m_Shader = nullptr;
    ShaderLifetime* m_ShaderLifetime = nullptr; // one reference, null without a shader
};

// Draws one pass of a material from a held reference: its keywords joined to the pass
// state's for the call (restored however the call ends), its state hash and sheet. Builds
// and rehashes nothing. `outSubPrograms` (may be null) receives the six chosen variants.
const ChannelAssigns* ApplySharedMaterialPass(const SharedMaterialData& data, ShaderPassState& passState,
                                              const Shader* shader, ShaderDesc::Pass& pass, int passIndex, bool flag,
                                              void* preparedGrabs, ShaderDesc::SubProgram** outSubPrograms);

// Puts the saved keyword words back in the pass state when the scope ends, also on a throw.
class PassKeywordScope
{
public:
    PassKeywordScope(ShaderPassState& state, const ShaderKeywordSet& added);
    ~PassKeywordScope();
    PassKeywordScope(const PassKeywordScope&) = delete;
    PassKeywordScope& operator=(const PassKeywordScope&) = delete;

private:
    ShaderPassState& m_State;
    ShaderKeywordSet m_Saved;
};
