// ProceduralMaterial: a material whose textures are outputs of a procedural graph. Its
// procedural state (ProceduralMaterialData) is copied into snapshots for the worker of the
// procedural texture system; inputs are set here, on the main thread.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/shaders/materials/Material.h"
#include "Runtime/textures/procedural/ProceduralCache.h"
#include "Runtime/textures/procedural/ProceduralTexture.h"

struct ProcTexHandle;
class OwnedImage;

enum ProceduralMaterialFlags : uint32_t
{
    kProceduralCreateTextures = 0x8,
    kProceduralConstantsLinked = 0x20,
    kProceduralForceGenerate = 0x40,
    kProceduralKeepLinked = 0x80,
    kProceduralReloaded = 0x200,
    kProceduralFailed = 0x800,
    kProceduralReadable = 0x1000,
    kProceduralHoldsUser = 0x8000,
    // 0x10000 and 0x20000: kProceduralFlagSavedToCache, kProceduralFlagNoCacheLoad
    kProceduralFrozen = 0x40000,
    kProceduralRebuildAll = 0x80000,
};

enum ProceduralInputFlags : int32_t
{
    kProceduralInputNoHint = 1,
    kProceduralInputChanged = 2,
    kProceduralInputSendHint = 4,
    kProceduralInputApply = 8,
    kProceduralInputClamp = 16,
};

enum ProceduralInputKind : int32_t
{
    kProceduralInputValue = 0,
    kProceduralInputChoice = 7,
    kProceduralInputImageKind = 8,
};

// Input types: 0-3 float1-4, 4 int, 5 image, 8-10 int2-4.
int ProceduralInputComponents(int type);
bool ProceduralInputIsInteger(int type);

struct ProceduralInput
{
    std::string name;
    std::string label;
    int32_t kind = kProceduralInputValue;
    float value[4] = {};
    int32_t imageTexture = 0;
    int32_t type = 0;
    int32_t index = 0;
    uint32_t sourceUID = 0;
    uint32_t linkedUID = 0;
    float minimum = 0.0f;
    float maximum = 0.0f;
    std::vector<std::pair<int32_t, std::string>> choices;
    int32_t flags = 0;
    std::set<uint32_t> affectedOutputs; // source UIDs
};

// One image input's texture and its decoded image (RGBA32, top row first). Snapshots share
// the decoded image, so it lives until every computation that sends it has run, however
// early the material lets go of it.
struct ProceduralInputImage
{
    int32_t textureID = 0;
    std::shared_ptr<const OwnedImage> image;
};

// The entry of the image inputs (type 5) that input has among inputs; inputs.size() when it
// is not an image input of that list.
size_t ProceduralImageEntry(const std::vector<ProceduralInput>& inputs, const ProceduralInput& input);

// What a package holds for its materials: the assembly and the per-name link state.
struct ProceduralPackageData
{
    std::vector<uint8_t> assembly;
    bool pushed = false;
    std::set<std::string> pushedNames;
    struct KeptLink
    {
        std::vector<uint64_t> bytes; // 8-byte aligned
        size_t size = 0;
    };
    std::map<std::string, KeptLink> linkedBytes; // by material name
};

// The package's kept linked bytes of a material name (worker thread only).
bool HasLinkedData(const ProceduralPackageData& package, const std::string& name);
const ProceduralPackageData::KeptLink* GetLinkedData(const ProceduralPackageData& package, const std::string& name);
// False (with a warning) when the package already keeps bytes under the name.
bool SaveLinkedData(ProceduralPackageData& package, const std::string& name, const void* bytes, size_t size);

// The shared result of linking one or more materials.
struct ProceduralLinkedData
{
    const void* bytes = nullptr;
    size_t size = 0;
    ProcTexHandle* handle = nullptr;
    std::atomic<int32_t> references{1};
    std::atomic<int32_t> users{0};
    // The linked bytes belong to this package's kept copies; it lives as long as they are used.
    bool packageOwned = false;
    std::shared_ptr<ProceduralPackageData> owner;
    int32_t budgetLevel = 0;
    int32_t defaultBudgetLevel = 4;
};

