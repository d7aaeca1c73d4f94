// The typewriter on a UI text of a loaded level, the particle hooks bound through reflection,
// the pattern checks, and a UI text's mesh rebuilt at the will-render event through a mesh
// effect, laid out with DejaVu Sans.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/framework/core/HxUtility.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/tests/TestFonts.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace ServicesTests {

using Game::TypewriterText;
using HxLib::HxUtility;
using System::Collections::Generic::List;
using VorlaEngine::UI::BaseMeshEffect;
using VorlaEngine::UI::VertexHelper;

std::string U(Ref<System::String> s)
{
    return s ? tarnic_string_to_utf8(s.Get()) : std::string("<null>");
}

template <class F> System::Exception* Raised(F body)
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException();
    }
    return nullptr;
}

// A stand-in of the engine's particle system with the four single-system operations.
class FakeParticleSystem : public VorlaEngine::Component
{
    TARNIC_CLASS(FakeParticleSystem, VorlaEngine::Component)
    static inline std::vector<std::string> s_Calls;
    bool m_Playing;
    bool m_ChildPlaying;
    static bool Internal_PlaySingle(Ref<FakeParticleSystem> system)
    {
        s_Calls.push_back("play");
        system->m_Playing = true;
        return true;
    }
    static bool Internal_StopSingle(Ref<FakeParticleSystem> system)
    {
        s_Calls.push_back("stop");
        system->m_Playing = false;
        return true;
    }
    static bool Internal_IsAliveSingle(Ref<FakeParticleSystem> system)
    {
        s_Calls.push_back("alive");
        return system->m_Playing;
    }
    static bool Internal_ClearSingle(Ref<FakeParticleSystem>)
    {
        s_Calls.push_back("clear");
        return true;
    }
};

// Records the stream it is given, then drops every second quad.
class CountingEffect : public BaseMeshEffect
{
    TARNIC_CLASS(CountingEffect, BaseMeshEffect)
    static inline std::vector<int32_t> s_Counts;
    void ModifyMesh(Ref<VertexHelper> helper) override
    {
        // The graphic calls every modifier; a disabled one leaves the mesh alone.
        if (!IsActive())
            return;
        Ref<List<VorlaEngine::UIVertex>> stream = TarnicNew<List<VorlaEngine::UIVertex>>();
        helper->GetUIVertexStream(stream);
        s_Counts.push_back(stream->get_Count());
        Ref<List<VorlaEngine::UIVertex>> kept = TarnicNew<List<VorlaEngine::UIVertex>>();
        for (int32_t i = 0; i < stream->get_Count(); ++i) {
            if ((i / 6) % 2 == 0)
                kept->Add(stream->get_Item(i));
        }
        helper->Clear();
        helper->AddUIVertexTriangleStream(kept);
    }
};

Ref<System::Type> TypeOf(TarnicClass* klass)
{
    return static_cast<System::Type*>(ManagedClassGetSystemType(klass));
}

class Services : public LoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_Previous = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        SetGfxDevice(&m_Device);
        m_Caps = GetGraphicsCapabilities();
        GetGraphicsCapabilities().maxTextureSize = 4096;
        LoadedLevelTest::SetUp();
    }
    void TearDown() override
    {
        m_Text = nullptr;
        // The level's own managers (render settings and the rest) go with it.
        DestroyLevelManagers();
        LoadedLevelTest::TearDown();
        for (int32_t id : m_Made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroySingleObject(object);
        GetGraphicsCapabilities() = m_Caps;
        SetGfxDevice(m_Previous);
    }

    template <class T> T* Make(int32_t classID)
    {
        ::Object* object = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }

    Ref<VorlaEngine::Font> DejaVu()
    {
        auto* font = Make<TextRenderingPrivate::Font>(TextRenderingPrivate::Font::kClassID);
        font->SetName("Arial");
        TestFonts::MakeDejaVuSans(*font, *Make<Texture2D>(Texture2D::kClassID), 16);
        return TarnicCast<VorlaEngine::Font>(GetManagedWrapper(font));
    }

    template <class T> static T* Instance(::ScriptBehaviour* behaviour)
    {
        return dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance()));
    }

    // A loaded object with a UI text and a typewriter over it, the text set to `text`.
    Ref<TypewriterText> LoadTypewriter(const char* text)
    {
        std::vector<::ScriptBehaviour*> loaded =
            LoadLevel({VorlaEngine::UI::Text::StaticClass(), TypewriterText::StaticClass()}, true);
        EXPECT_EQ(2u, loaded.size());
        if (loaded.size() != 2)
            return nullptr;
        m_Text = Instance<VorlaEngine::UI::Text>(loaded[0]);
        m_Text->set_text(tarnic_string_new(text));
        Ref<TypewriterText> typewriter = Instance<TypewriterText>(loaded[1]);
        typewriter->Init();
        return typewriter;
    }

    std::string Shown() { return U(m_Text->get_text()); }

    GfxDeviceRecording m_Device;
    GfxDevice* m_Previous = nullptr;
    GraphicsCaps m_Caps;
    std::vector<int32_t> m_Made;
    Ref<VorlaEngine::UI::Text> m_Text;
};

