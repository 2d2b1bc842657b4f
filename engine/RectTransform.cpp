/*
 * Derives size, position and scale from the anchor fields on every call by walking up the parents,
 * so nothing is cached and a change to an ancestor shows at once. Each level uses its parent's
 * rectangle, world position and scale; the recursion ends at a root, which takes the canvas
 * instead. The setters run the same formulas backwards and store only anchoredPosition and localZ.
 */
#include "engine/RectTransform.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"

namespace engine {

static const RectTransform* ParentOf(const RectTransform& r) {
    GameObject* p = r.gameObject().parent();
    return p ? &p->rectTransform() : nullptr;
}

Rect RectTransform::ParentRect() const {
    if (const RectTransform* p = ParentOf(*this)) return p->rect();
    Vector2 canvas = Engine::Current().canvas().size();
    return {-canvas.x / 2, -canvas.y / 2, canvas.x, canvas.y};
}

Vector2 RectTransform::size() const {
    Rect pr = ParentRect();
    // With anchors at 0 and 1 in a parent 800 wide, a sizeDelta of -20 gives 780; with equal
    // anchors, sizeDelta is the size itself.
    return {pr.width * (anchorMax.x - anchorMin.x) + sizeDelta.x,
            pr.height * (anchorMax.y - anchorMin.y) + sizeDelta.y};
}

Rect RectTransform::rect() const {
    Vector2 s = size();
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Vector2 RectTransform::AnchorReference() const {
    Rect pr = ParentRect();
    // The pivot picks the point between the anchors from which anchoredPosition is measured.
    float ax = LerpUnclamped(anchorMin.x, anchorMax.x, pivot.x);
    float ay = LerpUnclamped(anchorMin.y, anchorMax.y, pivot.y);
    return {pr.x + pr.width * ax, pr.y + pr.height * ay};
}

Vector3 RectTransform::localPosition() const {
    Vector2 p = AnchorReference() + anchoredPosition;
    return {p.x, p.y, localZ};
}

void RectTransform::SetLocalPosition(Vector3 p) {
    anchoredPosition = Vector2{p.x, p.y} - AnchorReference();
    localZ = p.z;
}

Vector3 RectTransform::ParentWorldPosition() const {
    if (const RectTransform* p = ParentOf(*this)) return p->position();
    Vector2 canvas = Engine::Current().canvas().size();
    return {canvas.x / 2, canvas.y / 2, 0};
}

Vector2 RectTransform::ParentLossyScale() const {
    if (const RectTransform* p = ParentOf(*this)) return p->lossyScale();
    return {1, 1};
}

Vector2 RectTransform::lossyScale() const {
    Vector2 ps = ParentLossyScale();
    return {ps.x * localScale.x, ps.y * localScale.y};
}

Vector3 RectTransform::position() const {
    Vector3 pw = ParentWorldPosition();
    Vector2 ps = ParentLossyScale();
    Vector3 l = localPosition();
    return {pw.x + ps.x * l.x, pw.y + ps.y * l.y, pw.z + l.z};
}

void RectTransform::SetPosition(Vector3 p) {
    Vector3 pw = ParentWorldPosition();
    Vector2 ps = ParentLossyScale();
    // Under a zero parent scale no local offset can reach the target, so 0 avoids dividing by
    // zero.
    float lx = ps.x != 0 ? (p.x - pw.x) / ps.x : 0;
    float ly = ps.y != 0 ? (p.y - pw.y) / ps.y : 0;
    SetLocalPosition({lx, ly, p.z - pw.z});
}

Rect RectTransform::WorldRect() const {
    Vector3 w = position();
    Vector2 s = lossyScale();
    Rect r = rect();
    float x0 = w.x + r.x * s.x, x1 = w.x + (r.x + r.width) * s.x;
    float y0 = w.y + r.y * s.y, y1 = w.y + (r.y + r.height) * s.y;
    // A negative scale swaps the corners; this keeps the lower-left corner first and the size
    // positive.
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

void RectTransform::StretchToParent() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    // The pivot can stay as it is: at zero offset the rectangle covers the parent for any pivot.
    anchoredPosition = {0, 0};
}

}  // namespace engine
