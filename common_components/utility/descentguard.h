// Internal to the folder walks of this module: the canonical paths of the
// folders on the current descent, so that a symbolic link back to one of
// them is not followed again (the walk would never end). One walk, one
// thread.
#pragma once

#include <QSet>
#include <QString>

class CDescentGuard {
public:
    // False when folder cannot be resolved or is already being walked;
    // otherwise marks it and answers true (pair with leave).
    bool enter(const QString& folder);
    void leave(const QString& folder);

private:
    QSet<QString> m_folders;
};
