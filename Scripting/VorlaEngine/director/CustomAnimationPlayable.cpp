#include "Scripting/VorlaEngine/director/CustomAnimationPlayable.h"

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/VorlaString.h"
#include "Scripting/VorlaEngine/director/DirectorTexts.h"

namespace VorlaEngine::Experimental::Director {

// The fields are left as the engine set them (default-initialised, not zeroed).
CustomAnimationPlayable::CustomAnimationPlayable()
{
    Playable handle = {m_Handle, m_Version};
    if (Playable::INTERNAL_CALL_IsValidInternal(handle))
        return;
    Ref<Array<Ref<TarnicObject>>> values = Array<Ref<TarnicObject>>::New(1);
    values->Data()[0] = tarnic_string_new(tarnic_class_get_full_name(GetClass()).c_str());
    Ref<TarnicString> message = VorlaString::Format(tarnic_string_new(DirectorTexts::kCreatedWithNew), values);
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(),
                               tarnic_string_to_utf8(message.Get()).c_str());
}

void CustomAnimationPlayable::SetHandle(int32_t version, void* handle)
{
    m_Version = version;
    m_Handle = reinterpret_cast<intptr_t>(handle);
}

void CustomAnimationPlayable::Destroy()
{
    Playable handle = {m_Handle, m_Version};
    Playables::INTERNAL_CALL_InternalDestroy(handle);
}

Playable CustomAnimationPlayable::op_Implicit(Ref<CustomAnimationPlayable> playable)
{
    return Playable{playable->m_Handle, playable->m_Version};
}

} // namespace VorlaEngine::Experimental::Director

using VorlaEngine::Experimental::Director::CustomAnimationPlayable;

TARNIC_DEFINE_CLASS(CustomAnimationPlayable, "VorlaEngine.Experimental.Director", "CustomAnimationPlayable",
                    [](TarnicClassBuilder& b) {
                        b.Field("m_Handle", &CustomAnimationPlayable::m_Handle, kTarnicFieldNotSerialized);
                        b.Field("m_Version", &CustomAnimationPlayable::m_Version, kTarnicFieldNotSerialized);
                        TARNIC_METHOD(b, CustomAnimationPlayable, SetHandle);
                        TARNIC_METHOD(b, CustomAnimationPlayable, Destroy);
                        TARNIC_VIRTUAL_METHOD(b, CustomAnimationPlayable, PrepareFrame);
                        TARNIC_VIRTUAL_METHOD(b, CustomAnimationPlayable, OnSetTime);
                        TARNIC_VIRTUAL_METHOD(b, CustomAnimationPlayable, OnSetPlayState);
                        TARNIC_METHOD(b, CustomAnimationPlayable, op_Implicit);
                        TARNIC_METHOD(b, CustomAnimationPlayable, get_inputCount);
                        TARNIC_METHOD(b, CustomAnimationPlayable, GetInput);
                        TARNIC_METHOD(b, CustomAnimationPlayable, get_outputCount);
                        TARNIC_METHOD(b, CustomAnimationPlayable, GetOutput);
                        TARNIC_METHOD(b, CustomAnimationPlayable, GetInputWeight);
                        TARNIC_METHOD(b, CustomAnimationPlayable, SetInputWeight);
                        TARNIC_METHOD(b, CustomAnimationPlayable, get_state);
                        TARNIC_METHOD(b, CustomAnimationPlayable, set_state);
                        TARNIC_METHOD(b, CustomAnimationPlayable, get_time);
                        TARNIC_METHOD(b, CustomAnimationPlayable, set_time);
                        TARNIC_METHOD(b, CustomAnimationPlayable, get_duration);
                        TARNIC_METHOD(b, CustomAnimationPlayable, set_duration);
                        TARNIC_METHOD(b, CustomAnimationPlayable, AddInput);
                        TARNIC_METHOD(b, CustomAnimationPlayable, SetInput);
                        TARNIC_METHOD(b, CustomAnimationPlayable, SetInputs);
                        TARNIC_METHOD(b, CustomAnimationPlayable, RemoveInput);
                        TARNIC_METHOD(b, CustomAnimationPlayable, RemoveAllInputs);
                    })
