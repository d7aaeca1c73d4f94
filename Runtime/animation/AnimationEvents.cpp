#include "Runtime/animation/AnimationEvents.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "Runtime/animation/AnimationClip.h"
#include "Runtime/animation/AnimationScriptingClasses.h"
#include "Runtime/animation/runtime/ClipConstant.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptMethodNameCache.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

void Widen(ClipRange& range, float time)
{
    if (!std::isfinite(time))
        return;
    range.start = std::min(range.start, time);
    range.stop = std::max(range.stop, time);
}

} // namespace

ClipRange GetClipRange(const AnimationClip& clip)
{
    ClipRange range{std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    // The stand-in clip keeps the joint range of its position, rotation, scale and float curves.
    Widen(range, clip.GetCurveRangeStart());
    Widen(range, clip.GetCurveRangeStop());
    const dynamic_array<PPtrKeyframe>& keys = clip.GetPPtrKeys();
    if (!keys.empty()) {
        float first = std::numeric_limits<float>::infinity();
        float last = -std::numeric_limits<float>::infinity();
        for (const PPtrKeyframe& key : keys) {
            first = std::min(first, key.time);
            last = std::max(last, key.time);
        }
        Widen(range, first);
        Widen(range, last + 1.0f / clip.GetSampleRate());
    }
    const dynamic_array<AnimationEvent>& events = clip.GetEvents();
    if (!events.empty()) {
        Widen(range, events[0].time);
        Widen(range, events[events.size() - 1].time);
    }
    if (range.start > range.stop)
        range = ClipRange{0.0f, 1.0f};
    return range;
}

float GetClipLength(const AnimationClip& clip)
{
    // The clip's "ignore the runtime constant" query: the stand-in never ignores it.
    const velmora::animation::ClipRuntimeConstant* constant = clip.GetRuntimeConstant();
    if (constant != nullptr)
        return constant->m_StopTime - constant->m_StartTime;
    return GetClipRange(clip).stop;
}

void VisitAnimationEventsInWindow(const AnimationClip& clip, bool reversed, float fromTime, float toTime,
                                  void (*visit)(size_t index, void* context), void* context)
{
    const dynamic_array<AnimationEvent>& events = clip.GetEvents();
    if (events.empty() || fromTime == toTime || std::isnan(fromTime) || std::isnan(toTime))
        return;
    if (reversed && fromTime < toTime)
        return;
    const float length = GetClipLength(clip);
    // A clip of no length loops in place: one cycle, not toTime / 0 of them.
    double cycles = 1.0;
    if (toTime > length && clip.IsLooping() && length > 0.0f)
        cycles = std::floor(static_cast<double>(toTime) / length) + 1.0;
    if (!(cycles >= 1.0) || !std::isfinite(cycles))
        return;
    const size_t count = events.size();

    if (fromTime < toTime) {
        // Cycles whose shifted events all lie at or before fromTime fire nothing.
        double k = 0.0;
        if (cycles > 1.0)
            k = std::max(0.0, std::floor((static_cast<double>(fromTime) - events[count - 1].time) / length));
        for (; k < cycles; k += 1.0) {
            const double shift = k * length;
            for (size_t i = 0; i < count; ++i) {
                const double t = events[i].time + shift;
                if (t > fromTime && t <= toTime)
                    visit(i, context);
                if (t > toTime)
                    break;
            }
        }
        return;
    }
    for (double k = 0.0; k < cycles; k += 1.0) {
        const double shift = k * length;
        for (size_t i = count; i-- > 0;) {
            const double t = events[i].time - shift;
            if (t >= toTime && t < fromTime)
                visit(i, context);
            if (t <= toTime)
                break;
        }
    }
}

namespace {

struct FireContext
{
    const AnimationClip* clip;
    dynamic_array<AnimationEvent> events{kMemLabelTempAlloc};
};

void CollectOne(size_t index, void* context)
{
    FireContext& c = *static_cast<FireContext*>(context);
    c.events.push_back(c.clip->GetEvents()[index]);
}

} // namespace

void FireAnimationEvents(const AnimationClip& clip, Component& animator, AnimatorStateInfo* stateInfo,
                         AnimatorClipInfo* clipInfo, bool reversed, float fromTime, float toTime)
{
    // The window's events are copied before the first call (see ScriptingInvocation.h): a
    // script may change the clip's events or destroy the clip; the Animator is asked for by
    // its id before each call.
    FireContext context{&clip};
    VisitAnimationEventsInWindow(clip, reversed, fromTime, toTime, &CollectOne, &context);
    const int32_t animatorID = animator.GetInstanceID();
    for (AnimationEvent& event : context.events) {
        if (Object::IDToPointer(animatorID) != &animator)
            break;
        InvokeAnimationEvent(event, animator, nullptr, stateInfo, clipInfo);
    }
}

namespace {

// The managed event record, right after the object header.
struct ManagedAnimationEventRecord
{
    float time;
    ScriptingStringPtr functionName;
    ScriptingStringPtr stringParameter;
    ScriptingObjectPtr objectReferenceParameter;
    float floatParameter;
    int32_t intParameter;
    int32_t messageOptions;
    int32_t source;
    ScriptingObjectPtr stateSender;
    AnimatorStateInfo stateInfo;
    AnimatorClipInfo clipInfo;
};
constexpr size_t kManagedAnimationEventRecordSize =
    offsetof(ManagedAnimationEventRecord, clipInfo) + sizeof(AnimatorClipInfo);
static_assert(sizeof(void*) != 8 || kManagedAnimationEventRecordSize == 100, "the managed record is 100 bytes");

ScriptingObjectPtr WrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = PPtrToObject(instanceID);
    return object != nullptr ? GetManagedWrapper(object) : nullptr;
}

ScriptingObjectPtr CreateManagedAnimationEvent(const AnimationEvent& event)
{
    ScriptingClassPtr klass = GetAnimationModuleScriptingClasses().animationEvent;
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr object = ManagedObjectNew(klass);
    if (object == nullptr)
        return nullptr;
    ManagedAnimationEventRecord record;
    std::memset(&record, 0, sizeof record);
    record.time = event.time;
    record.functionName = ManagedStringFromUtf8(event.functionName.c_str());
    record.stringParameter = ManagedStringFromUtf8(event.stringParameter.c_str());
    record.objectReferenceParameter = WrapperForInstanceID(event.objectReferenceParameter);
    record.floatParameter = event.floatParameter;
    record.intParameter = event.intParameter;
    record.messageOptions = event.messageOptions;
    record.source = event.senderRecord != nullptr ? 1 : event.clipInfo != nullptr ? 2 : 0;
    // Legacy playback states have no managed side here: an Animator never attaches one.
    record.stateSender = nullptr;
    if (event.stateInfo != nullptr)
        record.stateInfo = *event.stateInfo;
    if (event.clipInfo != nullptr) {
        const int32_t clipID = event.clipInfo->m_ClipInstanceID;
        record.clipInfo.m_ClipInstanceID = PPtrToObject(clipID) != nullptr ? clipID : 0;
        record.clipInfo.m_Weight = event.clipInfo->m_Weight;
    }
    std::memcpy(static_cast<char*>(static_cast<void*>(object)) + kManagedObjectNativePtrOffset, &record,
                kManagedAnimationEventRecordSize);
    return object;
}

// The managed class of the object, for class 114 that of its script.
ScriptingClassPtr ManagedClassOfObject(Object& object)
{
    if (object.GetClassID() == ScriptBehaviour::kClassID) {
        ScriptBehaviour* behaviour = dynamic_cast<ScriptBehaviour*>(&object);
        return behaviour != nullptr ? behaviour->GetClass() : nullptr;
    }
    return FindManagedClassForClassID(object.GetClassID());
}

enum class ArgumentResult
{
    kNone,
    kOne,
    kBadSignature,
};

// Element kinds of the runtime's type records.
constexpr int kKindInt32 = 8;
constexpr int kKindSingle = 12;
constexpr int kKindString = 14;

ArgumentResult BuildArgument(ScriptingMethodPtr method, const AnimationEvent& event, ScriptingInvocation& call)
{
    const int parameters = ManagedMethodGetParameterCount(method);
    if (parameters == 0)
        return ArgumentResult::kNone;
    if (parameters != 1)
        return ArgumentResult::kBadSignature;
    ScriptingTypePtr type = ManagedMethodGetParameterTypeRecord(method, 0);
    const int kind = ManagedTypeRecordGetKind(type);
    if (kind == kKindSingle) {
        call.m_Arguments.PushFloat(event.floatParameter);
        return ArgumentResult::kOne;
    }
    if (kind == kKindInt32) {
        call.m_Arguments.PushInt(event.intParameter);
        return ArgumentResult::kOne;
    }
    if (kind == kKindString) {
        call.m_Arguments.PushString(event.stringParameter.c_str());
        return ArgumentResult::kOne;
    }
    ScriptingClassPtr klass = ManagedClassFromTypeRecord(type);
    if (klass == nullptr)
        return ArgumentResult::kBadSignature;
    ScriptingClassPtr eventClass = GetAnimationModuleScriptingClasses().animationEvent;
    if (eventClass != nullptr && klass == eventClass) {
        call.m_Arguments.PushObject(CreateManagedAnimationEvent(event));
        return ArgumentResult::kOne;
    }
    const EngineScriptingClasses& engine = GetEngineScriptingClasses();
    ScriptingClassPtr objectClass = engine.Class(engine.object);
    if (objectClass != nullptr && ManagedClassDerivesFrom(klass, objectClass)) {
        Object* target = event.objectReferenceParameter != 0 ? PPtrToObject(event.objectReferenceParameter) : nullptr;
        if (target == nullptr) {
            call.m_Arguments.PushObject(nullptr);
            return ArgumentResult::kOne;
        }
        ScriptingClassPtr targetClass = ManagedClassOfObject(*target);
        if (targetClass != nullptr && ManagedClassDerivesFrom(targetClass, klass)) {
            call.m_Arguments.PushObject(GetManagedWrapper(target));
            return ArgumentResult::kOne;
        }
    }
    if (ManagedClassIsEnum(klass)) {
        call.m_Arguments.PushEnum(event.intParameter);
        return ArgumentResult::kOne;
    }
    return ArgumentResult::kBadSignature;
}

} // namespace

