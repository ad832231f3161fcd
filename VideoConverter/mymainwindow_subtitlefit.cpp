// The subtitle box against the current profile: a subtitle stream the
// profile's output cannot carry (an audio format, a container without that
// kind of subtitles) is not offered as if it would reach the output.
#include <QComboBox>
#include <QStandardItemModel>

#include "AVBased/avbase_types.h"
#include "AVBased/deviceprofile.h"
#include "AVBased/profile.h"
#include "mymainwindow.h"

bool MyMainWindow::outputTakesSubtitle(const AVBased::StreamInfo& stream) const {
    if (m_pDeviceProfile == nullptr || m_pProfile == nullptr || stream.codec == nullptr) {
        return true;  // nothing to judge by: the converter names what fails
    }
    return m_pDeviceProfile->TakesSubtitle(m_pProfile, stream.codec);
}

void MyMainWindow::markSubtitleOutOfReach(QComboBox* box, int entry) const {
    auto* model = qobject_cast<QStandardItemModel*>(box->model());
    QStandardItem* row = model != nullptr ? model->item(entry) : nullptr;
    if (row == nullptr) {
        return;
    }
    row->setEnabled(false);
    AVBased::IProfileFormat* format = m_pProfile->GetFormat();
    const QString extension =
        QString::fromUtf8(format != nullptr ? format->GetExtension() : "").remove(QLatin1Char('.'));
    row->setToolTip(
        tr("The output format %1 cannot hold this subtitle.", "输出格式 %1 无法包含此字幕。")
            .arg(extension.toUpper()));
}
