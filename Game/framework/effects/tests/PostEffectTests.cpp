// The in-game control's timed screen effects: each made by Init from its shader, driven by
// its triggers and its per-frame Update, with its material's values read back; and the
// effects drawn by the camera on Mesa while they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "Game/framework/effects/CurveColorAnimator.h"
#include "Game/framework/effects/EffectProperties.h"
#include "Game/framework/effects/EffectShaderNames.h"
#include "Game/framework/effects/PostEffectA.h"
#include "Game/framework/effects/PostEffectB.h"
#include "Game/framework/effects/PostEffectC.h"
#include "Game/framework/effects/PostEffectD.h"
#include "Game/framework/effects/PostEffectE.h"
#include "Game/framework/effects/PostEffectF.h"
#include "Game/framework/effects/tests/EffectsOnMesa.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/shaders/materials/Material.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace {

using EffectTests::EffectsOnMesa;
using VorlaEngine::Color;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

int gCallbacks = 0;
void CountCallback()
{
    ++gCallbacks;
}

std::string ExceptionOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    return std::string();
}

class PostEffects : public EffectsOnMesa
{
protected:
    void TearDown() override
    {
        // The materials and textures the effects made are hidden from the scene: they go
        // with the effects' Release, here at once.
        for (Ref<Game::PostEffect> effect : m_Effects) {
            if (effect->m_Material)
                m_Made.push_back(effect->m_Material->GetInstanceID());
            auto* ring = dynamic_cast<Game::PostEffectF*>(effect.Get());
            if (ring != nullptr && ring->m_ProfileTexture)
                m_Made.push_back(ring->m_ProfileTexture->GetInstanceID());
        }
        m_Effects.clear();
        EffectsOnMesa::TearDown();
    }
    // An effect on an object of its own with the shader of that name, started by the engine.
    template <class T> Ref<T> Make(const char* shader) { return AddEffect<T>(MakeObject(shader), shader); }
    template <class T> Ref<T> AddEffect(const Ref<VorlaEngine::GameObject>& object, const char* shader)
    {
        Ref<T> effect = AddTo<T>(object);
        effect->m_Shader = EffectShader(shader);
        m_Effects.push_back(Ref<Game::PostEffect>(effect.Get()));
        return effect;
    }
    std::vector<Ref<Game::PostEffect>> m_Effects;
    static ::Material* Native(Ref<VorlaEngine::Material> material)
    {
        return dynamic_cast<::Material*>(::Object::IDToPointer(material->GetInstanceID()));
    }
    static int32_t Id(const char* name) { return VorlaEngine::Shader::PropertyToID(tarnic_string_new(name)); }
    static float FloatOf(Ref<VorlaEngine::Material> material, const char* name)
    {
        return Native(material)->GetFloat(Id(name));
    }
    static Color VectorOf(Ref<VorlaEngine::Material> material, const char* name)
    {
        return material->GetColor(Id(name));
    }
};

TEST_F(PostEffects, EngineStartTurnsEachEffectOffAndInitMakesItsMaterialOff)
{
    Ref<Game::PostEffectA> a = Make<Game::PostEffectA>("Vorla/Effects/PostEffectA");
    Ref<Game::PostEffectB> b = Make<Game::PostEffectB>("Vorla/Effects/PostEffectB");
    Ref<Game::PostEffectF> f = Make<Game::PostEffectF>("Vorla/Effects/PostEffectF");
    Frame();
    EXPECT_FALSE(a->get_enabled());
    a->set_enabled(true);
    a->Init();
    b->Init();
    f->Init();
    for (Ref<Game::PostEffect> effect :
         {Ref<Game::PostEffect>(a), Ref<Game::PostEffect>(b), Ref<Game::PostEffect>(f)}) {
        EXPECT_FALSE(effect->get_enabled());
        ASSERT_TRUE(effect->m_Material);
        EXPECT_EQ(52, effect->m_Material->get_hideFlags());
    }
    EXPECT_FLOAT_EQ(0.5625f, FloatOf(b->m_Material, "_VorlaAspect"));

    a->Release();
    EXPECT_FALSE(a->m_Material);
    f->Release();
    EXPECT_FALSE(f->m_Material || f->m_ProfileTexture);
}

