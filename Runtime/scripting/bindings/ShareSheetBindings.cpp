// Internal call of Game.ShareSheet: the platform's share request, with NUL-terminated
// UTF-8 texts (null for a null string) that the managed side frees after the call.
#include "Runtime/ios/PlatformServices.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

void ShareSheet_NativeShare(const char* text, const char* secondText, const char* imagePath)
{
    NativeShare(text, secondText, imagePath);
}

} // namespace

void RegisterShareSheetBindings()
{
    RegisterBinding("Game.ShareSheet::NativeShare", &ShareSheet_NativeShare);
}
