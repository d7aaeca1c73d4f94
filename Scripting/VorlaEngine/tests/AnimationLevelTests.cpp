// The animation and director API as a script in a loaded "level0" uses it from its Update in
// the player loop: trigger-name hashes, curves, the animation records, and playables made,
// connected, weighted, cast and destroyed through the director's internal calls.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <zlib.h>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Runtime/animation/Animator.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/playables/AnimationClipPlayable.h"
#include "Runtime/animation/playables/AnimationMixerPlayables.h"
#include "Runtime/animation/playables/AnimatorControllerPlayable.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/testing/FixtureAnimatorController.h"
#include "Runtime/foundation/log/testing/LogCapture.h"
#include "Runtime/foundation/math/AnimationCurve.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Scripting/VorlaEngine/animation/AnimationCurve.h"
#include "Scripting/VorlaEngine/animation/AnimationRecords.h"
#include "Scripting/VorlaEngine/animation/Animator.h"
#include "Scripting/VorlaEngine/director/AnimationPlayables.h"
#include "Scripting/VorlaEngine/director/CustomAnimationPlayable.h"
#include "Scripting/VorlaEngine/director/DirectorTexts.h"
#include "Scripting/VorlaEngine/director/Playable.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace EngineApiScripts {

// A script playable: the engine sets its handle before its constructor runs.
class ScriptedMixer : public VorlaEngine::Experimental::Director::CustomAnimationPlayable
{
    TARNIC_CLASS(ScriptedMixer, VorlaEngine::Experimental::Director::CustomAnimationPlayable)
};

} // namespace EngineApiScripts

TARNIC_DEFINE_CLASS(EngineApiScripts::ScriptedMixer, "EngineApiScripts", "ScriptedMixer", TarnicNoMembers)

namespace VorlaEngine::animation_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;
using namespace Experimental::Director;
typedef System::Collections::Generic::List<Playable> PlayableList;

namespace {

typedef ProbeLevelTest ScriptAnimation;

const char kDeleted[] = "System.InvalidOperationException: This playable is invalid. It may have been deleted.";
const char kNeverCreated[] = "System.InvalidOperationException: This playable is invalid. To create a valid playable, "
                             "please use the Create method for your playable type";

int32_t ZlibHash(const std::string& utf8)
{
    return static_cast<int32_t>(crc32(0, reinterpret_cast<const Bytef*>(utf8.data()), static_cast<uInt>(utf8.size())));
}

::AnimationCurve& NativeCurve(const Ref<AnimationCurve>& curve)
{
    return *static_cast<::AnimationCurve*>(curve->m_Ptr);
}

::Playable& Native(const Playable& playable)
{
    return *reinterpret_cast<PlayableHandleRecord*>(playable.m_Handle)->m_Playable;
}

Playable HandleOf(::Playable& native)
{
    const PlayableHandle handle = native.GetHandle();
    return Playable{reinterpret_cast<intptr_t>(handle.m_Record), handle.m_Version};
}

void ExpectNullPlayable(const Playable& playable)
{
    EXPECT_EQ(0, playable.m_Handle);
    EXPECT_EQ(10, playable.m_Version);
}

} // namespace

TEST_F(ScriptAnimation, TriggerNamesHashAsTheCrcOfTheirUtf8Text)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        EXPECT_EQ(0, Animator::StringToHash(nullptr));
        EXPECT_EQ(0, Animator::StringToHash(Text("")));
        EXPECT_EQ(2105523844, Animator::StringToHash(Text("GravityWeight")));
        EXPECT_EQ(-1107002784, Animator::StringToHash(Text("T")));
        EXPECT_EQ(ZlibHash("Z\xC3\xBCndung"), Animator::StringToHash(Text("Z\xC3\xBCndung")));
        // The hash stops at the first zero byte.
        const char16_t withZero[] = {u'a', 0, u'b'};
        EXPECT_EQ(ZlibHash("a"), Animator::StringToHash(tarnic_string_new_utf16(withZero, 3)));
    });
}

