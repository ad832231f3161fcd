// The parameter editors of the Profile Settings dialog: filling the combos
// from the profile's choice lists, validating and writing them back within
// their limits, the defaults, and the audio bitrates that follow the codec,
// sample rate and channels.
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QStackedWidget>
#include <climits>

#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"
#include "BaseException.h"
#include "profileOptionNames.h"
#include "profileSettings.h"
#include "profileValueText.h"
#include "profile_errors.h"
#include "ui_profileSettings.h"

namespace {

// Compared with the profile's extension as it stands, dot and lower case included.
const char kAviExtension[] = ".avi";
const char kFourCCKey[] = "FourCC";
// The words by which the choice lists may spell the codes 0 (original) and -1 (auto).
const char kOriginalWord[] = "original";
const char kAutoWord[] = "auto";

QString comboText(QComboBox* combo) {
    return combo->isEditable() ? combo->lineEdit()->text() : combo->currentText();
}

// The item a choice list names as its default; "" when it has none.
QString defaultItem(AVBased::IProfileChoices* choices, bool* found) {
    *found = false;
    // found tells a default that is itself an empty text from no default at all, since both return
    // "".
    if (choices == nullptr) {
        return QString();
    }
    // Empty entries are kept so that the default index counts them too: in "a,,b" index 2 is b.
    const QStringList items =
        QString::fromUtf8(choices->GetValues()).split(QLatin1Char(','), Qt::KeepEmptyParts);
    const int index = choices->GetDefaultIndex();
    if (index < 0 || index >= items.size()) {
        return QString();
    }
    *found = true;
    return items[index];
}

bool isAviProfile(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile->GetFormat();
    return format != nullptr && format->GetExtension() != nullptr &&
           qstrcmp(format->GetExtension(), kAviExtension) == 0;
}

const char* const kWarningTitle = "Warning";

}  // namespace

// ---- Filling ---------------------------------------------------------------------------

