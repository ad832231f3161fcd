// The split dialog: the segments of its two ways of cutting a task, the
// limits OK refuses, the boxes that follow "Available" and the way, and
// the task's settings in and out.
#pragma once

#include <QObject>

class MessageBoxRecorder;

class SplitDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void segmentsByNumber_data();
    void segmentsByNumber();
    void segmentsByTime_data();
    void segmentsByTime();
    void lengthOfTheTask_data();
    void lengthOfTheTask();
    void timeTexts_data();
    void timeTexts();
    void okRefusesWhatCannotBeSplit_data();
    void okRefusesWhatCannotBeSplit();
    void boxesKeepTheirRanges();
    void boxesFollowAvailableAndTheWay();
    void taskSettingsInAndOut();
    void segmentsAreEmittedForTheBoundTaskOnly();

private:
    MessageBoxRecorder* m_boxes = nullptr;
};
