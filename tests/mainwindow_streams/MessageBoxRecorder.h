// Closes every modal message box the window opens, as a user pressing OK
// would, and remembers the texts in the order they appeared (each followed
// by its informative text on a line of its own, when it has one).
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

class MessageBoxRecorder : public QObject {
    Q_OBJECT
public:
    explicit MessageBoxRecorder(QObject* parent = nullptr);

    QStringList texts() const { return m_texts; }
    void clear() { m_texts.clear(); }

private slots:
    void closeOpenBox();

private:
    QTimer m_timer;
    QStringList m_texts;
};
