// Seed corpora of the stored rect-transform and canvas fuzzers (one program: the fuzzing
// harness is included once). The seeds are written here: run this program with
// --gtest_also_run_disabled_tests --gtest_filter=*WriteRectTransformSeedCorpus (or
// *WriteCanvasSeedCorpus) to rewrite corpus/RectTransformRead (corpus/CanvasRead) after a
// change of the stored form.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/SceneFiles.h"
#include "Runtime/testing/SeedCorpus.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/fuzz/FontUse.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"

namespace {

::testing::Environment* const gEnvironment = SeedCorpusEnvironment::Add(SeedCorpusEnvironment::kNoDevice);

const std::filesystem::path kCorpusFolder = SeedCorpusFolder("RectTransformRead");

struct Seed
{
    const char* name;
    bool typeTrees;
    bool otherByteOrder;
};
const Seed kSeeds[] = {
    {"panel-plain", false, false},
    {"panel-trees", true, false},
    {"panel-plain-swapped", false, true},
    {"panel-trees-swapped", true, true},
};

// Loads every seed of the folder through the fuzzer's harness (each must open), then cuts
// of it and copies with one byte flipped every step bytes of its second half (which must
// not crash); the number of seeds.
int LoadSeedsWithDamage(const std::filesystem::path& folder, size_t step)
{
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_FALSE(bytes.empty()) << entry.path();
        if (bytes.empty())
            continue;
        EXPECT_EQ(FuzzSerializedFile(bytes.data(), bytes.size()), kSerializedFileOpened) << entry.path();
        for (size_t cut : {bytes.size() - 1, bytes.size() - 9, bytes.size() / 2})
            FuzzSerializedFile(bytes.data(), cut);
        for (size_t i = bytes.size() / 2; i < bytes.size(); i += step) {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= 0xFF;
            FuzzSerializedFile(flipped.data(), flipped.size());
        }
        ++seeds;
    }
    return seeds;
}

TEST(RectTransformSeedCorpus, DISABLED_WriteRectTransformSeedCorpus)
{
    std::filesystem::create_directories(kCorpusFolder);
    for (const Seed& seed : kSeeds) {
        GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
        UI::RectTransform& panelRect = *static_cast<UI::RectTransform*>(panel->GetTransform());
        panelRect.SetSizeDelta(Vector2f(200.0f, 100.0f));
        GameObject* item = CreateGameObject("Item", "RectTransform", nullptr);
        UI::RectTransform& itemRect = *static_cast<UI::RectTransform*>(item->GetTransform());
        itemRect.SetParent(&panelRect, false);
        itemRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        itemRect.SetAnchorMax(Vector2f(1.0f, 0.5f));
        itemRect.SetPivot(Vector2f(0.0f, 1.0f));
        ASSERT_TRUE(WriteObjectsToFile((kCorpusFolder / seed.name).string(), {panel, &panelRect, item, &itemRect},
                                       seed.typeTrees, seed.otherByteOrder));
        DestroySingleObject(item);
        DestroySingleObject(&itemRect);
        DestroySingleObject(panel);
        DestroySingleObject(&panelRect);
    }
}

// Every seed opens and loads through the harness of the fuzzer, and a cut or bit-flipped
// seed (NaN and huge layout values among them) loads without a crash.
TEST(RectTransformSeedCorpus, SeedsLoadThroughTheFuzzHarness)
{
    EXPECT_EQ(LoadSeedsWithDamage(kCorpusFolder, 13), static_cast<int>(std::size(kSeeds)));
}

const std::filesystem::path kCanvasCorpusFolder = SeedCorpusFolder("CanvasRead");

const Seed kCanvasSeeds[] = {
    {"canvas-plain", false, false},
    {"canvas-trees", true, false},
    {"canvas-plain-swapped", false, true},
    {"canvas-trees-swapped", true, true},
};

TEST(CanvasSeedCorpus, DISABLED_WriteCanvasSeedCorpus)
{
    std::filesystem::create_directories(kCanvasCorpusFolder);
    for (const Seed& seed : kCanvasSeeds) {
        GameObject* root = CreateGameObject("Root", "RectTransform", "Canvas", nullptr);
        UI::Canvas& canvas = *static_cast<UI::Canvas*>(root->FindComponentOfType(UI::Canvas::kClassID));
        canvas.SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        canvas.SetSortingOrder(3);
        GameObject* panel = CreateGameObject("Panel", "RectTransform", "CanvasGroup", "Canvas", nullptr);
        panel->GetTransform()->SetParent(root->GetTransform(), false);
        UI::Canvas& nested = *static_cast<UI::Canvas*>(panel->FindComponentOfType(UI::Canvas::kClassID));
        nested.SetOverrideSorting(true);
        GameObject* image = CreateGameObject("Image", "RectTransform", "CanvasRenderer", nullptr);
        image->GetTransform()->SetParent(panel->GetTransform(), false);
        std::vector<Object*> objects;
        for (GameObject* gameObject : {root, panel, image}) {
            objects.push_back(gameObject);
            for (size_t i = 0; i < gameObject->GetComponentCount(); ++i)
                objects.push_back(gameObject->GetComponentAtIndex(i));
        }
        ASSERT_TRUE(WriteObjectsToFile((kCanvasCorpusFolder / seed.name).string(), objects, seed.typeTrees,
                                       seed.otherByteOrder));
        DestroyObjectImmediate(root);
    }
}

