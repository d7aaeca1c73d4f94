// Procedural materials generated on the worker and uploaded on Mesa (pixels read back),
// their inputs' rules, the system's batching and the linking of shared packages.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "Platform/proctex/ProcTex.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/GfxDevice/ImageView.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/testing/GLESDeviceFixture.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/textures/SharedTextureData.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/procedural/ProceduralTextureSystem.h"
#include "Runtime/textures/procedural/tests/ProceduralTestSupport.h"

namespace {

const char kAssembly[] = "VorlaProcTex 1\n"
                         "input 1 $outputsize 5 2 2 0 0\n"
                         "input 2 $randomseed 4 0 0 0 0\n"
                         "input 3 tint 3 1 0 0 1\n"
                         "input 4 cell 4 2 0 0 0\n"
                         "output 10 diffuse 0 solid tint\n"
                         "output 11 pattern 0 checker tint cell\n";

std::shared_ptr<ProceduralPackageData> MakePackage()
{
    auto package = std::make_shared<ProceduralPackageData>();
    package->assembly.assign(kAssembly, kAssembly + sizeof(kAssembly) - 1);
    return package;
}

ProceduralInput MakeInput(const char* name, int type, uint32_t uid, std::initializer_list<float> value)
{
    ProceduralInput input;
    input.name = name;
    input.type = type;
    input.sourceUID = uid;
    std::copy(value.begin(), value.end(), input.value);
    return input;
}

std::vector<ProceduralInput> MakeInputs()
{
    std::vector<ProceduralInput> inputs = {MakeInput("$outputsize", 8, 1, {2, 2}), MakeInput("$randomseed", 4, 2, {0}),
                                           MakeInput("tint", 3, 3, {1, 0, 0, 1}), MakeInput("cell", 4, 4, {2})};
    inputs[3].minimum = 0;
    inputs[3].maximum = 10;
    inputs[3].flags = kProceduralInputClamp;
    return inputs;
}

ProceduralMaterial* MakeMaterial(const std::shared_ptr<ProceduralPackageData>& package, const char* name = "Stone",
                                 int behavior = 1, uint32_t flags = kProceduralReadable)
{
    return ProceduralMaterial::Create(package, name, MakeInputs(), {{10, 1, 1, "diffuse"}, {11, 1, 1, "pattern"}},
                                      behavior, flags);
}

class ProceduralOnMesa : public GLESDeviceOnMesa
{
protected:
    void SetUp() override
    {
        GLESDeviceOnMesa::SetUp();
        Start();
        SetApplicationFolder(kApplicationFolderPersistentData, m_Folder.Path().c_str());
        CleanupCachingManager();
        m_System = CreateProceduralTextureSystem();
    }
    void TearDown() override
    {
        DestroyProceduralTextureSystem();
        for (int32_t id : ProceduralMaterial::GetAllInstanceIDs())
            Destroy(dynamic_cast<ProceduralMaterial*>(PPtrToObject(id)));
        CleanupCachingManager();
        SetApplicationFolder(kApplicationFolderPersistentData, nullptr);
        GLESDeviceOnMesa::TearDown();
    }
    static void Destroy(ProceduralMaterial* material)
    {
        if (material == nullptr)
            return;
        std::vector<int32_t> textures = material->GetTextures();
        DestroySingleObject(material);
        for (int32_t id : textures)
            DestroySingleObject(PPtrToObject(id));
    }
    std::vector<uint8_t> Pixels(ProceduralMaterial& material, size_t output)
    {
        ProceduralTexture* texture = material.GetOutputTexture(output);
        return Texels(texture->GetTextureID(), texture->GetDataWidth(), texture->GetDataHeight());
    }
    static std::vector<uint8_t> Solid(int count, std::initializer_list<uint8_t> rgba)
    {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < count; ++i)
            pixels.insert(pixels.end(), rgba);
        return pixels;
    }

    TempFolder m_Folder;
    ProceduralTextureSystem* m_System = nullptr;
};

