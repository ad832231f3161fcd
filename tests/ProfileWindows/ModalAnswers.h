// Answers the modal windows a test opens (message boxes, the Save As
// dialog), in the order they come: each queued answer gets the next active
// modal window. A window that comes with no answer queued is recorded and
// closed, so that no test waits for a user who is not there. A window with
// the property "underTest" set, and a progress dialog, are left alone.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <deque>

class ModalAnswers : public QObject {
    Q_OBJECT
public:
    using Answer = std::function<void(QWidget*)>;

    explicit ModalAnswers(QObject* parent = nullptr);

    // The next modal window gets answer.
    void push(Answer answer);
    // The next modal window is a message box closed with button.
    void pushBox(QMessageBox::StandardButton button);

    // The texts of the message boxes seen, in order, and their informative
    // texts (empty where a box has none).
    QStringList texts;
    QStringList informativeTexts;
    // Modal windows that came with no answer queued (their titles or texts).
    QStringList unexpected;
    int pending() const { return static_cast<int>(m_answers.size()); }
    void clear();

private slots:
    void poll();

private:
    QTimer m_timer;
    std::deque<Answer> m_answers;
    // The window whose answer is on its way.
    QWidget* m_handing = nullptr;
};
