#pragma once
// Position, rotation and scale of a game object relative to its parent, and its ordered children.
#include "platform/engine/Component.h"
#include "platform/engine/Matrix4x4.h"
#include "platform/engine/Quaternion.h"
#include "platform/engine/Vector3.h"

#include <string_view>
#include <vector>

namespace kw {

class Transform : public Component {
public:
    const char* TypeName() const override { return "Transform"; }

    Vector3 localPosition() const { return _localPosition; }
    void SetLocalPosition(Vector3 p) { _localPosition = p; Touch(); }
    Quaternion localRotation() const { return _localRotation; }
    void SetLocalRotation(Quaternion q) { _localRotation = q.Normalized(); Touch(); }
    Vector3 localScale() const { return _localScale; }
    void SetLocalScale(Vector3 s) { _localScale = s; Touch(); }
    Vector3 localEulerAngles() const { return _localRotation.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void SetPosition(Vector3 p);
    Quaternion rotation() const;
    void SetRotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::Forward(); }
    Vector3 up() const { return rotation() * Vector3::Up(); }
    Vector3 right() const { return rotation() * Vector3::Right(); }

    Matrix4x4 localToWorldMatrix() const;
    Vector3 TransformPoint(Vector3 p) const;
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    void Translate(Vector3 d, bool worldSpace = false);
    void Rotate(Vector3 euler, bool worldSpace = false);
    void LookAt(Vector3 target, Vector3 up = Vector3::Up());

    Transform* parent() const { return _parent; }
    // Keeps the world pose by default, like re-parenting in an editor.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return int(_children.size()); }
    Transform* GetChild(int index) const;
    Transform* Find(std::string_view pathOrName) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling() { SetSiblingIndex(int(1 << 30)); }
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    bool IsChildOf(const Transform* other) const;
    const std::vector<Transform*>& Children() const { return _children; }
    // Room for n children, so a pool that takes its objects back and gives them out allocates nothing.
    void ReserveChildren(int n) { _children.reserve(n > 0 ? size_t(n) : 0); }

    // Bumped on every change of this transform or an ancestor, so physics can tell a teleport.
    uint64_t version() const;
    bool hasChanged = false;

    // Goes up whenever any transform changes its parent, so a value cached along a chain of parents knows
    // the chain may be another.
    static uint64_t HierarchyVersion();

private:
    friend class Scene;
    void Touch() { hasChanged = true; ++_version; }
    static void HierarchyChanged();
    Vector3 _localPosition;
    Quaternion _localRotation;
    Vector3 _localScale = Vector3::One();
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    uint64_t _version = 0;
    // The world rotation as last computed, valid while version() and the hierarchy's version match.
    mutable Quaternion _worldRotation;
    mutable uint64_t _worldRotationVersion = ~0ull, _worldRotationHierarchy = ~0ull;
};

} // namespace kw
