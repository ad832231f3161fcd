// The media libraries and the product: the libraries' log file, the product
// flags, the AV manager and the image converter, the GPU capabilities and
// the controls each product kind shows.
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QSpacerItem>
#include <QToolButton>

#include "AVBased/avmanager.h"
#include "AVBased/image.h"
#include "BaseException.h"
#include "CAppSettings.h"
#include "OptionDialog.h"
#include "PreviewFrame.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// "App.log" is emptied at start once it has grown to this size.
constexpr qint64 kAppLogLimit = 0x1400000;
// Bits of the AV manager's "gpusupported".
constexpr int kGpuCapabilityA = 2;
constexpr int kGpuCapabilityB = 4;
constexpr int kOptionBufferSize = 10;


void disablePreviewControls(PreviewFrame* preview) {
    for (const char* name : {"playerSlider", "playButton", "stopButton", "captureButton"}) {
        if (auto* control = preview->findChild<QWidget*>(QLatin1String(name))) {
            control->setEnabled(false);
        }
    }
}

}  // namespace

void MyMainWindow::initAppLog() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init Application Log", "初始化应用程序日志"));
    const QString path =
        QString::fromUtf8(g_appSettings.GetAppHomeDir().c_str()) + QStringLiteral("App.log");
    const QFileInfo log(path);
    if (log.exists() && log.size() >= kAppLogLimit) {
        QFile file(path);
        if (!file.resize(0)) {
            qWarning("%s: cannot empty %s: %s", Q_FUNC_INFO, qUtf8Printable(path),
                     qUtf8Printable(file.errorString()));
        }
    }
    ITarvoLogger* logger = GetTarvoLogger();
    logger->OpenLog(path.toUtf8().constData(), 1);
    logger->Configure(0, 1);
}

void MyMainWindow::initProductInfo() {
    qDebug("%s", Q_FUNC_INFO);
    const QString tag = g_appSettings.GetProductTag();
    m_bMKV = tag.compare(QLatin1String("mkv"), Qt::CaseInsensitive) == 0;
    m_bMXF = tag.compare(QLatin1String("mxf"), Qt::CaseInsensitive) == 0 ||
             tag.compare(QLatin1String("layerblendkit"), Qt::CaseInsensitive) == 0 ||
             tag.compare(QLatin1String("tonvexa"), Qt::CaseInsensitive) == 0;
}

void MyMainWindow::initAVbase() {
    qDebug("%s", Q_FUNC_INFO);
    initMessage(tr("Init AV Base Process", "初始化音视频基础处理"));
    TARVO_BOUNDARY_VOID([&] {
        const QByteArray folder = QCoreApplication::applicationDirPath().toUtf8();
        qDebug("%s %s", Q_FUNC_INFO, "AVBased::CreateAVManager..");
        m_pAVManager = CreateAVManager(folder.constData(), 0);
        if (m_pAVManager == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Init AVbase");
        }
        m_pPreviewSource = nullptr;
        m_pPreviewImporter = nullptr;
        m_pSelectedItem = nullptr;
        m_pPlayingItem = nullptr;
        m_previewKey[0] = -1;
        m_previewKey[1] = -1000;
        m_previewKey[2] = -1000;
        m_previewKey[3] = -1;
        m_pImageConverter = CreateImageConverter(AVBased::PIXEL_FORMAT_RGB32);
    });
}

void MyMainWindow::buildGPUInfos() {
    qDebug("%s", Q_FUNC_INFO);
    bool capabilityA = false;
    bool capabilityB = false;
    TARVO_BOUNDARY_VOID([&] {
        if (m_pAVManager == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        char buffer[kOptionBufferSize] = {};
        int size = kOptionBufferSize;
        if (!m_pAVManager->GetOption(AVBased::AVMANAGER_OPTION_GPU_SUPPORTED, buffer, &size)) {
            TARVO_THROW_LAST_ERROR("Can't GetOption gpusupported");
        }
        const int supported = QByteArray(buffer, static_cast<int>(qstrnlen(buffer, size))).toInt();
        capabilityA = (supported & kGpuCapabilityA) != 0;
        capabilityB = (supported & kGpuCapabilityB) != 0;
        if (QFileInfo::exists(QCoreApplication::applicationDirPath() +
                              QStringLiteral("/libmfxsw32.dll"))) {
            can_use_intel_decoder();
        }
    });
    const bool third = false;
    g_appSettings.SetGPUSupport(capabilityA, capabilityB, third);
    if (!capabilityA && !capabilityB) {
        // Off for this run only: the stored choice is written back at exit,
        // so a probe that fails once does not lose it.
        m_bGPUSwitchesForcedOff = true;
        g_appSettings.SetGPUDecodeEnabled(false);
        g_appSettings.SetGPUEncodeEnabled(false);
    }
    qDebug("%s: gpusupported A = %d, B = %d", Q_FUNC_INFO, capabilityA, capabilityB);
}

void MyMainWindow::updateProductUI() {
    qDebug("%s", Q_FUNC_INFO);
    ui->fileModeButton->hide();
    ui->btnEvaluatePage->hide();
    ui->btnViewPage->hide();
    ui->btnCopyAndBurn->setEnabled(false);

    if (g_appSettings.GetAppsKeyWord() == "quillrun" && m_pOptionDialog != nullptr) {
        m_pOptionDialog->RemoveSnapshotPage();
    }

    const int kind = g_appSettings.GetProductKind();
    // The disc products' common part. (Kinds 2 and 3 also hide the
    // properties and delete actions, which belong to the menus.)
    const auto discSteps = [this] {
        m_bdFileMode = false;
        disablePreviewControls(ui->playerFrame);
        ui->converterButton->setEnabled(false);
        ui->cbxForcesubtitles->setEnabled(false);
    };
    switch (kind) {
        case kVideo:
            ui->btnCDROM->hide();
            ui->fileModeButton->hide();
            ui->btnCopyAndBurn->hide();
            disablePreviewControls(ui->playerFrame);
            if (!g_appSettings.IsPreviewEnabled()) {
                ui->playerFrame->hide();
                if (m_pOptionDialog != nullptr) {
                    m_pOptionDialog->RemoveSnapshotPage();
                }
            }
            if (!g_appSettings.IsEditEnabled()) {
                ui->editButton->hide();
                ui->splitButton->hide();
            }
            if (m_bMKV) {
                ui->cbxForcesubtitles->hide();
                ui->horizontalSpacer_3->changeSize(20, 20, QSizePolicy::Minimum,
                                                   QSizePolicy::Minimum);
                ui->horizontalSpacer_4->changeSize(20, 20, QSizePolicy::Minimum,
                                                   QSizePolicy::Minimum);
                ui->inputFrame->show();
            }
            ui->cbMerge->show();
            ui->converterButton->setEnabled(false);
            break;
        case kDVD:
        case kBluray:
            ui->inputFrame->show();
            ui->horizontalSpacer_4->changeSize(0, 0, QSizePolicy::Minimum, QSizePolicy::Minimum);
            ui->propertiesButton->hide();
            ui->addVideoButton->hide();
            ui->btnAddDir->hide();
            ui->fileModeButton->hide();
            discSteps();
            ui->videoLabel->hide();
            ui->videoComboBox->hide();
            break;
        case kUltimate:
            ui->btnAddDir->hide();
            ui->propertiesButton->hide();
            ui->fileModeButton->hide();
            discSteps();
            ui->videoLabel->hide();
            ui->videoComboBox->hide();
            break;
        default:
            break;
    }
    ui->inputFrame->layout()->invalidate();
}
