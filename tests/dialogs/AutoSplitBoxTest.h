// The automatic-split box: its remembered "Don't show this again" with the
// answer given then, the size box and the information text's template.
#pragma once

#include <QObject>

class AutoSplitBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void showAgainIsWrittenAtOnce();
    void sizeBoxAndItsSignal();
    void infoTextTemplate();
    void answerRememberedWithDontShowAgain_data();
    void answerRememberedWithDontShowAgain();
};