void frmProfileSettings::fillCombo(AVBased::IProfileChoices* choices, QComboBox* combo,
                                   QVariant current, int flags) {
    // Checked before the combo is touched, so a failed call leaves its old items in place.
    if (choices == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    const QStringList items =
        QString::fromUtf8(choices->GetValues()).split(QLatin1Char(','), Qt::SkipEmptyParts);
    combo->clear();
    combo->setEnabled(true);

    // The value as the lists spell it (a code 0 or -1 by its word) and as
    // a number, for lists that hold the codes themselves.
    QString key = current.toString();
    // A value that is not a string is compared as a number, so an int 0 and a double 0.0 both
    // become "original". String values, such as codec names, match only the exact texts "0" and
    // "-1".
    const bool number = current.type() != QVariant::String;
    if ((number && current.toDouble() == 0.0) || key == QLatin1String("0")) {
        key = QLatin1String(kOriginalWord);
    } else if ((number && current.toDouble() == -1.0) || key == QLatin1String("-1")) {
        key = QLatin1String(kAutoWord);
    } else if (current.type() == QVariant::Double) {
        // QString::number keeps six significant digits, so a frame rate of 23.976023 is looked up
        // as "23.976".
        key = QString::number(current.toDouble());
    }
    const QString code = key == QLatin1String(kOriginalWord) ? QStringLiteral("0")
                         : key == QLatin1String(kAutoWord)   ? QStringLiteral("-1")
                                                             : key;
    // The word is tried first, then the code. A value of 0 finds "original" in a list that spells
    // it so, and "0" in a list that holds bare codes. For other values key and code are the same,
    // and the second search changes nothing.
    int index = items.indexOf(key);
    if (index < 0) {
        index = items.indexOf(code);
    }

    // The search above ran on the raw items, and the user sees translated ones. The index found is
    // used for both, so shown has to stay in step with items.
    const OptionNameTable& names = optionNameTable();
    QStringList shown;
    if (flags & fcChannels) {
        shown = names.channelNames.translate(items);
    } else if (flags & fcBitrate) {
        shown = names.bitrateNames.translate(items);
    } else if (flags & fc3DMode) {
        shown = names.mode3DNames.translate(items);
    } else {
        shown = items;
    }

    if (flags & fcFreeEntry) {
        // Free typing is offered only when the list contains the original entry; otherwise the
        // combo is a plain pick list. Combos filled without fcFreeEntry keep whatever editable
        // state they have.
        if (shown.contains(names.originalText())) {
            combo->setEditable(true);
            combo->setFrame(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            // lineEdit() is null until setEditable(true) has run, so the order matters.
            combo->lineEdit()->setFont(combo->font());
        } else {
            combo->setEditable(false);
            combo->setFrame(false);
        }
    }
    combo->addItems(shown);
    if (index >= 0) {
        combo->setCurrentIndex(index);
    } else {
        // The value is not in the list. An editable combo shows it as typed text over the default
        // item, so a bitrate of 1234 appears as "1234". In a combo that is not editable
        // setEditText does nothing, and the default item is what the user sees.
        combo->setCurrentIndex(choices->GetDefaultIndex());
        combo->setEditText(key);
    }
    combo->setStyleSheet(m_strComboStyleSheet);
}

// Needs a profile with an audio part. The codec goes in as a string and the other values as
// numbers, which decides how fillCombo looks them up.
void frmProfileSettings::fillAudioEditors(AVBased::IProfile* profile) {
    AVBased::IProfileAudio* audio = profile->GetAudio();
    fillCombo(profile->GetAudioCodecChoices(), ui->cbbACodec, QString::fromUtf8(audio->GetCodec()),
              0);
    fillCombo(profile->GetAudioBitrateChoices(), ui->cbbABitRate, audio->GetBitrate(), 0);
    fillCombo(profile->GetSampleRateChoices(), ui->cbbASampleRate, audio->GetSampleRate(), 0);
    fillCombo(profile->GetChannelChoices(), ui->cbbAChannels, audio->GetChannels(), fcChannels);
}

void frmProfileSettings::fillVideoEditors(AVBased::IProfile* profile) {
    AVBased::IProfileVideo* video = profile->GetVideo();
    fillCombo(profile->GetVideoCodecChoices(), ui->cbbVCodec, QString::fromUtf8(video->GetCodec()),
              0);
    fillCombo(profile->GetVideoBitrateChoices(), ui->cbbVBitRate, video->GetBitrate(),
              fcBitrate | fcFreeEntry);
    fillCombo(profile->GetFrameRateChoices(), ui->cbbVFrameRate, video->GetFrameRate(),
              fcFreeEntry);
    const int width = video->GetWidth();
    const int height = video->GetHeight();
    QString size;
    // Two values of -1 mean auto, and a 0 in either one means original: 1280 and 720 give
    // "1280*720", while 1280 and 0 give "original". The text then goes through fillCombo as a
    // string.
    if (width == -1 && height == -1) {
        size = QLatin1String(kAutoWord);
    } else if (width != 0 && height != 0) {
        size = QStringLiteral("%1*%2").arg(width).arg(height);
    } else {
        size = QLatin1String(kOriginalWord);
    }
    fillCombo(profile->GetSizeChoices(), ui->cbbVSize, size, fcFreeEntry);
}

void frmProfileSettings::clearAudioEditors() {
    for (QComboBox* combo :
         {ui->cbbACodec, ui->cbbABitRate, ui->cbbASampleRate, ui->cbbAChannels}) {
        combo->clear();
    }
}

void frmProfileSettings::clearVideoEditors() {
    for (QComboBox* combo : {ui->cbbVCodec, ui->cbbVBitRate, ui->cbbVFrameRate, ui->cbbVSize}) {
        combo->clear();
    }
}

// ---- Validating and writing -----------------------------------------------------------

bool frmProfileSettings::applyToProfile(AVBased::IProfile* profile, bool ask) {
    // The conversion of exceptions is kept out of applySteps, so that its many return paths stay
    // plain.
    return TARVO_WRAP_FOREIGN([&] { return applySteps(profile, ask); });
}

// Works in two phases. The editors are first read and checked into local variables, and only then
// is the profile written, so every return of false leaves the profile unchanged. Any new check
// belongs before the first write.
bool frmProfileSettings::applySteps(AVBased::IProfile* profile, bool ask) {
    if (profile == nullptr || profile->GetFormat() == nullptr) {
        TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
    }
    // A remux profile takes no values from the editors, so it succeeds with nothing written.
    if (profile->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_REMUX) {
        return true;
    }
    // A null pointer stands for a disabled group: its editors are neither checked nor written, and
    // the profile keeps that part.
    AVBased::IProfileAudio* audio = ui->gbAudio->isEnabled() ? profile->GetAudio() : nullptr;
    AVBased::IProfileVideo* video = ui->gbVideo->isEnabled() ? profile->GetVideo() : nullptr;
    const QString title = QLatin1String(kWarningTitle);
    const int okCancel = QMessageBox::Ok | QMessageBox::Cancel;
    // A value out of its limits: OK goes on editing (false), Cancel keeps
    // the profile's own value.
    auto refuse = [&](const QString& message) {
        // Without ask no box appears and the result is false, so the caller falls through to the
        // profile's own value.
        return ask && showWarning(this, title, message, okCancel);
    };

    int width = 0;
    int height = 0;
    int kbps = 0;
    double fps = 0.0;
    QString videoCodec;
    QString fourcc;
    if (video != nullptr) {
        width = video->GetWidth();
        height = video->GetHeight();
        if (!parseVideoSizeText(comboText(ui->cbbVSize), &width, &height)) {
            if (refuse(
                    tr("The video size parameter should between (0*0 - 5000*5000).Would you "
                       "like to set the parameter again?\n\n\"OK\"- Continue to set the "
                       "parameter.\n\"Cancel\"- Reset the parameter to the previous values and "
                       "complete the set.",
                       "视频尺寸参数应在 (0*0 - 5000*5000) 之间。您要重新设置该参数吗？\n\n"
                       "“确定”- 继续设置该参数。\n“取消”- 将该参数恢复为之前的值并完成设置。"))) {
                return false;
            }
            // Both are read from the profile again, so whatever the parser left in them after a
            // failure is not written.
            width = video->GetWidth();
            height = video->GetHeight();
        }
        if (!parseVideoBitrateText(comboText(ui->cbbVBitRate), &kbps)) {
            if (refuse(
                    tr("The video bitrate parameter should between (0-50000).Would you like "
                       "to set the parameter again?\n\n\"OK\"- Continue to set the "
                       "parameter.\n\"Cancel\"- Reset the parameter to the previous values and "
                       "complete the set.",
                       "视频比特率参数应在 (0-50000) 之间。您要重新设置该参数吗？\n\n"
                       "“确定”- 继续设置该参数。\n“取消”- 将该参数恢复为之前的值并完成设置。"))) {
                return false;
            }
            kbps = video->GetBitrate();
        }
        if (!parseFrameRateText(comboText(ui->cbbVFrameRate), &fps)) {
            if (refuse(
                    tr("The video framerate parameter should between (0-120). Would you like "
                       "to set the parameter again?\n\n\"OK\"- Continue to set the "
                       "parameter.\n\"Cancel\"- Reset the parameter to the previous values and "
                       "complete the set.",
                       "视频帧率参数应在 (0-120) 之间。您要重新设置该参数吗？\n\n"
                       "“确定”- 继续设置该参数。\n“取消”- 将该参数恢复为之前的值并完成设置。"))) {
                return false;
            }
            fps = video->GetFrameRate();
        }
        // Only read here; the codec and FourCC are written together with the other video values at
        // the end.
        videoCodecTexts(profile, &videoCodec, &fourcc);
    }

    int channels = 0;
    if (audio != nullptr) {
        channels = audio->GetChannels();
        // The combo shows channel names, not numbers, so the text has to be parsed back. On
        // failure the profile's own count is restored: with ask the user must choose again,
        // without it that count is written.
        if (!parseChannelsText(comboText(ui->cbbAChannels), &channels)) {
            channels = audio->GetChannels();
            if (ask) {
                showWarning(this, title,
                            tr("Please choose the audio channels from the list.",
                               "请从列表中选择音频声道。"),
                            QMessageBox::Ok);
                return false;
            }
        }
        if (ask) {
            QString broken;
            // Judges the pair of channels and codec as now shown in the editors, not as stored in
            // the profile. Kept leaves broken empty, and the method goes on.
            switch (brokenChannelRule(channels, ui->cbbACodec->currentText())) {
                case ChannelRule::EightNeedsWmav3:
                    broken =
                        tr("7.1 Channels can only work with wmav3 audio codec.Please change "
                           "audio codec and try again.",
                           "7.1 声道只能与 wmav3 音频编码器一起使用。请更换音频编码器后重试。");
                    break;
                case ChannelRule::SixNeedsSurroundCodec:
                    broken =
                        tr("5.1 Channels can only work with aac, ac3, wmav3, pcm_s16le or "
                           "Linear-PCM audio codec.Please change audio codec and try again.",
                           "5.1 声道只能与 aac、ac3、wmav3、pcm_s16le 或 Linear-PCM "
                           "音频编码器一起使用。请更换音频编码器后重试。");
                    break;
                case ChannelRule::MonoRefusesWmav3:
                    broken =
                        tr("Mono can't work with wmav3 audio codec.Please change audio codec "
                           "and try again.",
                           "单声道不能与 wmav3 音频编码器一起使用。请更换音频编码器后重试。");
                    break;
                case ChannelRule::Kept:
                    break;
            }
            if (!broken.isEmpty()) {
                // The box has a single button and its result does not matter: a broken rule has no
                // fallback value, so the user has to change the codec or the channels.
                showWarning(this, title, broken, QMessageBox::Ok);
                return false;
            }
        }
    }

    // Everything is valid from here on: nothing above has written a value.
    if (video != nullptr) {
        storeVfwState(profile);
    }
    // apply3D uses the options object without checking it, hence the test here. The 3D values are
    // written whether or not the audio and video groups are enabled.
    if (profile->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_3D &&
        profile->GetOptions() != nullptr) {
        apply3D(profile);
    }
    if (audio != nullptr) {
        audio->SetCodec(ui->cbbACodec->currentText().toLocal8Bit().constData());
        // A text that is no number becomes 0, so "original" turns back into the code fillCombo
        // shows under that word. The sample rate below is read the same way.
        audio->SetBitrate(comboText(ui->cbbABitRate).trimmed().toInt());
        audio->SetSampleRate(ui->cbbASampleRate->currentText().toInt());
        audio->SetChannels(channels);
    }
    if (video != nullptr) {
        video->SetWidth(width);
        video->SetHeight(height);
        video->SetFrameRate(fps);
        video->SetBitrate(kbps);
        video->SetCodec(videoCodec.toUtf8().constData());
        video->SetFourCC(fourcc.toUtf8().constData());
    }
    return true;
}

void frmProfileSettings::videoCodecTexts(AVBased::IProfile* profile, QString* codec,
                                         QString* fourcc) {
    *codec = ui->cbbVCodec->currentText();
    fourcc->clear();
    // For anything but an AVI profile the FourCC stays empty, and applySteps writes that empty
    // text into the profile.
    if (!isAviProfile(profile)) {
        return;
    }
    // Codec items have no place in the profile's FourCC list, so their texts come from the record
    // and the lookup below is skipped.
    if (vfwCodecOfItem(ui->cbbVCodec->currentIndex()) != nullptr) {
        vfwCodecTexts(codec, fourcc);
        return;
    }
    AVBased::IProfileChoices* list = profile->GetChoicesByKey(kFourCCKey);
    if (list == nullptr) {
        return;
    }
    // The FourCC list runs beside the codec list, so empty entries must hold their place: with
    // "X,,Z" the third codec gets Z and the second gets none.
    const QStringList codes =
        QString::fromUtf8(list->GetValues()).split(QLatin1Char(','), Qt::KeepEmptyParts);
    // The list from GetChoicesByKey is released here, unlike those from the named getters. This
    // must come after GetValues has been copied into codes.
    list->Release();
    const int index = ui->cbbVCodec->currentIndex();
    if (index >= 0 && index < codes.size()) {
        *fourcc = codes[index];
    }
}

// ---- Defaults --------------------------------------------------------------------------

void frmProfileSettings::resetToDefaults(AVBased::IProfile* profile) {
    if (profile == nullptr) {
        return;
    }
    bool found = false;
    AVBased::IProfileAudio* audio = profile->GetAudio();
    if (ui->gbAudio->isEnabled() && audio != nullptr) {
        QString item = defaultItem(profile->GetAudioCodecChoices(), &found);
        if (found) {
            audio->SetCodec(item.toLatin1().constData());
        }
        item = defaultItem(profile->GetSampleRateChoices(), &found);
        if (found) {
            // toInt turns the word "original" into 0, its code.
            audio->SetSampleRate(item.toInt());
        }
        item = defaultItem(profile->GetAudioBitrateChoices(), &found);
        if (found) {
            audio->SetBitrate(item.toInt());
        }
        item = defaultItem(profile->GetChannelChoices(), &found);
        if (found) {
            audio->SetChannels(item.toInt());
        }
    }
    AVBased::IProfileVideo* video = profile->GetVideo();
    if (ui->gbVideo->isEnabled() && video != nullptr) {
        // Kept in a variable because its default index is needed again to pick the matching
        // FourCC.
        AVBased::IProfileChoices* codecs = profile->GetVideoCodecChoices();
        QString item = defaultItem(codecs, &found);
        if (found) {
            video->SetCodec(item.toUtf8().constData());
            // The FourCC list runs beside the codec list.
            if (AVBased::IProfileChoices* list = profile->GetChoicesByKey(kFourCCKey)) {
                const QStringList codes = QString::fromUtf8(list->GetValues())
                                              .split(QLatin1Char(','), Qt::KeepEmptyParts);
                // Released once its text has been copied; codecs, from a named getter, is not
                // released and stays in use.
                list->Release();
                const int index = codecs->GetDefaultIndex();
                if (index >= 0 && index < codes.size()) {
                    video->SetFourCC(codes[index].toUtf8().constData());
                }
            }
        }
        item = defaultItem(profile->GetSizeChoices(), &found);
        int width = 0;
        int height = 0;
        // A size that cannot be read leaves both width and height alone, so the two never come
        // from different sources.
        if (found && defaultSizeValue(item, &width, &height)) {
            video->SetWidth(width);
            video->SetHeight(height);
        }
        item = defaultItem(profile->GetVideoBitrateChoices(), &found);
        if (found) {
            video->SetBitrate(item.toInt());
        }
        item = defaultItem(profile->GetFrameRateChoices(), &found);
        if (found) {
            video->SetFrameRate(defaultFrameRateValue(item));
        }
    }
    // The page on display decides here, not the profile's type, so the 3D page has to be current
    // for these options to be reset.
    if (ui->stackedWidget->currentWidget() == ui->page3D) {
        AVBased::IProfileOptions* options = profile->GetOptions();
        if (options == nullptr) {
            return;
        }
        // Without a default the depth falls back to its upper limit, whereas the mode below falls
        // back to 0. The left/right switch and full have no list here and are set to 0.
        const QString depth = defaultItem(profile->Get3DDepthChoices(), &found);
        options->SetInt(AVBased::PROFILE_OPTION_3D_DEPTH,
                        found ? depth.toInt() : ProfileLimits::kMax3DDepth);
        options->SetInt(AVBased::PROFILE_OPTION_3D_SWITCH, 0);
        const QString mode = defaultItem(profile->Get3DModeChoices(), &found);
        options->SetInt(AVBased::PROFILE_OPTION_3D_MODE, found ? mode.toInt() : 0);
        options->SetInt(AVBased::PROFILE_OPTION_3D_FULL, 0);
    }
}

// ---- Audio bitrates that follow the codec ---------------------------------------------

void frmProfileSettings::cbbFilter_currentIndexChanged(int) {
    if (m_pShownProfile == nullptr || m_pWorkingCopy == nullptr || !ui->gbAudio->isEnabled() ||
        m_pDeviceProfile == nullptr) {
        return;
    }
    // The candidates come from the working copy's full list, not from the combo. Starting from the
    // combo would lose bitrates for good, since one narrow codec would leave nothing to widen
    // again for the next.
    AVBased::IProfileChoices* choices = m_pWorkingCopy->GetAudioBitrateChoices();
    if (choices == nullptr) {
        return;
    }
    int channels = INT_MAX;
    // Channels that cannot be read are passed on as INT_MAX, also when the parser has changed the
    // variable before failing.
    if (!parseChannelsText(ui->cbbAChannels->currentText(), &channels)) {
        channels = INT_MAX;
    }
    const char* allowed = m_pDeviceProfile->GetAudioBitrates(
        ui->cbbACodec->currentText().toLocal8Bit().constData(),
        ui->cbbASampleRate->currentText().toUInt(), channels, choices->GetValues());
    // No answer leaves the present items and selection as they are.
    if (allowed == nullptr) {
        return;
    }
    const QStringList items =
        QString::fromUtf8(allowed).split(QLatin1Char(','), Qt::SkipEmptyParts);
    // Has to be read before clear(), which empties the combo.
    const QString remembered = comboText(ui->cbbABitRate);
    ui->cbbABitRate->clear();
    ui->cbbABitRate->addItems(items);
    const int index = items.indexOf(remembered);
    // The former bitrate stays selected if it is still offered; otherwise the last item is taken.
    // With "320" remembered and "64,96,128" allowed, index 2 selects "128". An empty list gives
    // -1, which is no selection.
    ui->cbbABitRate->setCurrentIndex(index >= 0 ? index : items.size() - 1);
}

// Takes typed text, while cbb_currentIndexChanged takes picked items. Both ignore their argument
// and rebuild the whole table.
void frmProfileSettings::cbb_editTextChanged(QString) {
    updateTaskInfo();
}

void frmProfileSettings::cbb_currentIndexChanged(int) {
    updateTaskInfo();
}
