/*
 * Binds the UI components to the names and keys that documents use for them. Each registration
 * returns a builder, and the chained calls pair a key with a member or with a getter and setter.
 * Graphics go through a shared helper that adds their common fields first, and rectangles get a
 * codec of their own.
 */
#include "platform/ui/UITypes.h"

#include "platform/engine/ComponentRegistry.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace kw {

// Stands ahead of the registrations because a specialization must be declared before the first use
// that would instantiate the template.
template <> struct FieldCodec<UIRect> {
    static void Read(UIRect& out, const nlohmann::json& j, ReferenceResolver&) {
        auto f = detail::Floats(j, 4, "[x, y, width, height]");
        out = {f[0], f[1], f[2], f[3]};
    }
    // Four numbers in braces become a JSON array in the order Read takes them: x 0, y 0, width 1,
    // height 0.5 gives [0, 0, 1, 0.5].
    static nlohmann::json Write(const UIRect& r) { return {r.x, r.y, r.width, r.height}; }
};

namespace {
// T must have or inherit both members. The builder is returned so that the caller can chain the
// fields of its own type after these two.
template <class T> ComponentTypeBuilder<T> GraphicFields(const char* name) {
    auto b = ComponentRegistry::Register<T>(name);
    b.Field("color", &T::color).Field("raycastTarget", &T::raycastTarget);
    return b;
}
} // namespace

// The strings are the document format: a member can be renamed freely, but changing a string
// leaves existing documents with a key that no longer matches.
void RegisterUITypes() {
    // The anchored position is the transform's local x and y, so it goes through accessors instead
    // of a member pointer.
    ComponentRegistry::Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Property<Vector2>(
            "anchoredPosition", [](const RectTransform& rt) { return rt.GetAnchoredPosition(); },
            [](RectTransform& rt, Vector2 p) { rt.SetAnchoredPosition(p); })
        .Field("sizeDelta", &RectTransform::sizeDelta);
    ComponentRegistry::Register<Canvas>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("topLayer", &Canvas::topLayer)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("worldSize", &Canvas::worldSize);
    ComponentRegistry::Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    // The keys type and imageType reach the same member, so they cannot hold different values.
    GraphicFields<UI::Image>("Image")
        .Field("sprite", &UI::Image::sprite)
        .Field("type", &UI::Image::type)
        .Field("fillMethod", &UI::Image::fillMethod)
        .Field("fillOrigin", &UI::Image::fillOrigin)
        .Field("fillAmount", &UI::Image::fillAmount)
        .Field("fillClockwise", &UI::Image::fillClockwise)
        .Field("preserveAspect", &UI::Image::preserveAspect)
        .Field("pixelsPerUnitMultiplier", &UI::Image::pixelsPerUnitMultiplier)
        // A document's "type" names the component, so the image's own type goes by this name there.
        .Field("imageType", &UI::Image::type);
    ComponentRegistry::Register<UI::Mask>("Mask").Field("showMaskGraphic", &UI::Mask::showMaskGraphic);
    // The liveTexture that VideoPlayer sets during play has no key here; only the texture and its
    // uvRect do.
    GraphicFields<UI::RawImage>("RawImage")
        .Field("texture", &UI::RawImage::texture)
        .Field("uvRect", &UI::RawImage::uvRect);
    GraphicFields<UI::Text>("Text")
        .Field("text", &UI::Text::text)
        .Field("fontSize", &UI::Text::fontSize)
        .Field("bold", &UI::Text::bold)
        .Field("alignment", &UI::Text::alignment)
        .Field("resizeTextForBestFit", &UI::Text::resizeTextForBestFit)
        .Field("resizeTextMinSize", &UI::Text::resizeTextMinSize)
        .Field("resizeTextMaxSize", &UI::Text::resizeTextMaxSize)
        .Field("lineSpacing", &UI::Text::lineSpacing)
        .Field("richText", &UI::Text::richText)
        .Field("wrap", &UI::Text::wrap);
    // Without a targetGraphic, the colours tint the graphic on the button's own object.
    ComponentRegistry::Register<UI::Button>("Button")
        .Field("interactable", &UI::Button::interactable)
        .Field("targetGraphic", &UI::Button::targetGraphic)
        .Field("normalColor", &UI::Button::normalColor)
        .Field("pressedColor", &UI::Button::pressedColor)
        .Field("disabledColor", &UI::Button::disabledColor);
    // The key isOn fills initialIsOn, so here key and member differ in name.
    ComponentRegistry::Register<UI::Toggle>("Toggle")
        .Field("interactable", &UI::Toggle::interactable)
        .Field("graphic", &UI::Toggle::graphic)
        .Field("isOn", &UI::Toggle::initialIsOn);
}

} // namespace kw
