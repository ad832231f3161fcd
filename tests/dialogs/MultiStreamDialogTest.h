// The multi-stream dialog over a task's per-stream records and a
// multi-track profile: the pages the profile's track kinds give, the rows
// and what they show, the form's place in the window, OK and Cancel, the merge choice, the values
// of the combo boxes (and the blanks of a profile's choices), the Encode boxes by the profile's
// verdict, the check-all buttons and "Apply to All"; the words that stand in every language.
#pragma once

#include <QObject>

class MessageBoxRecorder;

class MultiStreamDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void pagesFollowTheTrackKinds_data();
    void pagesFollowTheTrackKinds();
    void rowsShowTheirStreams();
    void formSitsInTheWindowsMargins();
    void okSavesCancelKeeps();
    void mergeChoiceIsSavedOnAnyPage();
    void comboValuesFindTheirEntriesAgain();
    void blanksAreTrimmedOnlyInTheVideoSettings();
    void aValueTheProfileDoesNotOfferTakesTheDefault();
    void encodeBoxesFollowTheVerdict();
    void checkAllAndUncheckAll();
    void applyToAllSavesAndTellsTheWindow();
    void wordsStandInEveryLanguage();

private:
    MessageBoxRecorder* m_boxes = nullptr;
};
