// Linking (the queued materials' assemblies into one linked graph and one engine handle)
// and computation (one snapshot's changed inputs and wanted outputs), on the worker.
#include <algorithm>
#include <cstring>

#include "Platform/proctex/ProcTex.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/textures/procedural/ProceduralTextureSystem.h"

namespace {

// The snapshot being pushed, for the collision callback (valid during linking only).
ProceduralMaterialData* g_Pushing = nullptr;

void OnUIDCollision(ProcTexLinkerContext*, int kind, uint32_t oldUID, uint32_t newUID)
{
    if (g_Pushing == nullptr)
        return;
    if (kind == 0) {
        for (ProceduralTextureRecord& record : g_Pushing->textures) {
            if (record.SourceUID() == oldUID)
                record.SetLinkedUID(newUID);
            if (record.AlphaSourceSourceUID() == oldUID)
                record.SetAlphaSourceLinkedUID(newUID);
        }
        return;
    }
    for (ProceduralInput& input : g_Pushing->inputs) {
        if (input.sourceUID == oldUID) {
            input.linkedUID = newUID;
            return;
        }
    }
}

bool IsSpecial(const ProceduralMaterialData& snapshot, const ProceduralInput& input)
{
    return (snapshot.flags & kProceduralConstantsLinked) != 0 &&
           (input.name == "$outputsize" || input.name == "$randomseed");
}

void Fail(ProceduralMaterialData& snapshot, const char* message)
{
    ErrorStringObject(message, snapshot.materialID);
    snapshot.flags |= kProceduralFailed;
}

void FailAll(std::vector<ProceduralMaterialData*>& kept, const char* message)
{
    ErrorStringObject(message, kept.empty() ? 0 : kept.front()->materialID);
    for (ProceduralMaterialData* snapshot : kept)
        snapshot->flags |= kProceduralFailed;
}

// The kit's input type of a material input type; -1 when the kit has none.
int KitInputType(int type)
{
    switch (type) {
    case 0:
        return kProcTexFloat;
    case 3:
        return kProcTexFloat4;
    case 4:
        return kProcTexInt;
    case 8:
        return kProcTexInt2;
    case 5:
        return kProcTexImage;
    default:
        return -1;
    }
}

int MaterialInputType(int kitType)
{
    if (kitType == kProcTexInt2)
        return 8;
    return kitType == kProcTexImage ? 5 : kitType;
}

// The kit's description of an image input's decoded image (width 0: none); false when the
// material has no entry for the input.
bool ImageDescription(const ProceduralMaterialData& snapshot, const ProceduralInput& input, ProcTexImage& description)
{
    const size_t entry = ProceduralImageEntry(snapshot.inputs, input);
    if (entry >= snapshot.images.size())
        return false;
    description = {0, 0, nullptr};
    if (const OwnedImage* image = snapshot.images[entry].image.get()) {
        if (image->GetFormat() == kTexFormatRGBA32 && image->GetRowBytes() == image->GetWidth() * 4)
            description = {static_cast<uint32_t>(image->GetWidth()), static_cast<uint32_t>(image->GetHeight()),
                           image->GetImageData()};
    }
    return true;
}

// Reads the source UIDs of inputs that have none from a link of the package alone.
bool ReadSourceUIDs(ProceduralTextureSystem& system, ProceduralMaterialData& snapshot)
{
    ProcTexLinkerContext* context = nullptr;
    ProcTexLinker* linker = nullptr;
    const void* bytes = nullptr;
    size_t size = 0;
    bool ok =
        proctexLinkerContextCreate(&context, kProcTexLinkerVersion, 27) == 0 &&
        proctexLinkerCreate(&linker, context) == 0 &&
        proctexLinkerPushAssembly(linker, snapshot.package->assembly.data(), snapshot.package->assembly.size()) == 0 &&
        proctexLinkerLink(linker, &bytes, &size) == 0;
    std::vector<uint64_t> aligned;
    ProcTexHandle* handle = nullptr;
    if (ok) {
        aligned.resize((size + 7) / 8);
        std::memcpy(aligned.data(), bytes, size);
        ok = proctexHandleCreate(&handle, system.GetEngineContext(), aligned.data(), size) == 0;
    }
    if (ok) {
        for (ProceduralInput& input : snapshot.inputs) {
            ProcTexInputDesc description = {};
            if (proctexHandleGetInputDesc(handle, static_cast<uint32_t>(input.index), &description) == 0) {
                input.sourceUID = description.uid;
                input.type = MaterialInputType(description.type);
            }
        }
    }
    proctexHandleRelease(handle);
    proctexLinkerRelease(linker);
    proctexLinkerContextRelease(context);
    return ok;
}

int ShuffleOutputs(ProcTexLinker* linker, ProceduralMaterialData& snapshot)
{
    for (ProceduralTextureRecord& record : snapshot.textures) {
        record.linkerOutputUID = static_cast<int32_t>(record.LinkedUID());
        const uint32_t self = record.LinkedUID();
        ProcTexChannels channels = {};
        switch (record.previousUsage) {
        case 3:
            channels = {{self, self, self, self}, {1, 1, 1, 0}};
            break;
        case 4:
            channels = {{self, self, self, self}, {0, 1, 2, 3}};
            break;
        default: {
            const bool alpha = record.alphaSource != 0 && record.AlphaSourceLinkedUID() != 0;
            channels = {{self, self, self, alpha ? record.AlphaSourceLinkedUID() : self},
                        {0, 1, 2, static_cast<uint8_t>(record.alphaSourceIsGrayscale ? 0 : 3)}};
            break;
        }
        }
        uint32_t shuffled = 0;
        const int status = proctexLinkerShuffleOutputs(linker, ProceduralLinkerFormat(record.targetFormat),
                                                       record.mipmaps, 2, &channels, &shuffled);
        if (status != 0)
            return status;
        record.SetLinkedUID(shuffled);
        record.linkerOutputUID = static_cast<int32_t>(shuffled);
        if (record.alphaSource != 0) {
            for (ProceduralInput& input : snapshot.inputs) {
                if (input.affectedOutputs.count(record.AlphaSourceSourceUID()) != 0)
                    input.affectedOutputs.insert(record.SourceUID());
            }
        }
    }
    return 0;
}

} // namespace

