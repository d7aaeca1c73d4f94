// The flip-books, the craft animator, the sprite fader and the ground shadow on live scene
// objects with real sprite renderers, advanced by their owner's frame times.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/tests/PresentationFixture.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Game/framework/sprites/SpriteFader.h"
#include "Game/framework/sprites/SpriteFlipbook.h"
#include "Game/framework/sprites/SpriteSwitcher.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace {

using Game::FrameworkServices;
using Game::InGame::InGameSystem;
using VorlaEngine::Color32;
using VorlaEngine::Sprite;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

const float kTick = 0.016667f;

class SpriteAnimation : public PresentationTest
{
protected:
    Ref<Array<Ref<Sprite>>> Sprites(int32_t count)
    {
        Ref<Array<Ref<Sprite>>> sprites = Array<Ref<Sprite>>::New(count);
        for (int32_t i = 0; i < count; ++i)
            sprites[i] = SolidSprite(Color32(static_cast<uint8_t>(10 * i), 0, 0, 255), 2, 2);
        return sprites;
    }

    // The index of the renderer's sprite in the list, -1 when it shows none of them.
    static int32_t IndexOf(Ref<SpriteRenderer> renderer, Ref<Array<Ref<Sprite>>> sprites)
    {
        for (int32_t i = 0; i < sprites->GetLength(); ++i) {
            if (renderer->get_sprite().Get() == sprites[i].Get())
                return i;
        }
        return -1;
    }

    template <class T> Ref<T> WithRenderer()
    {
        Ref<T> component = Script<T>();
        component->get_gameObject()->template AddComponent<SpriteRenderer>();
        return component;
    }
};

} // namespace

TEST_F(SpriteAnimation, FlipbookHoldsEachSpriteForItsDisplayFrames)
{
    const int32_t savedRate = VorlaEngine::Application::get_targetFrameRate();
    // At 30 frames a second, 4 frames a sprite hold it 0.1333 s: 8 updates of 1/60 s.
    VorlaEngine::Application::set_targetFrameRate(30);
    Ref<Game::SpriteFlipbook> book = WithRenderer<Game::SpriteFlipbook>();
    book->m_Sprites = Sprites(3);
    book->m_Loop = true;
    book->Init();
    EXPECT_NEAR(0.13333f, book->m_SpriteDuration, 1e-5f);
    book->Play();
    EXPECT_TRUE(book->Update(kTick));
    EXPECT_EQ(0, IndexOf(book->GetRenderer(), book->m_Sprites));
    for (int i = 0; i < 7; ++i)
        EXPECT_TRUE(book->Update(kTick));
    EXPECT_EQ(0, IndexOf(book->GetRenderer(), book->m_Sprites));
    EXPECT_TRUE(book->Update(kTick));
    EXPECT_EQ(1, IndexOf(book->GetRenderer(), book->m_Sprites));

    // At 60, one frame a sprite, not looping: 0, 1, 2 on three updates, the third ends it.
    VorlaEngine::Application::set_targetFrameRate(60);
    Ref<Game::SpriteFlipbook> once = WithRenderer<Game::SpriteFlipbook>();
    once->m_Sprites = Sprites(3);
    once->m_FramesPerSprite = 1;
    once->Init();
    EXPECT_EQ(once->m_Sprites[0].Get(), once->GetFirstSprite().Get());
    once->Play();
    std::vector<int32_t> shown;
    std::vector<bool> results;
    for (int i = 0; i < 3; ++i) {
        results.push_back(once->Update(1.0f / 60.0f));
        shown.push_back(IndexOf(once->GetRenderer(), once->m_Sprites));
    }
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2}), shown);
    EXPECT_EQ((std::vector<bool>{true, true, false}), results);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(2, once->GetIndex());
    EXPECT_FALSE(once->Update(1.0f));

    // No target rate (-1): a tick a frame, not a negative time.
    VorlaEngine::Application::set_targetFrameRate(-1);
    once->Init();
    EXPECT_FLOAT_EQ(kTick, once->m_SpriteDuration);
    VorlaEngine::Application::set_targetFrameRate(savedRate);
}

