// The Blu-ray half of the disc import: the loader library is loaded on
// first use, opens a BDMV or BDAV folder or an image under the load
// progress dialog, and the disc's two roots are made from it (titles and
// chapters; stream files); the preview source of a Blu-ray task.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDebug>
#include <QProgressDialog>

#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/bdloader.h"
#include "AVBased/timeline.h"
#include "BDItem.h"
#include "DiscLoadDialog.h"
#include "TarvoRuntime.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// The loader library's factory, beside the executable, else on the library
// path; null when the library is missing.
CreateBDLoaderFunc loaderFactory() {
    const QByteArray beside = (QCoreApplication::applicationDirPath() + QLatin1Char('/') +
                               QLatin1String(AVBased::BDLOADER_LIBRARY))
                                  .toUtf8();
    void* library = dlopen(beside.constData(), RTLD_NOW);
    if (library == nullptr) {
        library = dlopen(AVBased::BDLOADER_LIBRARY, RTLD_NOW);
    }
    if (library == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<CreateBDLoaderFunc>(dlsym(library, AVBased::BDLOADER_FACTORY));
}

}  // namespace

// The Blu-ray loader's progress; the context is the load dialog.
bool bdLoadProgressCallback(void* context, int stage, int, unsigned percent) {
    QProgressDialog* dialog = DiscLoadDialog::dialogToGoOn(context);
    if (dialog == nullptr) {
        return false;
    }
    DiscLoadDialog::advance(dialog, static_cast<int>(percent / 20));
    QString label;
    switch (stage) {
        case 0:
            label = QCoreApplication::translate("MyMainWindow", "Start load...", "开始加载...");
            break;
        case 1:
            label = QCoreApplication::translate("MyMainWindow", "Checking the disc type...",
                                                "正在检查光盘类型...");
            break;
        case 12:
            label = QCoreApplication::translate("MyMainWindow", "Loading clipInfo files...",
                                                "正在加载clipInfo文件...");
            break;
        case 13:
            label = QCoreApplication::translate("MyMainWindow", "Loading media play list files...",
                                                "正在加载媒体播放列表文件...");
            break;
        case 15:
            label = QCoreApplication::translate(
                "MyMainWindow",
                "Load completed... Please wait for getting the internal information of Blu-ray!",
                "加载完成...请等待获取蓝光的内部信息!");
            break;
        default:
            break;
    }
    DiscLoadDialog::showStage(dialog, label);
    return true;
}

AVBased::IBDLoader* MyMainWindow::getBDLoader() {
    if (m_pBDLoader == nullptr) {
        // Found once for the run; a missing library is looked for again at
        // the next call.
        static CreateBDLoaderFunc create = nullptr;
        if (create == nullptr) {
            create = loaderFactory();
        }
        m_pBDLoader = create != nullptr ? create() : nullptr;
    }
    return m_pBDLoader;
}

AVBased::IAVImporter* MyMainWindow::getBDAVImporter() {
    if (m_pBDImporter == nullptr && m_pAVManager != nullptr) {
        m_pBDImporter = m_pAVManager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT);
    }
    return m_pBDImporter;
}

bool MyMainWindow::tryCanHandleBDPath(QObject* state) {
    if (state == nullptr || !state->property("Path").isValid()) {
        return false;
    }
    AVBased::IBDLoader* loader = getBDLoader();
    if (loader == nullptr) {
        qWarning("%s: the Blu-ray loader library is missing", Q_FUNC_INFO);
        noteDiscLoadFailure(state, QStringLiteral("the Blu-ray library %1 is missing")
                                       .arg(QLatin1String(AVBased::BDLOADER_LIBRARY)));
        return false;
    }
    loader->SetProgressCallback(bdLoadProgressCallback, m_pLoadProgress);
    if (m_pLoadProgress != nullptr) {
        m_pLoadProgress->show();
    }
    const QByteArray path = state->property("Path").toString().toUtf8();
    if (!loader->OpenDisc(path.constData())) {
        qWarning("%s: %s cannot be loaded: %s", Q_FUNC_INFO, path.constData(),
                 GetTarvoException()->GetMessage());
        noteDiscLoadFailure(state, discLoadFailureReason());
        if (m_pLoadProgress != nullptr && m_pLoadProgress->property("UserCancel").isValid()) {
            state->setProperty("UserCancel", m_pLoadProgress->property("UserCancel"));
        }
        return false;
    }
    state->setProperty("BDCanLoad", true);
    state->setProperty("IsLoaded", true);
    return true;
}

namespace {

// A root of the disc: set up and built; null (nothing left) when it cannot be.
BDItem* makeRoot(int kind, AVBased::IAVManager* manager, AVBased::IBDLoader* loader,
                 AVBased::IAVImporter* importer, const QString& path, const QString& name,
                 QProgressDialog* dialog, bool limited) {
    auto* root = new BDItem(nullptr);
    if (!root->setAVObjects(manager, loader, importer)) {
        delete root;
        return nullptr;
    }
    QCoreApplication::processEvents();
    root->setDiscPath(path);
    root->setDiscName(name);
    root->setProgressDialog(dialog);
    root->SetFullDiscCopy(!limited);
    root->SetCheckable(false);
    if (!root->initDiscItem(kind)) {
        delete root;
        return nullptr;
    }
    QCoreApplication::processEvents();
    return root;
}

}  // namespace