bool HasLinkedData(const ProceduralPackageData& package, const std::string& name)
{
    return package.linkedBytes.count(name) != 0;
}

const ProceduralPackageData::KeptLink* GetLinkedData(const ProceduralPackageData& package, const std::string& name)
{
    auto found = package.linkedBytes.find(name);
    return found != package.linkedBytes.end() ? &found->second : nullptr;
}

bool SaveLinkedData(ProceduralPackageData& package, const std::string& name, const void* bytes, size_t size)
{
    if (HasLinkedData(package, name)) {
        WarningString("Trying to save linked procedural data to a package that already has it");
        return false;
    }
    ProceduralPackageData::KeptLink& kept = package.linkedBytes[name];
    kept.bytes.resize((size + 7) / 8);
    std::memcpy(kept.bytes.data(), bytes, size);
    kept.size = size;
    return true;
}

int ProceduralLinkerFormat(int textureFormat)
{
    switch (textureFormat) {
    case kTexFormatDXT1:
        return 1;
    case kTexFormatDXT5:
        return 17;
    case kTexFormatPVRTC_RGB4:
    case kTexFormatPVRTC_RGBA4:
        return 7;
    case kTexFormatETC_RGB4:
        return 11;
    default:
        return 0;
    }
}

void PackProceduralMaterials(ProceduralTextureSystem& system, std::vector<ProceduralMaterialData*>& queue)
{
    if (queue.empty())
        return;
    ProcTexLinkerContext* context = nullptr;
    ProcTexLinker* linker = nullptr;
    if (proctexLinkerContextCreate(&context, kProcTexLinkerVersion, 27) != 0 ||
        proctexLinkerContextSetCallback(context, &OnUIDCollision) != 0 || proctexLinkerCreate(&linker, context) != 0) {
        ErrorString("Failed to initialize procedural linker");
        for (ProceduralMaterialData* snapshot : queue)
            snapshot->flags |= kProceduralFailed;
        proctexLinkerContextRelease(context);
        return;
    }
    std::vector<ProceduralMaterialData*> kept;
    for (ProceduralMaterialData* snapshot : queue) {
        if ((snapshot->flags & kProceduralFailed) != 0 || snapshot->loadingBehavior == 3)
            continue;
        if (snapshot->package == nullptr) {
            Fail(*snapshot, "Failed to pack procedural material (no package)");
            continue;
        }
        g_Pushing = snapshot;
        for (ProceduralTextureRecord& record : snapshot->textures)
            record.SetLinkedUID(record.SourceUID());
        if (!snapshot->inputs.empty() && snapshot->inputs.front().sourceUID == 0 &&
            !ReadSourceUIDs(system, *snapshot)) {
            Fail(*snapshot, "Failed to initialize procedural linker");
            continue;
        }
        for (ProceduralInput& input : snapshot->inputs)
            input.linkedUID = input.sourceUID;
        for (ProceduralTextureRecord& record : snapshot->textures)
            record.SetAlphaSourceLinkedUID(record.AlphaSourceSourceUID());
        ProceduralPackageData& package = *snapshot->package;
        if (!package.pushed || package.pushedNames.count(snapshot->name) != 0) {
            if (proctexLinkerPushAssembly(linker, package.assembly.data(), package.assembly.size()) != 0) {
                Fail(*snapshot, "Failed to pack procedural material (PushAssembly)");
                continue;
            }
            package.pushed = true;
        }
        package.pushedNames.insert(snapshot->name);
        const int status = ShuffleOutputs(linker, *snapshot);
        if (status != 0) {
            ReportLogMessageFormat(kLogModeError, snapshot->materialID, __LINE__,
                                   "Failed to pack procedural material (ShuffleOutputs, %d)", status);
            snapshot->flags |= kProceduralFailed;
            continue;
        }
        if ((snapshot->flags & kProceduralConstantsLinked) != 0) {
            for (const ProceduralInput& input : snapshot->inputs) {
                if (!IsSpecial(*snapshot, input))
                    continue;
                const int32_t values[4] = {static_cast<int32_t>(input.value[0]), static_cast<int32_t>(input.value[1]),
                                           static_cast<int32_t>(input.value[2]), static_cast<int32_t>(input.value[3])};
                if (proctexLinkerSetConstant(linker, input.linkedUID, values) != 0)
                    break;
            }
        }
        kept.push_back(snapshot);
    }
    g_Pushing = nullptr;
    ProceduralLinkedData* linked = nullptr;
    if (!kept.empty() && proctexLinkerSelectOutputs(linker, 2, 0) != 0) {
        FailAll(kept, "Failed to pack procedural materials (SelectOutputs)");
        kept.clear();
    }
    for (size_t i = kept.size(); i-- > 0;) {
        for (const ProceduralTextureRecord& record : kept[i]->textures) {
            const int status = proctexLinkerSelectOutputs(linker, 1, static_cast<uint32_t>(record.linkerOutputUID));
            if (status != 0) {
                ReportLogMessageFormat(kLogModeError, kept[i]->materialID, __LINE__,
                                       "Failed to pack procedural material (SelectOutputs, %d)", status);
                kept[i]->flags |= kProceduralFailed;
                kept.erase(kept.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        }
    }
    const void* bytes = nullptr;
    size_t size = 0;
    // A material linked alone that keeps its link in its package reuses the kept bytes.
    ProceduralMaterialData* keeper =
        kept.size() == 1 && (kept[0]->flags & kProceduralKeepLinked) != 0 ? kept[0] : nullptr;
    const ProceduralPackageData::KeptLink* reused =
        keeper != nullptr ? GetLinkedData(*keeper->package, keeper->name) : nullptr;
    if (!kept.empty()) {
        void* record = VORLA_MALLOC_ALIGNED(kMemLabelSubstance, sizeof(ProceduralLinkedData), 32);
        if (record == nullptr) {
            FailAll(kept, "Could not allocate memory for procedural data (PackProceduralMaterials)");
            kept.clear();
        } else {
            linked = new (record) ProceduralLinkedData();
        }
    }
    if (linked != nullptr && reused == nullptr && proctexLinkerLink(linker, &bytes, &size) != 0) {
        FailAll(kept, "Failed to pack procedural materials (Link)");
        kept.clear();
        linked->~ProceduralLinkedData();
        VORLA_FREE(kMemLabelSubstance, linked);
        linked = nullptr;
    }
    if (linked != nullptr && keeper != nullptr && reused == nullptr) {
        if (SaveLinkedData(*keeper->package, keeper->name, bytes, size))
            reused = GetLinkedData(*keeper->package, keeper->name);
        else
            ReportLogMessageFormat(kLogModeWarning, keeper->materialID, __LINE__,
                                   "Failed to save linked procedural data for material %s", keeper->name.c_str());
    }
    if (linked != nullptr && reused != nullptr) {
        // The kit reads its linked form by size, so the kept size goes with the bytes.
        linked->bytes = reused->bytes.data();
        linked->size = reused->size;
        linked->packageOwned = true;
        linked->owner = keeper->package;
    } else if (linked != nullptr) {
        void* copy = VORLA_MALLOC_ALIGNED(kMemLabelSubstance, std::max<size_t>(size, 1), 32);
        if (copy == nullptr) {
            FailAll(kept, "Could not allocate memory for procedural linked data");
            kept.clear();
            linked->~ProceduralLinkedData();
            VORLA_FREE(kMemLabelSubstance, linked);
            linked = nullptr;
        } else {
            std::memcpy(copy, bytes, size);
            linked->bytes = copy;
            linked->size = size;
        }
    }
    for (ProceduralMaterialData* snapshot : queue) {
        if (snapshot->package != nullptr) {
            snapshot->package->pushed = false;
            snapshot->package->pushedNames.clear();
        }
    }
    proctexLinkerRelease(linker);
    proctexLinkerContextRelease(context);
    if (linked == nullptr)
        return;
    if (proctexHandleCreate(&linked->handle, system.GetEngineContext(), linked->bytes, linked->size) != 0) {
        FailAll(kept, "Failed to pack procedural materials (HandleCreate)");
        system.ReleaseLinkedData(linked);
        return;
    }
    for (ProceduralMaterialData* snapshot : kept) {
        bool ok = true;
        for (ProceduralInput& input : snapshot->inputs) {
            bool found = false;
            ProcTexInputDesc description = {};
            for (uint32_t index = 0; proctexHandleGetInputDesc(linked->handle, index, &description) == 0; ++index) {
                if (description.uid == input.linkedUID) {
                    input.index = static_cast<int32_t>(index);
                    found = true;
                    break;
                }
            }
            if (!found && !IsSpecial(*snapshot, input)) {
                ok = false;
                break;
            }
        }
        if (!ok) {
            Fail(*snapshot, "Failed to pack procedural materials (InputDesc)");
            continue;
        }
        linked->references.fetch_add(1);
        linked->users.fetch_add(1);
        snapshot->flags |= kProceduralHoldsUser;
        snapshot->ReleaseLinkedData();
        snapshot->linkedData = linked;
        system.RegisterMaterial(linked->handle, snapshot->materialID);
    }
    system.ReleaseLinkedData(linked);
}

namespace {

void ApplyInputs(ProceduralTextureSystem& system, ProceduralMaterialData& snapshot, int pass, bool& work,
                 std::set<uint32_t>& wanted)
{
    ProcTexHandle* handle = snapshot.linkedData->handle;
    for (ProceduralInput& input : snapshot.inputs) {
        const bool special = IsSpecial(snapshot, input);
        if (special && (input.flags & kProceduralInputApply) == 0)
            continue;
        if ((input.flags & kProceduralInputApply) != 0)
            work = true;
        if (pass == 0) {
            if ((input.flags & (kProceduralInputApply | kProceduralInputChanged)) == 0 && input.type != 5)
                continue;
            if (!special) {
                const int kitType = KitInputType(input.type);
                int result = 0;
                if (ProceduralInputIsInteger(input.type) && kitType >= 0) {
                    const int32_t values[4] = {
                        static_cast<int32_t>(input.value[0]), static_cast<int32_t>(input.value[1]),
                        static_cast<int32_t>(input.value[2]), static_cast<int32_t>(input.value[3])};
                    result = proctexHandleSetInput(handle, 0, static_cast<uint32_t>(input.index), kitType, values);
                } else if (input.type <= 3 && kitType >= 0) {
                    result = proctexHandleSetInput(handle, 0, static_cast<uint32_t>(input.index), kitType, input.value);
                } else if (input.type == 5) {
                    ProcTexImage description;
                    if (ImageDescription(snapshot, input, description))
                        result = proctexHandleSetInput(handle, 0, static_cast<uint32_t>(input.index), kProcTexImage,
                                                       &description);
                    else
                        system.ReportError("Failed to apply procedural input image", snapshot.materialID, 0);
                } else {
                    system.ReportError("Unsupported procedural input type", snapshot.materialID, 0);
                }
                if (result != 0)
                    system.ReportError("Failed to apply procedural input", snapshot.materialID, 0);
            }
            wanted.insert(input.affectedOutputs.begin(), input.affectedOutputs.end());
        } else {
            if ((input.flags & (kProceduralInputChanged | kProceduralInputSendHint)) != 0) {
                if ((input.flags & kProceduralInputNoHint) == 0) {
                    const int result =
                        proctexHandleSetInput(handle, kProcTexHintFlag, static_cast<uint32_t>(input.index), 0, nullptr);
                    if (result != 0)
                        system.ReportError("Failed to apply procedural input as hint", snapshot.materialID,
                                           static_cast<uint32_t>(result));
                }
                work = true;
                input.flags &= ~kProceduralInputChanged;
            }
            if ((input.flags & kProceduralInputApply) != 0) {
                work = true;
                input.flags &= ~kProceduralInputApply;
            }
        }
    }
}

void ApplyOutputs(ProceduralTextureSystem& system, ProceduralMaterialData& snapshot, int pass, bool& work,
                  std::set<uint32_t>& wanted, const std::set<uint32_t>& restored)
{
    if (pass == 0) {
        for (const ProceduralTextureRecord& record : snapshot.textures) {
            if (record.textureInstanceID != 0 && !record.hasOutput) {
                wanted.insert(record.SourceUID());
                work = true;
            }
        }
    }
    system.UIDMap().clear();
    std::vector<uint32_t> list;
    for (const ProceduralTextureRecord& record : snapshot.textures) {
        if (record.textureInstanceID == 0 || wanted.count(record.SourceUID()) == 0 ||
            restored.count(record.SourceUID()) != 0)
            continue;
        system.UIDMap()[record.LinkedUID()] = record;
        list.push_back(record.LinkedUID());
    }
    if (list.empty()) {
        wanted.clear();
        work = false;
        return;
    }
    const int result = proctexHandlePushOutputs(snapshot.linkedData->handle, pass == 0 ? 2 : 2050, list.data(),
                                                static_cast<uint32_t>(list.size()));
    if (result != 0)
        system.ReportError("Failed to apply procedural texture outputs", snapshot.materialID,
                           static_cast<uint32_t>(result));
}

} // namespace

bool ComputeProceduralMaterial(ProceduralTextureSystem& system, ProceduralMaterialData& snapshot)
{
    if ((snapshot.flags & kProceduralFailed) != 0 || snapshot.linkedData == nullptr)
        return true;
    const bool cached = snapshot.loadingBehavior == 4 || snapshot.loadingBehavior == 5;
    std::set<uint32_t> restored;
    std::set<uint32_t> loaded;
    if (cached) {
        ProceduralImageMap images;
        const bool all = ProceduralCache::LoadMaterial(snapshot.CacheView(), loaded, images);
        for (auto& [textureID, image] : images) {
            ProceduralOutput& slot = system.OutputMap()[textureID];
            OnFree(slot.buffer);
            slot.buffer = image.data;
            slot.width = image.width;
            slot.height = image.height;
            slot.format = 0;
            slot.mipCount = image.mipCount;
            for (const ProceduralTextureRecord& record : snapshot.textures) {
                if (record.textureInstanceID == textureID)
                    restored.insert(record.SourceUID());
            }
        }
        if (all) {
            for (ProceduralInput& input : snapshot.inputs)
                input.flags &= ~kProceduralInputApply;
            snapshot.flags &= ~kProceduralRebuildAll;
            return true;
        }
    }
    system.ActivateLinkedData(snapshot.linkedData);
    const bool rebuildAll = (snapshot.flags & kProceduralRebuildAll) != 0;
    snapshot.flags &= ~kProceduralRebuildAll;
    const bool readable = (snapshot.flags & kProceduralReadable) != 0;
    bool work = false;
    std::set<uint32_t> wanted;
    ApplyInputs(system, snapshot, 0, work, wanted);
    if (rebuildAll || readable) {
        for (const ProceduralTextureRecord& record : snapshot.textures)
            wanted.insert(record.SourceUID());
    }
    ApplyOutputs(system, snapshot, 0, work, wanted, restored);
    ApplyInputs(system, snapshot, 1, work, wanted);
    ApplyOutputs(system, snapshot, 1, work, wanted, restored);
    ProcTexHandle* handle = snapshot.linkedData->handle;
    if (!(rebuildAll || readable || work)) {
        proctexHandleEnd(handle);
        return !system.OutputMap().empty();
    }
    system.CountRun();
    const int result = proctexHandleRun(handle, 0);
    if (result != 0)
        system.ReportError("Failed to start procedural computation", snapshot.materialID,
                           static_cast<uint32_t>(result));
    proctexHandleEnd(handle);
    if (cached && (snapshot.flags & (kProceduralFlagSavedToCache | kProceduralFlagNoCacheLoad)) == 0) {
        ProceduralImageMap images;
        for (auto& [textureID, output] : system.OutputMap()) {
            ProceduralGeneratedImage& image = images[textureID];
            image.data = output.buffer;
            image.width = output.width;
            image.height = output.height;
            image.mipCount = output.mipCount;
        }
        ProceduralCacheMaterial view = snapshot.CacheView();
        ProceduralCache::SaveMaterial(view, images, loaded);
        snapshot.flags |= view.flags & kProceduralFlagSavedToCache;
    }
    return true;
}
