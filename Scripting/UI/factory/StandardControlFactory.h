// VorlaEngine.UI.StandardControlFactory: builds each standard control as a ready-made,
// unparented tree of objects (root rectangle, child objects, wired components, default sprites,
// colours, anchors and offsets) from a record of the sprites to use. Any sprite may be null.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class GameObject;
class Sprite;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Text;

class StandardControlFactory final : public System::Object
{
    TARNIC_CLASS(StandardControlFactory, System::Object)

    struct Resources
    {
        TARNIC_STRUCT(Resources)
        Ref<Sprite> standard;
        Ref<Sprite> panelSprite;
        Ref<Sprite> inputSprite;
        Ref<Sprite> knobSprite;
        Ref<Sprite> checkSprite;
        Ref<Sprite> arrowSprite;
        Ref<Sprite> maskSprite;
    };

    static Vector2 largeSize() { return Vector2(160, 30); }
    static Vector2 smallSize() { return Vector2(160, 20); }
    static Vector2 pictureSize() { return Vector2(100, 100); }
    static Color controlColor() { return Color(1, 1, 1, 1); }
    static Color panelColor() { return Color(1, 1, 1, 0.392f); }
    static Color textColor() { return Color(0.196078435f, 0.196078435f, 0.196078435f, 1); }

    static Ref<GameObject> MakePanel(Resources resources);
    static Ref<GameObject> MakeButton(Resources resources);
    static Ref<GameObject> MakeText();
    static Ref<GameObject> MakeImage();
    static Ref<GameObject> MakeRawImage();
    static Ref<GameObject> MakeSlider(Resources resources);
    static Ref<GameObject> MakeScrollbar(Resources resources);
    static Ref<GameObject> MakeToggle(Resources resources);
    static Ref<GameObject> MakeInputField(Resources resources);
    static Ref<GameObject> MakeDropdown(Resources resources);
    static Ref<GameObject> MakeScrollView(Resources resources);

    static Ref<GameObject> CreateRoot(const char* name, Vector2 size);
    static Ref<GameObject> CreateChild(const char* name, Ref<GameObject> parent);
    static void AttachToParent(Ref<GameObject> child, Ref<GameObject> parent);
    static void SetLayerDeep(Ref<GameObject> object, int32_t layer);
    static void ApplyTextDefaults(Ref<Text> text);
};

} // namespace VorlaEngine::UI
