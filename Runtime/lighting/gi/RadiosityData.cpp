#include "Runtime/lighting/gi/RadiosityData.h"

#include <cstring>
#include <new>

#include "Platform/enlighten/EnlightenData.h"
#include "Platform/enlighten/GeoCore.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/GIImage.h"
#include "Runtime/lighting/gi/VorlaGeoStream.h"
#include "Runtime/serialization/filesystem/File.h"
#include "Runtime/serialization/transfer/Hash128.h"

// ---- ProbeSetPositions ------------------------------------------------------------------

ProbeSetPositions::ProbeSetPositions() : m_Positions(kMemLabelGI) {}

ProbeSetPositions* ProbeSetPositions::Create()
{
    void* memory = Geo::GeoAlloc(sizeof(ProbeSetPositions), 16, "ProbeSetPositions");
    return memory != nullptr ? new (memory) ProbeSetPositions() : nullptr;
}

void ProbeSetPositions::Destroy(ProbeSetPositions* positions)
{
    if (positions == nullptr)
        return;
    positions->~ProbeSetPositions();
    Geo::GeoFree(positions, "ProbeSetPositions ptr");
}

// ---- Stream readers -----------------------------------------------------------------------

void* ReadVisibilityData(Geo::IGeoStream& stream, uint32_t& length)
{
    length = 0;
    int32_t declared = 0;
    if (stream.Read(&declared, 4, 1) != 1)
        return nullptr;
    // A negative length or one past the end of the file is a damaged file.
    if (declared < 0 || !Geo::StreamHolds(stream, static_cast<uint64_t>(declared)))
        return nullptr;
    void* block = Geo::GeoAlloc(declared > 0 ? size_t(declared) : 1, 16, "visLength 16");
    if (block == nullptr)
        return nullptr;
    if (declared > 0)
        stream.Read(block, 1, size_t(declared));
    if (!stream.IsOk() || !Enlighten::PrepareVisibilityData(block, uint32_t(declared), 0)) {
        Geo::GeoFree(block, "visibilityData");
        return nullptr;
    }
    length = uint32_t(declared);
    return block;
}

ProbeSetPositions* ReadProbeSetPositions(Geo::IGeoStream& stream)
{
    int32_t count = 0;
    if (stream.Read(&count, 4, 1) != 1)
        return nullptr;
    if (count < 0 || !Geo::StreamHolds(stream, uint64_t(count) * sizeof(ProbePosition)))
        return nullptr;
    ProbeSetPositions* positions = ProbeSetPositions::Create();
    if (positions == nullptr)
        return nullptr;
    positions->m_Positions.resize(size_t(count));
    if (count > 0 &&
        stream.Read(positions->m_Positions.data(), sizeof(ProbePosition), size_t(count)) != size_t(count)) {
        ProbeSetPositions::Destroy(positions);
        return nullptr;
    }
    return positions;
}

// ---- File readers ---------------------------------------------------------------------------

namespace {

// Opens the kind's file of the hash, runs read on a stream over it and stores its result;
// a missing file has been reported by OpenGIFile, a rejected one is reported here.
template <class T, class Read>
bool ReadGIFile(const char* folder, const Hash128& hash, const char* kind, bool solverSuffix, T*& result, Read read)
{
    const EngineString extension = solverSuffix ? PathAppendExtension(kind, GetSolverTypeName(-1)) : EngineString(kind);
    const EngineString relativePath = GetGIFileRelativePath(hash, extension.c_str());
    File file;
    if (!OpenGIFile(file, folder, relativePath.c_str(), 0))
        return false;
    T* value = nullptr;
    {
        VorlaGeoStream stream(file);
        value = read(stream);
    }
    file.Close();
    if (value == nullptr) {
        WarningFormat("Failed reading from: '%s'.\n", relativePath.c_str());
        return false;
    }
    result = value;
    return true;
}

} // namespace

bool ReadGIInputWorkspace(const char* folder, const Hash128& hash, Enlighten::InputWorkspace*& result)
{
    return ReadGIFile(folder, hash, "iws", true, result,
                      [](Geo::IGeoStream& s) { return Enlighten::ReadInputWorkspace(s, -1); });
}

bool ReadGIVisibilityData(const char* folder, const Hash128& hash, void*& result, uint32_t& length)
{
    uint32_t read = 0;
    if (!ReadGIFile(folder, hash, "vis", false, result,
                    [&read](Geo::IGeoStream& s) { return ReadVisibilityData(s, read); }))
        return false;
    length = read;
    return true;
}

bool ReadGIAlbedoMaterialData(const char* folder, const Hash128& hash,
                              Enlighten::ClusterAlbedoWorkspaceMaterialData*& result)
{
    return ReadGIFile(folder, hash, "caw", false, result,
                      [](Geo::IGeoStream& s) { return Enlighten::ReadClusterAlbedoWorkspaceMaterialData(s, 0); });
}

bool ReadGISystemCore(const char* folder, const Hash128& hash, Enlighten::RadSystemCore*& result)
{
    return ReadGIFile(folder, hash, "rsc", true, result,
                      [](Geo::IGeoStream& s) { return Enlighten::ReadRadSystemCore(s, 4); });
}

bool ReadGIRGBXTexture(const char* folder, const Hash128& hash, Geo::GeoRGBXTexture*& result)
{
    return ReadGIFile(folder, hash, "rgb", false, result, [](Geo::IGeoStream& s) -> Geo::GeoRGBXTexture* {
        Geo::GeoRGBXTexture* texture = Geo::GeoRGBXTexture::Create();
        if (texture != nullptr && !texture->Serialise(s, -1)) {
            texture->Release();
            return nullptr;
        }
        return texture;
    });
}

