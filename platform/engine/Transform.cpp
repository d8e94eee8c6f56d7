/*
 * Works out world values by walking up the chain of parents from the local ones, and turns world
 * values back into local ones when they are set. Only the world rotation is cached, checked
 * against the change counts along the chain and a global count of parent changes. Any change to a
 * local value must therefore go through Touch, or rotations cached below it go stale.
 */
#include "platform/engine/Transform.h"

#include <algorithm>

namespace kw {

Vector3 Transform::position() const {
    if (!_parent) return _localPosition;
    return _parent->TransformPoint(_localPosition);
}

namespace {
uint64_t g_hierarchyVersion = 0;
}

uint64_t Transform::HierarchyVersion() {
    return g_hierarchyVersion;
}
void Transform::HierarchyChanged() {
    ++g_hierarchyVersion;
}

Quaternion Transform::rotation() const {
    if (!_parent) return _localRotation;
    // Read every fixed step for every moving piece (and by its children): the product up the chain is
    // kept until something along it changes.
    const uint64_t v = version();
    // The sum alone is not enough. With an own count of 2 and a parent at 3 it is 5; after a move
    // to a parent at 2 the own count is 3, and the sum is 5 again. The hierarchy count tells the
    // two apart.
    if (v == _worldRotationVersion && g_hierarchyVersion == _worldRotationHierarchy) return _worldRotation;
    _worldRotation = (_parent->rotation() * _localRotation).Normalized();
    _worldRotationVersion = v;
    _worldRotationHierarchy = g_hierarchyVersion;
    return _worldRotation;
}

Vector3 Transform::lossyScale() const {
    if (!_parent) return _localScale;
    return Vector3::Scale(_parent->lossyScale(), _localScale);
}

void Transform::SetPosition(Vector3 p) {
    SetLocalPosition(_parent ? _parent->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
    // World is parent times local, so local is the parent's inverse times world.
    SetLocalRotation(_parent ? _parent->rotation().Inverse() * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    SetPosition(p);
    SetRotation(q);
}

Matrix4x4 Transform::localToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    return _parent ? _parent->localToWorldMatrix() * local : local;
}

Vector3 Transform::TransformPoint(Vector3 p) const {
    Vector3 local = _localRotation * Vector3::Scale(_localScale, p) + _localPosition;
    return _parent ? _parent->TransformPoint(local) : local;
}

// Undoes TransformPoint in reverse order: the parents first, then offset, rotation and scale. With
// no parent or rotation, position (1, 0, 0) and scale 2, the point (5, 0, 0) becomes (4, 0, 0) and
// then (2, 0, 0). An axis with a scale near zero gives 0 instead of a division by zero.
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    Vector3 inParent = _parent ? _parent->InverseTransformPoint(p) : p;
    Vector3 v = _localRotation.Inverse() * (inParent - _localPosition);
    auto safe = [](float s) { return std::fabs(s) < 1e-12f ? 0.0f : 1.0f / s; };
    return {v.x * safe(_localScale.x), v.y * safe(_localScale.y), v.z * safe(_localScale.z)};
}

void Transform::Translate(Vector3 d, bool worldSpace) {
    SetPosition(position() + (worldSpace ? d : rotation() * d));
}

void Transform::Rotate(Vector3 euler, bool worldSpace) {
    Quaternion r = Quaternion::Euler(euler);
    // A turn multiplied on the left goes about the world's axes, on the right about the
    // transform's own.
    if (worldSpace)
        SetRotation(r * rotation());
    else
        SetLocalRotation(_localRotation * r);
}

void Transform::LookAt(Vector3 target, Vector3 up) {
    Vector3 d = target - position();
    // A target at our own position gives no direction, so the rotation stays.
    if (d.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(d, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == _parent || parent == this) return;
    if (parent && parent->IsChildOf(this)) return; // would make a cycle
    // Read before the links change, since afterwards these would be worked out through the new
    // parent.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    if (_parent) {
        auto& sib = _parent->_children;
        sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    }
    _parent = parent;
    HierarchyChanged();
    if (parent) parent->_children.push_back(this);
    if (worldPositionStays) {
        _localPosition = parent ? parent->InverseTransformPoint(wp) : wp;
        _localRotation = parent ? (parent->rotation().Inverse() * wr).Normalized() : wr;
        Vector3 ps = parent ? parent->lossyScale() : Vector3::One();
        auto div = [](float a, float b) { return std::fabs(b) < 1e-12f ? a : a / b; };
        // A world scale of 6 under a parent scale of 2 gives 3; where the parent's scale is near
        // zero the world scale is kept as it is.
        _localScale = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    Touch();
    if (gameObject()->RefreshActiveInHierarchy()) gameObject()->PropagateActive(gameObject()->activeInHierarchy());
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= int(_children.size())) return nullptr;
    return _children[size_t(index)];
}

Transform* Transform::Find(std::string_view path) const {
    // "A/B/C" walks down by names; a plain name looks at direct children.
    size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (Transform* c : _children) {
        if (c->gameObject()->Name() != head) continue;
        if (slash == std::string_view::npos) return c;
        // Siblings may share a name, so a failed search below one goes on with the next.
        if (Transform* t = c->Find(path.substr(slash + 1))) return t;
    }
    return nullptr;
}

int Transform::GetSiblingIndex() const {
    if (!_parent) return 0;
    auto& sib = _parent->_children;
    return int(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;
    auto& sib = _parent->_children;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    // Clamped after the removal, so the index counts the other siblings: moving A to 1 in A, B, C
    // gives B, A, C. This also brings the huge index of SetAsLastSibling down to the end.
    index = std::clamp(index, 0, int(sib.size()));
    sib.insert(sib.begin() + index, this);
}

bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

// Each count only goes up, so while the chain stays the same, a change anywhere along it changes
// the sum.
uint64_t Transform::version() const {
    uint64_t v = _version;
    for (const Transform* t = _parent; t; t = t->_parent) v += t->_version;
    return v;
}

} // namespace kw
