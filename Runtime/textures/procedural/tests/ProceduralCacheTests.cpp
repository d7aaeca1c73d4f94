// Cache files of procedural textures in the player's engine cache: folder names, the round
// trip through a new cache, which files are refused (and deleted), and which materials
// never touch the cache.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/serialization/caching/CacheInfoFile.h"
#include "Runtime/serialization/caching/CachingManager.h"
#include "Runtime/textures/procedural/ProceduralCache.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class ProceduralCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetApplicationFolder(kApplicationFolderPersistentData, m_Folder.Path().c_str());
        CleanupCachingManager();
        m_Material.loadingBehavior = 4;
        for (int i = 0; i < 16; ++i)
            m_Material.hash[i] = static_cast<uint8_t>(i * 17);
        // Two RGBA32 outputs: 8 x 4 with its full chain, 4 x 4 with one level.
        m_Material.outputs = {{1, 4, 101, 0}, {0, 4, 999, 0}, {2, 4, 102, 0}};
        m_Images[1] = MakeImage(8, 4, 0, 0x10);
        m_Images[2] = MakeImage(4, 4, 1, 0x80);
    }
    void TearDown() override
    {
        Free(m_Images);
        CleanupCachingManager();
        SetApplicationFolder(kApplicationFolderPersistentData, nullptr);
    }
    static ProceduralGeneratedImage MakeImage(uint16_t width, uint16_t height, uint8_t mips, uint8_t seed)
    {
        ProceduralGeneratedImage image;
        image.width = width;
        image.height = height;
        image.mipCount = mips;
        image.attributes[0] = 7;
        image.attributes[1] = seed;
        const uint32_t size = ProceduralCache::ImageDataSize(image, 4);
        image.data = VORLA_MALLOC(kMemLabelTexture, size);
        for (uint32_t i = 0; i < size; ++i)
            static_cast<uint8_t*>(image.data)[i] = static_cast<uint8_t>(seed + i / 3);
        return image;
    }
    static void Free(ProceduralImageMap& images)
    {
        for (auto& entry : images)
            ProceduralCache::FreeImageData(entry.second.data);
        images.clear();
    }
    std::string Folder() const
    {
        return m_Folder / ("VorlaCache/" + std::string(ProceduralCache::GetFolderName(m_Material.hash).c_str()));
    }
    std::vector<std::string> Listed() const
    {
        std::vector<EngineString> names;
        ReadCacheInfoFile(Folder().c_str(), nullptr, names);
        std::vector<std::string> listed;
        for (const EngineString& name : names)
            listed.push_back(name.c_str());
        return listed;
    }
    // Saves the images, then reopens the cache as the next start of the player does.
    void SaveAndReopen()
    {
        ProceduralCache::SaveMaterial(m_Material, m_Images, {});
        EXPECT_NE(0u, m_Material.flags & kProceduralFlagSavedToCache);
        CleanupCachingManager();
    }

    TempFolder m_Folder;
    ProceduralCacheMaterial m_Material;
    ProceduralImageMap m_Images;
};

TEST(ProceduralCacheNames, FolderNamesWriteEachHashByteInDecimal)
{
    uint8_t zeros[16] = {};
    EXPECT_EQ("0000000000000000", std::string(ProceduralCache::GetFolderName(zeros).c_str()));
    uint8_t full[16];
    std::fill(std::begin(full), std::end(full), 255);
    std::string expected;
    for (int i = 0; i < 16; ++i)
        expected += "255";
    EXPECT_EQ(48u, expected.size());
    EXPECT_EQ(expected, std::string(ProceduralCache::GetFolderName(full).c_str()));
}