TEST_F(ProceduralOnMesa, AMaterialGeneratesItsInputsColoursAndNewOnesAfterAChange)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage());
    ProceduralTexture* diffuse = material->GetOutputTexture(0);
    // Before generation: the one-pixel placeholder.
    EXPECT_EQ(kProceduralUploadPlaceholder, diffuse->GetRecord().uploadState);
    material->RebuildTextures();
    m_System->WaitForAll();
    EXPECT_EQ(0, material->PendingCount());
    ASSERT_EQ(4, diffuse->GetDataWidth());
    ASSERT_EQ(4, diffuse->GetDataHeight());
    EXPECT_EQ(kProceduralUploadGenerated, diffuse->GetRecord().uploadState);
    // Alpha is the output's grey (red) channel.
    EXPECT_EQ(Solid(16, {255, 0, 0, 255}), Pixels(*material, 0));
    const std::vector<uint8_t> checker = Pixels(*material, 1);
    EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 255}), std::vector<uint8_t>(checker.begin(), checker.begin() + 4));
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), std::vector<uint8_t>(checker.begin() + 8, checker.begin() + 12));

    const float green[4] = {0, 1, 0.2f, 1};
    material->SetInputValue("tint", green);
    const float size[4] = {3, 1, 0, 0};
    material->SetInputValue("$outputsize", size);
    material->RebuildTextures();
    m_System->WaitForAll();
    ASSERT_EQ(8, diffuse->GetDataWidth());
    ASSERT_EQ(2, diffuse->GetDataHeight());
    EXPECT_EQ(Solid(16, {0, 255, 51, 0}), Pixels(*material, 0));

    // A readable RAW output reads back through GetPixels32's path.
    std::vector<uint8_t> read(8 * 2 * 4);
    ImageView destination(8, 2, 32, kTexFormatRGBA32, read.data());
    EXPECT_TRUE(diffuse->ExtractImage(destination, 0, false, 0));
    EXPECT_EQ(Solid(16, {0, 255, 51, 0}), read);
}

TEST_F(ProceduralOnMesa, TwoMaterialsOfOnePackageAndNameLinkTogetherWithRenumberedOutputs)
{
    auto package = MakePackage();
    ProceduralMaterial* first = MakeMaterial(package);
    ProceduralMaterial* second = MakeMaterial(package);
    const float blue[4] = {0, 0, 1, 1};
    second->SetInputValue("tint", blue);
    first->RebuildTextures();
    second->RebuildTextures();
    m_System->WaitForAll();
    ASSERT_NE(nullptr, first->GetData().linkedData);
    EXPECT_EQ(first->GetData().linkedData, second->GetData().linkedData);
    EXPECT_NE(first->GetData().textures[0].LinkedUID(), second->GetData().textures[0].LinkedUID());
    EXPECT_NE(second->GetData().inputs[2].sourceUID, second->GetData().inputs[2].linkedUID);
    EXPECT_EQ(Solid(16, {255, 0, 0, 255}), Pixels(*first, 0));
    EXPECT_EQ(Solid(16, {0, 0, 255, 0}), Pixels(*second, 0));

    // Unchanged and generated: a rebuild runs nothing (the material is readable only for
    // the read-back above, so drop that).
    first->GetData().flags &= ~kProceduralReadable;
    const int32_t runs = m_System->ComputeRuns();
    first->RebuildTextures();
    m_System->WaitForAll();
    EXPECT_EQ(runs, m_System->ComputeRuns());
    EXPECT_EQ(0, first->PendingCount());
}