TEST_F(ScriptAnimation, TriggersAreSilentAndTheControllerCrossesAsItsWrapper)
{
    LoadProbes();
    ::GameObject* go = CreateGameObject("Animated", "Transform", nullptr);
    auto* native = static_cast<::Animator*>(AddComponent(*go, ::Animator::kClassID));
    ASSERT_NE(native, nullptr);
    velmora::animation::testing::ControllerDesc desc;
    desc.parameters = {{"Jump", velmora::animation::kTriggerType}};
    velmora::animation::testing::StateMachineDesc machine;
    machine.states.resize(1);
    machine.states[0].name = "Idle";
    machine.states[0].trees = {{velmora::animation::testing::Leaf(0, 1.0f)}};
    desc.machines = {machine};
    desc.layers.resize(1);
    FixtureAnimatorController* controller = FixtureAnimatorController::Create(desc);
    InUpdate([&](Probe&) {
        Ref<Animator> animator(static_cast<Animator*>(GetManagedWrapper(native)));
        ASSERT_TRUE(animator);
        {
            // Without a controller: nothing is thrown or logged, and the getter gives null.
            LogCapture log;
            EXPECT_EQ("", Thrown([&] { animator->SetTrigger(Text("Nope")); }));
            EXPECT_EQ("", Thrown([&] { animator->ResetTrigger(Text("Nope")); }));
            EXPECT_FALSE(animator->get_runtimeAnimatorController());
            EXPECT_TRUE(log.messages.empty());
        }
        native->SetController(controller->GetInstanceID());
        Ref<RuntimeAnimatorController> wrapper = animator->get_runtimeAnimatorController();
        EXPECT_EQ(static_cast<void*>(wrapper.Get()), static_cast<void*>(GetManagedWrapper(controller)));
        {
            LogCapture log;
            EXPECT_EQ("", Thrown([&] { animator->SetTrigger(Text("Nope")); }));
            EXPECT_EQ("", Thrown([&] { animator->SetTrigger(Text("Jump")); }));
            EXPECT_TRUE(log.messages.empty());
        }
        if (::AnimatorControllerPlayable* playable = native->GetOwnControllerPlayable()) {
            bool value = false;
            EXPECT_EQ(1, playable->GetBool(Animator::StringToHash(Text("Jump")), value));
            EXPECT_TRUE(value);
        }
    });
    DestroyObjectImmediate(go);
    DestroyObjectImmediate(controller);
}

TEST_F(ScriptAnimation, CurvesSortTheirKeysDropNonFiniteOnesAndFreeTheirRecordOnce)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<Array<Keyframe>> keys = Array<Keyframe>::New(4);
        keys->Data()[0] = Keyframe(2.0f, 20.0f);
        keys->Data()[1] = Keyframe(0.0f, 0.0f);
        keys->Data()[2] = Keyframe(1.5f, std::numeric_limits<float>::quiet_NaN());
        keys->Data()[3] = Keyframe(1.0f, 10.0f);
        Ref<AnimationCurve> curve = TarnicNew<AnimationCurve>(keys);
        ASSERT_EQ(3, NativeCurve(curve).GetKeyCount());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(static_cast<float>(i), NativeCurve(curve).GetKey(i).time);
            EXPECT_EQ(10.0f * static_cast<float>(i), curve->Evaluate(static_cast<float>(i)));
        }
        EXPECT_EQ(kCurveWrapClamp, NativeCurve(curve).GetPreInfinity());
        EXPECT_EQ(kCurveWrapClamp, NativeCurve(curve).GetPostInfinity());
        EXPECT_EQ(20.0f, curve->Evaluate(5.0f));

        // A second Init replaces the record (the first is freed, not leaked).
        curve->Init(nullptr);
        EXPECT_EQ(0, NativeCurve(curve).GetKeyCount());
        curve->Init(keys);
        EXPECT_EQ(3, NativeCurve(curve).GetKeyCount());

        curve->Cleanup();
        EXPECT_EQ(nullptr, curve->m_Ptr);
        curve->Cleanup();
        EXPECT_EQ("System.NullReferenceException: GetRef", Thrown([&] { curve->Evaluate(0.5f); }));

        Ref<AnimationCurve> empty = TarnicNew<AnimationCurve>();
        EXPECT_EQ(0, NativeCurve(empty).GetKeyCount());
        empty->Cleanup();
    });
}