TEST_F(Services, TypewriterRevealsOneCharacterAnIntervalAfterItsDelay)
{
    Ref<TypewriterText> typewriter = LoadTypewriter("abc");
    ASSERT_TRUE(typewriter);
    EXPECT_EQ(4, typewriter->GetLength());
    typewriter->Start(0.1f, 0.5f);
    EXPECT_FLOAT_EQ(0.4f, typewriter->GetDuration());
    for (int i = 0; i < 5; ++i) {
        typewriter->Update(0.1f);
        EXPECT_EQ("", Shown()) << i;
    }
    const std::string expected[] = {"a", "ab", "abc", std::string("abc\0", 4)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(typewriter->IsRunning()) << i;
        typewriter->Update(0.1f);
        EXPECT_EQ(expected[i], Shown()) << i;
    }

    // In intervals exact in binary the run ends as the last interval does, and half an
    // interval after the delay rounds to the even 0.
    typewriter->Start(0.125f, 0.5f);
    typewriter->Update(0.5625f);
    EXPECT_EQ("", Shown());
    typewriter->Update(0.0625f);
    EXPECT_EQ("a", Shown());
    typewriter->Update(0.375f);
    EXPECT_FALSE(typewriter->IsRunning());
    EXPECT_EQ(std::string("abc\0", 4), Shown());

    typewriter->Stop();
    typewriter->ShowCount(2);
    EXPECT_EQ("ab", Shown());
    EXPECT_FALSE(typewriter->IsRunning());

    // Erasing counts down from what is shown.
    typewriter->SetTextImmediate(tarnic_string_new("xyz"));
    EXPECT_EQ(std::string("xyz\0", 4), Shown());
    typewriter->SetTextImmediate(nullptr);
    typewriter->StartErase(0.1f, 0.0f);
    typewriter->Update(0.1f);
    EXPECT_EQ("xyz", Shown());
    typewriter->Update(0.1f);
    EXPECT_EQ("xy", Shown());
}

TEST_F(Services, TypewriterKeepsItsTextOnNullAndRefusesOverlongTexts)
{
    Ref<TypewriterText> typewriter = LoadTypewriter("hello");
    ASSERT_TRUE(typewriter);
    typewriter->Start(0.1f, 0.0f);
    typewriter->Update(0.2f);
    EXPECT_EQ("he", Shown());
    typewriter->SetText(nullptr);
    EXPECT_FALSE(typewriter->IsRunning());
    EXPECT_EQ("", Shown());
    EXPECT_EQ(6, typewriter->GetLength());
    typewriter->Start(0.1f, 0.0f);
    typewriter->Update(0.5f);
    EXPECT_EQ("hello", Shown());

    System::Exception* error = Raised([&] { typewriter->SetText(tarnic_string_new(std::string(550, 'x').c_str())); });
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(System::ArgumentOutOfRangeException::StaticClass(), error->GetClass());
    // The refused text leaves the earlier one whole.
    EXPECT_EQ(6, typewriter->GetLength());
    typewriter->SetTextImmediate(nullptr);
    EXPECT_EQ(std::string("hello\0", 6), Shown());
    typewriter->SetText(tarnic_string_new(std::string(549, 'y').c_str()));
    EXPECT_EQ(550, typewriter->GetLength());
}