TEST_F(ProceduralOnMesa, AMaterialKeepingItsLinkInThePackageLinksOnceAndReusesTheBytes)
{
    auto package = MakePackage();
    ProceduralMaterial* material = MakeMaterial(package, "Kept", 1, kProceduralReadable | kProceduralKeepLinked);
    material->RebuildTextures();
    m_System->WaitForAll();
    ASSERT_EQ(1u, package->linkedBytes.count("Kept"));
    ProceduralPackageData::KeptLink& kept = package->linkedBytes["Kept"];
    const ProceduralLinkedData* linked = material->GetData().linkedData;
    ASSERT_NE(nullptr, linked);
    EXPECT_TRUE(linked->packageOwned);
    EXPECT_EQ(static_cast<const void*>(kept.bytes.data()), linked->bytes);
    EXPECT_EQ(Solid(16, {255, 0, 0, 255}), Pixels(*material, 0));

    // Under a new system the material links again from the kept bytes, as they are: made
    // to draw a gradient, they show one.
    DestroyProceduralTextureSystem();
    std::string text(reinterpret_cast<const char*>(kept.bytes.data()), kept.size);
    const size_t at = text.find("output 10 diffuse 0 0 ");
    ASSERT_NE(std::string::npos, at);
    text[at + std::strlen("output 10 diffuse 0 ")] = '1';
    std::memcpy(kept.bytes.data(), text.data(), text.size());
    m_System = CreateProceduralTextureSystem();
    material->RebuildTextures();
    m_System->WaitForAll();
    const std::vector<uint8_t> gradient = Pixels(*material, 0);
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0, 85, 0, 0, 85, 170, 0, 0, 170, 255, 0, 0, 255}),
              std::vector<uint8_t>(gradient.begin(), gradient.begin() + 16));

    LogCapture log;
    EXPECT_FALSE(SaveLinkedData(*package, "Kept", text.data(), text.size()));
    EXPECT_TRUE(log.Contains("already has it"));
}

// A 2 x 2 RGBA32 texture with CPU pixels, rows bottom first.
Texture2D* MakeImageTexture(std::initializer_list<uint8_t> pixels)
{
    Texture2D* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, -1, 0));
    std::copy(pixels.begin(), pixels.end(), texture->GetTextureData()->GetData());
    return texture;
}

TEST_F(ProceduralOnMesa, AnImageInputsPixelsReachTheOutputAndLiveUntilTheirComputationsRan)
{
    const char assembly[] = "VorlaProcTex 1\n"
                            "input 1 $outputsize 5 1 1 0 0\n"
                            "input 2 tint 3 1 1 1 1\n"
                            "input 3 picture 6 0 0 0 0\n"
                            "output 10 framed 0 image tint picture\n";
    auto package = std::make_shared<ProceduralPackageData>();
    package->assembly.assign(assembly, assembly + sizeof(assembly) - 1);
    Texture2D* first = MakeImageTexture({10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150, 160});
    Texture2D* second = MakeImageTexture({200, 0, 0, 255, 200, 0, 0, 255, 0, 200, 0, 255, 0, 200, 0, 255});
    ProceduralInput picture = MakeInput("picture", 5, 3, {});
    picture.kind = kProceduralInputImageKind;
    picture.imageTexture = first->GetInstanceID();
    ProceduralMaterial* material = ProceduralMaterial::Create(
        package, "Framed", {MakeInput("$outputsize", 8, 1, {1, 1}), MakeInput("tint", 3, 2, {1, 1, 1, 1}), picture},
        {{10, 1, 1, "framed"}}, 1, kProceduralReadable);
    material->RebuildTextures();
    m_System->WaitForAll();
    // The image's rows top first (its bottom row last); alpha is the output's red.
    EXPECT_EQ(std::vector<uint8_t>({90, 100, 110, 90, 130, 140, 150, 130, 10, 20, 30, 10, 50, 60, 70, 50}),
              Pixels(*material, 0));
    // The generations of the handle are queued: the material let go of its decoded image,
    // the computation that sent it kept it until it ran.
    EXPECT_EQ(nullptr, material->GetData().images[0].image);

    // Another texture, and a release while its computation is still queued.
    const float none[4] = {};
    material->SetInputValue("picture", none, second->GetInstanceID());
    material->RebuildTextures();
    ASSERT_NE(nullptr, material->GetData().images[0].image);
    std::weak_ptr<const OwnedImage> decoded = material->GetData().images[0].image;
    m_System->QueueProceduralMaterial(material, true);
    EXPECT_EQ(nullptr, material->GetData().images[0].image);
    EXPECT_FALSE(decoded.expired());
    m_System->WaitForAll();
    EXPECT_TRUE(decoded.expired());
    EXPECT_EQ(std::vector<uint8_t>({0, 200, 0, 0, 0, 200, 0, 0, 200, 0, 0, 200, 200, 0, 0, 200}), Pixels(*material, 0));

    // A texture that keeps no pixels is reported and reads as opaque red.
    Texture2D* empty =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    empty->Reset();
    {
        LogCapture log;
        material->SetInputValue("picture", none, empty->GetInstanceID());
        material->DecodeInputImages();
        EXPECT_TRUE(log.Contains("Texture input is not in RAM"));
        const std::shared_ptr<const OwnedImage>& red = material->GetData().images[0].image;
        ASSERT_NE(nullptr, red);
        EXPECT_EQ(std::vector<uint8_t>({255, 0, 0, 255}),
                  std::vector<uint8_t>(red->GetImageData(), red->GetImageData() + 4));
    }
    for (Texture2D* texture : {first, second, empty})
        DestroySingleObject(texture);
}