TEST_F(ScriptAnimation, RecordsMatchNamesByHashAndEventsStartEmpty)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Ref<AnimationEvent> event = TarnicNew<AnimationEvent>();
        ASSERT_TRUE(event->get_functionName());
        EXPECT_EQ(0, event->get_functionName()->GetLength());
        ASSERT_TRUE(event->get_stringParameter());
        EXPECT_EQ(0, event->get_data()->GetLength());
        EXPECT_FALSE(event->get_isFiredByLegacy());
        EXPECT_FALSE(event->get_isFiredByAnimator());
        {
            LogCapture log;
            event->m_Source = AnimationEvent::kSourceAnimator;
            EXPECT_TRUE(event->get_isFiredByAnimator());
            EXPECT_FALSE(event->get_animationState());
            ASSERT_EQ(1u, log.messages.size());
            EXPECT_TRUE(log.Contains(DirectorTexts::kAnimationStateNotLegacy));
        }
        {
            LogCapture log;
            event->m_Source = AnimationEvent::kSourceLegacy;
            EXPECT_FALSE(event->get_animationState());
            EXPECT_TRUE(log.messages.empty());
        }

        AnimatorStateInfo state = {};
        state.m_Name = Animator::StringToHash(Text("Idle"));
        state.m_Path = Animator::StringToHash(Text("Ground.Idle"));
        state.m_FullPath = Animator::StringToHash(Text("Base Layer.Ground.Idle"));
        state.m_Tag = Animator::StringToHash(Text("Calm"));
        for (const char* name : {"Idle", "Ground.Idle", "Base Layer.Ground.Idle"})
            EXPECT_TRUE(state.IsName(Text(name))) << name;
        EXPECT_FALSE(state.IsName(Text("Run")));
        EXPECT_TRUE(state.IsTag(Text("Calm")));
        EXPECT_FALSE(state.get_loop());

        AnimatorTransitionInfo transition = {};
        transition.m_Name = Animator::StringToHash(Text("Idle -> Run"));
        transition.m_FullPath = Animator::StringToHash(Text("Base Layer.Idle -> Base Layer.Run"));
        transition.m_UserName = Animator::StringToHash(Text("Start"));
        EXPECT_TRUE(transition.IsName(Text("Idle -> Run")));
        EXPECT_TRUE(transition.IsName(Text("Base Layer.Idle -> Base Layer.Run")));
        EXPECT_FALSE(transition.IsName(Text("Start")));
        EXPECT_TRUE(transition.IsUserName(Text("Start")));
        const struct
        {
            int32_t type;
            bool entry;
            bool exit;
        } types[] = {{0, false, false}, {2, true, false}, {4, false, true}, {6, true, true}, {1, false, false}};
        for (const auto& row : types) {
            transition.m_TransitionType = row.type;
            EXPECT_EQ(row.entry, transition.get_entry()) << row.type;
            EXPECT_EQ(row.exit, transition.get_exit()) << row.type;
        }
    });
}

