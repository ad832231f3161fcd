// The DVD half of the disc import: the "DVDImporter" opens the disc under
// the load progress dialog (its stages shown on the dialog's label), the
// disc's root with its titles and chapters is made and added to the list,
// and a title or chapter gets its preview source.
#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>

#include "AVBased/avmanager.h"
#include "AVBased/avsource.h"
#include "AVBased/dvd.h"
#include "DVDItem.h"
#include "DiscLoadDialog.h"
#include "TaskItemTreeView.h"
#include "TranslatedName.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// Bar steps of the root building.
constexpr int kBuildStep = 5;

// The label of each stage of the DVD importer's load; stages not listed
// leave the label as it is.
struct StageLabel {
    int stage;
    TranslatableText text;
};

const StageLabel kStageLabels[] = {
    {0, QT_TRANSLATE_NOOP3("MyMainWindow", "Start loading...", "开始加载...")},
    {2, QT_TRANSLATE_NOOP3("MyMainWindow", "Getting the DVD name...", "正在获取DVD名称...")},
    {3, QT_TRANSLATE_NOOP3("MyMainWindow", "Searching for effective Titles...",
                           "正在搜索有效标题...")},
    {4, QT_TRANSLATE_NOOP3("MyMainWindow", "Analysing main IFO file...", "正在分析主IFO文件...")},
    {5, QT_TRANSLATE_NOOP3("MyMainWindow",
                           "Searching effective Titles with navigation instruction JumpTT...",
                           "正在按导航指令JumpTT搜索有效标题...")},
    {6, QT_TRANSLATE_NOOP3("MyMainWindow", "Searching effective Titles with VIDEO_TS Title list...",
                           "正在按VIDEO_TS标题列表搜索有效标题...")},
    {7,
     QT_TRANSLATE_NOOP3("MyMainWindow", "Importing single IFO file...", "正在导入单个IFO文件...")},
    {8, QT_TRANSLATE_NOOP3("MyMainWindow", "Filtering single VTS...", "正在筛选单个VTS...")},
    {9, QT_TRANSLATE_NOOP3("MyMainWindow", "Loading Title information...", "正在加载标题信息...")},
    {10, QT_TRANSLATE_NOOP3("MyMainWindow", "Bad sectors! The disc may be broken...",
                            "坏扇区! 光盘可能已损坏...")},
    {12, QT_TRANSLATE_NOOP3("MyMainWindow", "Loading completed...", "加载完成...")},
};

QString stageLabel(int stage) {
    for (const StageLabel& label : kStageLabels) {
        if (label.stage == stage) {
            return translated("MyMainWindow", label.text);
        }
    }
    return QString();
}

}  // namespace

// The DVD importer's load progress; the context is the load dialog.
bool dvdLoadProgressCallback(void* context, int stage, int, double percent) {
    QProgressDialog* dialog = DiscLoadDialog::dialogToGoOn(context);
    if (dialog == nullptr) {
        return false;
    }
    DiscLoadDialog::advance(dialog, static_cast<int>(percent / 20.0));
    DiscLoadDialog::showStage(dialog, stageLabel(stage));
    if (stage == 10) {
        dialog->setProperty("hasError", true);
        const QMessageBox::StandardButton answer = QMessageBox::question(
            nullptr, QString(),
            QStringLiteral("Bad sectors! The disc is scratched or region code protected! Do you "
                           "still want to import it ?"),
            QMessageBox::Yes | QMessageBox::Cancel);
        if (answer != QMessageBox::Yes) {
            // The importer stops; why is ours to tell, not its.
            dialog->setProperty("LoadStopped", true);
            return false;
        }
    }
    return true;
}

AVBased::IAVImporter* MyMainWindow::getDVDAVImporter() {
    if (m_pDVDImporter == nullptr && m_pAVManager != nullptr) {
        m_pDVDImporter = m_pAVManager->CreateImporter(AVBased::IMPORTER_DVD);
    }
    return m_pDVDImporter;
}

