// The preview pane's snapshots: the current picture saved into the snapshot
// folder, and the button that opens that folder.
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QUrl>
#include <atomic>

#include "AVBased/avbase_types.h"
#include "AVBased/image.h"
#include "AVBased/player.h"
#include "PreviewFrame.h"
#include "TaskItem.h"
#include "messageutils.h"
#include "snapshotwriter.h"
#include "sysutils_path.h"

namespace {

struct SnapshotFormat {
    const char* suffix;
    const char* name;
};

constexpr SnapshotFormat kSnapshotFormats[] = {
    {".tiff", "TIFF"},
    {".png", "PNG"},
    {".jpg", "JPG"},
    {".bmp", "BMP"},
};
constexpr int kSnapshotFormatCount = sizeof(kSnapshotFormats) / sizeof(kSnapshotFormats[0]);

// The number of the last snapshot name taken, shared by every pane of the
// process.
std::atomic<int> g_snapshotCounter{0};

// The player's current frame, which the caller releases (the converter's
// and the deinterlacer's frames stay theirs).
struct PlayerFrame {
    AVBased::IRawVideoFrame* frame = nullptr;
    ~PlayerFrame() {
        if (frame != nullptr) {
            frame->Release();
        }
    }
};

}  // namespace

QString PreviewFrame::snapshotSuffix(int format) {
    return format >= 0 && format < kSnapshotFormatCount
               ? QLatin1String(kSnapshotFormats[format].suffix)
               : QString();
}

QString PreviewFrame::snapshotFormatName(int format) {
    return format >= 0 && format < kSnapshotFormatCount
               ? QLatin1String(kSnapshotFormats[format].name)
               : QString();
}

QString PreviewFrame::nextSnapshotPath(const QString& folder, const QString& destName, int format) {
    const std::string base = TarvoBased::append_path_delimiter(folder.toUtf8().constData()) +
                             destName.toUtf8().constData();
    const std::string suffix = snapshotSuffix(format).toUtf8().constData();
    std::string path;
    do {
        path = base + "_" + std::to_string(++g_snapshotCounter) + suffix;
    } while (TarvoBased::file_exists(path.c_str()));
    return QString::fromUtf8(path.c_str());
}

bool PreviewFrame::takeSnapshot(QString* reason) {
    AVBased::IPlayer* player = GetPlayer();
    // Without a picture there is nothing to save and nothing to say.
    if (player == nullptr || m_pCurPlayTask == nullptr) {
        return false;
    }
    PlayerFrame current;
    if (!player->GetCurrentFrame(&current.frame) || current.frame == nullptr) {
        return false;
    }
    AVBased::IRawVideoFrame* picture =
        m_pImageConverter != nullptr ? m_pImageConverter->Convert(current.frame) : nullptr;
    if (picture == nullptr) {
        qDebug("Capture false****");
        *reason = QStringLiteral("the picture could not be converted");
        return false;
    }
    if (m_bSnapshotDeinterlace && m_pDeinterlace != nullptr) {
        if (AVBased::IRawVideoFrame* progressive = m_pDeinterlace->Deinterlace(picture)) {
            picture = progressive;
        }
    }
    int width = 0;
    int height = 0;
    picture->GetSize(&width, &height);
    int lineBytes = 0;
    int pitch = 0;
    int lines = 0;
    const unsigned char* pixels = picture->GetPlane(0, &lineBytes, &pitch, &lines);
    if (pixels == nullptr) {
        qDebug("[%s] Capture Pic Failed!", Q_FUNC_INFO);
        *reason = QStringLiteral("the picture could not be read");
        return false;
    }
    if (m_strSnapshotPath.isEmpty() || !QDir().mkpath(m_strSnapshotPath)) {
        *reason = QStringLiteral("the snapshot folder '%1' cannot be made")
                      .arg(QDir::toNativeSeparators(m_strSnapshotPath));
        return false;
    }
    // Saved as the picture is seen: wide or tall pixels made square.
    QImage shown;
    const int shownWidth = AVBased::ShownWidth(width, m_pCurPlayTask->GetSourcePixelAspect());
    if (shownWidth != width && shownWidth > 0) {
        shown = QImage(pixels, width, height, pitch, QImage::Format_RGB32)
                    .scaled(shownWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        pixels = shown.constBits();
        width = shown.width();
        pitch = static_cast<int>(shown.bytesPerLine());
    }
    const QString path =
        nextSnapshotPath(m_strSnapshotPath, m_pCurPlayTask->GetTaskDstName(), m_nSnapshotFormat);
    if (!saveFrameImage(pixels, picture->IsTopDown(), width, height, pitch,
                        path.toUtf8().constData(),
                        snapshotFormatName(m_nSnapshotFormat).toLatin1().constData())) {
        *reason =
            QStringLiteral("it could not be written to '%1'").arg(QDir::toNativeSeparators(path));
        return false;
    }
    m_strLastSnapshot = path;
    return true;
}

void PreviewFrame::on_captureButton_clicked() {
    QString reason;
    if (takeSnapshot(&reason)) {
        emit MakeNoise(QStringLiteral("capture"));
        return;
    }
    // No sound for a snapshot that was not taken; why goes to the run log.
    if (!reason.isEmpty()) {
        qWarning("%s: the snapshot was not saved: %s", Q_FUNC_INFO, qUtf8Printable(reason));
    }
}

void PreviewFrame::on_openCaptureButton_clicked() {
    const QString folder = m_strSnapshotPath;
    if (!folder.isEmpty() && QFileInfo(folder).isDir() &&
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
        return;
    }
    Tarvo::Utililty_Qt::notifyUser(
        tr("Can not open the path '%1'", "无法打开路径“%1”").arg(QDir::toNativeSeparators(folder)),
        QString(), QMessageBox::Ok, QMessageBox::Warning, productTitle());
}