TEST_F(ProceduralOnMesa, ASeedSetOnAConstantLinkDropsItAndTheNextGenerationLinksAgain)
{
    ProceduralMaterial* material =
        MakeMaterial(MakePackage(), "Seeded", 1, kProceduralReadable | kProceduralConstantsLinked);
    auto exposes = [&](const char* name) {
        ProcTexInputDesc description = {};
        for (uint32_t i = 0; proctexHandleGetInputDesc(material->GetData().linkedData->handle, i, &description) == 0;
             ++i) {
            if (std::strcmp(description.name, name) == 0)
                return true;
        }
        return false;
    };
    material->RebuildTextures();
    m_System->WaitForAll();
    ASSERT_NE(nullptr, material->GetData().linkedData);
    EXPECT_FALSE(exposes("$randomseed")) << "a constant of the link";
    EXPECT_EQ(Solid(16, {255, 0, 0, 255}), Pixels(*material, 0));

    const float seed[4] = {7, 0, 0, 0};
    material->SetInputValue("$randomseed", seed);
    EXPECT_EQ(nullptr, material->GetData().linkedData);
    EXPECT_EQ(0u, material->GetData().flags & kProceduralConstantsLinked);
    material->RebuildTextures();
    m_System->WaitForAll();
    ASSERT_NE(nullptr, material->GetData().linkedData);
    EXPECT_TRUE(exposes("$randomseed")) << "an ordinary input now";
    EXPECT_EQ(0, material->PendingCount());
    EXPECT_EQ(Solid(16, {255, 0, 0, 255}), Pixels(*material, 0));
}

TEST_F(ProceduralOnMesa, ACachedMaterialLoadsItsOutputsUnderANewSystemWithoutComputing)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage(), "Cached", 4, 0);
    material->RebuildTextures();
    m_System->WaitForAll();
    EXPECT_NE(0u, material->GetData().flags & kProceduralFlagSavedToCache);
    EXPECT_EQ(1, m_System->ComputeRuns());
    DestroyProceduralTextureSystem();
    EXPECT_EQ(nullptr, material->GetData().linkedData);

    m_System = CreateProceduralTextureSystem();
    ProceduralTexture* diffuse = material->GetOutputTexture(0);
    diffuse->UnloadFromGPU(true);
    diffuse->ClearGenerated();
    material->GetData().flags &= ~kProceduralFlagSavedToCache;
    material->MarkAllInputsDirty();
    material->RebuildTextures();
    m_System->WaitForAll();
    EXPECT_EQ(0, m_System->ComputeRuns());
    EXPECT_EQ(Solid(16, {255, 0, 0, 255}), Pixels(*material, 0));
}