TEST_F(Services, ParticleHooksBindTheSingleSystemOperations)
{
    HxUtility::Statics& s = HxUtility::GetStatics();
    // The engine's particle class, when it exists, offers the four operations.
    Ref<System::Type> engine = System::Type::GetType(tarnic_string_new(HxUtility::kParticleSystemType));
    HxUtility::BindParticleHooks();
    for (Ref<Game::GameCallback> hook : {s.PlayParticle, s.StopParticle, s.IsParticleAlive, s.ClearParticle})
        EXPECT_EQ(static_cast<bool>(engine), static_cast<bool>(hook));

    HxUtility::BindParticleHooksFrom(TypeOf(FakeParticleSystem::StaticClass()));
    ASSERT_TRUE(s.PlayParticle && s.StopParticle && s.IsParticleAlive && s.ClearParticle);
    FakeParticleSystem::s_Calls.clear();
    Ref<FakeParticleSystem> system = TarnicNew<FakeParticleSystem>();
    EXPECT_FALSE(s.IsParticleAlive->Invoke(system));
    EXPECT_TRUE(s.PlayParticle->Invoke(system));
    EXPECT_TRUE(system->m_Playing);
    EXPECT_FALSE(system->m_ChildPlaying);
    EXPECT_TRUE(s.IsParticleAlive->Invoke(system));
    EXPECT_TRUE(s.StopParticle->Invoke(system));
    EXPECT_TRUE(s.ClearParticle->Invoke(system));
    EXPECT_EQ((std::vector<std::string>{"alive", "play", "alive", "stop", "clear"}), FakeParticleSystem::s_Calls);

    // The declared engine calls have no native code.
    System::Exception* missing = Raised([&] { HxUtility::Internal_Play(system); });
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(System::MissingMethodException::StaticClass(), missing->GetClass());
    s.PlayParticle = s.StopParticle = s.IsParticleAlive = s.ClearParticle = nullptr;
}

TEST(PatternChecks, MatchOrEmptyGivesTheInputOrTheEmptyString)
{
    const struct
    {
        const char* input;
        bool name;
        bool digits;
    } cases[] = {
        {"Pilot_7", true, false},
        {"1234", true, true},
        {"", false, false},
        {"two words", false, false},
        {"abcdefghijklmnop", true, false},
        {"abcdefghijklmnopq", false, false},
        {"123456789", true, true},
        {"1234567890", true, false},
        {"12a", true, false},
        {"-5", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Ref<System::String> input = tarnic_string_new(c.input);
        Ref<System::String> name = HxUtility::MatchOrEmpty(input);
        Ref<System::String> digits = HxUtility::MatchDigitsOrEmpty(input);
        ASSERT_TRUE(name);
        ASSERT_TRUE(digits);
        EXPECT_EQ(c.name ? c.input : "", U(name));
        EXPECT_EQ(c.digits ? c.input : "", U(digits));
    }
}

TEST(VertexHelper, QuadsAndTriangleStreamsRoundTrip)
{
    Ref<VertexHelper> helper = TarnicNew<VertexHelper>();
    Ref<Array<VorlaEngine::UIVertex>> corners = Array<VorlaEngine::UIVertex>::New(4);
    for (int32_t i = 0; i < 4; ++i)
        corners[i].position = VorlaEngine::Vector3(static_cast<float>(i), 0.0f, 0.0f);
    helper->AddQuad(corners);
    EXPECT_EQ(4, helper->get_vertexCount());
    EXPECT_EQ(6, helper->get_indexCount());
    Ref<List<VorlaEngine::UIVertex>> stream = TarnicNew<List<VorlaEngine::UIVertex>>();
    helper->GetUIVertexStream(stream);
    ASSERT_EQ(6, stream->get_Count());
    const float order[] = {0, 1, 2, 2, 3, 0};
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], stream->get_Item(i).position.x) << i;

    // Refilled from the stream: the same triangles, one vertex per record.
    helper->Clear();
    EXPECT_EQ(0, helper->get_vertexCount());
    helper->AddUIVertexTriangleStream(stream);
    EXPECT_EQ(6, helper->get_vertexCount());
    EXPECT_EQ(6, helper->get_indexCount());
    Ref<List<VorlaEngine::UIVertex>> again = TarnicNew<List<VorlaEngine::UIVertex>>();
    helper->GetUIVertexStream(again);
    ASSERT_EQ(6, again->get_Count());
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(order[i], again->get_Item(i).position.x) << i;

    // A short quad adds the vertices it has, then fails on the missing one.
    System::Exception* shortQuad = Raised([&] { helper->AddQuad(Array<VorlaEngine::UIVertex>::New(3)); });
    ASSERT_NE(nullptr, shortQuad);
    EXPECT_EQ(System::IndexOutOfRangeException::StaticClass(), shortQuad->GetClass());
    EXPECT_EQ(9, helper->get_vertexCount());
    helper->AddUIVertexTriangleStream(nullptr);
    EXPECT_EQ(9, helper->get_vertexCount());
}

