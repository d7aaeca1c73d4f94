// The GI data files of the sample box through the radiosity data store: complete loads,
// refused files (wrong tag or version, counts and lengths past the file, overflowing image
// sizes) and the store's loaded and pending sets.
#include <cstring>

#include "Platform/enlighten/EnlightenData.h"
#include "Runtime/lighting/gi/GIDataFiles.h"
#include "Runtime/lighting/gi/GIImage.h"
#include "Runtime/lighting/gi/RadiosityDataManager.h"
#include "Runtime/lighting/gi/tests/GITestSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Tools/data-builder/GISampleSystem.h"

namespace {

class RadiosityDataTest : public GIDataFolderTest
{
protected:
    void SetUp() override
    {
        GIDataFolderTest::SetUp();
        std::string error;
        ASSERT_TRUE(WriteSampleGISystem((m_Data / kSampleGIFolder).string().c_str(), &error)) << error;
    }
    std::string FileOf(const Hash128& hash, const char* extension)
    {
        return std::string(kSampleGIFolder) + "/" + GetGIFileRelativePath(hash, extension).c_str();
    }
    RadiosityDataManager m_Store;
};

TEST_F(RadiosityDataTest, TheSampleSystemLoadsCompletely)
{
    const Hash128 system = SampleGISystemHash();
    LogCapture log;
    EXPECT_TRUE(m_Store.LoadInputWorkspace(kSampleGIFolder, system));
    EXPECT_TRUE(m_Store.LoadVisibilityData(kSampleGIFolder, system));
    EXPECT_TRUE(m_Store.LoadClusterAlbedoWorkspace(kSampleGIFolder, system));
    EXPECT_TRUE(m_Store.LoadSystemCore(kSampleGIFolder, system));
    EXPECT_TRUE(m_Store.LoadProbeSet(kSampleGIFolder, SampleGIProbeSetHash()));
    EXPECT_TRUE(log.messages.empty()) << log.messages[0];
    EXPECT_TRUE(m_Store.GetPendingSystems().contains(system));
    EXPECT_FALSE(m_Store.GetLoadedSystems().contains(system));
    m_Store.CommitPendingLoads();
    EXPECT_TRUE(m_Store.GetLoadedSystems().contains(system));
    EXPECT_TRUE(m_Store.GetPendingSystems().empty());
    EXPECT_TRUE(m_Store.GetLoadedProbeSets().contains(SampleGIProbeSetHash()));

    RadiosityData* data = m_Store.FindRadiosityData(system);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->inputWorkspace->m_PatchCount, uint32_t(kSampleBoxFaces * kSampleBoxCells * kSampleBoxCells));
    EXPECT_TRUE(data->systemCore->m_KnownLayout);
    EXPECT_EQ(Enlighten::GetSystemGuid(data->systemCore), Geo::GeoGuid::FromBytes(SampleGISystemGuid().bytes));
    EXPECT_EQ(data->image->width, kSampleBoxAtlasWidth);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_TRUE(data->GetOutputSize(width, height));
    EXPECT_EQ(width, kSampleBoxAtlasWidth);
    EXPECT_EQ(height, kSampleBoxAtlasHeight);
    // The run-time parts come on first use, the texture data zeroed.
    EXPECT_EQ(data->PeekAlbedoTextureData(), nullptr);
    uint8_t* albedo = data->GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    EXPECT_EQ(albedo[width * height * 4 - 1], 0);
    EXPECT_NE(data->GetDynamicMaterialWorkspace(), nullptr);
    EXPECT_NE(data->GetEmissiveBuffer(), nullptr);
    EXPECT_EQ(m_Store.FindProbeSetData(SampleGIProbeSetHash())->positions->m_Positions.size(),
              size_t(kSampleBoxProbes));

    // Wanted sets: an equal one keeps everything, an empty one unloads everything.
    HashedSortedVector<Hash128> wanted;
    wanted.push_back(system);
    wanted.push_back(system);
    m_Store.UnloadSystemsNotIn(wanted);
    EXPECT_NE(m_Store.FindRadiosityData(system), nullptr);
    m_Store.UnloadSystemsNotIn(HashedSortedVector<Hash128>());
    EXPECT_EQ(m_Store.FindRadiosityData(system), nullptr);
    EXPECT_TRUE(m_Store.GetLoadedSystems().empty());
    m_Store.UnloadProbeSetsNotIn(HashedSortedVector<Hash128>());
    EXPECT_EQ(m_Store.FindProbeSetData(SampleGIProbeSetHash()), nullptr);
}