TEST_F(ProceduralOnMesa, ReadBackOfACompressedOrUnreadableOutputIsRefused)
{
    ProceduralMaterial* material = ProceduralMaterial::Create(MakePackage(), "Plain", MakeInputs(),
                                                              {{10, 0, 1, "diffuse"}, {11, 1, 1, "pattern"}});
    material->RebuildTextures();
    m_System->WaitForAll();
    EXPECT_EQ(kTexFormatPVRTC_RGBA4, material->GetOutputTexture(0)->GetRecord().targetFormat);
    std::vector<uint8_t> read(16 * 4);
    ImageView destination(4, 4, 16, kTexFormatRGBA32, read.data());
    for (size_t output : {0u, 1u}) {
        LogCapture log;
        EXPECT_FALSE(material->GetOutputTexture(output)->ExtractImage(destination, 0, false, 0));
        EXPECT_TRUE(log.Contains(output == 0 ? "should be set to RAW" : "isReadable property")) << output;
        EXPECT_TRUE(log.Contains("Texture data not accessible."));
    }
}

// The system without a device: batching of requests.
class ProceduralSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { m_System = CreateProceduralTextureSystem(); }
    void TearDown() override
    {
        DestroyProceduralTextureSystem();
        for (int32_t id : ProceduralMaterial::GetAllInstanceIDs()) {
            ProceduralMaterial* material = dynamic_cast<ProceduralMaterial*>(PPtrToObject(id));
            if (material == nullptr)
                continue;
            std::vector<int32_t> textures = material->GetTextures();
            DestroySingleObject(material);
            for (int32_t texture : textures)
                DestroySingleObject(PPtrToObject(texture));
        }
    }
    ProceduralTextureSystem* m_System = nullptr;
};

TEST_F(ProceduralSystemTest, AMaterialQueuedTwiceLeavesOneComputeCommand)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage());
    material->RebuildTextures();
    m_System->WaitForAll();
    ASSERT_NE(nullptr, material->GetData().linkedData);
    // Nothing taken by the worker until the next update.
    material->RebuildTextures();
    const int32_t pending = material->PendingCount();
    const float blue[4] = {0, 0, 1, 1};
    material->SetInputValue("tint", blue);
    material->RebuildTextures();
    EXPECT_EQ(pending, material->PendingCount());
    int computes = 0;
    for (const ProceduralCommand& command : m_System->PostingList()) {
        if (command.kind == kProceduralCmdCompute) {
            ++computes;
            EXPECT_EQ(1.0f, command.snapshot->inputs[2].value[2]);
        }
    }
    EXPECT_EQ(1, computes);
    m_System->WaitForAll();
    EXPECT_EQ(0, material->PendingCount());
}

TEST_F(ProceduralSystemTest, FiftyMaterialsDoneTogetherUploadAsFortyThenTen)
{
    auto package = MakePackage();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 50; ++i)
        materials.push_back(MakeMaterial(package, ("M" + std::to_string(i)).c_str(), 1, 0));
    for (ProceduralMaterial* material : materials)
        material->RebuildTextures();
    // Frame by frame, each after the worker finished its batch: linking, then computing,
    // then every result arrives in one frame and 40 of them are uploaded.
    auto frame = [&] {
        m_System->Update(true);
        while (m_System->IsWorkerBusy())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    frame();
    frame();
    EXPECT_EQ(0u, m_System->PendingResults());
    frame();
    EXPECT_EQ(10u, m_System->PendingResults());
    EXPECT_EQ(10, m_System->OutputsInFlight() / 2);
    m_System->Update(true);
    EXPECT_EQ(0u, m_System->PendingResults());
    m_System->WaitForAll();
    EXPECT_EQ(0u, m_System->PendingResults());
}