bool InvokeAnimationEvent(AnimationEvent& event, Component& animator, void* senderRecord, AnimatorStateInfo* stateInfo,
                          AnimatorClipInfo* clipInfo)
{
    GameObject* gameObject = animator.GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return false;
    const char* functionName = event.functionName.c_str();
    for (size_t i = 0; i < gameObject->GetComponentCount(); ++i) {
        Component* component = gameObject->GetComponentAtIndex(i);
        if (component == nullptr || component->GetClassID() != ScriptBehaviour::kClassID)
            continue;
        ScriptBehaviour* behaviour = static_cast<ScriptBehaviour*>(component);
        ScriptingClassPtr klass = behaviour->GetClass();
        ScriptingObjectPtr instance = behaviour->GetInstance();
        if (klass == nullptr || instance == nullptr)
            continue;
        // Only the script's own class and its script bases: a name from clip data must not
        // reach an engine method.
        ScriptingMethodPtr method = GetMethodByNameCached(klass, functionName);
        if (method == nullptr)
            continue;
        ScriptingClassPtr declaring = ManagedMethodGetDeclaringClass(method);
        const EngineScriptingClasses& engine = GetEngineScriptingClasses();
        ScriptingClassPtr scriptBase = engine.Class(engine.scriptBehaviour);
        if (declaring == nullptr || scriptBase == nullptr || declaring == scriptBase ||
            !ManagedClassIsSubclassOf(declaring, scriptBase))
            continue;

        event.senderRecord = senderRecord;
        event.stateInfo = stateInfo;
        event.clipInfo = clipInfo;
        ScriptingInvocation call(instance, method);
        call.m_ObjectInstanceIDContextForException = behaviour->GetInstanceID();
        call.m_LogException = true;
        if (BuildArgument(method, event, call) == ArgumentResult::kBadSignature) {
            ErrorFormatObject(behaviour->GetInstanceID(),
                              "Failed to call AnimationEvent %s of class %s.\nThe function must have either 0 or 1 "
                              "parameters and the parameter can only be: string, float, int, enum, Object and "
                              "AnimationEvent.",
                              functionName, behaviour->ScriptClassNameText().c_str());
        } else {
            const bool previous = GetDisableImmediateDestruction();
            SetDisableImmediateDestruction(true);
            ScriptingObjectPtr exception = nullptr;
            ScriptingObjectPtr result = call.Call(&exception);
            SetDisableImmediateDestruction(previous);
            if (result != nullptr && exception == nullptr)
                behaviour->StartCoroutineIfMethodReturnsEnumerator(method, result);
        }
        event.senderRecord = nullptr;
        event.stateInfo = nullptr;
        event.clipInfo = nullptr;
    }
    return true;
}
