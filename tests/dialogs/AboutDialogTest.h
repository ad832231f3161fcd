// The about window: the configured texts, empty links for addresses the
// configuration leaves empty, and a press that closes it.
#pragma once

#include <QObject>

class AboutDialogTest : public QObject {
    Q_OBJECT
private slots:
    void configuredTexts();
    void pressCloses();
};
