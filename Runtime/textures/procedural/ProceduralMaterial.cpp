#include "Runtime/textures/procedural/ProceduralMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/procedural/ProceduralTextureSystem.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ProceduralMaterial)

namespace {

std::vector<int32_t>& LiveMaterials()
{
    static std::vector<int32_t> ids;
    return ids;
}

bool IsSpecial(const ProceduralInput& input)
{
    return input.name == "$outputsize" || input.name == "$randomseed";
}

// The pixels of an image input's texture as the engine takes them: RGBA32, top row first,
// normal maps unpacked. A texture that cannot give its pixels is reported and reads as
// opaque red.
std::shared_ptr<const OwnedImage> DecodeInputImage(const ProceduralMaterial& material, int32_t textureID)
{
    Texture* texture = dynamic_cast<Texture*>(PPtrToObject(textureID));
    const int width = texture != nullptr ? std::max(1, texture->GetDataWidth()) : 1;
    const int height = texture != nullptr ? std::max(1, texture->GetDataHeight()) : 1;
    std::shared_ptr<OwnedImage> image = std::allocate_shared<OwnedImage>(
        LabelledStlAllocator<OwnedImage, kMemLabelSubstance>(), width, height, kTexFormatRGBA32);
    if (texture != nullptr && texture->ExtractImage(*image, 2, true, 0)) {
        if (texture->GetLightmapFormat() == 3)
            UnpackNormalMapImage(*image);
        FlipImageY(*image);
        return image;
    }
    if (texture != nullptr) {
        const Texture2D* texture2D = dynamic_cast<const Texture2D*>(texture);
        const bool inMemory = texture2D != nullptr && texture2D->GetTextureData() != nullptr;
        ReportLogMessageFormat(kLogModeError, textureID, __LINE__,
                               inMemory ? "ProceduralMaterial(%s): Texture input is compressed in undecompressable "
                                          "format, you should switch it to RAW, then reimport the material"
                                        : "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try "
                                          "a reimport",
                               material.GetName());
    }
    ClearImage(*image, ColorRGBA32(255, 0, 0, 255), kClearImageColor | kClearImageAlpha);
    return image;
}

} // namespace

size_t ProceduralImageEntry(const std::vector<ProceduralInput>& inputs, const ProceduralInput& input)
{
    size_t entry = 0;
    for (const ProceduralInput& each : inputs) {
        if (&each == &input)
            return input.type == 5 ? entry : inputs.size();
        if (each.type == 5)
            ++entry;
    }
    return inputs.size();
}

int ProceduralInputComponents(int type)
{
    switch (type) {
    case 0:
    case 4:
        return 1;
    case 1:
    case 8:
        return 2;
    case 2:
    case 9:
        return 3;
    case 3:
    case 10:
        return 4;
    default:
        return 0;
    }
}

bool ProceduralInputIsInteger(int type)
{
    return type == 4 || type == 8 || type == 9 || type == 10;
}

bool IsProceduralWorldPlaying()
{
    return true;
}

ProceduralMaterialData::~ProceduralMaterialData()
{
    ReleaseLinkedData();
}

void ProceduralMaterialData::ReleaseLinkedData()
{
    if (linkedData == nullptr)
        return;
    ProceduralLinkedData* linked = linkedData;
    linkedData = nullptr;
    if (ProceduralTextureSystem* system = GetProceduralTextureSystem())
        system->ReleaseLinkedData(linked);
}

void ProceduralMaterialData::CopyFrom(const ProceduralMaterialData& other)
{
    // References are taken before the old ones go (the same record only refreshes them).
    if (other.linkedData != nullptr)
        other.linkedData->references.fetch_add(1);
    ProceduralLinkedData* linked = other.linkedData;
    std::shared_ptr<ProceduralPackageData> packageData = other.package;
    ReleaseLinkedData();
    linkedData = linked;
    package = std::move(packageData);
    if (this == &other)
        return;
    materialID = other.materialID;
    name = other.name;
    flags = other.flags;
    inputs = other.inputs;
    images = other.images;
    textures = other.textures;
    std::memcpy(cacheKey, other.cacheKey, sizeof(cacheKey));
    loadingBehavior = other.loadingBehavior;
}

