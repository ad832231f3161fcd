#include "DiscLoadDialog.h"

#include <QCoreApplication>
#include <QLabel>
#include <QProgressDialog>
#include <QVariant>

namespace DiscLoadDialog {

QProgressDialog* dialogToGoOn(void* context) {
    auto* dialog = static_cast<QProgressDialog*>(context);
    if (dialog != nullptr && dialog->wasCanceled()) {
        dialog->setProperty("UserCancel", true);
        return nullptr;
    }
    return dialog;
}

void advance(QProgressDialog* dialog, int steps) {
    dialog->setValue(qMin(dialog->value() + steps, dialog->maximum() - 1));
}

void showStage(QProgressDialog* dialog, const QString& text) {
    if (!text.isEmpty()) {
        // The import set a label of its own on the dialog.
        if (auto* label = dialog->findChild<QLabel*>()) {
            label->setText(text);
        } else {
            dialog->setLabelText(text);
        }
    }
    QCoreApplication::processEvents();
}

}  // namespace DiscLoadDialog
