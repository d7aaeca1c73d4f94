// Internal calls of VorlaEngine.Font. A null font or one whose native font is gone throws
// System.NullReferenceException with an empty message.
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/text-and-ui/text/Font.h"

namespace {

using TextRenderingPrivate::Font;

Font& SelfFont(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Font>(self);
}

// Null when the font has no material or it does not resolve.
ScriptingObjectPtr Font_get_material(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(SelfFont(self).GetMaterial().GetInstanceID());
}

int32_t Font_HasCharacter(ScriptingObjectPtr self, uint16_t c)
{
    return SelfFont(self).HasCharacter(c, 0, 0) ? 1 : 0;
}

int32_t Font_get_dynamic(ScriptingObjectPtr self)
{
    return SelfFont(self).IsDynamic() ? 1 : 0;
}

int32_t Font_get_fontSize(ScriptingObjectPtr self)
{
    return SelfFont(self).GetFontSize();
}

} // namespace

void RegisterFontBindings()
{
    RegisterBinding("VorlaEngine.Font::get_material", &Font_get_material);
    RegisterBinding("VorlaEngine.Font::HasCharacter", &Font_HasCharacter);
    RegisterBinding("VorlaEngine.Font::get_dynamic", &Font_get_dynamic);
    RegisterBinding("VorlaEngine.Font::get_fontSize", &Font_get_fontSize);
}