TEST_F(ScriptAnimation, PlayableHandlesAreCheckedAtEveryUse)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        GenericMixerPlayable mixer = GenericMixerPlayable::Create();
        Playable target = mixer;
        Playable source = GenericMixerPlayable::Create();
        ASSERT_TRUE(target.IsValid());
        EXPECT_EQ(1, target.get_outputCount());
        EXPECT_EQ(0, target.get_inputCount());

        // Connecting appends; the input and the source's output name each other.
        EXPECT_TRUE(Playables::Connect(source, target, -1, -1));
        EXPECT_TRUE(target.GetInput(0).Equals(TarnicBox(source)));
        EXPECT_TRUE(source.GetOutput(0).Equals(TarnicBox(target)));
        EXPECT_TRUE(Playables::Connect(Playable{0, 10}, target, -1, -1));
        EXPECT_EQ(2, target.get_inputCount());
        for (int32_t port : {-1, 1, 2})
            ExpectNullPlayable(target.GetInput(port));
        ExpectNullPlayable(target.GetOutput(0));

        target.set_duration(2.5);
        EXPECT_EQ(2.5, target.get_duration());
        target.set_state(PlayState::Paused);
        EXPECT_EQ(PlayState::Paused, target.get_state());
        EXPECT_EQ(PlayState::Paused, source.get_state());

        // Weights: the index is checked before the engine, reads outside give 0.
        EXPECT_TRUE(target.SetInputWeight(0, 0.25f));
        EXPECT_EQ(0.25f, target.GetInputWeight(0));
        EXPECT_EQ(0.0f, target.GetInputWeight(-1));
        EXPECT_EQ(0.0f, target.GetInputWeight(2));
        EXPECT_EQ(std::string("System.IndexOutOfRangeException: ") + DirectorTexts::kNegativeInputIndex,
                  Thrown([&] { target.SetInputWeight(-1, 0.5f); }));
        EXPECT_EQ("System.IndexOutOfRangeException: Playable input index 2 is out of range: the playable has 2 "
                  "inputs.",
                  Thrown([&] { target.SetInputWeight(2, 0.5f); }));
        EXPECT_TRUE(target.CheckInputBounds(-1, true));

        // Equality is by hash code: a boxed copy, or any value with the same handle ^ version.
        EXPECT_TRUE(target.Equals(TarnicBox(target)));
        EXPECT_TRUE(target.Equals(TarnicBox(Playable{target.m_Handle ^ 3, target.m_Version ^ 3})));
        EXPECT_FALSE(target.Equals(TarnicBox(source)));
        EXPECT_FALSE(target.Equals(nullptr));

        // Casts: to the playable's own class, refused for another, null for a stale handle.
        Ref<System::Object> cast = Playables::CastTo(target, TarnicTypeObject<Playable>());
        ASSERT_TRUE(cast);
        EXPECT_TRUE(target.Equals(cast));
        EXPECT_EQ("System.InvalidCastException: Invalid cast between unrelated Playable types",
                  Thrown([&] { Playables::CastTo(target, TarnicTypeObject<AnimationMixerPlayable>()); }));
        EXPECT_EQ("System.NullReferenceException: (null)", Thrown([&] {
                      Playables::CastTo(Playable{0, 10}, TarnicTypeObject<Playable>());
                  }));

        Playables::Disconnect(target, 0);
        ExpectNullPlayable(target.GetInput(0));
        ExpectNullPlayable(source.GetOutput(0));

        // A destroyed playable: every copy of its handle goes stale.
        Playable copy = target;
        mixer.Destroy();
        EXPECT_FALSE(copy.IsValid());
        EXPECT_EQ(kDeleted, Thrown([&] { Playable(copy).get_inputCount(); }));
        EXPECT_EQ(kDeleted, Thrown([&] { Playable(copy).GetInput(0); }));
        EXPECT_EQ(kDeleted, Thrown([&] { Playable(copy).Destroy(); }));
        EXPECT_EQ(nullptr, Playables::CastTo(copy, TarnicTypeObject<Playable>()).Get());
        EXPECT_EQ("System.InvalidOperationException: The playable passed as an argument is invalid. It may have been "
                  "deleted.",
                  Thrown([&] { Playables::Connect(copy, source, -1, -1); }));

        // Never created, and the null playable.
        Playable never = {};
        EXPECT_FALSE(never.IsValid());
        EXPECT_EQ(kNeverCreated, Thrown([&] { never.get_time(); }));
        EXPECT_EQ("System.ArgumentException: The playable passed as an argument is invalid. To create a valid "
                  "playable, please use the appropriate Create method",
                  Thrown([&] { Playables::Connect(never, source, -1, -1); }));
        EXPECT_EQ("System.NullReferenceException: This playable is null. Call IsValid() on playables to verify that "
                  "they are valid before calling methods on them.",
                  Thrown([&] {
                      Playable{0, 10}.get_duration();
                  }));
        source.Destroy();
    });
    Frame();
}

TEST_F(ScriptAnimation, ConnectingIntoATakenInputLetsGoOfTheSourceItHad)
{
    LoadProbes();
    Playable a, b, c;
    InUpdate([&](Probe&) {
        a = GenericMixerPlayable::Create();
        b = GenericMixerPlayable::Create();
        c = GenericMixerPlayable::Create();
        ASSERT_TRUE(Playables::Connect(a, c, 0, -1));
        LogCapture log;
        EXPECT_TRUE(Playables::Connect(b, c, 0, 0));
        EXPECT_TRUE(log.messages.empty());
        EXPECT_EQ(1, c.get_inputCount());
        EXPECT_TRUE(c.GetInput(0).Equals(TarnicBox(b)));
        EXPECT_TRUE(b.GetOutput(0).Equals(TarnicBox(c)));
        ExpectNullPlayable(a.GetOutput(0));
        // Free again, a feeds another consumer.
        Playable d = GenericMixerPlayable::Create();
        EXPECT_TRUE(Playables::Connect(a, d, 0, -1));
        Playables::Disconnect(d, 0);
        d.Destroy();
        c.Destroy();
    });
    // c (with b) went at the phase step; a never reaches it.
    InUpdate([&](Probe&) {
        EXPECT_FALSE(b.IsValid());
        ASSERT_TRUE(a.IsValid());
        ExpectNullPlayable(a.GetOutput(0));
        a.Destroy();
    });
    Frame();
}

