#pragma once

// Empty polymorphic base of interfaces such as ASStorageObject.
class ASInterface {
public:
    ASInterface() = default;
    ASInterface(const ASInterface&) = default;
    ASInterface& operator=(const ASInterface&) = default;
    virtual ~ASInterface() = default;
};
