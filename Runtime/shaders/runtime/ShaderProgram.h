// GPU program variants of one pass stage: a `ShaderDesc::Program` holds the compiled
// variants (`ShaderDesc::SubProgram`, one per keyword combination) and chooses the best one
// for the keywords of a draw, remembering variants that cannot run on the device.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/SubProgramDeletion.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/shaders/runtime/VariantCache.h"
#include "Runtime/shaders/runtime/VariantLock.h"

class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class Object;

namespace ShaderDesc {
class Pass;

// Status of GetSubProgram.
enum SubProgramStatus : int32_t
{
    kSubProgramOk = 0,
    kSubProgramUnsupported = 2
};

// Keyword sets of variants found unusable on this device.
typedef dynamic_array<ShaderKeywordSet> KeywordSetList;

class SubProgram
{
public:
    // `passUsedIds` is the owning pass's list of property ids read (may be null).
    SubProgram(int32_t gpuProgramType, const ShaderKeywordSet& keywords, dynamic_array<int32_t>* passUsedIds);
    ~SubProgram();
    SubProgram(const SubProgram&) = delete;
    SubProgram& operator=(const SubProgram&) = delete;

    // Creates the GPU program on the global device when there is none yet; two threads may
    // race here: the first program stored wins and the other is destroyed.
    void EnsureGpuProgram();
    // Destroys the GPU program through the device and forgets it.
    void ReleaseGpuProgram(GfxDevice& device);

    GpuProgram* GetGpuProgram() const { return m_GpuProgram.load(std::memory_order_acquire); }
    // Installs a program made elsewhere (the loader's first variant, tests).
    void SetGpuProgram(GpuProgram* program) { m_GpuProgram.store(program, std::memory_order_release); }
    const GpuProgramParameters* GetParameters() const { return m_Parameters; }
    // The record's parameter block; replaced by the device's when it reports one.
    GpuProgramParameters& AccessParameters() { return *m_Parameters; }
    const ChannelAssigns& GetChannels() const { return m_Channels; }
    // The loader fills the record's bindings in before a GPU program reports its own.
    ChannelAssigns& AccessChannels() { return m_Channels; }
    const ShaderKeywordSet& GetKeywords() const { return m_Keywords; }
    int32_t GetGpuProgramType() const { return m_GpuProgramType; }
    dynamic_array<uint8_t>& AccessSource() { return m_Source; }
    const EngineString& GetName() const { return m_Name; }

private:
    GpuProgramParameters* m_Parameters;
    ChannelAssigns m_Channels;
    std::atomic<GpuProgram*> m_GpuProgram;
    ShaderKeywordSet m_Keywords;
    int32_t m_GpuProgramType;
    dynamic_array<uint8_t> m_Source;
    EngineString m_Name;
    dynamic_array<int32_t>* m_PassUsedIds;
    std::mutex m_CreateMutex; // serialises the copy of source and name against their release
};

// popcount(variant & request) - 16 * popcount(variant & ~request).
int KeywordMatchScore(const ShaderKeywordSet& request, const ShaderKeywordSet& variant);

class Program : public ThreadSharedObject
{
public:
    Program(int expectedVariants, int32_t stage);
    ~Program() override;

    void AddSubProgram(SubProgram* subProgram);
    // A variant for the request or null; status kSubProgramUnsupported when the returned
    // variant cannot run (the request is then marked unsupported, and with `feedback` the
    // variant's own keywords too, copied there).
    SubProgram* GetSubProgram(const Object* shader, const Pass* pass, const ShaderKeywordSet& request,
                              ShaderKeywordSet* feedback, int32_t& status);
    SubProgram* FindBestSubProgram(const ShaderKeywordSet& request) const;
    void MarkUnsupported(const ShaderKeywordSet& set);
    // Whether a variant's keywords are in the list.
    bool HasUnsupportedIn(const KeywordSetList& list) const;
    // Empties the cache and destroys (through the device) every variant whose keywords are
    // in the list.
    void RemoveSubPrograms(const KeywordSetList& list);
    bool IsValid() const;
    void UpdateShadowKeywordFlag();
    // Appends this program's unsupported sets to `list` (skipping those present already),
    // under this program's lock; `list` is guarded by the caller.
    void AppendUnsupportedTo(KeywordSetList& list) const;

    size_t GetSubProgramCount() const;
    SubProgram* GetSubProgramAt(size_t index) const;
    // The first variant, or null.
    SubProgram* GetFirstSubProgram() const;
    bool UsesShadowKeywords() const { return m_UsesShadowKeywords; }
    int32_t GetStage() const { return m_Stage; }
    int32_t GetConverterIndex() const { return m_ConverterIndex; }
    void SetConverterIndex(int32_t value) { m_ConverterIndex = value; }
    // How many requests were scored against the variants (a cache miss each).
    uint64_t GetScoringCount() const { return m_ScoringCount.load(std::memory_order_relaxed); }
    size_t GetCacheEntryCount() const;

private:
    bool EnsureVariantSupported(SubProgram* variant);
    bool IsUnsupportedLocked(const ShaderKeywordSet& set) const;

    dynamic_array<SubProgram*> m_SubPrograms;
    KeywordSetList m_SubProgramKeywords;
    VariantCache m_VariantCache;
    KeywordSetList m_UnsupportedKeywords;
    // Guards the variant arrays, the unsupported list and the cache: readers shared, markers,
    // removers and cache insertions exclusive.
    VariantLock m_Lock;
    uint64_t m_RemovalGeneration = 0;
    int32_t m_ConverterIndex = -1;
    int32_t m_Stage;
    bool m_Populated = false;
    bool m_UsesShadowKeywords = false;
    mutable std::atomic<uint64_t> m_ScoringCount{0};
};
} // namespace ShaderDesc