bool MyMainWindow::tryCanHandleDVDPath(QObject* state) {
    const QByteArray path = state->property("Path").toString().toUtf8();
    AVBased::IAVImporter* importer = getDVDAVImporter();
    if (importer == nullptr) {
        qWarning("%s: no DVD importer: %s", Q_FUNC_INFO, GetTarvoException()->GetMessage());
        noteDiscLoadFailure(state, QString::fromUtf8(GetTarvoException()->GetMessage()));
        return false;
    }
    auto* info = static_cast<AVBased::IDVDInfo*>(
        importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_INFO));
    if (info != nullptr) {
        qDebug("%s: %s is scrambled = %d", Q_FUNC_INFO, path.constData(),
               info->IsScrambled(path.constData()));
    }
    if (auto* loader = static_cast<AVBased::IDVDLoader*>(
            importer->GetInterface(AVBased::IMPORTER_INTERFACE_DVD_LOADER))) {
        loader->SetProgressCallback(dvdLoadProgressCallback, m_pLoadProgress);
    }
    if (m_pLoadProgress != nullptr) {
        m_pLoadProgress->show();
    }
    if (!importer->OpenSource(path.constData())) {
        qWarning("%s: %s cannot be loaded: %s", Q_FUNC_INFO, path.constData(),
                 GetTarvoException()->GetMessage());
        noteDiscLoadFailure(state, discLoadFailureReason());
        if (m_pLoadProgress != nullptr && m_pLoadProgress->property("UserCancel").isValid()) {
            state->setProperty("UserCancel", m_pLoadProgress->property("UserCancel"));
        }
        // Stopped at the bad-sector question: the import ends here.
        if (m_pLoadProgress != nullptr && m_pLoadProgress->property("LoadStopped").toBool()) {
            state->setProperty("LoadStopped", true);
        }
        // An importer that failed is not used for the next disc.
        importer->Free();
        m_pDVDImporter = nullptr;
        return false;
    }
    QCoreApplication::processEvents();
    qDebug("%s: SupportsMultipleSources = %d", Q_FUNC_INFO, importer->SupportsMultipleSources());
    state->setProperty("DVDCanLoad", true);
    state->setProperty("IsLoaded", true);
    return true;
}

bool MyMainWindow::invokHandleDVDpath(const QString& path, QObject* state) {
    if (state == nullptr || !state->property("IsLoaded").toBool()) {
        return false;
    }
    const bool limited = state->property("UnEnableFullDiscCopy").toBool();
    AVBased::IAVImporter* importer = getDVDAVImporter();
    auto* info = importer != nullptr ? static_cast<AVBased::IDVDInfo*>(importer->GetInterface(
                                           AVBased::IMPORTER_INTERFACE_DVD_INFO))
                                     : nullptr;
    DVDItem* root = nullptr;
    if (info != nullptr) {
        const QByteArray utf8 = path.toUtf8();
        const bool scrambled = info->IsScrambled(utf8.constData());
        if (m_pLoadProgress != nullptr) {
            m_pLoadProgress->setProperty("DiscIsScrambled", scrambled);
        }
        qDebug("[%s] DVD Disc file %s is scrambled = %d", Q_FUNC_INFO, utf8.constData(), scrambled);
        if (!scrambled) {
            root = new DVDItem(nullptr);
        }
    }
    if (root != nullptr && m_pLoadProgress != nullptr) {
        DiscLoadDialog::advance(m_pLoadProgress, kBuildStep);
        DiscLoadDialog::showStage(
            m_pLoadProgress,
            tr("Now initialize the tasks information of DVD...", "正在初始化DVD的任务信息..."));
    }
    // Whether an item took the importer: the last of its holders frees it.
    const bool handedOver = root != nullptr && importer != nullptr;
    if (root != nullptr) {
        root->registerSharedSource(importer);
        root->setDVDInfo(info);
        root->setDiscPath(path);
        root->initDiscItem();
        root->setProgressDialog(m_pLoadProgress);
        root->m_bFullDiscCopy = !limited;
        root->SetCheckable(false);
        if (m_pLoadProgress != nullptr) {
            DiscLoadDialog::advance(m_pLoadProgress, kBuildStep);
            DiscLoadDialog::showStage(m_pLoadProgress, tr("Analyzing DVD chapter information...",
                                                          "正在分析DVD章节信息..."));
        }
        if (!root->produceTitleChpaterInfo()) {
            delete root;  // the last holder of the importer frees it
            root = nullptr;
        }
    }
    // The importer now belongs to the disc's items (a root deleted above
    // freed it already); where none took it, nobody else would free it.
    if (importer != nullptr && !handedOver) {
        importer->Free();
    }
    m_pDVDImporter = nullptr;
    if (root == nullptr) {
        return false;
    }
    TaskItemTreeView* view = ui->TaskTreeView;
    view->AddTask(root);
    view->reset();
    switchoverItemMode(m_bdFileMode);
    view->expand(view->GetTaskIndex(root));
    ResetWhenHasNoTask();
    m_taskItems.append(root);
    m_itemSourcePaths.insert(root, path);
    updateUIInfoForDVD();
    return true;
}

bool MyMainWindow::CreateAVSourceByDVDItem(TaskItem* item) {
    auto* dvd = dynamic_cast<DVDItem*>(item);
    if (dvd == nullptr || !dvd->IsDVDKind()) {
        return false;
    }
    if (reuseDiscSource(item)) {
        return true;
    }
    dvd->createAVRawSource(dvd);
    m_previewTitleSet = dvd->getTitleSetIndex();
    m_previewTitle = dvd->getTitleIndex();
    return keepDiscSource(item, dvd->GetAVSource());
}

bool MyMainWindow::IsNeedCreateAVSourceByDVDItem(DVDItem* item) {
    if (m_pPreviewSource == nullptr || item->getTitleSetIndex() != m_previewTitleSet ||
        item->getTitleIndex() != m_previewTitle || item->GetAVSource() == nullptr) {
        return true;
    }
    m_pPreviewSource = item->GetAVSource();
    return false;
}