TEST_F(ProceduralCacheTest, AGeneratedMaterialLoadsEveryOutputUnderANewCache)
{
    SaveAndReopen();
    EXPECT_EQ((std::vector<std::string>{"101.cache", "102.cache"}), Listed());
    const std::string header = ReadFile(Folder() + "/101.cache").substr(0, 4);
    EXPECT_EQ(std::string("\x01\x0d\x00\xf0", 4), header);

    ProceduralCacheMaterial fresh = m_Material;
    fresh.flags = 0;
    std::set<uint32_t> loaded;
    ProceduralImageMap images;
    ASSERT_TRUE(ProceduralCache::LoadMaterial(fresh, loaded, images));
    EXPECT_EQ((std::set<uint32_t>{101, 102}), loaded);
    ASSERT_EQ(2u, images.size());
    for (int key : {1, 2}) {
        SCOPED_TRACE(key);
        const ProceduralGeneratedImage& a = m_Images[key];
        const ProceduralGeneratedImage& b = images[key];
        EXPECT_EQ(a.width, b.width);
        EXPECT_EQ(a.height, b.height);
        EXPECT_EQ(a.mipCount, b.mipCount);
        EXPECT_EQ(a.attributes[1], b.attributes[1]);
        EXPECT_EQ(0, std::memcmp(a.data, b.data, ProceduralCache::ImageDataSize(a, 4)));
    }
    Free(images);

    // Saved once: a second save writes nothing; a material that must not load never does.
    ProceduralCache::SaveMaterial(m_Material, m_Images, {});
    fresh.flags = kProceduralFlagNoCacheLoad;
    EXPECT_FALSE(ProceduralCache::LoadMaterial(fresh, loaded, images));
    EXPECT_TRUE(images.empty());
}

TEST_F(ProceduralCacheTest, ARefusedFileIsDeletedAndUnlistedAndTheRestStillLoads)
{
    const struct
    {
        const char* what;
        std::function<void(std::string&)> damage;
    } cases[] = {
        {"one byte longer than C + 20", [](std::string& f) { f += 'x'; }},
        {"one byte shorter", [](std::string& f) { f.pop_back(); }},
        {"wrong U", [](std::string& f) { f[16] = static_cast<char>(f[16] + 4); }},
        {"zero width", [](std::string& f) { f[4] = f[5] = 0; }},
        {"wider than U allows", [](std::string& f) { f[4] = 16; }},
        {"bad magic", [](std::string& f) { f[0] = 2; }},
        {"corrupt block", [](std::string& f) { std::fill(f.begin() + 20, f.end(), static_cast<char>(0xff)); }},
        {"header only", [](std::string& f) { f.resize(12); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        m_Material.flags = 0;
        SaveAndReopen();
        const std::string path = Folder() + "/101.cache";
        std::string bytes = ReadFile(path);
        c.damage(bytes);
        WriteFile(path, bytes);

        std::set<uint32_t> loaded;
        ProceduralImageMap images;
        EXPECT_FALSE(ProceduralCache::LoadMaterial(m_Material, loaded, images));
        EXPECT_EQ((std::set<uint32_t>{102}), loaded);
        EXPECT_EQ(1u, images.count(2));
        EXPECT_EQ(0u, images.count(1));
        EXPECT_FALSE(fs::exists(path));
        EXPECT_EQ((std::vector<std::string>{"102.cache"}), Listed());
        Free(images);
        fs::remove_all(Folder());
    }
}

TEST_F(ProceduralCacheTest, AnExistingFileOfATextureInPlaceIsNotRewritten)
{
    EngineString folder = ProceduralCache::GetFolder(m_Material);
    ASSERT_FALSE(folder.empty());
    const std::string path = std::string(folder.c_str()) + "/101.cache";
    WriteFile(path, "kept as it is");
    for (int state : {3, 4}) {
        ProceduralOutputRecord output = m_Material.outputs[0];
        output.state = state;
        EngineString written;
        EXPECT_TRUE(ProceduralCache::SaveTexture(m_Material, written, folder, output, m_Images[1]));
        EXPECT_EQ(path, std::string(written.c_str()));
        EXPECT_EQ("kept as it is", ReadFile(path));
    }
    EngineString written;
    EXPECT_TRUE(ProceduralCache::SaveTexture(m_Material, written, folder, m_Material.outputs[0], m_Images[1]));
    EXPECT_NE("kept as it is", ReadFile(path)) << "state 0 writes";
}

TEST_F(ProceduralCacheTest, OnlyBehaviours4And5UseTheCache)
{
    for (int behavior : {0, 1, 2, 3, 6, -1}) {
        SCOPED_TRACE(behavior);
        m_Material.loadingBehavior = behavior;
        m_Material.flags = 0;
        ProceduralCache::SaveMaterial(m_Material, m_Images, {});
        EXPECT_EQ(0u, m_Material.flags);
        EXPECT_FALSE(fs::exists(Folder()));
        std::set<uint32_t> loaded;
        ProceduralImageMap images;
        EXPECT_FALSE(ProceduralCache::LoadMaterial(m_Material, loaded, images));
    }
    m_Material.loadingBehavior = 5;
    SaveAndReopen();
    EXPECT_TRUE(fs::exists(Folder() + "/102.cache"));
}

} // namespace