bool ReadGIImage(const char* folder, const Hash128& hash, GIImage*& result)
{
    return ReadGIFile(folder, hash, "ecm", false, result, [](Geo::IGeoStream& s) { return ReadGIImage(s); });
}

bool ReadGIProbeSetCore(const char* folder, const Hash128& hash, Enlighten::RadProbeSetCore*& result)
{
    return ReadGIFile(folder, hash, "rpc", true, result,
                      [](Geo::IGeoStream& s) { return Enlighten::ReadRadProbeSetCore(s, -1); });
}

bool ReadGIProbeSetPositions(const char* folder, const Hash128& hash, ProbeSetPositions*& result)
{
    return ReadGIFile(folder, hash, "pos", false, result, [](Geo::IGeoStream& s) { return ReadProbeSetPositions(s); });
}

// ---- RadiosityData ----------------------------------------------------------------------------

namespace {
template <class T> void FreeKitBlock(T*& pointer, const char* tag)
{
    Geo::GeoFree(pointer, tag);
    pointer = nullptr;
}
} // namespace

bool RadiosityData::CreateDynamicWorkspaces()
{
    if (systemCore == nullptr || albedoMaterialData == nullptr || inputWorkspace == nullptr)
        return false;
    if (dynamicMaterialWorkspace == nullptr) {
        void* memory = Geo::GeoAlloc(Enlighten::CalcDynamicMaterialWorkspaceSize(albedoMaterialData), 16,
                                     "dynamicMaterialWorkspaceSize 16");
        dynamicMaterialWorkspace = Enlighten::CreateDynamicMaterialWorkspace(albedoMaterialData, memory);
    }
    if (albedoBuffer == nullptr) {
        void* memory = Geo::GeoAlloc(Enlighten::CalcAlbedoBufferSize(inputWorkspace), 16, "albedoBuffersSize 16");
        albedoBuffer = Enlighten::CreateAlbedoBuffer(inputWorkspace, memory);
    }
    if (emissiveBuffer == nullptr) {
        void* memory = Geo::GeoAlloc(Enlighten::CalcEmissiveBufferSize(inputWorkspace), 16, "emissiveBuffersSize 16");
        emissiveBuffer = Enlighten::CreateEmissiveBuffer(inputWorkspace, memory);
    }
    int32_t width = 0;
    int32_t height = 0;
    if (Enlighten::GetOutputSize(systemCore, 1, width, height)) {
        FreeKitBlock(albedoTextureData, "albedoTextureData");
        FreeKitBlock(emissiveTextureData, "emissiveTextureData");
        const size_t bytes = size_t(width) * size_t(height) * 4;
        albedoTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16, "width*height*4 16"));
        emissiveTextureData = static_cast<uint8_t*>(Geo::GeoAlloc(bytes, 16, "width*height*4 16"));
        if (albedoTextureData != nullptr)
            std::memset(albedoTextureData, 0, bytes);
        if (emissiveTextureData != nullptr)
            std::memset(emissiveTextureData, 0, bytes);
    }
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

uint8_t* RadiosityData::GetAlbedoTextureData()
{
    if (albedoTextureData == nullptr)
        CreateDynamicWorkspaces();
    return albedoTextureData;
}

uint8_t* RadiosityData::GetEmissiveTextureData()
{
    if (emissiveTextureData == nullptr)
        CreateDynamicWorkspaces();
    return emissiveTextureData;
}

void* RadiosityData::GetAlbedoBuffer()
{
    if (albedoBuffer == nullptr)
        CreateDynamicWorkspaces();
    return albedoBuffer;
}

void* RadiosityData::GetEmissiveBuffer()
{
    if (emissiveBuffer == nullptr)
        CreateDynamicWorkspaces();
    return emissiveBuffer;
}

void* RadiosityData::GetDynamicMaterialWorkspace()
{
    if (dynamicMaterialWorkspace == nullptr)
        CreateDynamicWorkspaces();
    return dynamicMaterialWorkspace;
}

bool RadiosityData::GetOutputSize(int32_t& width, int32_t& height) const
{
    return Enlighten::GetOutputSize(systemCore, 1, width, height);
}

void RadiosityData::Free()
{
    Enlighten::FreeInputWorkspace(inputWorkspace);
    inputWorkspace = nullptr;
    FreeKitBlock(visibilityData, "visibilityData");
    visibilityLength = 0;
    Enlighten::FreeRadSystemCore(systemCore);
    systemCore = nullptr;
    Enlighten::FreeClusterAlbedoWorkspaceMaterialData(albedoMaterialData);
    albedoMaterialData = nullptr;
    if (rgbxTexture != nullptr)
        rgbxTexture->Release();
    rgbxTexture = nullptr;
    ReleaseGIImage(image);
    image = nullptr;
    FreeKitBlock(dynamicMaterialWorkspace, "dynamicMaterialWorkspace");
    FreeKitBlock(albedoBuffer, "albedoBuffer");
    FreeKitBlock(emissiveBuffer, "emissiveBuffer");
    FreeKitBlock(albedoTextureData, "albedoTextureData");
    FreeKitBlock(emissiveTextureData, "emissiveTextureData");
}

void ProbeSetData::Free()
{
    Enlighten::FreeRadProbeSetCore(core);
    core = nullptr;
    ProbeSetPositions::Destroy(positions);
    positions = nullptr;
}
