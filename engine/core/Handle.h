// Weak references to scene objects and components: a handle to a destroyed target reads as null.
#pragma once

#include <memory>

namespace Engine {

// Base of everything a Handle can point at. The token lives exactly as long as the object.
class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    const std::shared_ptr<const char>& LifeToken() const { return token_; }

private:
    std::shared_ptr<const char> token_ = std::make_shared<const char>(0);
};

template <class T>
class Handle {
public:
    Handle() = default;
    Handle(std::nullptr_t) {}
    Handle(T* target) : target_(target) {
        if (target) token_ = target->LifeToken();
    }

    T* Get() const { return token_.expired() ? nullptr : target_; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Handle& other) const { return Get() == other.Get(); }
    bool operator==(const T* other) const { return Get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const char> token_;
};

}  // namespace Engine
