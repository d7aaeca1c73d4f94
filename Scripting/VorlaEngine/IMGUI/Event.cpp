#include "Scripting/VorlaEngine/IMGUI/Event.h"

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Runtime/foundation/callbacks/GlobalCallbacks.h"
#include "Scripting/VorlaEngine/IMGUI/FinalizeHandle.h"
#include "Scripting/VorlaEngine/IMGUI/IMGUITexts.h"
#include "Scripting/VorlaEngine/math/MathSupport.h"

namespace VorlaEngine {

namespace {

const int32_t kCapsLockBit = 32;

TarnicObject* TypeName(int32_t type)
{
    if (type >= 0 && type < IMGUITexts::kEventTypeCount)
        return tarnic_string_new(IMGUITexts::kEventTypeNames[type]);
    return TarnicBox(type);
}

// The master event lives in a static, so its finalizer never runs: its record goes with the
// engine's modules (no GUI pass runs after them) and the static lets go of it.
void ReleaseMasterEvent()
{
    Event::Statics& statics = Event::GetStatics();
    if (!statics.masterEvent)
        return;
    if (statics.current.Get() == statics.masterEvent.Get())
        statics.current = nullptr;
    statics.masterEvent->Cleanup();
    statics.masterEvent = nullptr;
}

} // namespace

Event::Statics& Event::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Event::Finalize()
{
    FinalizeHandle(*this, [this] { Cleanup(); });
}

void Event::Init(int32_t displayIndex)
{
    typedef void (*Native)(Event*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Event::Init(System.Int32)")(this, displayIndex);
}

void Event::Cleanup()
{
    typedef void (*Native)(Event*);
    TARNIC_ICALL(Native, "VorlaEngine.Event::Cleanup()")(this);
}

int32_t Event::get_rawType()
{
    typedef int32_t (*Native)(Event*);
    return TARNIC_ICALL(Native, "VorlaEngine.Event::get_rawType()")(this);
}

int32_t Event::get_type()
{
    typedef int32_t (*Native)(Event*);
    return TARNIC_ICALL(Native, "VorlaEngine.Event::get_type()")(this);
}

void Event::Internal_GetMousePosition(Vector2& value)
{
    typedef void (*Native)(Event*, Vector2*);
    TARNIC_ICALL(Native, "VorlaEngine.Event::Internal_GetMousePosition(VorlaEngine.Vector2&)")(this, &value);
}

Vector2 Event::get_mousePosition()
{
    Vector2 value = {};
    Internal_GetMousePosition(value);
    return value;
}

int32_t Event::get_modifiers()
{
    typedef int32_t (*Native)(Event*);
    return TARNIC_ICALL(Native, "VorlaEngine.Event::get_modifiers()")(this);
}

char16_t Event::get_character()
{
    typedef int32_t (*Native)(Event*);
    return static_cast<char16_t>(TARNIC_ICALL(Native, "VorlaEngine.Event::get_character()")(this));
}

Ref<TarnicString> Event::get_commandName()
{
    typedef TarnicString* (*Native)(Event*);
    return TARNIC_ICALL(Native, "VorlaEngine.Event::get_commandName()")(this);
}

int32_t Event::get_keyCode()
{
    typedef int32_t (*Native)(Event*);
    return TARNIC_ICALL(Native, "VorlaEngine.Event::get_keyCode()")(this);
}

void Event::set_displayIndex(int32_t value)
{
    typedef void (*Native)(Event*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Event::set_displayIndex(System.Int32)")(this, value);
}

bool Event::get_isKey()
{
    const int32_t type = get_type();
    return type == 4 || type == 5;
}

bool Event::get_isMouse()
{
    const int32_t type = get_type();
    return type >= 0 && type <= 3;
}

Ref<Event> Event::get_current()
{
    return GetStatics().current;
}

void Event::Internal_MakeMasterEventCurrent(int32_t displayIndex)
{
    Statics& statics = GetStatics();
    if (!statics.masterEvent) {
        statics.masterEvent = TarnicNew<Event>(displayIndex);
        static bool s_CleanupRegistered = false;
        if (!s_CleanupRegistered) {
            s_CleanupRegistered = true;
            GetGlobalCallbacks().onModulesCleanup.Register(&ReleaseMasterEvent);
        }
    }
    statics.masterEvent->set_displayIndex(displayIndex);
    statics.current = statics.masterEvent;
    Internal_SetNativeEvent(statics.masterEvent->m_Ptr);
}

void Event::Internal_SetNativeEvent(void* record)
{
    typedef void (*Native)(void*);
    TARNIC_ICALL(Native, "VorlaEngine.Event::Internal_SetNativeEvent(System.IntPtr)")(record);
}

bool Event::PopEvent(Ref<Event> outEvent)
{
    typedef int32_t (*Native)(Event*);
    return TARNIC_ICALL(Native, "VorlaEngine.Event::PopEvent(VorlaEngine.Event)")(outEvent.Get()) != 0;
}

int32_t Event::GetHashCode()
{
    int32_t hash = 1;
    if (get_isKey())
        hash = get_keyCode();
    if (get_isMouse())
        hash = get_mousePosition().GetHashCode();
    return static_cast<int32_t>(static_cast<uint32_t>(hash) * 37u) | get_modifiers();
}

bool Event::Equals(Ref<TarnicObject> other)
{
    if (!other)
        return false;
    if (other.Get() == this)
        return true;
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other.Get());
    if (get_type() != event->get_type() ||
        (get_modifiers() & ~kCapsLockBit) != (event->get_modifiers() & ~kCapsLockBit))
        return false;
    if (get_isKey())
        return get_keyCode() == event->get_keyCode();
    if (get_isMouse())
        return Vector2::op_Equality(get_mousePosition(), event->get_mousePosition());
    return false;
}

Ref<TarnicString> Event::ToString()
{
    const int32_t type = get_type();
    if (get_isKey()) {
        const char16_t character = get_character();
        if (character != 0) {
            TarnicObject* const values[4] = {TypeName(type), TarnicBox(static_cast<int32_t>(character)),
                                             TarnicBox(get_modifiers()), TarnicBox(get_keyCode())};
            return MathSupport::FormatObjects(IMGUITexts::kEventKeyCharacterFormat, values, 4);
        }
        TarnicObject* const values[3] = {TypeName(type), TarnicBox(get_modifiers()), TarnicBox(get_keyCode())};
        return MathSupport::FormatObjects(IMGUITexts::kEventKeyFormat, values, 3);
    }
    if (get_isMouse()) {
        TarnicObject* const values[3] = {TypeName(type), TarnicBox(get_mousePosition()), TarnicBox(get_modifiers())};
        return MathSupport::FormatObjects(IMGUITexts::kEventMouseFormat, values, 3);
    }
    if (type == 13 || type == 14) {
        TarnicObject* const values[2] = {TypeName(type), get_commandName().Get()};
        return MathSupport::FormatObjects(IMGUITexts::kEventCommandFormat, values, 2);
    }
    TarnicObject* name = TypeName(type);
    TarnicObject* const values[1] = {name};
    return MathSupport::FormatObjects("{0}", values, 1);
}

} // namespace VorlaEngine

using VorlaEngine::Event;

TARNIC_DEFINE_CLASS(VorlaEngine::Event, "VorlaEngine", "Event", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &Event::m_Ptr, kTarnicFieldNotSerialized);
    b.Statics<Event::Statics>();
    TARNIC_STATIC_FIELD(b, Event::Statics, current, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Event::Statics, masterEvent, kTarnicFieldPrivate);
    b.Finalizer();
    TARNIC_METHOD(b, Event, get_rawType);
    TARNIC_METHOD(b, Event, get_type);
    TARNIC_METHOD(b, Event, get_mousePosition);
    TARNIC_METHOD(b, Event, get_modifiers);
    TARNIC_METHOD(b, Event, get_character);
    TARNIC_METHOD(b, Event, get_commandName);
    TARNIC_METHOD(b, Event, get_keyCode);
    TARNIC_METHOD(b, Event, set_displayIndex);
    TARNIC_METHOD(b, Event, get_isKey);
    TARNIC_METHOD(b, Event, get_isMouse);
    TARNIC_METHOD(b, Event, get_current);
    TARNIC_METHOD(b, Event, Internal_MakeMasterEventCurrent);
    TARNIC_METHOD(b, Event, Internal_SetNativeEvent);
    TARNIC_METHOD(b, Event, PopEvent);
    TARNIC_VIRTUAL_METHOD(b, Event, GetHashCode);
    TARNIC_VIRTUAL_METHOD(b, Event, Equals);
    TARNIC_VIRTUAL_METHOD(b, Event, ToString);
})