TEST_F(SpriteAnimation, SwitcherPlaysForwardsBackwardsAndHidesAtTheEnd)
{
    // One sprite: nothing plays.
    Ref<Game::SpriteSwitcher> single = WithRenderer<Game::SpriteSwitcher>();
    single->m_Sprites = Sprites(1);
    single->Init();
    single->Play();
    EXPECT_FALSE(single->IsPlaying());
    EXPECT_FALSE(single->Update(1.0f));

    // Reverse, 4 sprites, interval 2: 3 at Play, then 2, 1, 0 each 2 ticks apart, then the
    // end keeps 0 and answers false.
    Ref<Game::SpriteSwitcher> back = WithRenderer<Game::SpriteSwitcher>();
    back->m_Sprites = Sprites(4);
    back->m_Reverse = true;
    back->m_Interval = 2;
    back->m_HideAtEnd = true;
    back->Init();
    back->Play();
    std::vector<int32_t> shown = {IndexOf(back->GetRenderer(), back->m_Sprites)};
    std::vector<bool> results;
    for (int i = 0; i < 8; ++i) {
        results.push_back(back->Update(kTick));
        if (i % 2 == 1)
            shown.push_back(IndexOf(back->GetRenderer(), back->m_Sprites));
    }
    EXPECT_EQ((std::vector<int32_t>{3, 2, 1, 0, 0}), shown);
    EXPECT_EQ((std::vector<bool>{true, true, true, true, true, true, true, false}), results);
    EXPECT_FALSE(back->GetRenderer()->get_enabled()) << "hidden at the end";
    back->Play();
    EXPECT_TRUE(back->IsPlaying());
    EXPECT_FALSE(back->GetRenderer()->get_enabled()) << "Play leaves it hidden";
    back->SetFrame(2);
    EXPECT_EQ(2, IndexOf(back->GetRenderer(), back->m_Sprites));
    back->Stop();
    EXPECT_EQ(0, IndexOf(back->GetRenderer(), back->m_Sprites));
    EXPECT_FALSE(back->IsPlaying());
}

TEST_F(SpriteAnimation, AnimatorTimingSteeringAndRoll)
{
    Ref<Game::SpriteAnimator> animator = WithRenderer<Game::SpriteAnimator>();
    for (int32_t c = 0; c < Game::SpriteAnimator::kClipCount; ++c) {
        Game::ANIM_PARAM& clip = animator->m_Clips[c];
        clip.loop = c == Game::SpriteAnimator::kLevel;
        clip.interval = 3;
        clip.frameCount = c == Game::SpriteAnimator::kRoll ? 12 : 3;
        clip.sprites = Sprites(clip.frameCount);
    }
    animator->Reset();
    EXPECT_FALSE(animator->Update(Vector3(0, 0, 0), kTick)) << "not playing";
    animator->Play();

    // Interval 3: the first frame 4 ticks, the others 3.
    std::vector<int32_t> frames;
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(animator->Update(Vector3(0, 0, 0), kTick));
        frames.push_back(animator->GetFrame());
    }
    EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 1, 1, 1, 2, 2, 2, 0}), frames);
    EXPECT_EQ(Game::SpriteAnimator::kLevel, animator->GetClip());

    // Moving left: the bank-left clip starts at the next frame change.
    for (int i = 0; i < 3 && animator->GetClip() == Game::SpriteAnimator::kLevel; ++i)
        animator->Update(Vector3(-0.05f, 0, 0), kTick);
    ASSERT_EQ(Game::SpriteAnimator::kBankLeft, animator->GetClip());
    EXPECT_FALSE(animator->IsReverse());
    const int32_t banked = animator->GetFrame();

    // Stopping with hold time 0: the bank reverses at the first frame change.
    int changes = 0;
    for (int i = 0; i < 4 && changes == 0; ++i) {
        animator->Update(Vector3(0, 0, 0), kTick);
        changes += animator->GetFrame() != banked ? 1 : 0;
    }
    EXPECT_TRUE(animator->IsReverse());
    EXPECT_EQ(banked - 1, animator->GetFrame());
    // It plays back out to frame 0 and then flies level again.
    for (int i = 0; i < 12; ++i)
        animator->Update(Vector3(0, 0, 0), kTick);
    EXPECT_EQ(Game::SpriteAnimator::kLevel, animator->GetClip());

    // Rolling: -30 degrees makes the roll clip current without a new sprite; 95 degrees on
    // 12 frames shows frame 2; 360 counts as 0 and brings level flight back.
    Ref<Sprite> before = animator->GetSprite();
    animator->SetRollAngle(-30);
    EXPECT_EQ(Game::SpriteAnimator::kRoll, animator->GetClip());
    EXPECT_FALSE(animator->m_Steering);
    EXPECT_EQ(before.Get(), animator->GetSprite().Get());
    animator->SetRollAngle(95);
    EXPECT_EQ(2, animator->GetFrame());
    EXPECT_EQ(animator->GetClipSprites(1)[2].Get(), animator->GetSprite().Get());
    animator->SetRollAngle(360);
    EXPECT_TRUE(animator->m_Steering);
    EXPECT_EQ(Game::SpriteAnimator::kLevel, animator->GetClip());
}

