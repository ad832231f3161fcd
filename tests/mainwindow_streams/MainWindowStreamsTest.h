#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QTemporaryDir>

#include "MessageBoxRecorder.h"
#include "StreamMedia.h"

class MyMainWindow;
struct LnkData;
namespace AVBased {
class IProfile;
}

class MainWindowStreamsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void streamBoxesShowTheMkvsStreams();
    void aChoiceIsStoredInTheTask();
    void subtitlesTheOutputCannotCarryAreNotOffered();
    void eachTaskKeepsItsChoice();
    void theOpenSourceSwitchesAtOnce();
    void streamSettingsApplyToAllTasks();
    void aVanishedSourceIsReportedOnce();
    void theLastVanishedTaskEmptiesTheList();
    void aChangedSourceStays();
    void aPickReplacesTheProfileOnlyOnAnotherID();
    void aProfileThatCannotLoadChangesNothing();
    void theProfileTypeDecidesTheControls();
    void theDescriptorDescribesTheSelectedTask();
    void theSettingsDialogsProfileBecomesCurrent();
    void anAcceptedConversionMakesTheProfileRecent();
    void theEditorIsToldTheOutputSize();
    void aFullOutputFolderPausesAndWarns();

private:
    // Imports paths and waits until the list holds count tasks; "" when it
    // did, else what it held.
    [[nodiscard]] QString importFiles(const QStringList& paths, int count);
    // Selects the row; false when that selects no task.
    [[nodiscard]] bool selectRow(int row);
    // The first link of the library whose profile passes test, or null.
    LnkData* findLink(const std::function<bool(AVBased::IProfile*)>& test);

    QTemporaryDir m_media;
    StreamMedia m_files;
    MyMainWindow* m_window = nullptr;
    MessageBoxRecorder* m_boxes = nullptr;
};
