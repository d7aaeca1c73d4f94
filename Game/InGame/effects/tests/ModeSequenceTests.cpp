// The player mode sequence of the effect pool, spawned under a body object and ticked by the
// hub's world update at the fixed step, with the ring effects it spawns in their own rows. The
// pool holds three instances of each row, so the falling rings run dry after the first pair.
#include <gtest/gtest.h>

#include <vector>

#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/effects/tests/EffectFixture.h"
#include "Game/InGame/player/PlayerModeSequence.h"
#include "Game/app/GameManager.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/time/TimeController.h"
#include "Scripting/CueAudio/CueAudioSheet.h"

namespace {

using EffectTests::EffectLevel;
using Game::InGame::PlayerModeSequence;
using Game::InGame::RingPulseEffect;
using Game::InGame::TiltedRingEffect;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

class ModeSequence : public EffectLevel
{
protected:
    void SetUp() override
    {
        EffectLevel::SetUp();
        // The game's manager plays the cues and the slow motion.
        m_Manager = TarnicNew<Game::GameManager>();
        // No cue sheets are loaded: every cue is declined.
        m_Manager->m_Sound = TarnicNew<Game::SoundService>();
        m_Manager->m_Sound->m_Sheets = Array<Ref<CueAudio::CueAudioSheet>>::New(4);
        m_Manager->m_Time = TarnicNew<Game::TimeController>();
        Game::GameManager::GetStatics().instance = m_Manager;
        std::vector<Ref<GameObject>> rows;
        // Rows the sequence does not use hold plain tilted rings.
        for (int32_t row = 0; row < PlayerModeSequence::kPulseRow + 1; ++row)
            rows.push_back(row == PlayerModeSequence::kPulseRow  ? RingPrefab<RingPulseEffect>(false)
                           : row == kSequenceRow                 ? SequencePrefab()
                           : row == PlayerModeSequence::kRingRow ? RingPrefab<TiltedRingEffect>(false)
                                                                 : RingPrefab<TiltedRingEffect>(true));
        MakePool(rows);
        m_Body = TarnicNew<GameObject>(tarnic_string_new("Body"));
        m_Roots.push_back(m_Body->GetInstanceID());
        m_Body->get_transform()->set_position(Vector3(30, 40, 0));
    }
    void TearDown() override
    {
        Game::GameManager::GetStatics().instance = nullptr;
        m_Manager = nullptr;
        EffectLevel::TearDown();
    }
    template <class T> Ref<GameObject> RingPrefab(bool easeInOut)
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Ring"));
        Child(prefab, "Quad")->AddComponent<VorlaEngine::SpriteRenderer>();
        Ref<T> ring = prefab->AddComponent<T>();
        if constexpr (std::is_same_v<T, TiltedRingEffect>)
            ring->easeInOut = easeInOut;
        return prefab;
    }
    Ref<GameObject> SequencePrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Mode Sequence"));
        Ref<PlayerModeSequence> sequence = prefab->AddComponent<PlayerModeSequence>();
        sequence->mainParticles = AddSystem(prefab, Game::InGame::EffectLayers::kFieldLayer);
        sequence->burstParticles = AddSystem(prefab, Game::InGame::EffectLayers::kFieldLayer);
        sequence->groupParticles = Array<Ref<VorlaEngine::ParticleSystem>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            sequence->groupParticles[i] = AddSystem(prefab, Game::InGame::EffectLayers::kFieldLayer);
        sequence->pieces = Array<Ref<VorlaEngine::Transform>>::New(4);
        for (int32_t i = 0; i < 4; ++i) {
            Ref<GameObject> piece = Child(prefab, "Piece");
            piece->AddComponent<VorlaEngine::SpriteRenderer>();
            sequence->pieces[i] = piece->get_transform();
        }
        return prefab;
    }
    Ref<PlayerModeSequence> Start()
    {
        Ref<Game::Actor> spawned;
        EXPECT_TRUE(m_Pool->SpawnWithParent(kSequenceRow, m_Body->get_transform(), spawned, 0, 0, 0));
        return TarnicCast<PlayerModeSequence>(spawned.Get());
    }
    // Frames until the sequence reaches state (at most limit); the frames run.
    int Until(Ref<PlayerModeSequence> sequence, int32_t state, int limit = 600)
    {
        int frames = 0;
        while (sequence->state != state && sequence->IsActive() && frames < limit) {
            Frames(1);
            ++frames;
        }
        return frames;
    }

    static constexpr int32_t kSequenceRow = 24;
    Ref<GameObject> m_Body;
    Ref<Game::GameManager> m_Manager;
};