TEST_F(ScriptAnimation, RestrictedPlayablesLogAndStayUnchanged)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        Playable target = GenericMixerPlayable::Create();
        Playable source = GenericMixerPlayable::Create();
        ASSERT_TRUE(Playables::Connect(source, target, -1, -1));
        Native(target).SetFlags(kPlayableCannotChangeInputs | kPlayableCannotSetWeights | kPlayableCannotDestroy);
        {
            LogCapture log;
            // The index check comes first: nothing reaches the engine, nothing is logged.
            EXPECT_NE("", Thrown([&] { target.SetInputWeight(-1, 0.5f); }));
            EXPECT_TRUE(log.messages.empty());
            EXPECT_TRUE(target.SetInputWeight(0, 0.5f));
            EXPECT_TRUE(log.Contains("Cannot change weights on playables where canSetWeights is false."));
            EXPECT_EQ(1.0f, target.GetInputWeight(0));
        }
        {
            LogCapture log;
            EXPECT_EQ("System.InvalidOperationException: " + std::string(DirectorTexts::kAddInputFailed), Thrown([&] {
                          AnimationMixerPlayable{{}, target}.AddInput(Playable{0, 10});
                      }));
            EXPECT_TRUE(log.Contains("Cannot change inputs on playables where canChangeInputs is false."));
            Playables::Disconnect(target, 0);
            EXPECT_EQ(2u, log.messages.size());
            EXPECT_TRUE(target.GetInput(0).Equals(TarnicBox(source)));
            target.Destroy();
            EXPECT_TRUE(log.Contains("Cannot destroy playables where canDestroy is false."));
            EXPECT_TRUE(target.IsValid());
        }
        Native(target).SetFlags(0);
        target.Destroy();
    });
    Frame();
}

TEST_F(ScriptAnimation, TypedPlayablesSetTheirInputsInOrder)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        ::AnimationMixerPlayable* native = VorlaNew<::AnimationMixerPlayable>(kMemLabelDirector);
        Ref<System::Object> cast = Playables::CastTo(HandleOf(*native), TarnicTypeObject<AnimationMixerPlayable>());
        ASSERT_TRUE(cast);
        AnimationMixerPlayable mixer = TarnicUnbox<AnimationMixerPlayable>(cast.Get());
        ASSERT_TRUE(mixer.IsValid());

        Playable sources[3];
        for (int32_t i = 0; i < 3; ++i) {
            sources[i] = GenericMixerPlayable::Create();
            EXPECT_EQ(i, mixer.AddInput(sources[i]));
        }
        ASSERT_EQ(3, mixer.get_inputCount());
        for (int32_t i = 0; i < 3; ++i)
            mixer.m_Playable.SetInputWeight(i, 0.5f);

        // Fewer sources than inputs: the rest are left disconnected at weight 0.
        Ref<PlayableList> fewer = TarnicNew<PlayableList>();
        fewer->Add(sources[2]);
        EXPECT_TRUE(mixer.SetInputs(fewer));
        EXPECT_EQ(3, mixer.get_inputCount());
        EXPECT_TRUE(mixer.GetInput(0).Equals(TarnicBox(sources[2])));
        EXPECT_EQ(1.0f, mixer.m_Playable.GetInputWeight(0));
        for (int32_t i = 1; i < 3; ++i) {
            EXPECT_FALSE(mixer.GetInput(i).IsValid()) << i;
            EXPECT_EQ(0.0f, mixer.m_Playable.GetInputWeight(i)) << i;
        }

        EXPECT_TRUE(mixer.SetInput(sources[0], 1));
        EXPECT_TRUE(mixer.GetInput(1).Equals(TarnicBox(sources[0])));
        EXPECT_NE("", Thrown([&] { mixer.SetInput(sources[1], 3); }));
        EXPECT_TRUE(mixer.RemoveInput(0));
        EXPECT_FALSE(mixer.GetInput(0).IsValid());
        EXPECT_TRUE(mixer.RemoveAllInputs());
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_FALSE(mixer.GetInput(i).IsValid()) << i;
        EXPECT_EQ(3, mixer.get_inputCount());

        for (Playable& source : sources)
            source.Destroy();
        static_cast<Playable>(mixer).Destroy();
        EXPECT_FALSE(mixer.IsValid());
    });
    Frame();
}

