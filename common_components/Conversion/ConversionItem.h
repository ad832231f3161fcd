// ConversionItem: one row of the conversion window's task list. The row
// points at the converter's own progress record of its task instead of
// copying it; the window's poll and the view read the record directly.
//
// Rows belong to ConversionItemModel and live in the GUI thread. A record
// belongs to the converter and is valid only while its task exists: before
// the converter removes its tasks or is released, the window lets every row
// keep the record's last values (keepFinalInfo), so that no row ever reads a
// record whose task is gone.
#pragma once

#include <memory>

#include <QString>

#include "AVBased/converter.h"
#include "TmpFile.h"

struct ConversionItem {
    // The row's temporary ".seix" timeline, deleted with the row; null for
    // full-disc-copy and remux rows.
    std::unique_ptr<TarvoBased::CTmpFile> timelineFile;
    // The converter's record of the task, or the row's own copy of its last
    // values (finalInfo) once the row has let go of the converter. May be
    // null when the converter gave none.
    AVBased::ConvertTaskInfo* taskInfo = nullptr;
    // File-name part of the output path.
    QString outputName;
    // The output path the task was added with.
    QString destination;
    // Seconds the task covers, as far as known when it was added; 0 unknown.
    double duration = 0.0;
    // Whether the window has told that the output was written under
    // another name than destination.
    bool otherNameTold = false;

    // Copies the converter's record into finalInfo and points taskInfo at
    // that copy. Call while the record is still valid. Repeated calls do
    // nothing more.
    void keepFinalInfo();
    bool keepsFinalInfo() const { return taskInfo == &finalInfo; }
    // The row's timeline file, "" when it has none.
    QString timelineFilePath() const;
    // The path the output was written under once the task finished (the
    // converter's record says: the destination, or the free name taken when
    // another file was there); the destination before.
    QString outputPath() const;
    // The file name the row shows: the one written once the task finished,
    // outputName before.
    QString shownName() const;
    // Whether the task ended in error, and why (AVBased::ConvertFailure and
    // the converter's detail); CONVERT_FAILURE_NONE and "" otherwise.
    bool failed() const;
    int failure() const;
    QString failureDetail() const;

private:
    AVBased::ConvertTaskInfo finalInfo;
};
