// The disc eject dialog: the drive it ejects through the drive provider,
// the reasons a refused eject gives, and the programs that hold a drive's
// files, listed and ended on request.
#pragma once

#include <QObject>

class EjectDialogTest : public QObject {
    Q_OBJECT
private slots:
    void ejectsTheDriveThatHoldsThePath_data();
    void ejectsTheDriveThatHoldsThePath();
    void failureTexts_data();
    void failureTexts();
    void programsUsingTheDriveAreListedAndEnded();
    void nothingToEndNeedsNoQuestion();
};