bool MyMainWindow::invokHandleBDpath(const QString& path, QObject* state) {
    if (state == nullptr || !state->property("IsLoaded").toBool()) {
        return false;
    }
    const bool limited = state->property("UnEnableFullDiscCopy").toBool();
    AVBased::IBDLoader* loader = getBDLoader();
    AVBased::IAVImporter* importer = getBDAVImporter();
    BDItem* titleRoot = nullptr;
    BDItem* fileRoot = nullptr;
    // The loader and the importer belong to the disc's items from here on.
    // This holder keeps them while the roots are built: a root that fails
    // releases only its own hold, and when no root keeps them they go with
    // the holder.
    BDItem holder(nullptr);
    holder.registerSharedLoader(loader);
    holder.registerSharedImporter(importer);
    if (loader != nullptr) {
        loader->SetProgressCallback(bdLoadProgressCallback, m_pLoadProgress);
        DiscLoadDialog::showStage(m_pLoadProgress,
                                  tr("Now initialize the tasks information of Blu-ray...",
                                     "正在初始化蓝光的任务信息..."));
        const AVBased::BDDiscInfo* disc = loader->GetDiscInfo(0);
        const bool scrambled = disc == nullptr || disc->scrambled;
        if (m_pLoadProgress != nullptr) {
            m_pLoadProgress->setProperty("DiscIsScrambled", disc != nullptr && disc->scrambled);
        }
        qDebug("[%s] Blu-ray disc %s is scrambled = %d", Q_FUNC_INFO, qUtf8Printable(path),
               scrambled);
        if (!scrambled) {
            const QString name = QString::fromUtf8(disc->name != nullptr ? disc->name : "");
            DiscLoadDialog::showStage(
                m_pLoadProgress,
                tr("Analyzing Blu-ray Disc chapter information...", "正在分析蓝光光盘章节信息..."));
            titleRoot = makeRoot(TaskItem::KIND_BD_TITLE_MODE_DISC, m_pAVManager, loader, importer,
                                 path, name, m_pLoadProgress, limited);
            if (titleRoot != nullptr) {
                DiscLoadDialog::showStage(m_pLoadProgress,
                                          tr("Analyzing Blu-ray Disc file information...",
                                             "正在分析蓝光光盘文件信息..."));
                fileRoot = makeRoot(TaskItem::KIND_BD_FILE_MODE_DISC, m_pAVManager, loader,
                                    importer, path, name, m_pLoadProgress, limited);
                if (fileRoot == nullptr) {
                    delete titleRoot;
                    titleRoot = nullptr;
                }
            }
        }
        // The progress now points at a dialog about to go.
        loader->SetProgressCallback(nullptr, nullptr);
    }
    m_pBDLoader = nullptr;
    m_pBDImporter = nullptr;
    if (titleRoot == nullptr) {
        return false;
    }
    DiscLoadDialog::showStage(m_pLoadProgress, tr("Analyzing Over...", "分析结束..."));
    TaskItemTreeView* view = ui->TaskTreeView;
    view->AddTask(titleRoot);
    view->reset();
    m_taskItems.append(titleRoot);
    m_taskItems.append(fileRoot);
    m_bdRootPairs.insert(fileRoot, titleRoot);
    m_itemSourcePaths.insert(titleRoot, path);
    m_itemSourcePaths.insert(fileRoot, path);
    switchoverItemMode(m_bdFileMode);
    view->expand(view->GetTaskIndex(m_bdFileMode ? static_cast<TaskItem*>(fileRoot) : titleRoot));
    ResetWhenHasNoTask();
    updateUIInfoForBD();
    return true;
}

bool MyMainWindow::CreateAVSourceByBDItem(TaskItem* item) {
    auto* bd = dynamic_cast<BDItem*>(item);
    if (bd == nullptr || !bd->IsBDKind()) {
        return false;
    }
    if (reuseDiscSource(item)) {
        return true;
    }
    bd->createAVSource(bd);
    return keepDiscSource(item, bd->getAVSource());
}

bool MyMainWindow::createBDImporter(BDItem* item) {
    if (m_pAVManager == nullptr) {
        return false;
    }
    // The importer of an earlier opening goes, after the source it made.
    freeDiscSources({item});
    item->free();
    item->releaseImporters();
    AVBased::IAVImporter* importer = nullptr;
    if (item->GetKind() == TaskItem::KIND_BD_STREAM_FILE) {
        importer = m_pAVManager->CreateImporterByFile(item->GetTaskFullPath().toUtf8().constData());
    } else {
        item->updateSeixInfo(false, false, false, false);
        item->setSourceState(BDItem::SOURCE_OPENING);
        importer = m_pAVManager->CreateImporterByFile(item->GetTaskFullPath().toUtf8().constData());
        auto* timeline = importer != nullptr
                             ? static_cast<AVBased::ISimpleEditTimeLine*>(
                                   importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE))
                             : nullptr;
        if (timeline != nullptr) {
            timeline->SetItemChangedCallBack(item->getCallBack());
        }
        item->endOpening();
    }
    if (importer == nullptr) {
        qWarning("%s: %s cannot be opened: %s", Q_FUNC_INFO,
                 qUtf8Printable(item->GetTaskFullPath()), GetTarvoException()->GetMessage());
        return false;
    }
    item->registerSharedImporter(importer);
    m_pPreviewImporter = importer;
    return true;
}