TEST_F(RadiosityDataTest, PositionsShortOfTheirCountLeaveNoProbeSetEntry)
{
    std::vector<uint8_t> bytes;
    AppendWords(bytes, {3});
    bytes.resize(bytes.size() + 2 * 16, 0); // two of the three records
    WriteDataFile(FileOf(SampleGIProbeSetHash(), "pos"), bytes);
    LogCapture log;
    EXPECT_FALSE(m_Store.LoadProbeSet(kSampleGIFolder, SampleGIProbeSetHash()));
    EXPECT_EQ(m_Store.FindProbeSetData(SampleGIProbeSetHash()), nullptr);
    EXPECT_EQ(m_Store.GetProbeSetEntryCount(), 0u);
    EXPECT_TRUE(m_Store.GetPendingProbeSets().empty());
    EXPECT_TRUE(log.Contains("Failed reading from: '"));
}

TEST_F(RadiosityDataTest, RefusedCountsAndLengthsFailTheRead)
{
    const Hash128 system = SampleGISystemHash();
    struct Case
    {
        const char* name;
        const char* extension;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    {
        std::vector<uint8_t> b;
        AppendWords(b, {64, 1, 2});
        cases.push_back({"vis length past the file", "vis", b});
    }
    {
        std::vector<uint8_t> b;
        AppendWords(b, {-8});
        cases.push_back({"negative vis length", "vis", b});
    }
    {
        std::vector<uint8_t> b;
        AppendWords(b, {0x7fffffff});
        cases.push_back({"vis length of 2 GB", "vis", b});
    }
    {
        std::vector<uint8_t> b;
        AppendWords(b, {0x10000000});
        cases.push_back({"pos count whose size needs 64 bits", "pos", b});
    }
    {
        std::vector<uint8_t> b;
        AppendWords(b, {-1});
        cases.push_back({"negative pos count", "pos", b});
    }
    for (const Case& c : cases) {
        const bool probes = std::strcmp(c.extension, "pos") == 0;
        WriteDataFile(FileOf(probes ? SampleGIProbeSetHash() : system, c.extension), c.bytes);
        LogCapture log;
        if (probes)
            EXPECT_FALSE(m_Store.LoadProbeSet(kSampleGIFolder, SampleGIProbeSetHash())) << c.name;
        else
            EXPECT_FALSE(m_Store.LoadVisibilityData(kSampleGIFolder, system)) << c.name;
        EXPECT_TRUE(log.Contains("Failed reading from: '")) << c.name;
    }
    EXPECT_EQ(m_Store.FindRadiosityData(system), nullptr);
}

TEST_F(RadiosityDataTest, AWrongTagOrVersionFailsWithTheReadersMessage)
{
    const Hash128 system = SampleGISystemHash();
    struct Case
    {
        const char* extension;
        int which; // 0 tag, 1 version
        const char* message;
    } const cases[] = {
        {"iws.neo", 0, "ReadInputWorkspace failed : invalid data format"},
        {"iws.neo", 1, "ReadInputWorkspace failed : invalid data format"},
        {"caw", 1, "ReadClusterAlbedoWorkspaceMaterialData failed : invalid data format"},
        {"rsc.neo", 0, "ReadRadSystemCore failed : invalid data format"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = ReadDataFile(FileOf(system, c.extension));
        ASSERT_GT(bytes.size(), 8u);
        const std::vector<uint8_t> original = bytes;
        bytes[c.which * 4] ^= 0x01;
        WriteDataFile(FileOf(system, c.extension), bytes);
        LogCapture log;
        bool loaded = true;
        if (std::strcmp(c.extension, "iws.neo") == 0)
            loaded = m_Store.LoadInputWorkspace(kSampleGIFolder, system);
        else if (std::strcmp(c.extension, "caw") == 0)
            loaded = m_Store.LoadClusterAlbedoWorkspace(kSampleGIFolder, system);
        else
            loaded = m_Store.LoadSystemCore(kSampleGIFolder, system);
        EXPECT_FALSE(loaded) << c.extension;
        EXPECT_TRUE(log.Contains(c.message)) << c.extension;
        EXPECT_TRUE(log.Contains("Failed reading from: '")) << c.extension;
        WriteDataFile(FileOf(system, c.extension), original);
    }
    // The probe-set core's reader says so in its own words.
    std::vector<uint8_t> bytes = ReadDataFile(FileOf(SampleGIProbeSetHash(), "rpc.neo"));
    bytes[4] = 29;
    WriteDataFile(FileOf(SampleGIProbeSetHash(), "rpc.neo"), bytes);
    LogCapture log;
    EXPECT_FALSE(m_Store.LoadProbeSet(kSampleGIFolder, SampleGIProbeSetHash()));
    EXPECT_TRUE(log.Contains("ReadRadProbeSetCore failed : invalid data format"));
}

TEST_F(RadiosityDataTest, AFailedImageUnloadsTheSystemAndAFailedCoreOnlyFails)
{
    const Hash128 system = SampleGISystemHash();
    ASSERT_TRUE(m_Store.LoadInputWorkspace(kSampleGIFolder, system));
    std::vector<uint8_t> image;
    AppendWords(image, {0x10000, 0x10000}); // 16 GB of pixels asked for
    WriteDataFile(FileOf(system, "ecm"), image);
    LogCapture log;
    EXPECT_FALSE(m_Store.LoadSystemCore(kSampleGIFolder, system));
    EXPECT_EQ(m_Store.FindRadiosityData(system), nullptr);
    EXPECT_TRUE(m_Store.GetPendingSystems().empty());

    ASSERT_TRUE(m_Store.LoadInputWorkspace(kSampleGIFolder, system));
    std::filesystem::remove(m_Data / FileOf(system, "rsc.neo"));
    EXPECT_FALSE(m_Store.LoadSystemCore(kSampleGIFolder, system));
    ASSERT_NE(m_Store.FindRadiosityData(system), nullptr);
    EXPECT_NE(m_Store.FindRadiosityData(system)->inputWorkspace, nullptr);
}

TEST_F(RadiosityDataTest, UnloadingAHashWithoutEntryOnlyErasesItFromTheSets)
{
    const Hash128 system = SampleGISystemHash();
    ASSERT_TRUE(m_Store.LoadInputWorkspace(kSampleGIFolder, system));
    ASSERT_TRUE(m_Store.LoadSystemCore(kSampleGIFolder, system));
    Hash128 other;
    other.bytes[15] = 9;
    m_Store.UnloadSystem(other);
    m_Store.UnloadProbeSet(other);
    EXPECT_EQ(m_Store.GetSystemEntryCount(), 1u);
    EXPECT_TRUE(m_Store.GetPendingSystems().contains(system));
    m_Store.UnloadSystem(system);
    EXPECT_EQ(m_Store.GetSystemEntryCount(), 0u);
    EXPECT_FALSE(m_Store.GetPendingSystems().contains(system));
}

TEST(GIImage, SizesAreCheckedInSixtyFourBits)
{
    struct Case
    {
        int32_t width, height;
        size_t pixelBytes;
        bool ok;
    } const cases[] = {
        {2, 3, 24, true},
        {0, 5, 0, true},
        {2, 3, 23, false},            // short
        {-2, -3, 24, false},          // negative sides whose product is positive
        {0x40000000, 4, 0, false},    // 32-bit product wraps to 0
        {0x10000, 0x10000, 0, false}, // 16 GB, far past the stream
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        AppendWords(bytes, {c.width, c.height});
        bytes.resize(bytes.size() + c.pixelBytes, 0x42);
        Geo::MemoryGeoStream stream(bytes.data(), bytes.size());
        GIImage* image = ReadGIImage(stream);
        EXPECT_EQ(image != nullptr, c.ok) << c.width << "x" << c.height;
        if (image != nullptr && c.pixelBytes > 0) {
            EXPECT_EQ(image->pixels[c.pixelBytes - 1], 0x42);
        }
        ReleaseGIImage(image);
    }
}

TEST(HashedSortedVector, SortsLazilyDropsDuplicatesAndDiffs)
{
    auto hash = [](uint8_t first, uint8_t eighth) {
        Hash128 h;
        h.bytes[0] = first;
        h.bytes[8] = eighth;
        return h;
    };
    HashedSortedVector<Hash128> a;
    EXPECT_EQ(a.GetHash(), Hash128());
    a.push_back(hash(0, 2));
    a.push_back(hash(1, 0));
    a.push_back(hash(0, 2));
    a.push_back(hash(0, 1));
    ASSERT_EQ(a.size(), 3u);
    // First word first: (0, 1) < (0, 2) < (1, 0).
    EXPECT_EQ(a[0], hash(0, 1));
    EXPECT_EQ(a[2], hash(1, 0));
    HashedSortedVector<Hash128> b;
    b.push_back(hash(1, 0));
    b.push_back(hash(0, 1));
    b.push_back(hash(0, 2));
    EXPECT_EQ(a.GetHash(), b.GetHash());
    b.erase(hash(0, 2));
    b.push_back(hash(5, 5));
    dynamic_array<Hash128> added(kMemLabelTempAlloc);
    dynamic_array<Hash128> removed(kMemLabelTempAlloc);
    EXPECT_EQ(HashedSortedVector<Hash128>::Diff(a, b, &added, &removed), 2u);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], hash(5, 5));
    ASSERT_EQ(removed.size(), 1u);
    EXPECT_EQ(removed[0], hash(0, 2));
}

} // namespace