struct ProceduralMaterialData
{
    ProceduralMaterialData() = default;
    ProceduralMaterialData(const ProceduralMaterialData& other) { CopyFrom(other); }
    ProceduralMaterialData& operator=(const ProceduralMaterialData& other)
    {
        CopyFrom(other);
        return *this;
    }
    ~ProceduralMaterialData();
    void CopyFrom(const ProceduralMaterialData& other);
    // Drops the linked data reference.
    void ReleaseLinkedData();
    // The view of the output cache.
    ProceduralCacheMaterial CacheView() const;

    int32_t materialID = 0;
    ProceduralLinkedData* linkedData = nullptr;
    std::shared_ptr<ProceduralPackageData> package;
    std::string name;
    uint32_t flags = 0;
    std::vector<ProceduralInput> inputs;
    std::vector<ProceduralInputImage> images;
    std::vector<ProceduralTextureRecord> textures;
    uint8_t cacheKey[16] = {};
    int32_t loadingBehavior = 1;
};

// Whether the world is playing (always in the player).
bool IsProceduralWorldPlaying();

class ProceduralMaterial : public Material
{
    VORLA_OBJECT_CLASS(ProceduralMaterial, Material, 185)

public:
    ProceduralMaterial(MemoryLabel label, CreationMode mode);
    ~ProceduralMaterial() override;

    // One output of a material made in code: its UID in the package's assembly, its Format
    // (0-3) and whether it has mip levels.
    struct OutputDesc
    {
        uint32_t sourceUID = 0;
        int32_t format = 1;
        int32_t mipmaps = 0;
        const char* name = "";
    };
    // A material over a package with its inputs (an input without affected outputs affects
    // every output) and one ProceduralTexture per output, bound.
    static ProceduralMaterial* Create(std::shared_ptr<ProceduralPackageData> package, const char* name,
                                      std::vector<ProceduralInput> inputs, const std::vector<OutputDesc>& outputs,
                                      int32_t loadingBehavior = 1, uint32_t flags = 0);
    // The instance ids of the live procedural materials.
    static std::vector<int32_t> GetAllInstanceIDs();

    void SetInputValue(const char* name, const float value[4], int32_t textureID = 0);
    bool IsBakeAndDiscardLocked() const;
    // False (and logs) when frozen.
    bool CheckNotFrozen(const char* operation) const;
    ProceduralInput* FindInput(const char* name);
    void RebuildTextures();
    void UpdateAnimation(float time);
    void BindSubstanceData();
    void CreateTexturesFromSource();
    void ApplySnapshot(const ProceduralMaterialData& record);
    // Drops the link (the next generation links again).
    void Unlink();
    // Main thread: decodes the image inputs' textures that have no decoded image yet.
    void DecodeInputImages();
    // Lets go of the decoded images (snapshots still using them keep theirs).
    void ReleaseInputImages();
    // Points every texture property holding texture id `from` at texture.
    void ReplaceTexture(int32_t from, Texture* texture);

    bool IsReadable() const { return (m_Data.flags & kProceduralReadable) != 0; }
    ProceduralMaterialData& GetData() { return m_Data; }
    const ProceduralMaterialData& GetData() const { return m_Data; }
    const std::vector<int32_t>& GetTextures() const { return m_Textures; }
    ProceduralTexture* GetOutputTexture(size_t index) const;
    int32_t& PendingCount() { return m_PendingCount; }
    void SetAnimationUpdateRate(int32_t milliseconds) { m_AnimationUpdateRate = milliseconds; }
    float GetLastAnimationTime() const { return m_LastAnimationTime; }
    void MarkAllInputsDirty();

private:
    int32_t m_PendingCount = 0;
    std::shared_ptr<ProceduralPackageData> m_Package;
    std::vector<int32_t> m_Textures;
    ProceduralMaterialData m_Data;
    int32_t m_AnimationUpdateRate = 0;
    float m_LastAnimationTime = 0.0f;
};

// Waits for the system, unloads and regenerates every procedural material's textures.
void ReloadAllProceduralMaterials(bool unload, bool reload);
