// VorlaEngine.WWW as scripts hold it: the handle of the engine's web request, released by
// Dispose (cancelling) or by the finaliser (without cancelling); and the decoding of
// URL-escaped text through VorlaEngine.WWWTranscoder.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Platform/tarnic/encodings/Encoding.h"

namespace VorlaEngine {

class WWW final : public System::Object, public virtual System::IDisposable
{
    TARNIC_CLASS(WWW, System::Object)

    void Dispose() override;
    void Finalize() override;

    // Text with neither '%' nor '+' (or null) comes back as the same object.
    static Ref<System::String> DecodeUrlText(Ref<System::String> text);
    static Ref<System::String> DecodeUrlText(Ref<System::String> text, Ref<System::Text::Encoding> encoding);

    void* m_Ptr;

private:
    void DestroyWWW(bool cancel);
};

class WWWTranscoder final : public System::Object
{
    TARNIC_CLASS(WWWTranscoder, System::Object)

    struct Statics
    {
        Ref<Array<uint8_t>> ucHexChars;
        Ref<Array<uint8_t>> lcHexChars;
        uint8_t urlEscapeChar;
        uint8_t urlSpace;
        Ref<Array<uint8_t>> urlForbidden;
        uint8_t qpEscapeChar;
        uint8_t qpSpace;
        Ref<Array<uint8_t>> qpForbidden;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<System::String> DecodeUrl(Ref<System::String> text, Ref<System::Text::Encoding> encoding);
    static Ref<Array<uint8_t>> Decode(Ref<Array<uint8_t>> input, uint8_t escapeChar, uint8_t space);
    static uint8_t HexPairToByte(Ref<Array<uint8_t>> input, int32_t offset);
};

} // namespace VorlaEngine
