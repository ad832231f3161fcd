// The information table of the Profile Settings dialog: the source and the
// target of the bound task, audio and video side by side, the estimated
// output size and the free space on the output drive.
#include <QByteArray>
#include <QCoreApplication>
#include <QTextBrowser>

#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"
#include "BaseException.h"
#include "CSkinManager.h"
#include "profileOptionNames.h"
#include "profileSettings.h"
#include "profile_task.h"
#include "sizetexts.h"
#include "ui_profileSettings.h"

namespace {

// Four table rows, row n holding label n, source value n and target value n;
// values lists the four labels, then the four targets, then the four
// sources.
QString fillRows(const QStringList& values) {
    static const QString row =
        QStringLiteral("\t\t\t\t   <tr><td>%1</td><td>%2</td><td>%3</td></tr>");
    QString rows;
    for (int n = 0; n < 4; ++n) {
        rows += row.arg(values[n], values[n + 8], values[n + 4]);
    }
    return rows + QStringLiteral("\t\t\t\t\t");
}

const char kRow[] = "<tr><td>%1</td><td>%2</td><td>%3</td></tr>";
const char kTable[] = "<table width=\"%1\" border=\"1\">%2</table>";
const char kNote[] = "<br><br><font color=red>%1</font>";
const char kAppleTV[] = "Apple TV";
// Video bitrates up to this are codes (original, qualities), no rate.
constexpr int kHighestBitrateCode = 3;

QString sizeOf(qint64 bytes) {
    return bytes > 0 ? Tarvo::Utililty_Qt::sizeToString(static_cast<quint64>(bytes)) : QString();
}

QString text(const char* value) {
    return QString::fromUtf8(value != nullptr ? value : "").toHtmlEscaped();
}

QString unknownText() {
    return QCoreApplication::translate("frmProfileSettings", "unknown", "未知");
}

// A source's value, which a source may not tell (a DVD's bit rates): 0 is
// not known.
QString knownRate(qint64 rate) {
    return rate > 0 ? QString::number(rate) : unknownText();
}

QString knownText(const QString& text) {
    return text.isEmpty() ? unknownText() : text;
}

// The four cells of a stream that is not there: "none", then nothing.
QStringList noStream() {
    return {QCoreApplication::translate("frmProfileSettings", "none", "无"), QString(), QString(),
            QString()};
}

// The four values of the output's sound and picture, and of the source's.
QStringList targetSound(AVBased::IProfileAudio* audio) {
    return {text(audio->GetCodec()), QString::number(audio->GetSampleRate()),
            QString::number(audio->GetBitrate()),
            optionNameTable().channelNames.nameOf(audio->GetChannels())};
}

QStringList sourceSoundValues(const AVBased::TaskMediaInfo& media) {
    return {
        text(media.acodec), knownRate(media.sampleRate), knownRate(media.abitrate),
        media.channels > 0 ? optionNameTable().channelNames.nameOf(media.channels) : unknownText()};
}

QStringList targetPicture(AVBased::IProfileVideo* video) {
    return {text(video->GetCodec()),
            QStringLiteral("%1*%2").arg(video->GetWidth()).arg(video->GetHeight()),
            QString::number(video->GetBitrate()), QString::number(video->GetFrameRate(), 'g')};
}

QStringList sourcePictureValues(const AVBased::TaskMediaInfo& media) {
    return {text(media.vcodec), QStringLiteral("%1*%2").arg(media.width).arg(media.height),
            knownRate(media.vbitrate / 1000),
            media.fps > 0 ? QString::number(media.fps, 'g') : unknownText()};
}

}  // namespace

