// The harness of the GI data-file fuzzers: the sample box's eight files are written once
// into a GI folder of a Data folder of the process's own; each input replaces the file of
// one kind, then the whole system and probe set are loaded through the radiosity data store
// and, when they load, solved once by the update manager with a light, before the file is
// put back.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/utility/ApplicationPaths.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/HLRTManager.h"
#include "Runtime/lighting/gi/RadiosityDataManager.h"
#include "Tools/data-builder/GISampleSystem.h"

enum GIFuzzKind
{
    kGIFuzzInputWorkspace,
    kGIFuzzVisibility,
    kGIFuzzAlbedo,
    kGIFuzzSystemCore,
    kGIFuzzRGBXTexture,
    kGIFuzzImage,
    kGIFuzzProbeSetCore,
    kGIFuzzProbePositions,
    kGIFuzzKindCount
};

struct GIFuzzKindInfo
{
    const char* extension;
    bool solverSuffix;
    bool probeSet;
};
inline const GIFuzzKindInfo& GetGIFuzzKindInfo(GIFuzzKind kind)
{
    static const GIFuzzKindInfo kInfo[kGIFuzzKindCount] = {
        {"iws", true, false},  {"vis", false, false}, {"caw", false, false}, {"rsc", true, false},
        {"rgb", false, false}, {"ecm", false, false}, {"rpc", true, true},   {"pos", false, true}};
    return kInfo[kind];
}

constexpr const char* kGIFuzzFolder = "GI/Fuzz";

// The absolute path of the kind's file in the fuzz folder.
inline std::string GIFuzzFilePath(GIFuzzKind kind)
{
    const GIFuzzKindInfo& info = GetGIFuzzKindInfo(kind);
    const EngineString extension =
        info.solverSuffix ? PathAppendExtension(info.extension, GetSolverTypeName(-1)) : EngineString(info.extension);
    const Hash128 hash = info.probeSet ? SampleGIProbeSetHash() : SampleGISystemHash();
    return std::string(
        PathAppend(PathAppend(GetGameDataFolder(), kGIFuzzFolder), GetGIFileRelativePath(hash, extension.c_str()))
            .c_str());
}

inline std::vector<uint8_t> ReadFuzzFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// Starts the callbacks (memory, file system), points the bundle at a folder of this process
// and writes the sample's files. Run once.
inline void InitializeGIFileFuzzing()
{
    ExecuteInitCallbacks();
    const char* temp = std::getenv("TMPDIR");
    static const std::string bundle = std::string(temp != nullptr && temp[0] != '\0' ? temp : "/tmp") +
                                      "/vorla-gi-fuzz-" + std::to_string(static_cast<long>(getpid()));
    SetApplicationFolder(kApplicationFolderBundle, bundle.c_str());
    // The folder goes with the process.
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(bundle, ignored);
    });
    WriteSampleGISystem(PathAppend(GetGameDataFolder(), kGIFuzzFolder).c_str(), nullptr);
}

// Loads the system and probe set from folder and, when they load, solves them once; true
// when the system's data loaded completely.
inline bool LoadAndSolveGISystem(const char* folder)
{
    const Hash128 system = SampleGISystemHash();
    const Hash128 probes = SampleGIProbeSetHash();
    RadiosityDataManager store;
    store.LoadInputWorkspace(folder, system);
    store.LoadVisibilityData(folder, system);
    store.LoadClusterAlbedoWorkspace(folder, system);
    const bool core = store.LoadSystemCore(folder, system);
    store.LoadProbeSet(folder, probes);
    store.CommitPendingLoads();
    RadiosityData* data = store.FindRadiosityData(system);
    if (!core || data == nullptr || data->inputWorkspace == nullptr)
        return false;
    data->CreateDynamicWorkspaces();
    Enlighten::UpdateManagerProperties properties;
    properties.m_WorkerOnOwnThread = false;
    HLRTManager* manager = HLRTManager::Create(properties);
    Enlighten::BaseSystem* solverSystem =
        manager->AllocateSystem(data->inputWorkspace, data->visibilityData, data->visibilityLength, 1);
    Enlighten::PlainOutputTexture outputs[2];
    Enlighten::IOutputTexture* const slots[Enlighten::kMaxOutputs] = {&outputs[0], &outputs[1], nullptr, nullptr};
    std::vector<float> probeOutput(kSampleBoxProbes * 27);
    if (solverSystem != nullptr && manager->AddSystem(solverSystem)) {
        solverSystem->SetAlbedo(data->albedoMaterialData);
        if (Enlighten::SolutionSpace* space = manager->AllocateSystemSolutionSpace(data->systemCore, slots, 6))
            manager->SetSystemSolutionSpace(solverSystem, space);
    }
    Enlighten::BaseProbeSet* solverProbeSet = nullptr;
    if (ProbeSetData* probeSet = store.FindProbeSetData(probes)) {
        const uint32_t count = uint32_t(probeSet->positions->m_Positions.size());
        if (count <= kSampleBoxProbes) {
            Enlighten::BaseProbeSet* object = manager->AllocateProbeSet(
                probeSet->core, 0, count > 0 ? probeSet->positions->m_Positions.data()->values : nullptr, count, 9);
            if (object != nullptr && !manager->AddProbeSet(object))
                manager->ReleaseProbeSet(object);
            else
                solverProbeSet = object;
        }
    }
    Enlighten::DirectionalLight light{};
    light.m_Header.m_Kind = Enlighten::kDirectionalLight;
    light.m_Direction[1] = -1.0f;
    light.m_Colour[0] = light.m_Colour[1] = light.m_Colour[2] = 1.0f;
    light.m_Tail.m_Id[0] = 1;
    manager->GetWorker()->Post<Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>>(light);
    manager->UpdatePass();
    manager->Flush();
    // The finished coefficients are copied out as the runtime copies them.
    if (solverProbeSet != nullptr)
        solverProbeSet->CopyNewOutput(probeOutput.data());
    manager->Release();
    return true;
}

// Runs one input as the file of the kind; the sample's file is put back afterwards.
inline bool FuzzGIFile(GIFuzzKind kind, const uint8_t* data, size_t size)
{
    const std::string path = GIFuzzFilePath(kind);
    static std::vector<uint8_t> originals[kGIFuzzKindCount];
    static bool read[kGIFuzzKindCount] = {};
    if (!read[kind]) {
        originals[kind] = ReadFuzzFile(path);
        read[kind] = true;
    }
    WriteFuzzFile(path, data, size);
    const bool loaded = LoadAndSolveGISystem(kGIFuzzFolder);
    WriteFuzzFile(path, originals[kind].data(), originals[kind].size());
    return loaded;
}

// The two entry points of the fuzz target of one kind.
#define VORLA_GI_FUZZ_TARGET(kind)                                                                                     \
    extern "C" int LLVMFuzzerInitialize(int*, char***)                                                                 \
    {                                                                                                                  \
        InitializeGIFileFuzzing();                                                                                     \
        return 0;                                                                                                      \
    }                                                                                                                  \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)                                            \
    {                                                                                                                  \
        FuzzGIFile((kind), data, size);                                                                                \
        return 0;                                                                                                      \
    }
