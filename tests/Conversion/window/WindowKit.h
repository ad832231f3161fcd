// Helpers of the window tests: a conversion window over the converter
// double, its widgets by name, and answering the message boxes it opens.
#pragma once

#include <QLabel>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <memory>

#include "ConversionDialog.h"
#include "ConversionItemModel.h"

namespace WindowKit {

template <class T = QWidget>
T* child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
}

inline QString text(QWidget* window, const char* name) {
    if (auto* label = child<QLabel>(window, name)) {
        return label->text();
    }
    if (auto* button = child<QAbstractButton>(window, name)) {
        return button->text();
    }
    return QString();
}

inline ConversionItemModel* model(QWidget* window) {
    return qobject_cast<ConversionItemModel*>(
        child<QTreeView>(window, "conversionTreeView")->model());
}

// Answers every message box that opens while it lives with button, and
// keeps their texts.
class BoxAnswerer : public QObject {
public:
    explicit BoxAnswerer(QMessageBox::StandardButton button) : m_button(button) {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { answer(); });
        m_timer.start();
    }
    QStringList texts;

private:
    void answer() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(widget);
            if (box == nullptr || !box->isVisible() || box->objectName() == "answered") {
                continue;
            }
            box->setObjectName("answered");
            texts << box->text();
            QAbstractButton* button = box->button(m_button);
            if (button == nullptr) {
                button = box->buttons().value(0);
            }
            if (button != nullptr) {
                button->click();
            }
        }
    }
    QMessageBox::StandardButton m_button;
    QTimer m_timer;
};

}  // namespace WindowKit
