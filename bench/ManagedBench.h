// The managed domain of a game benchmark, started once per program: the engine, a metadata
// file written for this program into a temporary Data folder (removed again), the domain
// with every internal call, the scripting bridge and the script assembly manager.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <string>

#include "Platform/tarnic/TarnicMetadata.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/scripting/ScriptingBridge.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace BenchManaged {

// False when the domain did not start; later calls give the first call's answer.
inline bool StartDomain(const char* name)
{
    static const bool done = [name] {
        ExecuteInitCallbacks();
        InitializeEngine();
        namespace fs = std::filesystem;
        const fs::path data = fs::temp_directory_path() / (std::string(name) + "-" + std::to_string(getpid()));
        fs::create_directories(data / "Managed" / "Metadata");
        std::string error;
        const bool written =
            tarnic_metadata_write_file((data / "Managed" / "Metadata" / "global-metadata.dat").c_str(), &error);
        const bool started = written && ManagedRuntimeInitDomain(data.c_str(), &RegisterAllInternalCalls);
        fs::remove_all(data);
        if (!started)
            return false;
        InstallScriptingBridge();
        auto* manager = static_cast<ScriptAssemblyManager*>(
            CreateObjectByClassID(ScriptAssemblyManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
        manager->AwakeAfterLoad(0);
        return true;
    }();
    return done;
}

} // namespace BenchManaged
