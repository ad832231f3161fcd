// What the program's sweeps left in place (LeftBehind.h) while no batch is
// under way, the start's sweep above all, told in a box over the main
// window as soon as it is known: the user looks there, not at a conversion
// window that is not open. What a batch's own sweeps leave is the
// conversion window's to tell; while a batch is dispatched or its window is
// open, the notice leaves it to it.
//
// Owned by the main window. GUI thread only.
#pragma once

#include <QObject>
#include <QPointer>
#include <QList>
#include <QTimer>
#include <functional>

#include "LeftBehind.h"

class QMessageBox;
class QWidget;

class LeftBehindNotice : public QObject {
public:
    // window: the box's parent. batchUnderWay: whether a batch's window is
    // to tell what is left now.
    LeftBehindNotice(QWidget* window, std::function<bool()> batchUnderWay);
    ~LeftBehindNotice() override;

private:
    void look();

    QWidget* window_;
    std::function<bool()> batchUnderWay_;
    QTimer timer_;
    // The box while it is open, and what it tells.
    QPointer<QMessageBox> box_;
    QList<LeftBehind::Told> told_;
};
