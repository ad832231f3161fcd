// QCMultiStreamChoices: the combo boxes of the multi-stream dialog's rows and
// the values the profile offers for them. A box lists the profile's choices;
// each entry shows a word for the codes ("auto", "original", the quality
// levels, the channel layouts: the same words in every interface language)
// and carries the text a per-stream record stores (QCMultiStreamInfo), so
// that a stored value finds its entry again on the next opening. GUI thread
// only.
#pragma once

#include <QString>

class QComboBox;
namespace AVBased {
class IProfileChoices;
}

class QCMultiStreamChoices {
public:
    enum Kind {
        VIDEO_CODEC,
        VIDEO_SIZE,
        VIDEO_BITRATE,
        VIDEO_FRAME_RATE,
        AUDIO_CODEC,
        AUDIO_SAMPLE_RATE,
        AUDIO_CHANNELS,
        AUDIO_BITRATE,
    };

    // The text a record stores for a choice as the profile lists it:
    // "original" and "auto" become the codes of sizes and frame rates, any
    // other choice is stored as it is (white space trimmed).
    static QString StoredValue(Kind kind, const QString& choice);
    // The text a box shows for a stored value.
    static QString ShownText(Kind kind, const QString& stored);

    // Empties box and fills it with choices (comma-separated, empty parts
    // dropped; a null choice object is an empty list). The entry storing
    // current is selected, else the choice object's default entry, else the
    // first.
    static void FillComboBox(Kind kind, AVBased::IProfileChoices* choices, QComboBox* box,
                             const QString& current);
    // The stored text of box's current entry; fallback when the box has no
    // entry.
    static QString ComboValue(const QComboBox* box, const QString& fallback);
};