ProceduralCacheMaterial ProceduralMaterialData::CacheView() const
{
    ProceduralCacheMaterial view;
    view.loadingBehavior = loadingBehavior;
    view.flags = flags;
    std::memcpy(view.hash, cacheKey, sizeof(view.hash));
    for (const ProceduralTextureRecord& record : textures) {
        // Outputs are delivered as RGBA8 whatever their target format.
        view.outputs.push_back({record.textureInstanceID, kTexFormatRGBA32,
                                static_cast<uint32_t>(record.textureInstanceID), record.uploadState});
    }
    return view;
}

ProceduralMaterial::ProceduralMaterial(MemoryLabel label, CreationMode mode) : Material(label, mode) {}

ProceduralMaterial::~ProceduralMaterial()
{
    std::vector<int32_t>& live = LiveMaterials();
    live.erase(std::remove(live.begin(), live.end(), GetInstanceID()), live.end());
    if (m_Data.linkedData != nullptr && GetProceduralTextureSystem() != nullptr)
        GetProceduralTextureSystem()->UnregisterMaterial(m_Data.linkedData->handle, GetInstanceID());
}

ProceduralMaterial* ProceduralMaterial::Create(std::shared_ptr<ProceduralPackageData> package, const char* name,
                                               std::vector<ProceduralInput> inputs,
                                               const std::vector<OutputDesc>& outputs, int32_t loadingBehavior,
                                               uint32_t flags)
{
    void* memory = AllocateObjectMemory(sizeof(ProceduralMaterial), 16, kMemLabelBaseObject);
    ProceduralMaterial* material = new (memory) ProceduralMaterial(kMemLabelBaseObject, kCreateAndRegister);
    material->AllocateInstanceID();
    material->Reset();
    material->AwakeAfterLoad(4);
    material->SetName(name);
    LiveMaterials().push_back(material->GetInstanceID());
    material->m_Package = package;
    ProceduralMaterialData& data = material->m_Data;
    data.materialID = material->GetInstanceID();
    data.name = name;
    data.flags = flags;
    data.loadingBehavior = loadingBehavior;
    for (ProceduralInput& input : inputs) {
        if (input.affectedOutputs.empty()) {
            for (const OutputDesc& output : outputs)
                input.affectedOutputs.insert(output.sourceUID);
        }
        input.flags |= kProceduralInputApply;
    }
    data.inputs = std::move(inputs);
    // The cache key: the package name and material name hashed (FNV-1a, two lanes).
    uint64_t lanes[2] = {0xcbf29ce484222325ull, 0x84222325cbf29ce4ull};
    for (const char* c = name; *c != 0; ++c) {
        for (uint64_t& lane : lanes)
            lane = (lane ^ static_cast<uint8_t>(*c)) * 0x100000001b3ull;
    }
    if (package != nullptr) {
        for (uint8_t byte : package->assembly)
            lanes[1] = (lanes[1] ^ byte) * 0x100000001b3ull;
    }
    std::memcpy(data.cacheKey, lanes, sizeof(data.cacheKey));
    for (const OutputDesc& output : outputs) {
        ProceduralTexture* texture = ProceduralTexture::Create(4, kMemLabelTexture);
        texture->SetName(output.name);
        ProceduralTextureRecord record = texture->GetRecord();
        record.textureUID = ProceduralTextureRecord::MakeUID(output.sourceUID);
        record.mipmaps = output.mipmaps;
        texture->SetRecord(record);
        texture->SetFormat(output.format);
        texture->SetOwner(material);
        material->m_Textures.push_back(texture->GetInstanceID());
    }
    material->MarkAllInputsDirty();
    material->BindSubstanceData();
    return material;
}

std::vector<int32_t> ProceduralMaterial::GetAllInstanceIDs()
{
    return LiveMaterials();
}