TEST_F(PostEffects, TriggersBeforeInitRaiseTheNullReferenceError)
{
    Ref<Game::PostEffectA> a = Make<Game::PostEffectA>("Vorla/Effects/PostEffectA");
    Ref<Game::PostEffectB> b = Make<Game::PostEffectB>("Vorla/Effects/PostEffectB");
    Ref<Game::PostEffectC> c = Make<Game::PostEffectC>("Vorla/Effects/PostEffectC");
    Ref<Game::PostEffectD> d = Make<Game::PostEffectD>("Vorla/Effects/PostEffectD");
    Ref<Game::PostEffectE> e = Make<Game::PostEffectE>("Vorla/Effects/PostEffectE");
    const std::function<void()> triggers[] = {
        [&] { a->Begin(1, 0.5f); },
        [&] { b->Begin(Vector3(0.5f, 0.5f, 0)); },
        [&] { c->Begin(0, 0); },
        [&] { d->Begin(Vector3(0.5f, 0.5f, 0), 0.2f); },
        [&] { e->SetColor(Color(1, 0, 0, 1)); },
    };
    for (const auto& trigger : triggers)
        EXPECT_EQ("System.NullReferenceException", ExceptionOf(trigger));
}

TEST_F(PostEffects, TimelinesOfTheTimedEffects)
{
    const float dt = 0.02f;
    auto run = [&](auto& effect, float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += dt)
            effect->Update(dt);
    };

    // A: the strength shown at once, faded by InQuint, off after its duration.
    Ref<Game::PostEffectA> a = Make<Game::PostEffectA>("Vorla/Effects/PostEffectA");
    a->Init();
    a->Begin(0.2f, 0.8f);
    EXPECT_TRUE(a->get_enabled());
    EXPECT_FLOAT_EQ(0.8f, FloatOf(a->m_Material, "_VorlaStrength"));
    a->Update(0.1f);
    EXPECT_FLOAT_EQ(Game::Easing::InQuint(0.8f, 0, 0.5f), FloatOf(a->m_Material, "_VorlaStrength"));
    a->Update(0.1f);
    EXPECT_FALSE(a->get_enabled());
    a->Begin(0.2f, 0.8f);
    a->Stop();
    EXPECT_FALSE(a->get_enabled());

    // B: in over 0.24 s, held, out over 0.24 s; the callback runs once as it ends.
    Ref<Game::PostEffectB> b = Make<Game::PostEffectB>("Vorla/Effects/PostEffectB");
    b->Init();
    b->Begin(Vector3(1, 0.25f, 0));
    EXPECT_FLOAT_EQ((1 - 0.5f) * 0.5625f + 0.5f, VectorOf(b->m_Material, Game::kVorlaCenter).r);
    b->Update(0.12f);
    EXPECT_FLOAT_EQ(0.0625f, b->m_InValue);
    EXPECT_FLOAT_EQ(0.0625f, FloatOf(b->m_Material, "_VorlaInValue"));
    b->Update(0.12f);
    EXPECT_FLOAT_EQ(1, b->GetValue());
    run(b, 1.0f);
    EXPECT_FLOAT_EQ(1, b->GetValue()) << "held until End";
    gCallbacks = 0;
    b->End(TarnicNewStaticDelegate<Game::PostEffectB::Callback, &CountCallback>(), Vector3(0.5f, 0.5f, 0));
    b->Update(0.12f);
    EXPECT_FLOAT_EQ(1 - 0.0625f, b->GetValue());
    EXPECT_TRUE(b->get_enabled());
    b->Update(0.12f);
    EXPECT_EQ(1, gCallbacks);
    EXPECT_FALSE(b->get_enabled());
    EXPECT_EQ(0, b->GetValue());
    b->set_enabled(true);
    run(b, 0.5f);
    EXPECT_EQ(1, gCallbacks) << "the callback runs once";
    b->Stop();
    EXPECT_FLOAT_EQ(1, FloatOf(b->m_Material, "_VorlaEndValue"));

    // C: the level table's last entry for levels above it; held modes stay at full.
    Ref<Game::PostEffectC> c = Make<Game::PostEffectC>("Vorla/Effects/PostEffectC");
    c->Init();
    struct LevelCase
    {
        int32_t level;
        float value;
    };
    for (const LevelCase& level : {LevelCase{0, 0.35f}, LevelCase{1, 0.3f}, LevelCase{5, 0.2f}, LevelCase{-3, 0.35f}}) {
        c->Begin(1, level.level);
        EXPECT_FLOAT_EQ(level.value, FloatOf(c->m_Material, "_VorlaLevel")) << level.level;
    }
    for (int32_t mode : {1, 2, 3}) {
        c->Begin(mode, 0);
        run(c, 2.0f);
        EXPECT_TRUE(c->get_enabled()) << mode;
        EXPECT_FLOAT_EQ(1, c->GetValue()) << mode;
        EXPECT_FLOAT_EQ(1, FloatOf(c->m_Material, Game::kVorlaEffectValue)) << mode;
    }
    c->Stop();
    EXPECT_FALSE(c->get_enabled());
    for (int round = 0; round < 2; ++round) {
        // A second flash holds its full time after the first ran out.
        c->Begin(0, 0);
        c->Update(0.1f - 1e-3f);
        EXPECT_FLOAT_EQ(1, c->GetValue());
        c->Update(0.15f + 1e-3f);
        EXPECT_NEAR(Game::Easing::InQuad(1, 0, 0.5f), c->GetValue(), 1e-5f);
        EXPECT_NEAR(c->GetValue(), FloatOf(c->m_Material, Game::kVorlaEffectValue), 1e-6f);
        EXPECT_TRUE(c->get_enabled());
        c->Update(0.15f);
        EXPECT_FALSE(c->get_enabled()) << "off 0.4 s after Begin";
    }

    // D: up over 0.1 s, down over the duration, then off.
    Ref<Game::PostEffectD> d = Make<Game::PostEffectD>("Vorla/Effects/PostEffectD");
    d->Init();
    EXPECT_FLOAT_EQ(0.5f, VectorOf(d->m_Material, "_VorlaRippleCenter").r);
    d->Begin(Vector3(0.25f, 0.75f, 0), 0.3f);
    d->Update(0.05f);
    EXPECT_FLOAT_EQ(Game::Easing::InQuad(0, 1, 0.5f), d->m_Value);
    EXPECT_FLOAT_EQ(0.01f * d->m_Value, VectorOf(d->m_Material, "_VorlaRippleStrength").r);
    d->Update(0.05f + 0.15f);
    EXPECT_NEAR(Game::Easing::OutQuad(1, 0, 0.5f), d->m_Value, 1e-5f);
    d->Update(0.15f - 1e-3f);
    EXPECT_TRUE(d->get_enabled());
    d->Update(2e-3f);
    EXPECT_FALSE(d->get_enabled()) << "off 0.1 s plus the duration after Begin";
    d->Set(Vector3(0.5f, 0.5f, 0), 0.5f, 0.04f);
    EXPECT_FALSE(d->get_enabled()) << "Set leaves the enabled state";
    EXPECT_FLOAT_EQ(0.02f, VectorOf(d->m_Material, "_VorlaRippleStrength").g);
    d->Stop();
    EXPECT_EQ(0, d->m_Value) << "the stage reset clears the ripple's value";

    // F: the ring's progress from 0.066668 past 1 after about 0.93 s.
    Ref<Game::PostEffectF> f = Make<Game::PostEffectF>("Vorla/Effects/PostEffectF");
    f->Init();
    EXPECT_FLOAT_EQ(0.28125f, VectorOf(f->m_Material, Game::kVorlaCenter).r);
    f->Begin(Vector3(1, 0.5f, 0));
    EXPECT_FLOAT_EQ(0.5625f, f->m_Ring.x);
    f->Update(0.92f);
    EXPECT_TRUE(f->get_enabled());
    EXPECT_NEAR(0.986668f, VectorOf(f->m_Material, Game::kVorlaCenter).b, 1e-5f);
    f->Update(0.02f);
    EXPECT_FALSE(f->get_enabled());
    f->Release();
}

