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

    // The text a record stores for an entry a box shows: the video size,
    // frame rate and bit rate boxes store the codes of their words
    // ("original", "auto", the quality levels) and any other entry with
    // white space trimmed at both ends; the channel box stores the codes
    // of the layout names and any other entry as it is; the other boxes
    // store their entries as they are. Words compare case-sensitively.
    static QString StoredValue(Kind kind, const QString& shown);
    // The text a box shows for a choice as the profile lists it: the bit
    // rate and channel boxes show the words of their codes; every other
    // choice is shown as it is.
    static QString ShownText(Kind kind, const QString& choice);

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
