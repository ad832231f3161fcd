#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class MyMainWindow;
class PreviewFrame;

class RealPlayerPreviewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void theClipPlaysInThePane();
    void aSnapshotHoldsTheShownPicture();
    void deletingThePlayingTaskFreesItsSource();
    void theFontFileReachesTheMediaLibraries();
    void playAfterPauseFollowsTheSelectionEveryTime();

private:
    // Presses Play once it can be pressed; false when it never could.
    bool play();

    QTemporaryDir m_media;
    QString m_clip;
    QString m_greenClip;
    MyMainWindow* m_window = nullptr;
    PreviewFrame* m_pane = nullptr;
};