TEST(ProceduralSystem, ProcessorUsageAndBudget)
{
    ProcTexResources resources;
    ProceduralTextureSystem::FillResources(resources, 4, 2, 0);
    EXPECT_EQ(9, resources.cpuUsage[0]);
    EXPECT_EQ(9, resources.cpuUsage[1]);
    for (int i = 2; i < 32; ++i)
        EXPECT_EQ(1, resources.cpuUsage[i]) << i;
    EXPECT_EQ(0x4000000u, resources.memoryBudget);
    ProceduralTextureSystem::FillResources(resources, 4, 1, 4);
    EXPECT_EQ(9, resources.cpuUsage[0]);
    EXPECT_EQ(1, resources.cpuUsage[1]);
    EXPECT_EQ(1u, resources.memoryBudget);
    for (int usage : {0, 3}) {
        ProceduralTextureSystem::FillResources(resources, 4, usage, 3);
        for (int i = 0; i < 32; ++i)
            EXPECT_EQ(9, resources.cpuUsage[i]) << usage << " " << i;
    }
}

TEST(ProceduralFormats, TargetLinkerAndOutputFormats)
{
    const std::pair<int, TextureFormat> targets[] = {
        {0, kTexFormatPVRTC_RGBA4}, {2, kTexFormatPVRTC_RGB4}, {1, kTexFormatRGBA32}, {3, kTexFormatRGBA32}};
    for (auto [format, target] : targets)
        EXPECT_EQ(target, ProceduralTargetFormat(format)) << format;
    EXPECT_EQ(7, ProceduralLinkerFormat(kTexFormatPVRTC_RGBA4));
    EXPECT_EQ(0, ProceduralLinkerFormat(kTexFormatRGBA32));
    EXPECT_EQ(kTexFormatDXT5, ProceduralOutputTextureFormat(17));
    LogCapture log;
    EXPECT_EQ(kTexFormatRGBA32, ProceduralOutputTextureFormat(3));
    EXPECT_TRUE(log.Contains("is not supposed to be generated"));
}

TEST(ProceduralInputs, SettingInputsRoundsClampsAndKeepsTheCache)
{
    ProceduralMaterial* material = MakeMaterial(MakePackage(), "Inputs", 4, 0);
    ProceduralInput* cell = material->FindInput("cell");
    ASSERT_NE(nullptr, cell);
    const std::pair<float, float> cases[] = {{10.6f, 10}, {3.5f, 4}, {-3, 0}, {12, 10}};
    for (auto [set, stored] : cases) {
        const float value[4] = {set, 0, 0, 0};
        material->SetInputValue("cell", value);
        EXPECT_EQ(stored, cell->value[0]) << set;
    }
    ProceduralInput* tint = material->FindInput("tint");
    tint->flags |= kProceduralInputClamp;
    tint->minimum = 0;
    tint->maximum = 1;
    const float below[4] = {-1, 0.5f, 2, 1};
    material->SetInputValue("tint", below);
    EXPECT_EQ(0.0f, tint->value[0]);
    EXPECT_EQ(0.5f, tint->value[1]);
    EXPECT_EQ(1.0f, tint->value[2]);

    // The current value again changes nothing and keeps the cache valid.
    material->GetData().flags &= ~(static_cast<uint32_t>(kProceduralFlagNoCacheLoad) | kProceduralRebuildAll);
    cell->flags = kProceduralInputClamp;
    const float same[4] = {10, 0, 0, 0};
    material->SetInputValue("cell", same);
    EXPECT_EQ(0u, material->GetData().flags & kProceduralFlagNoCacheLoad);
    EXPECT_EQ(kProceduralInputClamp, cell->flags);
    const float other[4] = {5, 0, 0, 0};
    material->SetInputValue("cell", other);
    EXPECT_NE(0u, material->GetData().flags & kProceduralFlagNoCacheLoad);

    // A choice off its list stores the first choice.
    cell->kind = kProceduralInputChoice;
    cell->choices = {{3, "three"}, {6, "six"}};
    const float six[4] = {6, 0, 0, 0}, seven[4] = {7, 0, 0, 0};
    material->SetInputValue("cell", six);
    EXPECT_EQ(6.0f, cell->value[0]);
    material->SetInputValue("cell", seven);
    EXPECT_EQ(3.0f, cell->value[0]);

    std::vector<int32_t> textures = material->GetTextures();
    DestroySingleObject(material);
    for (int32_t id : textures)
        DestroySingleObject(PPtrToObject(id));
}

