#pragma once
#include "platform/RuntimeError.h"

#include <QString>

#include <functional>

// The number of the run-time error f raises (its source into *source), or 0 when it raises none.
inline long errorOf(const std::function<void()>& f, QString* source = nullptr)
{
    try {
        f();
    } catch (const RuntimeError& e) {
        if (source)
            *source = e.source();
        return e.number();
    }
    return 0;
}
