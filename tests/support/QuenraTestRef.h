#pragma once

#include <memory>

#include "ASObject.h"

// Holds the one reference a test owns on an engine object and releases it at
// the end of the scope, so a failed assertion leaks nothing.
namespace quenratest {

struct Releaser {
    void operator()(const ASObject* object) const { object->release(); }
};

template <class T>
using Ref = std::unique_ptr<T, Releaser>;

} // namespace quenratest