TEST(ProceduralInputs, TimeStepsAtTheRateAndASeedDropsAConstantLink)
{
    std::vector<ProceduralInput> inputs = MakeInputs();
    inputs.push_back(MakeInput("$time", 0, 5, {0}));
    ProceduralMaterial* material =
        ProceduralMaterial::Create(MakePackage(), "Timed", inputs, {{10, 1, 1, "diffuse"}}, 1, 0);
    material->SetAnimationUpdateRate(100);
    ProceduralInput* time = material->FindInput("$time");
    const std::pair<float, float> steps[] = {{0.5f, 0.5f}, {0.1f, 0.1f}, {0.15f, 0.1f}, {0.25f, 0.25f}, {0.05f, 0.05f}};
    for (auto [now, stored] : steps) {
        material->UpdateAnimation(now);
        EXPECT_EQ(stored, time->value[0]) << now;
        EXPECT_EQ(stored, material->GetLastAnimationTime());
    }

    material->GetData().flags |= kProceduralConstantsLinked;
    const float seed[4] = {7, 0, 0, 0};
    material->SetInputValue("$randomseed", seed);
    EXPECT_EQ(0u, material->GetData().flags & kProceduralConstantsLinked);
    EXPECT_EQ(nullptr, material->GetData().linkedData);
    EXPECT_NE(nullptr, material->GetData().package);
    EXPECT_NE(0u, material->GetData().flags & kProceduralRebuildAll);

    std::vector<int32_t> textures = material->GetTextures();
    DestroySingleObject(material);
    for (int32_t id : textures)
        DestroySingleObject(PPtrToObject(id));
}

} // namespace

namespace {

TEST(ProceduralTextureUploads, PlaceholderInPlaceAndNewUploadsOfOutputs)
{
    UploadCaptureScope scope;
    UploadCapture* device = &scope.Device();
    ProceduralTexture* texture = ProceduralTexture::Create(4, kMemLabelTexture);
    ASSERT_EQ(1u, device->uploads.size());
    EXPECT_EQ(std::vector<uint8_t>({0xFF, 0x00, 0x00, 0xFF}), device->uploads[0].firstBytes);
    EXPECT_EQ(kTexFormatARGB32, device->uploads[0].format);
    EXPECT_EQ(1, device->uploads[0].width);
    texture->SetFormat(7);
    EXPECT_EQ(0, texture->GetRecord().format);

    std::vector<uint8_t> pixels(static_cast<size_t>(CalculateImageMipMapSize(256, 64, kTexFormatRGBA32, 9)), 7);
    struct Case
    {
        uint16_t width, height;
        uint8_t mips;
        int expectedMips;
        uint32_t expectedFlags;
    };
    const Case cases[] = {{256, 64, 0, 9, 2}, {256, 64, 9, 9, 0}, {4, 4, 1, 1, 2}, {4, 4, 1, 1, 0}};
    for (const Case& c : cases) {
        ProceduralOutput output;
        output.buffer = pixels.data();
        output.width = c.width;
        output.height = c.height;
        output.mipCount = c.mips;
        texture->UploadProceduralOutput(output);
        EXPECT_EQ(c.expectedMips, output.mipCount);
        const UploadCapture::Upload& upload = device->uploads.back();
        EXPECT_EQ(c.expectedMips, upload.mips) << c.width;
        EXPECT_EQ(c.expectedFlags, upload.flags) << c.width << " " << int(c.mips);
        EXPECT_EQ(c.width, texture->GetDataWidth());
        EXPECT_EQ(kProceduralUploadGenerated, texture->GetRecord().uploadState);
    }
    DestroySingleObject(texture);
}

} // namespace