TEST_F(ModeSequence, ItWaitsHalfASecondThenChargesToItsFullScaleWhileThePiecesKeepWobbling)
{
    Ref<PlayerModeSequence> sequence = Start();
    ASSERT_TRUE(sequence);
    EXPECT_TRUE(m_Control->voiceBlocked);
    EXPECT_FALSE(sequence->pieceRenderers[0]->get_enabled());
    // One frame of delay, then the 0.5 s wait: the frame that passes it charges at once.
    const int frames = Until(sequence, 3);
    EXPECT_EQ(1 + 30, frames);
    ASSERT_TRUE(sequence->pulseRing);
    EXPECT_TRUE(sequence->pulseRing->IsActive());
    EXPECT_TRUE(sequence->pieceRenderers[0]->get_enabled());
    EXPECT_GT(sequence->timer, 0) << "the overshooting frame already charged";
    // The charge starts from a third of the size (plus the wobble).
    EXPECT_FLOAT_EQ(1, sequence->pieces[0]->get_localScale().z);
    EXPECT_LT(sequence->pieces[0]->get_localScale().x, 0.8f);

    // Past the 5 s charge the scale is 1.5 plus the wobble, which still moves.
    Frames(320);
    ASSERT_EQ(3, sequence->state);
    std::vector<float> angles;
    for (int i = 0; i < 3; ++i) {
        const Vector3 scale = sequence->pieces[1]->get_localScale();
        EXPECT_NEAR(1.5f, scale.x, 0.45f);
        EXPECT_FLOAT_EQ(1, scale.z);
        angles.push_back(sequence->pieces[1]->get_localEulerAngles().z);
        Frames(1);
    }
    EXPECT_NE(angles[0], angles[1]);
    EXPECT_NE(angles[1], angles[2]);
    EXPECT_TRUE(m_Control->voiceBlocked) << "blocked until Finish";
}

TEST_F(ModeSequence, FinishCollapsesThePulseBreaksAndEndsOnceTheRingsAreGoneEvenWhenThePoolRunsDry)
{
    Ref<PlayerModeSequence> sequence = Start();
    ASSERT_TRUE(sequence);
    // Before the charge a Finish is ignored.
    sequence->Finish();
    EXPECT_NE(4, sequence->state);
    Until(sequence, 3);
    Frames(10);
    Ref<RingPulseEffect> pulse = sequence->pulseRing;
    ASSERT_TRUE(pulse);
    sequence->Finish();
    EXPECT_EQ(4, sequence->state);
    EXPECT_FALSE(m_Control->voiceBlocked);
    EXPECT_EQ(RingPulseEffect::kCollapsing, pulse->state);

    // The collapse takes four frames and its return one more; the break follows.
    const int toBreak = Until(sequence, 5, 20);
    EXPECT_EQ(6, toBreak);
    EXPECT_FALSE(pulse->IsActive());
    EXPECT_TRUE(m_Control->get_IsShaking());
    EXPECT_FLOAT_EQ(0.400007963f, m_Control->shakeRemaining);
    EXPECT_FLOAT_EQ(0.2f, m_Manager->m_Time->GetSlowScale()) << "the slow motion";
    EXPECT_FALSE(sequence->pieceRenderers[0]->get_enabled());
    EXPECT_FLOAT_EQ(0.2f, m_Manager->m_Time->GetSlowScale()) << "the slow motion";

    // Seven pairs are tried 0.033334 s apart; only the first finds two free rings.
    int frames = 0;
    while (sequence->IsActive() && sequence->pairCount < PlayerModeSequence::kPairs && frames < 40) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(PlayerModeSequence::kPairs, sequence->pairCount);
    ASSERT_TRUE(sequence->rings[0]);
    ASSERT_TRUE(sequence->rings[1]);
    EXPECT_LT(sequence->rings[0]->get_RingTransform()->get_localPosition().y, -100) << "the pair falls";
    for (int32_t k = 1; k < PlayerModeSequence::kPairs; ++k)
        EXPECT_FALSE(sequence->rings[2 * k]) << k;
    // Once the pairs are gone the first group system alone keeps it.
    Ref<TiltedRingEffect> first = sequence->rings[0];
    while (first->IsActive() && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_GT(frames, 18) << "the first pair lives its 0.33334 s";
    Frames(3);
    ASSERT_TRUE(sequence->IsActive());
    HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
    hooks.StopParticle->Invoke(sequence->groupParticles[0]);
    hooks.ClearParticle->Invoke(sequence->groupParticles[0]);
    Frames(2);
    EXPECT_FALSE(sequence->IsActive());
    // Returned: its references are dropped.
    EXPECT_FALSE(sequence->pulseRing);
    EXPECT_FALSE(sequence->rings[0]);
}

} // namespace