ProceduralTexture* ProceduralMaterial::GetOutputTexture(size_t index) const
{
    if (index >= m_Textures.size())
        return nullptr;
    return dynamic_cast<ProceduralTexture*>(PPtrToObject(m_Textures[index]));
}

void ProceduralMaterial::MarkAllInputsDirty()
{
    for (ProceduralInput& input : m_Data.inputs)
        input.flags |= kProceduralInputApply;
    m_Data.flags |= kProceduralRebuildAll;
}

bool ProceduralMaterial::IsBakeAndDiscardLocked() const
{
    if (IsProceduralWorldPlaying() && m_Data.loadingBehavior == 3) {
        ReportLogMessageFormat(kLogModeWarning, GetInstanceID(), __LINE__,
                               "ProceduralMaterial %d is in 'BakeAndDiscard' mode and its inputs cannot be set.",
                               GetInstanceID());
        return true;
    }
    return false;
}

bool ProceduralMaterial::CheckNotFrozen(const char* operation) const
{
    if ((m_Data.flags & kProceduralFrozen) == 0)
        return true;
    ReportLogMessageFormat(kLogModeError, GetInstanceID(), __LINE__,
                           "ProceduralMaterial %s has been frozen with FreezeAndReleaseSourceData() and %s() cannot be "
                           "used anymore.",
                           GetName(), operation);
    return false;
}

ProceduralInput* ProceduralMaterial::FindInput(const char* name)
{
    for (ProceduralInput& input : m_Data.inputs) {
        if (input.name == name)
            return &input;
    }
    for (ProceduralInput& input : m_Data.inputs) {
        if (input.label == name)
            return &input;
    }
    return nullptr;
}

void ProceduralMaterial::SetInputValue(const char* name, const float value[4], int32_t textureID)
{
    if (IsBakeAndDiscardLocked())
        return;
    ProceduralInput* input = FindInput(name);
    if (input == nullptr || (m_Data.flags & kProceduralFailed) != 0)
        return;
    float values[4] = {value[0], value[1], value[2], value[3]};
    const bool integer = ProceduralInputIsInteger(input->type);
    if (input->kind == kProceduralInputChoice && !input->choices.empty()) {
        const int32_t chosen = static_cast<int32_t>(values[0]);
        const bool listed = std::any_of(input->choices.begin(), input->choices.end(),
                                        [&](const std::pair<int32_t, std::string>& c) { return c.first == chosen; });
        if (!listed)
            values[0] = static_cast<float>(input->choices.front().first);
    } else {
        for (float& component : values) {
            if (integer)
                component = static_cast<float>(static_cast<int32_t>(component + 0.5f));
            if ((input->flags & kProceduralInputClamp) != 0) {
                if (integer)
                    component = std::clamp(component, static_cast<float>(static_cast<int32_t>(input->minimum)),
                                           static_cast<float>(static_cast<int32_t>(input->maximum)));
                else
                    component = std::clamp(component, input->minimum, input->maximum);
            }
        }
    }
    bool changed = false;
    if (input->kind == kProceduralInputImageKind) {
        if (input->imageTexture != textureID) {
            input->imageTexture = textureID;
            // The next computation decodes the new texture.
            const size_t entry = ProceduralImageEntry(m_Data.inputs, *input);
            if (entry < m_Data.images.size())
                m_Data.images[entry] = {PPtrToObject(textureID) != nullptr ? textureID : 0, nullptr};
        }
        changed = true;
    } else {
        const int count = ProceduralInputComponents(input->type);
        for (int i = 0; i < count; ++i) {
            if (input->value[i] != values[i]) {
                changed = true;
                input->value[i] = values[i];
            }
        }
    }
    if (changed) {
        input->flags |= kProceduralInputChanged;
        if (m_Data.loadingBehavior == 4 || m_Data.loadingBehavior == 5) {
            for (ProceduralInput& each : m_Data.inputs)
                each.flags |= kProceduralInputApply;
            m_Data.flags |= static_cast<uint32_t>(kProceduralFlagNoCacheLoad) | kProceduralRebuildAll;
        }
    }
    if ((m_Data.flags & kProceduralConstantsLinked) != 0 && IsSpecial(*input)) {
        m_Data.flags &= ~kProceduralConstantsLinked;
        Unlink();
    }
}