TEST_F(PostEffects, TheFlashStartsOnItselfFadesItsAlphaAndResetsOff)
{
    // The prefab's material is copied, so releasing the effect leaves the prefab's intact.
    Ref<Game::CurveColorAnimator> flash = Make<Game::CurveColorAnimator>("Vorla/Effects/PostEffectA");
    Ref<VorlaEngine::Material> authored = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/PostEffectA"));
    m_Made.push_back(authored->GetInstanceID());
    flash->m_Material = authored;
    flash->m_FlashColor = Color(1, 0.5f, 0.25f, 0.8f);
    flash->m_Duration = 0.2f;
    Frame();
    flash->Init();
    EXPECT_FALSE(flash->get_enabled());
    ASSERT_TRUE(flash->m_Material);
    EXPECT_NE(authored.Get(), flash->m_Material.Get());

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        flash->Begin(Vector3(0.25f, 0.75f, 0));
        EXPECT_TRUE(flash->get_enabled());
        EXPECT_FLOAT_EQ(0.8f, VectorOf(flash->m_Material, "_Color").a);
        EXPECT_FLOAT_EQ(0.75f, VectorOf(flash->m_Material, Game::kVorlaCenter).g);
        flash->Update(0.1f);
        EXPECT_FLOAT_EQ(Game::Easing::OutQuad(0.8f, 0, 0.5f), VectorOf(flash->m_Material, "_Color").a);
        EXPECT_FLOAT_EQ(0.5f, VectorOf(flash->m_Material, "_Color").g);
        if (round == 0) {
            flash->Update(0.1f);
            EXPECT_FALSE(flash->get_enabled()) << "off at its duration";
        } else {
            flash->Stop();
            EXPECT_FALSE(flash->get_enabled());
            flash->Update(0.05f);
            EXPECT_FALSE(flash->get_enabled()) << "a stopped flash stays off";
        }
    }
    flash->Release();
    EXPECT_TRUE(authored);
}

