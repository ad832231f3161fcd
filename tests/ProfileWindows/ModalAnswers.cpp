#include "ModalAnswers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QProgressDialog>

namespace {

constexpr int kPollMs = 20;

}  // namespace

ModalAnswers::ModalAnswers(QObject* parent) : QObject(parent) {
    connect(&m_timer, &QTimer::timeout, this, &ModalAnswers::poll);
    m_timer.start(kPollMs);
}

void ModalAnswers::push(Answer answer) {
    m_answers.push_back(std::move(answer));
}

void ModalAnswers::pushBox(QMessageBox::StandardButton button) {
    push([button](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box == nullptr) {
            return;
        }
        if (QAbstractButton* pressed = box->button(button)) {
            pressed->click();
        } else {
            box->reject();
        }
    });
}

void ModalAnswers::clear() {
    texts.clear();
    informativeTexts.clear();
    unexpected.clear();
    m_answers.clear();
}

void ModalAnswers::poll() {
    QWidget* window = QApplication::activeModalWidget();
    if (window == nullptr || !window->isVisible()) {
        return;
    }
    // The windows under test themselves are shown modally by some tests;
    // progress dialogs close by themselves.
    if (window->property("underTest").toBool() || qobject_cast<QProgressDialog*>(window)) {
        return;
    }
    if (window == m_handing) {
        return;
    }
    if (auto* box = qobject_cast<QMessageBox*>(window)) {
        texts.append(box->text());
        informativeTexts.append(box->informativeText());
    }
    Answer answer;
    if (!m_answers.empty()) {
        answer = std::move(m_answers.front());
        m_answers.pop_front();
    } else {
        auto* box = qobject_cast<QMessageBox*>(window);
        unexpected.append(box != nullptr ? box->text() : window->windowTitle());
        answer = [](QWidget* unanswered) {
            if (auto* dialog = qobject_cast<QDialog*>(unanswered)) {
                dialog->reject();
            } else {
                unanswered->close();
            }
        };
    }
    // Answered from the event loop, not from this timer's slot: an answer
    // that opens the next modal window must leave this timer free to
    // answer that one.
    m_handing = window;
    QPointer<QWidget> target(window);
    QTimer::singleShot(0, this, [this, target, answer] {
        m_handing = nullptr;
        if (target != nullptr && target->isVisible()) {
            answer(target);
        }
    });
}