// Every seed opens and loads through the harness of the fuzzer, and a cut or bit-flipped
// seed (NaN alphas, unknown render modes and display indices among them) loads without a
// crash; the canvases it made leave the manager with their objects.
TEST(CanvasSeedCorpus, SeedsLoadThroughTheFuzzHarness)
{
    EXPECT_EQ(LoadSeedsWithDamage(kCanvasCorpusFolder, 7), static_cast<int>(std::size(kCanvasSeeds)));
    ASSERT_NE(UI::GetCanvasManagerPtr(), nullptr);
    EXPECT_TRUE(UI::GetCanvasManagerPtr()->GetRootCanvases().empty());
}

const std::filesystem::path kFontCorpusFolder = SeedCorpusFolder("FontRead");

struct FontSeed
{
    const char* name;
    bool typeTrees;
    bool otherByteOrder;
    bool outOfRange;
};
const FontSeed kFontSeeds[] = {
    {"font-plain", false, false, false},
    {"font-trees", true, false, false},
    {"font-plain-swapped", false, true, false},
    {"font-trees-swapped", true, true, false},
    {"font-trees-out-of-range", true, false, true},
};

// Fonts wake on the null device, which the rest of this program goes without.
struct NullDeviceScope
{
    GfxDeviceNull device;
    NullDeviceScope()
    {
        SetGfxDevice(&device);
        GetGraphicsCapabilities().maxTextureSize = 1024;
    }
    ~NullDeviceScope() { SetGfxDevice(nullptr); }
};

TEST(FontSeedCorpus, DISABLED_WriteFontSeedCorpus)
{
    NullDeviceScope scope;
    std::filesystem::create_directories(kFontCorpusFolder);
    // The face of the font-data fuzzer's seeds.
    std::ifstream in(std::filesystem::path(VORLA_TEST_SOURCE_DIR) / ".." / ".." / "text" / "fuzz" / "corpus" /
                         "FontData" / "dejavu-subset.ttf",
                     std::ios::binary);
    const std::vector<uint8_t> face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(face.empty());
    using TextRenderingPrivate::Font;
    for (const FontSeed& seed : kFontSeeds) {
        auto* texture = static_cast<Texture2D*>(
            CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        texture->Reset();
        auto* font =
            static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        font->Reset();
        font->SetName("Seed");
        font->SetConvertCase(Font::kDynamicFont);
        font->SetFontSize(seed.outOfRange ? 1000000000 : 16);
        font->GetFontData().AssignRange(face.data(), face.data() + face.size());
        font->GetFontNames().push_back(EngineString("Vorla Seed"));
        font->GetKerningValues().push_back(FontKerningEntry{{'S', 'c'}, -0.5f});
        font->SetTexture(PPtr<Texture>(texture->GetInstanceID()));
        if (seed.outOfRange) {
            font->SetAsciiStartOffset(INT32_MIN);
            font->SetCharacterPadding(1 << 30);
            font->SetCharacterSpacing(INT32_MAX);
        }
        ASSERT_TRUE(WriteObjectsToFile((kFontCorpusFolder / seed.name).string(), {font, texture}, seed.typeTrees,
                                       seed.otherByteOrder));
        DestroySingleObject(font);
        DestroySingleObject(texture);
    }
}

// Every seed opens and loads through the harness of the fuzzer, its fonts cache and measure
// text, and a cut or bit-flipped seed does so without a crash.
TEST(FontSeedCorpus, SeedsLoadThroughTheFuzzHarness)
{
    NullDeviceScope scope;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kFontCorpusFolder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(bytes.empty()) << entry.path();
        EXPECT_EQ(FuzzSerializedFile(bytes.data(), bytes.size(), &UseLoadedFonts), kSerializedFileOpened)
            << entry.path();
        for (size_t cut : {bytes.size() - 1, bytes.size() / 2})
            FuzzSerializedFile(bytes.data(), cut, &UseLoadedFonts);
        // The font's own fields lead its record: flips there, past the file's header.
        for (size_t i = 200; i < std::min<size_t>(bytes.size(), 600); i += 29) {
            std::vector<uint8_t> flipped = bytes;
            flipped[i] ^= 0xFF;
            FuzzSerializedFile(flipped.data(), flipped.size(), &UseLoadedFonts);
        }
        ++seeds;
    }
    EXPECT_EQ(seeds, static_cast<int>(std::size(kFontSeeds)));
}

} // namespace
