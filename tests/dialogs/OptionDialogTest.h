// The options dialog: its first look, the pages, each accessor pair, OK and
// Cancel as the main window drives them, the snapshot folder choice, the
// GPU boxes against the machine's capabilities, and a language change.
#pragma once

#include <QObject>

class MessageBoxRecorder;
class OptionDialog;

class OptionDialogTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void aFreshDialogShowsTheDefaults();
    void listRowsShowTheirPages();
    void snapshotFormatCodesAndEntries();
    void okKeepsValuesCancelPutsThemBack();
    void snapshotFolderChoice();
    void unusableSnapshotFoldersAreRefused();
    void gpuBoxesFollowTheCapabilities();
    void updateSettings();
    void cpuAndProcessCounts();
    void learnMoreLinkOfTheBrand();
    void languageChangeTranslatesEveryText();

private:
    // Opens the dialog as the main window does.
    void open();
    // Presses OK or Cancel; Cancel restores as the main window does.
    void pressOk();
    void pressCancel();

    OptionDialog* m_dialog = nullptr;
    MessageBoxRecorder* m_boxes = nullptr;
};
