// Small helpers of the window and dialog tests: finding a named child
// widget and the processor count the dialogs offer.
#pragma once

#include <QObject>
#include <QString>
#include <algorithm>

#include "sysutils_env.h"

namespace WindowLookup {

// parent's child of type T named name; ends the test run when there is none.
template <class T>
T* child(QObject* parent, const char* name) {
    T* found = parent->findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) {
        qFatal("no child %s", name);
    }
    return found;
}

// The processors of this machine, at least 1.
inline int processors() {
    return std::max(1, TarvoBased::get_cpu_count());
}

}  // namespace WindowLookup
