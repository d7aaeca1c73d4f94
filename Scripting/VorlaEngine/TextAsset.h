// VorlaEngine.TextAsset: the text and the bytes of a text asset.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class TextAsset : public Object
{
    TARNIC_CLASS(TextAsset, Object)
    Ref<System::String> get_text();
    Ref<Array<uint8_t>> get_bytes();
    // The text.
    Ref<TarnicString> ToString() override;
};

} // namespace VorlaEngine
