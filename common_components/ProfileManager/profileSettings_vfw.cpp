// Video-for-Windows codec items of the Profile Settings dialog: codecs
// offered as extra video codec items of AVI profiles, their About and
// configuration windows, and the codec state carried in the profile as
// base64 text.
//
// No such codecs exist on this platform: nothing fills the codec list and
// the AV manager answers no codec, so no item is offered, the two codec
// buttons stay hidden and an AVI profile writes the FourCC of its own list.
// The code serves a list once something supplies one.
#include <QByteArray>
#include <QComboBox>
#include <QToolButton>

#include "AVBased/avmanager.h"
#include "AVBased/profile.h"
#include "profileSettings.h"
#include "profile_errors.h"
#include "ui_profileSettings.h"

namespace {

constexpr int kOptionsKind = 2;
const char kVfwCodecText[] = "vfw";
const char kAviExtension[] = ".avi";

}  // namespace

// A codec item carries its record's pointer as void* in its UserRole data; an item without one
// converts to null. The range check also covers -1, the current index of an empty list. The
// pointer is borrowed, so the records have to outlive the items.
const VfwCodecRecord* frmProfileSettings::vfwCodecOfItem(int index) const {
    if (index < 0 || index >= ui->cbbVCodec->count()) {
        return nullptr;
    }
    return static_cast<const VfwCodecRecord*>(
        ui->cbbVCodec->itemData(index, Qt::UserRole).value<void*>());
}

// Leaves both outputs as they were when the current item carries no codec record, so the caller's
// own values stand unless such a codec is chosen.
void frmProfileSettings::vfwCodecTexts(QString* codec, QString* fourcc) const {
    const VfwCodecRecord* record = vfwCodecOfItem(ui->cbbVCodec->currentIndex());
    if (record != nullptr) {
        *codec = QLatin1String(kVfwCodecText);
        *fourcc = record->codecName;
    }
}

// Writes only for the exact extension ".avi", compared with case, and a current item with a codec
// record; otherwise the profile's stored state is not touched.
void frmProfileSettings::storeVfwState(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile->GetFormat();
    if (format == nullptr || qstrcmp(format->GetExtension(), kAviExtension) != 0 ||
        vfwCodecOfItem(ui->cbbVCodec->currentIndex()) == nullptr) {
        return;
    }
    // Created only when absent, so existing options are kept. They are fetched again below, and a
    // profile that still has none is left alone.
    if (profile->GetOptions() == nullptr) {
        profile->CreateOptions(kOptionsKind);
    }
    if (AVBased::IProfileOptions* options = profile->GetOptions()) {
        options->SetString(AVBased::PROFILE_OPTION_VFW_STATE, m_strVfwState.toUtf8().constData());
    }
}

void frmProfileSettings::offerVfwCodecs(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile->GetFormat();
    if (!m_bVfwEnabled || format->GetProfileType() != AVBased::PROFILE_TYPE_VFW) {
        return;
    }
    // Cleared before the returns below, so that the state of a profile shown earlier is not
    // carried into this one.
    m_strVfwState.clear();
    // Turns a position among the codecs into one in the list: with 5 items already there, a match
    // at 2 selects item 7.
    const int before = ui->cbbVCodec->count();
    AVBased::IProfileVideo* video = profile->GetVideo();
    if (video == nullptr) {
        return;
    }
    const QString name = QString::fromUtf8(video->GetFourCC());
    int matched = -1;
    for (int i = 0; i < m_vfwCodecs.size(); ++i) {
        VfwCodecRecord* record = m_vfwCodecs[i];
        ui->cbbVCodec->addItem(record->displayName,
                               QVariant::fromValue(static_cast<void*>(record)));
        // The loop goes on after a match, so of two records with the same name the later one is
        // selected.
        if (record->codecName == name) {
            matched = i;
        }
    }
    if (matched < 0) {
        return;
    }
    ui->cbbVCodec->setCurrentIndex(before + matched);
    // Action 1 below works on the current item and m_strVfwState, so the selection and the state
    // must both be in place before it runs.
    if (AVBased::IProfileOptions* options = profile->GetOptions()) {
        m_strVfwState = QString::fromUtf8(options->GetString(AVBased::PROFILE_OPTION_VFW_STATE));
    }
    vfwCodecAction(1);
}

void frmProfileSettings::cbbVCodec_currentIndexChanged(int index) {
    const VfwCodecRecord* record = vfwCodecOfItem(index);
    ui->btnVFWAbout->setVisible(record != nullptr && (record->flags & VfwCodecRecord::HasAbout));
    ui->btnVFWConfig->setVisible(record != nullptr &&
                                 (record->flags & VfwCodecRecord::HasConfigure));
    updateTaskInfo();
}

// Action 0 reads the codec's state into m_strVfwState, 1 sets the codec from it, 2 opens the
// configuration window and 3 the About window; other numbers change nothing.
void frmProfileSettings::vfwCodecAction(int action) {
    PROFILE_RECORD_VOID([&] {
        const VfwCodecRecord* record = vfwCodecOfItem(ui->cbbVCodec->currentIndex());
        if (record == nullptr || m_pAVManager == nullptr) {
            return;
        }
        const QByteArray name =
            (QLatin1String(AVBased::VFW_CODEC_PREFIX) + record->codecName).toUtf8();
        AVBased::IVfwCodec* codec = m_pAVManager->GetVfwCodec(name.constData());
        if (codec == nullptr) {
            return;
        }
        switch (action) {
            case 0: {
                const AVBased::VfwCodecState* state = codec->GetState();
                // The state is raw bytes that may include zeros; base64 keeps them intact as text,
                // 5 bytes becoming 8 characters. A missing or empty state gives an empty string.
                m_strVfwState =
                    state != nullptr && state->data != nullptr && state->size > 0
                        ? QString::fromLatin1(
                              QByteArray(static_cast<const char*>(state->data), state->size)
                                  .toBase64())
                        : QString();
                break;
            }
            case 1: {
                const QByteArray bytes = QByteArray::fromBase64(m_strVfwState.toUtf8());
                codec->SetState(bytes.constData(), bytes.size());
                break;
            }
            case 2:
                if (record->flags & VfwCodecRecord::HasConfigure) {
                    codec->Configure(static_cast<uintptr_t>(winId()));
                }
                break;
            case 3:
                if (record->flags & VfwCodecRecord::HasAbout) {
                    codec->About(static_cast<uintptr_t>(winId()));
                }
                break;
            default:
                break;
        }
        // The cases leave by break, not return, so that the codec obtained above gets here and is
        // released.
        codec->Release();
    });
}

void frmProfileSettings::btnVFWAbout_clicked() {
    vfwCodecAction(3);
}

void frmProfileSettings::btnVFWConfig_clicked() {
    vfwCodecAction(2);
}
