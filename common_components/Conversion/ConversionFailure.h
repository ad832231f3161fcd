// What the conversion window tells the user about a failed task: the failure
// kind the converter recorded (AVBased::ConvertFailure) in the interface
// language, short for the task list's state column and whole for the row's
// tool tip and the batch's summary, followed by the converter's own detail
// (paths, the system's text). Each kind has its words in one table row
// (ConversionFailure.cpp); a kind without a row reads "The conversion
// failed.". GUI thread (translations).
#pragma once

#include <QCoreApplication>
#include <QString>

class ConversionFailure {
    Q_DECLARE_TR_FUNCTIONS(ConversionFailure)

public:
    // A few words for the state column ("disk full"); empty for a kind
    // without words of its own.
    static QString shortText(int failure);
    // A sentence saying what went wrong and, where the user can act, what
    // to do.
    static QString sentence(int failure);
    // The sentence, then detail on a line of its own when there is any.
    static QString explain(int failure, const QString& detail);
};
