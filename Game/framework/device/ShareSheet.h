// Game.ShareSheet: the managed entry of the platform's share sheet. The texts and the image
// path reach the native share call as NUL-terminated UTF-8 copies (a null string as null),
// made for the call and freed after it.
#pragma once

#include "Platform/tarnic/TarnicString.h"

namespace Game {

class ShareSheet final : public System::Object
{
    TARNIC_CLASS(ShareSheet, System::Object)

    // The items are the text (empty when null), the second text and the image of imagePath
    // when that names a file.
    static void Share(Ref<System::String> text, Ref<System::String> secondText, Ref<System::String> imagePath);
    static void Share(Ref<System::String> text, Ref<System::String> secondText) { Share(text, secondText, nullptr); }
    static void Share(Ref<System::String> text) { Share(text, nullptr, nullptr); }

    // The native call, by its internal-call name.
    static void NativeShare(const char* text, const char* secondText, const char* imagePath);
};

} // namespace Game
