#include "Game/framework/device/ShareSheet.h"

#include <string>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"

namespace Game {

namespace {

// The UTF-8 copy lives in `copy` for the call; a null string gives a null pointer.
const char* Utf8Copy(Ref<System::String> text, std::string& copy)
{
    if (!text)
        return nullptr;
    copy = tarnic_string_to_utf8(text.Get());
    return copy.c_str();
}

} // namespace

void ShareSheet::Share(Ref<System::String> text, Ref<System::String> secondText, Ref<System::String> imagePath)
{
    std::string first, second, image;
    NativeShare(Utf8Copy(text, first), Utf8Copy(secondText, second), Utf8Copy(imagePath, image));
}

void ShareSheet::NativeShare(const char* text, const char* secondText, const char* imagePath)
{
    typedef void (*Native)(const char*, const char*, const char*);
    TARNIC_ICALL(Native, "Game.ShareSheet::NativeShare(System.IntPtr,System.IntPtr,System.IntPtr)")
    (text, secondText, imagePath);
}

} // namespace Game

using Game::ShareSheet;

TARNIC_DEFINE_CLASS(Game::ShareSheet, "Game", "ShareSheet", [](TarnicClassBuilder& b) {
    b.Method<static_cast<void (*)(Ref<System::String>, Ref<System::String>, Ref<System::String>)>(&ShareSheet::Share)>(
        "Share");
    b.Method<static_cast<void (*)(Ref<System::String>, Ref<System::String>)>(&ShareSheet::Share)>("Share");
    b.Method<static_cast<void (*)(Ref<System::String>)>(&ShareSheet::Share)>("Share");
})
