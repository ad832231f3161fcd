#include "MessageBoxRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace {

constexpr int kPollMs = 30;

}  // namespace

MessageBoxRecorder::MessageBoxRecorder(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxRecorder::closeOpenBox);
    m_timer.start(kPollMs);
}

void MessageBoxRecorder::closeOpenBox() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) {
        return;
    }
    m_texts.append(box->informativeText().isEmpty()
                       ? box->text()
                       : box->text() + QLatin1Char('\n') + box->informativeText());
    if (QAbstractButton* ok = box->button(QMessageBox::Ok)) {
        ok->click();
    } else {
        box->reject();
    }
}
