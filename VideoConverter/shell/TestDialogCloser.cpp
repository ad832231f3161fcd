#include "TestDialogCloser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QMessageBox>
#include <QTimer>

void installTestDialogCloser() {
    bool ok = false;
    const int interval = qEnvironmentVariableIntValue("TARVO_TEST_CLOSE_MESSAGE_BOXES_MS", &ok);
    if (!ok || interval <= 0) {
        return;
    }
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, []() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            return;
        }
        qDebug("test hook: closing message box: title=[%s] text=[%s] details=[%s]",
               qUtf8Printable(box->windowTitle()), qUtf8Printable(box->text()),
               qUtf8Printable(box->detailedText()));
        if (QAbstractButton* button = box->button(QMessageBox::Ok)) {
            button->click();
        } else {
            box->reject();
        }
    });
    timer->start(interval);
}
