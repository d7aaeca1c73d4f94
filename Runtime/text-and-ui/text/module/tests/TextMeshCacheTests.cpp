// The text module as the engine starts it: cached text meshes asked for through the text
// interface and aged by the player loop, flushed on scene loads, font rebuilds, device
// resets and object clean-up; the interface absent before start-up and after shut-down.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceEvents.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/PlayerInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/TestProgram.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/ITextRendering.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"

using TextRenderingPrivate::Font;

namespace {

bool gAbsentBeforeStart = false;
bool gCleanupEmptied = false;

int BeforeEngine(int, char**)
{
    gAbsentBeforeStart = GetTextRenderingInterface() == nullptr;
    return -1;
}

// The player's shut-down order: all objects go first, with the cache, then the engine.
void BeforeCleanup()
{
    GfxDeviceRecording* device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(device);
    Font* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    font->Reset();
    font->SetFontSize(16);
    const uint16_t text[] = {'a'};
    TextMeshRequest request;
    request.text = text;
    request.length = 1;
    request.font = font;
    const bool made =
        GetTextRenderingInterface() != nullptr && GetTextRenderingInterface()->GetTextMeshGenerator(request) != nullptr;
    CleanupAllObjects();
    gCleanupEmptied = made && TextMeshGenerator::GetCachedCount() == 0;
    SetGfxDevice(nullptr);
    VorlaDelete(device, kMemLabelGfxDevice);
}

int AfterCleanup(int result)
{
    if (!gAbsentBeforeStart) {
        std::fprintf(stderr, "The text interface was installed before the engine started.\n");
        return 1;
    }
    if (GetTextRenderingInterface() != nullptr) {
        std::fprintf(stderr, "The text interface outlived the engine's clean-up.\n");
        return 1;
    }
    if (!gCleanupEmptied) {
        std::fprintf(stderr, "Cleaning up all objects left cached text meshes.\n");
        return 1;
    }
    return result;
}

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

std::vector<uint16_t> Utf16(const std::string& text)
{
    return std::vector<uint16_t>(text.begin(), text.end());
}

class TextMeshCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(nullptr, GetTextRenderingInterface());
        m_Device = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
        SetGfxDevice(m_Device);
        m_Caps = GetGraphicsCapabilities();
        GetGraphicsCapabilities().maxTextureSize = 4096;
        gNow = 10.0;
        SetRealClockSource(&FakeClock);
        if (GetTimeManagerPtr() == nullptr) {
            m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
            m_Time->Reset();
            m_Time->ResetTime(true);
            SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        }
        m_Dynamic = MakeDynamic();
        GetBuiltinResourceTable().RegisterResource(Font::kClassID, "Arial.ttf", m_Dynamic->GetInstanceID());
        m_Static = Make<Font>(Font::kClassID);
        m_Static->SetFontSize(16);
        TestFonts::AddRoundGlyphs(*m_Static, 12.0f, 16.0f, 8.0f);
        m_Static->SetLineMetrics(12.0f, -4.0f, 20.0f);
        Frame();
    }
    void TearDown() override
    {
        TextMeshGenerator::ClearAll();
        GetBuiltinResourceTable().UnregisterAll();
        for (int32_t id : m_Made)
            if (Object* object = Object::IDToPointer(id))
                DestroySingleObject(object);
        if (m_Time != nullptr) {
            SetManagerInContext(ManagerContext::kTimeManager, nullptr);
            DestroySingleObject(m_Time);
        }
        SetRealClockSource(nullptr);
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(nullptr);
        VorlaDelete(m_Device, kMemLabelGfxDevice);
    }

    template <class T> T* Make(int32_t classID)
    {
        Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    Font* MakeDynamic()
    {
        Font* font = Make<Font>(Font::kClassID);
        TestFonts::MakeDejaVuSans(*font, *Make<Texture2D>(Texture2D::kClassID), 16);
        return font;
    }

    void Frame()
    {
        gNow += 0.02;
        PlayerLoop();
    }

    TextMeshGenerator* Get(const std::string& text, TextMeshRequest request = {})
    {
        const std::vector<uint16_t> units = Utf16(text);
        request.text = units.data();
        request.length = static_cast<int32_t>(units.size());
        return GetTextRenderingInterface()->GetTextMeshGenerator(request);
    }

    GfxDeviceRecording* m_Device = nullptr;
    GraphicsCaps m_Caps;
    TimeManager* m_Time = nullptr;
    Font* m_Dynamic = nullptr;
    Font* m_Static = nullptr;
    std::vector<int32_t> m_Made;
};

TEST_F(TextMeshCacheTest, OneGeneratorPerTextAndSettingsAgedOutByThePlayerLoop)
{
    TextMeshGenerator* score = Get("Score 100");
    ASSERT_NE(nullptr, score);
    EXPECT_EQ(score, Get("Score 100"));
    TextMeshRequest red;
    red.color = 0xFF0000FFu;
    TextMeshGenerator* redScore = Get("Score 100", red);
    EXPECT_NE(score, redScore);
    EXPECT_EQ(2u, TextMeshGenerator::GetCachedCount());
    // The default font is the built-in one; the mesh holds four vertices per glyph and the
    // closing quad at the line's end.
    EXPECT_EQ(m_Dynamic->GetInstanceID(), score->GetFontInstanceID());
    ASSERT_NE(nullptr, score->GetMesh());
    EXPECT_EQ(61u, static_cast<uint32_t>(score->GetMesh()->GetHideFlags()));
    EXPECT_EQ(4u * 10u, score->GetMesh()->GetVertexCount());

    // Asked for again two frames later, the red one is kept longer.
    Frame();
    Frame();
    EXPECT_EQ(redScore, Get("Score 100", red));
    for (int idle = 3; idle <= 5; ++idle) {
        Frame();
        EXPECT_EQ(2u, TextMeshGenerator::GetCachedCount()) << "idle frame " << idle;
    }
    Frame();
    EXPECT_EQ(1u, TextMeshGenerator::GetCachedCount());
    EXPECT_EQ(redScore, Get("Score 100", red));
    for (int idle = 1; idle <= 5; ++idle)
        Frame();
    EXPECT_EQ(1u, TextMeshGenerator::GetCachedCount());
    Frame();
    EXPECT_EQ(0u, TextMeshGenerator::GetCachedCount());
}

