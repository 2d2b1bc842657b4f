/*
 * Stores two layouts of one rectangle and writes the one matching the canvas shape, remembering it
 * in applied_ so that repeated calls cost little. KeepPortrait has to run while the rectangle
 * still holds its portrait values, since it overwrites both layouts.
 */
#include "engine/widgets/LandscapeRect.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/widgets/Image.h"

namespace engine {

void LandscapeRect::KeepPortrait() {
    const RectTransform& rect = gameObject().rectTransform();
    portrait.anchorMin = rect.anchorMin;
    portrait.anchorMax = rect.anchorMax;
    portrait.anchoredPosition = rect.anchoredPosition;
    portrait.sizeDelta = rect.sizeDelta;
    portrait.localScale = rect.localScale;
    if (const auto* image = gameObject().GetComponent<Image>()) portrait.sprite = image->sprite;
    landscape = portrait;
    applied_ = -1;
}

void LandscapeRect::Apply() {
    const int wide = Engine::Current().canvas().isPortrait() ? 0 : 1;
    // Without a change of shape nothing is written, so a position moved by other code stays until
    // the canvas turns or Reapply runs.
    if (wide == applied_) return;
    applied_ = wide;
    const Layout& layout = wide ? landscape : portrait;
    RectTransform& rect = gameObject().rectTransform();
    rect.anchorMin = layout.anchorMin;
    rect.anchorMax = layout.anchorMax;
    rect.anchoredPosition = layout.anchoredPosition;
    rect.sizeDelta = layout.sizeDelta;
    rect.localScale = layout.localScale;
    if (layout.sprite)
        if (auto* image = gameObject().GetComponent<Image>()) image->sprite = layout.sprite;
}

}  // namespace engine