TEST_F(PostEffects, RingProfileIsTheCurveAcross512Columns)
{
    Ref<Game::PostEffectF> f = Make<Game::PostEffectF>("Vorla/Effects/PostEffectF");
    struct Sample
    {
        float time;
        float value;
    };
    // The keys themselves, between keys a smooth step (all tangents 0), the ends held.
    const Sample samples[] = {{0, 0.5f},     {0.025f, 0},  {0.05f, 0.85f}, {0.2f, 0.25f},   {0.125f, 0.55f},
                              {0.99f, 0.5f}, {1.5f, 0.5f}, {-1, 0.5f},     {0.0125f, 0.25f}};
    for (const Sample& s : samples)
        EXPECT_NEAR(s.value, Game::PostEffectF::EvaluateCurve(f->m_Curve, s.time), 1e-5f) << s.time;
    EXPECT_EQ(0, Game::PostEffectF::EvaluateCurve(nullptr, 0.5f));

    Ref<Array<Color>> pixels = f->MakeProfilePixels();
    ASSERT_EQ(512 * 8, pixels->get_Length());
    for (int32_t i : {0, 13, 26, 100, 256, 511}) {
        const float v = Game::PostEffectF::EvaluateCurve(f->m_Curve, i / 512.0f);
        for (int32_t row : {0, 7})
            EXPECT_FLOAT_EQ(v, pixels[row * 512 + i].a) << i;
    }
    f->Init();
    ASSERT_TRUE(f->m_ProfileTexture);
    EXPECT_EQ(512, f->m_ProfileTexture->get_width());
    EXPECT_EQ(8, f->m_ProfileTexture->get_height());
    EXPECT_EQ(f->m_ProfileTexture.Get(), f->m_Material->GetTexture(tarnic_string_new("_VorlaProfileTex")).Get());
    f->Release();
}