TEST_F(TextMeshCacheTest, MatchingRules)
{
    TextMeshRequest centred;
    centred.anchor = 4;
    centred.alignment = 3;
    TextMeshGenerator* generator = Get("Lives", centred);
    ASSERT_NE(nullptr, generator);
    EXPECT_EQ(1, generator->GetAlignment()) << "alignment 3 takes the anchor's column";
    TextMeshRequest any;
    any.anchor = 9;
    EXPECT_EQ(generator, Get("Lives", any));
    TextMeshRequest other;
    other.anchor = 0;
    EXPECT_NE(generator, Get("Lives", other));

    TextMeshRequest huge;
    huge.fontSize = 700;
    TextMeshGenerator* big = Get("W", huge);
    ASSERT_NE(nullptr, big);
    EXPECT_EQ(500, big->GetFontSize());
    huge.fontSize = 500;
    EXPECT_EQ(big, Get("W", huge));

    LogCapture log;
    TextMeshRequest sized;
    sized.font = m_Static;
    sized.fontSize = 20;
    TextMeshGenerator* fixed = Get("Menu", sized);
    ASSERT_NE(nullptr, fixed);
    EXPECT_EQ(0, fixed->GetFontSize());
    sized.fontSize = 20;
    EXPECT_EQ(fixed, Get("Menu", sized));
    sized.fontSize = 33;
    EXPECT_EQ(fixed, Get("Menu", sized));
    int warnings = 0;
    for (const std::string& message : log.messages)
        warnings +=
            message.find("Font size and style overrides are only supported for dynamic fonts.") != std::string::npos;
    EXPECT_EQ(1, warnings);
}

TEST_F(TextMeshCacheTest, CursorPositionsAndIndices)
{
    TextMeshRequest request;
    request.font = m_Static;
    request.wrapWidth = 40.0f; // five glyphs of 8 per line
    TextMeshGenerator* generator = Get("abcdefghij", request);
    ASSERT_NE(nullptr, generator);
    const Rectf rect(100.0f, 50.0f, 200.0f, 100.0f);
    TextRendering::ITextRendering& text = *GetTextRenderingInterface();
    const Vector2f first = text.GetCursorPosition(*generator, rect, 0);
    EXPECT_EQ(first, text.GetCursorPosition(*generator, rect, -1));
    const dynamic_array<Vector2f>& cursors = generator->GetCursorPositions();
    ASSERT_FALSE(cursors.empty());
    const Vector2f end = text.GetCursorPosition(*generator, rect, static_cast<int32_t>(cursors.size()) - 1);
    EXPECT_EQ(end, text.GetCursorPosition(*generator, rect, 500));
    EXPECT_FLOAT_EQ(100.0f, first.x);

    // The second line: left of it its first slot, right of it its last.
    int32_t secondLineFirst = -1, secondLineLast = -1;
    for (int32_t i = 0; i < static_cast<int32_t>(cursors.size()); ++i) {
        if (cursors[i].y != cursors[0].y) {
            if (secondLineFirst < 0)
                secondLineFirst = i;
            secondLineLast = i;
        }
    }
    ASSERT_GT(secondLineFirst, 0);
    const float lineY = text.GetCursorPosition(*generator, rect, secondLineFirst).y + 10.0f;
    EXPECT_EQ(secondLineFirst, text.GetCursorIndex(*generator, rect, Vector2f(-500.0f, lineY)));
    EXPECT_EQ(secondLineLast, text.GetCursorIndex(*generator, rect, Vector2f(5000.0f, lineY)));
    const uint16_t units[] = {'a', 'b', 'c'};
    EXPECT_EQ(2, text.GetNumCharactersThatFitWithinWidth(*m_Static, units, 3, 0, 0, 17.0f));
}

TEST_F(TextMeshCacheTest, FlushedBySceneLoadsFontRebuildsAndDeviceResets)
{
    struct Case
    {
        const char* what;
        void (*flush)();
    };
    const Case cases[] = {
        {"a finished scene load", [] { GetEngineCallbacks().onSceneLoadFinished.Invoke(); }},
        {"a font texture rebuild", [] { Font::ResetAllFontTextures(); }},
        {"the device's text mesh flush", [] { GfxDeviceEvents::TextMeshFlush().Invoke(); }},
        {"the device's font reset", [] { GfxDeviceEvents::FontTextureReset().Invoke(); }},
        {"the interface's flush", [] { GetTextRenderingInterface()->FlushTextMeshGenerators(); }},
    };
    for (const Case& c : cases) {
        ASSERT_NE(nullptr, Get("Stage 1"));
        ASSERT_NE(nullptr, Get("Stage 2"));
        EXPECT_EQ(2u, TextMeshGenerator::GetCachedCount());
        c.flush();
        EXPECT_EQ(0u, TextMeshGenerator::GetCachedCount()) << c.what;
    }
}

} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngineGraphics,
                    .beforeEngine = &BeforeEngine,
                    .beforeCleanup = &BeforeCleanup,
                    .afterCleanup = &AfterCleanup});