TEST_F(SpriteAnimation, FaderCarriesTheTimeFromOneRendererToTheNext)
{
    struct Case
    {
        float dt;
        int32_t state;
        float lastAlpha;
        float timer;
    };
    // Three steps take 0.200004 s: 0.25 s finishes all three and spends about 0.05 s of the
    // pause; 0.2 s leaves the third just below alpha 1.
    const Case cases[] = {{0.25f, Game::SpriteFader::kFadingOut, 1.0f, -0.450004f},
                          {0.2f, Game::SpriteFader::kAppearing, 0.99994f, 0.066664f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        Ref<Game::SpriteFader> fader = Script<Game::SpriteFader>();
        for (int i = 0; i < 3; ++i)
            NewObject("Part", fader->get_transform())->AddComponent<SpriteRenderer>();
        NewObject("Off", fader->get_transform())->SetActive(false);
        fader->Init();
        ASSERT_EQ(3, fader->m_Renderers->GetLength());
        EXPECT_FALSE(fader->m_Renderers[0]->get_enabled());
        fader->Begin();
        fader->Update(c.dt);
        EXPECT_EQ(c.state, fader->m_State);
        EXPECT_NEAR(c.timer, fader->m_Timer, 1e-5f);
        EXPECT_NEAR(1.0f, fader->m_Renderers[1]->get_color().a, 1e-6f);
        EXPECT_NEAR(c.lastAlpha, fader->m_Renderers[2]->get_color().a, 1e-4f);
        EXPECT_LT(fader->m_Renderers[2]->get_color().a, c.state == Game::SpriteFader::kAppearing ? 1.0f : 1.1f);
    }

    // The fade-out after the pause, then idle with every renderer off.
    Ref<Game::SpriteFader> fader = Script<Game::SpriteFader>();
    NewObject("Part", fader->get_transform())->AddComponent<SpriteRenderer>();
    fader->Init();
    fader->Begin();
    fader->Update(0.066668f + 0.5f + 0.2f);
    EXPECT_NEAR(0.5f, fader->m_Renderers[0]->get_color().a, 1e-4f);
    fader->Update(0.25f);
    EXPECT_EQ(Game::SpriteFader::kIdle, fader->m_State);
    EXPECT_FALSE(fader->m_Renderers[0]->get_enabled());
}

TEST_F(SpriteAnimation, ShadowFollowsHeightLightAndRoll)
{
    Ref<Game::InGame::InGameControl> control = TarnicNew<Game::InGame::InGameControl>();
    Ref<Game::InGame::StageEnvironment> environment = TarnicNew<Game::InGame::StageEnvironment>();
    InGameSystem::GetStatics().control = control;
    InGameSystem::GetStatics().stageEnvironment = environment;
    Ref<Game::SaveData> save = TarnicNew<Game::SaveData>();
    save->stage = 2;
    FrameworkServices::GetStatics().saveData = save;
    control->spriteShadowsOn = true;
    // The shadow's height is the world's depth value: the ground lies that far below the pose.
    const Vector3 light = Game::InGame::DirectionTable::GetStatics().stageLights[1];
    const Vector3 base(-0.2f, 0, -1.2f);

    struct Case
    {
        float height;
        float roll;
        float alpha;
        float scale;
    };
    const Case cases[] = {{0, 0, 0.9f, 0.1f}, {748.246f, 0, 0.4f, 0.06f}, {100, 50, 0.83318f, 0.094654f}};
    Ref<Sprite> craft = SolidSprite(Color32(255, 255, 255, 255), 4, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.height);
        Ref<Game::SpriteShadow> shadow = WithRenderer<Game::SpriteShadow>();
        shadow->Init();
        EXPECT_NEAR(0.06f, shadow->get_transform()->get_localScale().x, 1e-6f);
        EXPECT_NEAR(light.x, shadow->get_transform()->get_localPosition().x, 1e-4f);
        shadow->Reset();
        control->stagePosition = Vector3(0, 10 + c.height, 0);
        environment->depthValue = c.height;
        control->stageRotation = VorlaEngine::Quaternion::Euler(0, 0, c.roll);
        shadow->Update(craft, 0.5f);
        Ref<SpriteRenderer> renderer = shadow->GetRenderer();
        EXPECT_NEAR(c.alpha, renderer->get_color().a, 1e-4f);
        EXPECT_EQ(0.0f, renderer->get_color().r);
        EXPECT_EQ(craft.Get(), renderer->get_sprite().Get());
        EXPECT_NEAR(c.scale, shadow->get_transform()->get_localScale().y, 1e-5f);
        const Vector3 expected = base + (light - base) * (c.height / 748.246f);
        const float shift = c.roll == 50 ? 0.15f * c.height : 0.0f;
        const Vector3 at = shadow->get_transform()->get_localPosition();
        EXPECT_NEAR(expected.x - shift, at.x, 1e-3f);
        EXPECT_NEAR(expected.y, at.y, 1e-3f);
        EXPECT_NEAR(expected.z, at.z, 1e-3f);
    }

    // The fade after Reset, and the shadows switch turning the renderer off.
    Ref<Game::SpriteShadow> shadow = WithRenderer<Game::SpriteShadow>();
    shadow->Init();
    shadow->Reset();
    control->stagePosition = Vector3(0, 10, 0);
    environment->depthValue = 0;
    shadow->Update(craft, 0.1f);
    EXPECT_NEAR(0.25f * 0.9f, shadow->GetRenderer()->get_color().a, 1e-5f);
    control->spriteShadowsOn = false;
    shadow->Update(craft, 0.1f);
    EXPECT_FALSE(shadow->GetRenderer()->get_enabled());
    EXPECT_NEAR(0.25f * 0.9f, shadow->GetRenderer()->get_color().a, 1e-5f) << "untouched while hidden";
    control->spriteShadowsOn = true;
    shadow->Update(craft, 0.1f);
    EXPECT_TRUE(shadow->GetRenderer()->get_enabled());
    EXPECT_NEAR(0.5f * 0.9f, shadow->GetRenderer()->get_color().a, 1e-5f);

    InGameSystem::GetStatics().control = nullptr;
    InGameSystem::GetStatics().stageEnvironment = nullptr;
    FrameworkServices::GetStatics().saveData = nullptr;
}