void frmProfileSettings::updateTaskInfo() {
    if (m_pShownProfile == nullptr) {
        return;
    }
    AVBased::IProfileFormat* shownFormat = m_pShownProfile->GetFormat();
    if (shownFormat != nullptr && shownFormat->GetProfileType() == AVBased::PROFILE_TYPE_REMUX) {
        ui->textBrowser->setText(tr("remux profile", "无损复制配置文件"));
        return;
    }
    if (m_pWorkingCopy == nullptr) {
        return;
    }
    QString note;
    const char* name = m_pShownProfile->GetInfo()->GetName();
    if (m_pNodeManager != nullptr && name != nullptr && QByteArray(name).contains(kAppleTV)) {
        note = QString::fromLatin1(kNote).arg(tr(
            "An AC-3 encoded audio track will also be included for Apple TV to pass-through Dolby "
            "Digital 5.1 sound, so that it will work in surround sound when Apple TV is connected "
            "to audio receiver, and also in stereo when Apple TV is connected with TV only.",
            "输出文件还将包含一条 AC-3 编码的音轨，供 Apple TV 直通杜比数字 5.1 声音：Apple TV "
            "连接音频接收器时为环绕声，只连接电视时为立体声。"));
    }
    ProfileTask* task = m_pBoundTask;
    if (task == nullptr || !task->hasTask) {
        ui->textBrowser->setText(tr("No task is selected. Please select a task in order to check "
                                    "the task information.",
                                    "未选择任务。请选择一个任务以查看任务信息。") +
                                 note);
        return;
    }

    // The working copy as the editors make it and the task's conversion
    // fits it to the source.
    TARVO_BOUNDARY_VOID([&] {
        applyToProfile(m_pWorkingCopy, false);
        task->fitProfile(m_pWorkingCopy, m_pDeviceProfile);
    });

    const QString title =
        tr("Task information of: \"%1\"", "任务信息：“%1”").arg(task->taskName.toHtmlEscaped());
    AVBased::IProfileFormat* format = m_pWorkingCopy->GetFormat();
    const int streamKind = format != nullptr ? format->GetStreamKind() : 0;
    // A stream kind the source lacks the output lacks too.
    const bool sourceSound = task->media.acodec != nullptr;
    const bool sourcePicture = task->hasVideo;
    // Bytes per second of the output; -1 when a rate is not known.
    qint64 rate = 0;
    QString audioRows;
    AVBased::IProfileAudio* audio = m_pWorkingCopy->GetAudio();
    if (streamKind != AVBased::PROFILE_STREAMS_VIDEO_ONLY && audio != nullptr) {
        audioRows = fillRows(QStringList{tr("Audio Codec", "音频编码器"),
                                         tr("Audio SampleRate(hz)", "音频采样率(hz)"),
                                         tr("Audio Bitrate(bps)", "音频比特率(bps)"),
                                         tr("Audio Channels", "音频声道")} +
                             (sourceSound ? targetSound(audio) + sourceSoundValues(task->media)
                                          : noStream() + noStream()));
        if (sourceSound) {
            rate = audio->GetBitrate() > 0 ? audio->GetBitrate() / 8 : -1;
        }
    }
    QString videoRows;
    AVBased::IProfileVideo* video = m_pWorkingCopy->GetVideo();
    if (streamKind != AVBased::PROFILE_STREAMS_AUDIO_ONLY && video != nullptr) {
        videoRows = fillRows(
            QStringList{tr("Video Codec", "视频编码器"), tr("Video Size(pix)", "视频尺寸(像素)"),
                        tr("Video Bitrate(kbps)", "视频比特率(kbps)"),
                        tr("Video FrameRate(fps)", "视频帧率(fps)")} +
            (sourcePicture ? targetPicture(video) + sourcePictureValues(task->media)
                           : noStream() + noStream()));
        if (sourcePicture) {
            const int kbps = video->GetBitrate();
            rate = rate >= 0 && kbps > kHighestBitrateCode ? rate + qint64(kbps) * 1000 / 8 : -1;
        }
    }
    // From the exact length: a title of 19.967 s is no title of 19 s.
    const QString estimate =
        rate > 0 ? sizeOf(qRound64(task->selectedDuration * static_cast<double>(rate))) : QString();
    const QString sizeRow = QString::fromLatin1(kRow).arg(
        tr("File Size", "文件大小"), knownText(sizeOf(task->sourceSize)), estimate);
    const QString freeSpace =
        tr("Free disk space:%1", "磁盘可用空间:%1").arg(sizeOf(task->freeSpace));
    const double f = CSkinManager::instance()->GetMultiple();
    const QString header =
        tr("<tr bgcolor=\"#CCCCFF\"><td width=\"%1\">%2</td><td width=\"%3\">%4</td><td "
           "width=\"%5\">%6</td></tr>",
           "<tr bgcolor=\"#CCCCFF\"><td width=\"%1\">%2</td><td width=\"%3\">%4</td><td "
           "width=\"%5\">%6</td></tr>")
            .arg(QString::number(f * 143, 'g'), tr("Name", "名称"), QString::number(f * 111, 'g'),
                 tr("Source", "源文件"), QString::number(f * 113, 'g'), tr("Target", "目标文件"));
    const QString table = QString::fromLatin1(kTable).arg(QString::number(f * 389, 'g'),
                                                          header + audioRows + videoRows + sizeRow);
    ui->textBrowser->setText(title + table + freeSpace + note);
}
