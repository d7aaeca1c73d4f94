#include "Scripting/VorlaEngine/TextAsset.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<System::String> TextAsset::get_text()
{
    typedef System::String* (*Native)(TextAsset*);
    return TARNIC_ICALL(Native, "VorlaEngine.TextAsset::get_text()")(this);
}

Ref<Array<uint8_t>> TextAsset::get_bytes()
{
    typedef Array<uint8_t>* (*Native)(TextAsset*);
    return TARNIC_ICALL(Native, "VorlaEngine.TextAsset::get_bytes()")(this);
}

Ref<TarnicString> TextAsset::ToString()
{
    return get_text();
}

} // namespace VorlaEngine

TARNIC_DEFINE_CLASS(VorlaEngine::TextAsset, "VorlaEngine", "TextAsset", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, VorlaEngine::TextAsset, get_text);
    TARNIC_METHOD(b, VorlaEngine::TextAsset, get_bytes);
    TARNIC_VIRTUAL_METHOD(b, VorlaEngine::TextAsset, ToString);
})