// The canvases' own will-render event drives the rebuild: the graphic subscribed itself, once.
TEST_F(Services, TextRebuiltAtTheWillRenderEventPassesItsQuadsThroughMeshEffects)
{
    std::vector<::ScriptBehaviour*> loaded =
        LoadLevel({VorlaEngine::UI::Text::StaticClass(), CountingEffect::StaticClass()}, true);
    ASSERT_EQ(2u, loaded.size());
    Ref<VorlaEngine::UI::Text> text = Instance<VorlaEngine::UI::Text>(loaded[0]);
    Ref<CountingEffect> effect = Instance<CountingEffect>(loaded[1]);
    EXPECT_EQ(text.Get(), effect->get_graphic().Get());
    text->set_font(DejaVu());
    text->set_fontSize(16);
    text->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
    text->set_text(tarnic_string_new("ab"));
    EXPECT_TRUE(text->IsVerticesDirty());

    CountingEffect::s_Counts.clear();
    VorlaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(std::vector<int32_t>{12}, CountingEffect::s_Counts);
    EXPECT_FALSE(text->IsVerticesDirty());
    ASSERT_TRUE(text->GetLastMesh());
    EXPECT_EQ(6, text->GetLastMesh()->get_Count());
    EXPECT_GT(text->get_preferredWidth(), 0.0f);

    // Nothing dirty, nothing rebuilt; the same string marks nothing.
    text->set_text(tarnic_string_new("ab"));
    VorlaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(1u, CountingEffect::s_Counts.size());

    // A disabled effect leaves the mesh alone (and its switch marks the graphic).
    effect->set_enabled(false);
    text->set_text(tarnic_string_new("a b"));
    VorlaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(1u, CountingEffect::s_Counts.size());
    // Three characters, the space's quad among them.
    EXPECT_EQ(18, text->GetLastMesh()->get_Count());

    // A destroyed graphic queued for a rebuild is skipped.
    text->set_text(tarnic_string_new("abc"));
    DestroyObjectImmediate(loaded[0]);
    VorlaEngine::Canvas::SendWillRenderCanvases();
    EXPECT_EQ(1u, CountingEffect::s_Counts.size());
}

} // namespace ServicesTests

using ServicesTests::CountingEffect;
using ServicesTests::FakeParticleSystem;

TARNIC_DEFINE_CLASS(ServicesTests::FakeParticleSystem, "ServicesTests", "FakeParticleSystem",
                    [](TarnicClassBuilder& b) {
                        TARNIC_METHOD(b, FakeParticleSystem, Internal_PlaySingle);
                        TARNIC_METHOD(b, FakeParticleSystem, Internal_StopSingle);
                        TARNIC_METHOD(b, FakeParticleSystem, Internal_IsAliveSingle);
                        TARNIC_METHOD(b, FakeParticleSystem, Internal_ClearSingle);
                    })
TARNIC_DEFINE_CLASS(ServicesTests::CountingEffect, "ServicesTests", "CountingEffect",
                    [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, CountingEffect, ModifyMesh); })