TEST_F(PostEffects, OverlayResetShowsTheDefaultsAndKeepsTheCurrentValues)
{
    Ref<VorlaEngine::GameObject> eye = MakeSquareScene();
    Ref<Game::PostEffectE> e = AddTo<Game::PostEffectE>(eye);
    e->m_Material = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/PostEffectE"));
    m_Made.push_back(e->m_Material->GetInstanceID());
    e->Init();
    auto* camera =
        dynamic_cast<::Camera*>(::Object::IDToPointer(eye->GetComponent<VorlaEngine::Camera>()->GetInstanceID()));
    ASSERT_NE(nullptr, camera);
    EXPECT_EQ(2u, camera->GetDepthTextureMode());
    EXPECT_FLOAT_EQ(0.65f, e->GetValue());
    EXPECT_EQ(Color(0, 0, 0, 1), e->GetColor());
    e->SetColor(Color(1, 0, 0, 1));
    e->SetValue(0.25f);
    EXPECT_EQ(Color(1, 0, 0, 1), VectorOf(e->m_Material, Game::kVorlaTint));
    EXPECT_FLOAT_EQ(0.25f, FloatOf(e->m_Material, "_VorlaOverlayValue"));
    e->Reset();
    EXPECT_EQ(Color(0, 0, 0, 1), VectorOf(e->m_Material, Game::kVorlaTint));
    EXPECT_FLOAT_EQ(0.65f, FloatOf(e->m_Material, "_VorlaOverlayValue"));
    EXPECT_EQ(Color(1, 0, 0, 1), e->GetColor()) << "the current colour is kept";
    EXPECT_FLOAT_EQ(0.25f, e->GetValue());
}

TEST_F(PostEffects, RunningEffectsDrawOverTheCameraImage)
{
    // The overlay adds red over everything at full value, then the plain copy without it.
    Ref<Game::PostEffectE> e;
    RunInFrame([&] {
        Ref<VorlaEngine::GameObject> eye = MakeSquareScene();
        e = AddTo<Game::PostEffectE>(eye);
        e->m_Material = TarnicNew<VorlaEngine::Material>(EffectShader("Vorla/Effects/PostEffectE"));
        m_Made.push_back(e->m_Material->GetInstanceID());
        e->Init();
        e->SetColor(Color(1, 0, 0, 1));
        e->SetValue(1);
        eye->SetActive(true);
    });
    Frame();
    std::vector<uint8_t> pixels = Mesa().ReadAll();
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(pixels, 32, 32)) << "white stays white";
    EXPECT_EQ((std::vector<int>{255, 0, 0, 255}), Pixel(pixels, 2, 2));
    e->m_UseMaterial = false;
    Frame();
    pixels = Mesa().ReadAll();
    EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(pixels, 32, 32));
    EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(pixels, 2, 2));

    // A full flash turns the black background toward white while it runs; once faded and
    // off, the camera draws the plain image again.
    Ref<Game::PostEffectC> c = AddTo<Game::PostEffectC>(e->get_gameObject());
    c->m_Shader = EffectShader("Vorla/Effects/PostEffectC");
    m_Effects.push_back(Ref<Game::PostEffect>(c.Get()));
    Frame();
    c->Init();
    c->Begin(1, 2);
    Frame();
    EXPECT_EQ(204, Pixel(Mesa().ReadAll(), 2, 2)[0]) << "white by 1 - 0.2";
    c->Stop();
    Frame();
    EXPECT_EQ(0, Pixel(Mesa().ReadAll(), 2, 2)[0]);
}

} // namespace

namespace {

// The pixels of two images that differ, with the largest channel difference.
struct Difference
{
    int pixels = 0;
    int largest = 0;
};

Difference Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    Difference d;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
        int most = 0;
        for (size_t k = 0; k < 3; ++k)
            most = std::max(most, std::abs(int(a[i + k]) - int(b[i + k])));
        d.pixels += most > 0 ? 1 : 0;
        d.largest = std::max(d.largest, most);
    }
    return d;
}

} // namespace