void ProceduralMaterial::Unlink()
{
    if (m_Data.linkedData != nullptr && GetProceduralTextureSystem() != nullptr)
        GetProceduralTextureSystem()->UnregisterMaterial(m_Data.linkedData->handle, GetInstanceID());
    m_Data.ReleaseLinkedData();
    // The package's data is taken again for the next link.
    m_Data.package = m_Package;
    MarkAllInputsDirty();
}

void ProceduralMaterial::UpdateAnimation(float time)
{
    if (m_AnimationUpdateRate < 1)
        return;
    if (time < m_LastAnimationTime ||
        time > m_LastAnimationTime + static_cast<float>(m_AnimationUpdateRate) / 1000.0f) {
        m_LastAnimationTime = time;
        const float value[4] = {time, 0.0f, 0.0f, 0.0f};
        SetInputValue("$time", value);
        RebuildTextures();
    }
}

void ProceduralMaterial::RebuildTextures()
{
    if ((m_Data.flags & kProceduralCreateTextures) != 0) {
        CreateTexturesFromSource();
        return;
    }
    if (IsProceduralWorldPlaying() && m_Data.loadingBehavior == 3)
        return;
    ++m_PendingCount;
    if (ProceduralTextureSystem* system = GetProceduralTextureSystem())
        system->QueueProceduralMaterial(this, false);
}

void ProceduralMaterial::CreateTexturesFromSource()
{
    m_Data.flags &= ~kProceduralCreateTextures;
    if (IsProceduralWorldPlaying() && m_Data.loadingBehavior == 3)
        return;
    for (int32_t& id : m_Textures) {
        ProceduralTexture* source = dynamic_cast<ProceduralTexture*>(PPtrToObject(id));
        ProceduralTexture* clone = source != nullptr ? ProceduralTexture::CloneFrom(*source, this) : nullptr;
        id = clone != nullptr ? clone->GetInstanceID() : 0;
    }
    MarkAllInputsDirty();
    BindSubstanceData();
    if (m_Data.loadingBehavior == 0 || m_Data.loadingBehavior == 5)
        m_Data.flags |= kProceduralForceGenerate;
    ProceduralTextureSystem* system = GetProceduralTextureSystem();
    if (system != nullptr && !system->QueueForLinking(this))
        ++m_PendingCount;
}

void ProceduralMaterial::BindSubstanceData()
{
    if (m_Textures.empty())
        return;
    if (m_Package == nullptr) {
        if (m_Data.loadingBehavior != 3)
            m_Data.flags |= kProceduralFailed;
        return;
    }
    m_Data.package = m_Package;
    size_t image = 0;
    for (const ProceduralInput& input : m_Data.inputs) {
        if (input.type != 5)
            continue;
        if (m_Data.images.size() <= image)
            m_Data.images.resize(image + 1);
        const int32_t id = PPtrToObject(input.imageTexture) != nullptr ? input.imageTexture : 0;
        if (m_Data.images[image].textureID != id)
            m_Data.images[image] = {id, nullptr};
        ++image;
    }
    m_Data.textures.resize(m_Textures.size());
    for (size_t i = 0; i < m_Textures.size(); ++i) {
        ProceduralTexture* texture = GetOutputTexture(i);
        if (texture == nullptr) {
            m_Textures[i] = 0;
            m_Data.textures[i] = ProceduralTextureRecord();
            m_Data.flags |= kProceduralFailed;
            return;
        }
        ProceduralTexture::CopyRecordOut(texture, m_Data.textures[i]);
        texture->SetOwner(this);
    }
}

void ProceduralMaterial::DecodeInputImages()
{
    for (ProceduralInputImage& entry : m_Data.images) {
        if (entry.textureID != 0 && entry.image == nullptr)
            entry.image = DecodeInputImage(*this, entry.textureID);
    }
}

