// The main window's side of the Options dialog: opening it, handing its
// values over on OK (the window's settings, the preview pane, the AV
// manager's GPU option and the conversion window), putting them back on
// Cancel, and the start-up push of the stored CPU and process values.
#include <QDebug>
#include <QToolButton>

#include "AVBased/avmanager.h"
#include "AVBased/player.h"
#include "CAppSettings.h"
#include "ConversionDialog.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "QCMultiStreamManager.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// Each value is a bit of its own, so the three can be joined with OR and still be told apart.
constexpr int kGpuDecodeBit = 1;
constexpr int kGpuEncodeFirstBit = 2;
constexpr int kGpuEncodeSecondBit = 4;

}  // namespace

// Decoding counts by itself, while a capability bit also needs encoding switched on. With decode
// and encode on, the first capability absent and the second present, the result is 1 | 0 | 4 = 5.
// With encode off the capabilities are ignored and the result is 1.
int gpuEnabledMask(bool decode, bool encode, bool firstCapability, bool secondCapability) {
    int mask = decode ? kGpuDecodeBit : 0;
    if (encode) {
        mask |= firstCapability ? kGpuEncodeFirstBit : 0;
        mask |= secondCapability ? kGpuEncodeSecondBit : 0;
    }
    return mask;
}

void MyMainWindow::connectOptionDialog() {
    connect(m_pOptionDialog, &QDialog::accepted, this, &MyMainWindow::OptionDialogOK);
    connect(m_pOptionDialog, &QDialog::rejected, this, &MyMainWindow::OptionDialogCancel);
    connect(ui->optionButton, &QToolButton::clicked, this, &MyMainWindow::on_optionButton_clicked);
}

void MyMainWindow::bindMultiStreamManager() {
    // The manager holds the profile without owning it: it must never keep
    // one that was released.
    if (m_pMultiStreamManager != nullptr) {
        m_pMultiStreamManager->SetProfile(m_pProfile);
    }
    // The subtitles the output can carry follow the profile too.
    updateUIInfoForMKV();
    updateUIInfoForBD();
}

void MyMainWindow::sendGPUEnabledOption() {
    bool first = false;
    bool second = false;
    bool third = false;
    // The call fills three capabilities, of which the first two go into the mask.
    g_appSettings.GetGPUSupport(first, second, third);
    const int mask = gpuEnabledMask(g_appSettings.IsGPUDecodeEnabled(),
                                    g_appSettings.IsGPUEncodeEnabled(), first, second);
    if (m_pAVManager == nullptr) {
        return;
    }
    // The option travels as decimal text, so a mask of 5 is sent as "5". The named array keeps
    // that text alive for the call and for the warning after it.
    const QByteArray value = QByteArray::number(mask);
    if (!m_pAVManager->SetOption(AVBased::AVMANAGER_OPTION_GPU_ENABLED, value.constData())) {
        qWarning("%s: gpuenabled = %s refused: %s", Q_FUNC_INFO, value.constData(),
                 GetTarvoException()->GetMessage());
    }
}

// Works in the opposite direction to OptionDialogOK: the window's stored values go into the
// dialog, and the conversion window gets the same numbers so that the two agree.
void MyMainWindow::buildConvertInfos() {
    qDebug("%s", Q_FUNC_INFO);
    m_pOptionDialog->setCPUUseMode(m_nCPUUseMode, static_cast<int>(m_nCPUCount));
    m_pOptionDialog->setProcessCount(static_cast<int>(m_nProcessCount));
    m_pConversionDialog->setCpuCoreCount(static_cast<int>(m_nCPUCount));
    m_pConversionDialog->setMaxProcessCount(static_cast<int>(m_nProcessCount));
}

void MyMainWindow::on_optionButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    MainUiPlayerPause();
    // Modality has to be set before the dialog is shown. showNormal() returns at once, so the
    // outcome arrives later through the accepted and rejected signals.
    m_pOptionDialog->setModal(true);
    m_pOptionDialog->showNormal();
    // Taken while the click is still being handled, before the user can edit anything;
    // OptionDialogCancel relies on this state.
    m_pOptionDialog->saveCurrentOptions();
}

void MyMainWindow::OptionDialogOK() {
    qDebug("%s", Q_FUNC_INFO);
    m_nSnapFormat = m_pOptionDialog->getSnapFormat();
    m_strSnapSavePath = m_pOptionDialog->getSnapSavePath();
    m_bSnapDeinterlace = m_pOptionDialog->getSnapDeinterlace();
    ui->playerFrame->SetSnapshotFormat(m_nSnapFormat);
    ui->playerFrame->SetSnapshotPath(m_strSnapSavePath);
    ui->playerFrame->SetSnapshotDeinterlace(m_bSnapDeinterlace);

    m_nNameFileMode = m_pOptionDialog->getNameFileMode();

    // These start values stand if the getter leaves them unwritten.
    int mode = 2;
    int days = 0;
    m_pOptionDialog->getUpdateActMode(&mode, &days);
    g_appSettings.m_nUpdateActMode = mode;
    g_appSettings.m_nUpdateDays = days;

    // The mask is built from g_appSettings, not from the dialog, so the GPU choices must be stored
    // there before this call.
    sendGPUEnabledOption();

    int cpuMode = 0;
    unsigned cpuCount = 0;
    m_pOptionDialog->getCPUUseMode(&cpuMode, &cpuCount);
    m_nCPUUseMode = cpuMode;
    m_nCPUCount = cpuCount;
    m_nProcessCount = static_cast<unsigned>(m_pOptionDialog->getProcessCount());
    m_pConversionDialog->setCpuCoreCount(static_cast<int>(m_nCPUCount));
    m_pConversionDialog->setMaxProcessCount(static_cast<int>(m_nProcessCount));
}

void MyMainWindow::OptionDialogCancel() {
    qDebug("%s", Q_FUNC_INFO);
    m_pOptionDialog->restoreCurrentOptions();
}