// The camera effects of the in-game view, each on the camera of the white square: while off
// (and the overlay at its defaults) the camera draws the plain image; each one switched on
// by its trigger changes the image as it should, and the plain image comes back once it is
// stopped.
TEST_F(PostEffects, EachViewEffectChangesTheCameraImageOnlyWhileOn)
{
    Ref<VorlaEngine::GameObject> eye;
    RunInFrame([&] {
        eye = MakeSquareScene();
        eye->SetActive(true);
    });
    Frame();
    const std::vector<uint8_t> plain = Mesa().ReadAll();
    ASSERT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(plain, 32, 32));
    ASSERT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(plain, 2, 2));

    Ref<Game::PostEffectE> overlay = AddEffect<Game::PostEffectE>(eye, "Vorla/Effects/PostEffectE");
    Ref<Game::PostEffectF> ring = AddEffect<Game::PostEffectF>(eye, "Vorla/Effects/PostEffectF");
    Ref<Game::PostEffectB> point = AddEffect<Game::PostEffectB>(eye, "Vorla/Effects/PostEffectB");
    Ref<Game::CurveColorAnimator> flash = AddEffect<Game::CurveColorAnimator>(eye, "Vorla/Effects/Flash");
    Ref<Game::PostEffectD> wave = AddEffect<Game::PostEffectD>(eye, "Vorla/Effects/PostEffectD");
    Ref<Game::PostEffectA> curve = AddEffect<Game::PostEffectA>(eye, "Vorla/Effects/PostEffectA");
    Frame();
    overlay->Init();
    ring->Init();
    point->Init();
    flash->Init();
    wave->Init();
    curve->Init();
    Frame();
    EXPECT_TRUE(overlay->get_enabled()) << "the overlay stays on";
    {
        const Difference d = Compare(plain, Mesa().ReadAll());
        EXPECT_EQ(0, d.pixels) << "the overlay at its defaults and the effects off leave the image as it is";
    }

    const Vector3 centre(0.5f, 0.5f, 0);
    struct Case
    {
        const char* name;
        std::function<void()> start;
        std::function<void(const std::vector<uint8_t>&)> check;
        std::function<void()> stop;
    };
    const Case cases[] = {
        {"overlay colour added by its value",
         [&] {
             overlay->SetColor(Color(1, 0, 0, 1));
             overlay->SetValue(0.5f);
         },
         [&](const std::vector<uint8_t>& image) {
             EXPECT_EQ((std::vector<int>{128, 0, 0, 255}), Pixel(image, 2, 2));
             EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(image, 32, 32));
         },
         [&] { overlay->SetColor(overlay->m_DefaultColor); }},
        {"ring from the centre, grown over the square's middle",
         [&] {
             ring->Begin(centre);
             ring->Update(0.1f);
         },
         [&](const std::vector<uint8_t>& image) {
             const Difference d = Compare(plain, image);
             EXPECT_GT(d.pixels, 0);
             EXPECT_EQ(Pixel(plain, 2, 2), Pixel(image, 2, 2)) << "outside the ring";
         },
         [&] { ring->set_enabled(false); }},
        {"point effect inverts a disc",
         [&] {
             point->Begin(centre);
             point->Update(0.24f);
         },
         [&](const std::vector<uint8_t>& image) {
             EXPECT_EQ((std::vector<int>{0, 0, 0, 255}), Pixel(image, 32, 32));
             EXPECT_EQ((std::vector<int>{255, 255, 255, 255}), Pixel(image, 20, 32));
         },
         [&] { point->Stop(); }},
        {"flash toward its colour",
         [&] {
             flash->m_FlashColor = Color(0, 0, 1, 1);
             flash->Begin(centre);
         },
         [&](const std::vector<uint8_t>& image) {
             EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(image, 2, 2));
             EXPECT_EQ((std::vector<int>{0, 0, 255, 255}), Pixel(image, 32, 32));
         },
         [&] { flash->Stop(); }},
        {"wave bends the square's edges, not its centre",
         [&] {
             wave->Set(centre, 1, 0.05f);
             wave->set_enabled(true);
         },
         [&](const std::vector<uint8_t>& image) {
             EXPECT_GT(Compare(plain, image).pixels, 0);
             EXPECT_EQ(Pixel(plain, 32, 32), Pixel(image, 32, 32));
         },
         [&] { wave->Stop(); }},
        {"curve brightens by its strength", [&] { curve->Begin(1, 0.2f); },
         [&](const std::vector<uint8_t>& image) {
             EXPECT_EQ((std::vector<int>{51, 51, 51, 255}), Pixel(image, 2, 2));
         },
         [&] { curve->Update(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        Frame();
        c.check(Mesa().ReadAll());
        c.stop();
        Frame();
        EXPECT_EQ(0, Compare(plain, Mesa().ReadAll()).pixels) << "plain again once stopped";
    }
}