// Every animation playable is also of the managed "AnimationPlayable" class and casts to it;
// a class outside its family is still refused.
TEST_F(ScriptAnimation, AnimationPlayablesCastToTheAnimationPlayableClass)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        struct Case
        {
            const char* name;
            ::Playable* native;
            Ref<System::Type> own;
            Ref<System::Type> unrelated;
        } cases[] = {
            {"clip", VorlaNew<::AnimationClipPlayable>(kMemLabelDirector), TarnicTypeObject<AnimationClipPlayable>(),
             TarnicTypeObject<AnimationMixerPlayable>()},
            {"mixer", VorlaNew<::AnimationMixerPlayable>(kMemLabelDirector), TarnicTypeObject<AnimationMixerPlayable>(),
             TarnicTypeObject<AnimationLayerMixerPlayable>()},
            {"layer mixer", VorlaNew<::AnimationLayerMixerPlayable>(kMemLabelDirector),
             TarnicTypeObject<AnimationLayerMixerPlayable>(), TarnicTypeObject<CustomAnimationPlayable>()},
        };
        const ScriptingClassPtr animationClass = AnimationPlayable::StaticClass();
        for (Case& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(c.native->IsOfManagedClass(animationClass));
            EXPECT_TRUE(c.native->IsOfManagedClass(c.native->GetManagedClass()));
            EXPECT_FALSE(c.native->IsOfManagedClass(Playable::StaticClass()));
            EXPECT_FALSE(c.native->IsOfManagedClass(nullptr));
            const Playable handle = HandleOf(*c.native);
            Ref<System::Object> cast = Playables::CastTo(handle, TarnicTypeObject<AnimationPlayable>());
            ASSERT_TRUE(cast);
            EXPECT_TRUE(TarnicUnbox<AnimationPlayable>(cast.Get()).Equals(TarnicBox(handle)));
            EXPECT_TRUE(Playables::CastTo(handle, c.own));
            EXPECT_EQ("System.InvalidCastException: Invalid cast between unrelated Playable types",
                      Thrown([&] { Playables::CastTo(handle, c.unrelated); }));
            Playable(handle).Destroy();
        }
    });
    Frame();
}

TEST_F(ScriptAnimation, CustomPlayablesExistOnlyThroughTheEngine)
{
    LoadProbes();
    InUpdate([&](Probe&) {
        EXPECT_EQ("System.InvalidOperationException: EngineApiScripts.ScriptedMixer cannot be created with new: "
                  "create a EngineApiScripts.ScriptedMixer through Playables so that the "
                  "EngineApiScripts.ScriptedMixer has a valid handle.",
                  Thrown([] { TarnicNew<EngineApiScripts::ScriptedMixer>(); }));
        EXPECT_EQ(0u, Thrown([] { TarnicNew<CustomAnimationPlayable>(); })
                          .find("System.InvalidOperationException: VorlaEngine.Experimental.Director."
                                "CustomAnimationPlayable cannot be created with new"));

        ::Playable* native =
            VorlaNew<::Playable>(kMemLabelDirector, EngineApiScripts::ScriptedMixer::StaticClass(), nullptr, 0);
        Ref<System::Object> cast =
            Playables::CastTo(HandleOf(*native), TarnicTypeObject<EngineApiScripts::ScriptedMixer>());
        Ref<EngineApiScripts::ScriptedMixer> custom = TarnicCast<EngineApiScripts::ScriptedMixer>(cast.Get());
        ASSERT_TRUE(custom);
        EXPECT_TRUE(CustomAnimationPlayable::op_Implicit(custom).Equals(TarnicBox(HandleOf(*native))));
        EXPECT_EQ("System.InvalidCastException: Invalid cast between unrelated Playable types",
                  Thrown([&] { Playables::CastTo(HandleOf(*native), TarnicTypeObject<CustomAnimationPlayable>()); }));

        Playable input = GenericMixerPlayable::Create();
        EXPECT_EQ(0, custom->AddInput(input));
        EXPECT_EQ(1, custom->get_inputCount());
        EXPECT_TRUE(custom->SetInputWeight(0, 0.75f));
        EXPECT_EQ(0.75f, custom->GetInputWeight(0));
        EXPECT_TRUE(custom->GetInput(0).Equals(TarnicBox(input)));
        EXPECT_TRUE(custom->RemoveAllInputs());
        custom->set_duration(4.0);
        EXPECT_EQ(4.0, custom->get_duration());

        input.Destroy();
        custom->Destroy();
        EXPECT_EQ(kDeleted, Thrown([&] { custom->get_inputCount(); }));
        EXPECT_EQ("System.NullReferenceException: Object reference not set to an instance of an object.",
                  Thrown([] { CustomAnimationPlayable::op_Implicit(nullptr); }));
    });
    Frame();
}

} // namespace VorlaEngine::animation_level_tests
