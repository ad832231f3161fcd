// The about window: the configured texts, empty links for addresses the
// configuration leaves empty, a press and Escape that close it, the form's
// size.
#pragma once

#include <QObject>

class AboutDialogTest : public QObject {
    Q_OBJECT
private slots:
    void configuredTexts();
    void pressCloses();
    void escapeHides();
    void formKeepsItsSize();
};