void ProceduralMaterial::ReleaseInputImages()
{
    for (ProceduralInputImage& entry : m_Data.images)
        entry.image.reset();
}

void ProceduralMaterial::ApplySnapshot(const ProceduralMaterialData& record)
{
    std::vector<ProceduralInput> inputs = m_Data.inputs;
    // The input images are the material's own: a snapshot brings back none it let go of.
    std::vector<ProceduralInputImage> images = m_Data.images;
    m_Data.CopyFrom(record);
    m_Data.images = std::move(images);
    // Inputs set while the snapshot was away keep their new values and images.
    for (size_t i = 0; i < inputs.size() && i < m_Data.inputs.size(); ++i) {
        std::memcpy(m_Data.inputs[i].value, inputs[i].value, sizeof(inputs[i].value));
        m_Data.inputs[i].imageTexture = inputs[i].imageTexture;
        m_Data.inputs[i].flags |= inputs[i].flags & kProceduralInputChanged;
    }
    for (ProceduralTextureRecord& slot : m_Data.textures) {
        ProceduralTexture* texture = dynamic_cast<ProceduralTexture*>(PPtrToObject(slot.textureInstanceID));
        if (texture == nullptr)
            continue;
        texture->SetRecord(slot);
        slot.hasOutput = texture->HasGeneratedOutput() && texture->GetDataWidth() != 0;
    }
}

void ProceduralMaterial::ReplaceTexture(int32_t from, Texture* texture)
{
    if (!GetSharedMaterialData() || !GetSharedMaterialData()->IsBuilt() ||
        GetSharedMaterialData()->GetLiveShader() == nullptr)
        BuildProperties();
    UnshareMaterialData();
    const SharedMaterialData* data = GetSharedMaterialData();
    if (data == nullptr)
        return;
    const ShaderPropertySheet& sheet = data->properties;
    std::vector<int32_t> names;
    for (int32_t entry = sheet.GetTypeBound(kShaderPropTexture); entry < sheet.GetTypeBound(kShaderPropTexture + 1);
         ++entry) {
        const int32_t offset = ShaderPropertySheet::GetValueOffset(sheet.GetDescriptorAt(entry));
        if (static_cast<int32_t>(sheet.GetTextureRecordAt(offset).textureId) == from)
            names.push_back(sheet.GetNameAt(entry));
    }
    for (int32_t name : names)
        SetTexture(name, texture);
}

void ReloadAllProceduralMaterials(bool unload, bool reload)
{
    const std::vector<int32_t> ids = ProceduralMaterial::GetAllInstanceIDs();
    if (ids.empty())
        return;
    ProceduralTextureSystem* system = GetProceduralTextureSystem();
    if (system != nullptr)
        system->WaitForAll();
    for (int32_t id : ids) {
        ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(PPtrToObject(id));
        if (material == nullptr)
            continue;
        bool regenerate = reload;
        if (unload) {
            for (size_t i = 0; i < material->GetTextures().size(); ++i) {
                ProceduralTexture* texture = material->GetOutputTexture(i);
                if (texture == nullptr)
                    continue;
                const int32_t state = texture->GetRecord().uploadState;
                if (state == kProceduralUploadBaked || state == kProceduralUploadGenerated) {
                    texture->ClearGenerated();
                    texture->UnloadFromGPU(true);
                } else {
                    regenerate = false;
                }
            }
        }
        material->GetData().flags |= kProceduralReloaded;
        if (regenerate && reload) {
            if (material->GetData().loadingBehavior == 3) {
                for (size_t i = 0; i < material->GetTextures().size(); ++i) {
                    if (ProceduralTexture* texture = material->GetOutputTexture(i))
                        texture->ReloadToGPU();
                }
            } else {
                material->MarkAllInputsDirty();
                material->RebuildTextures();
            }
        }
    }
    if (system != nullptr)
        system->WaitForAll();
}
