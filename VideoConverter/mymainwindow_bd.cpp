// The Blu-ray half of the disc import: the loader library is loaded on
// first use, opens a BDMV or BDAV folder or an image under the load
// progress dialog, and the disc's two roots are made from it. Blu-ray
// tasks themselves are not part of this build: a disc the loader opens is
// reported as not loaded.
#include <dlfcn.h>

#include <QCoreApplication>
#include <QDebug>
#include <QProgressDialog>

#include "AVBased/avmanager.h"
#include "AVBased/bdloader.h"
#include "DiscLoadDialog.h"
#include "mymainwindow.h"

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
        static const CreateBDLoaderFunc create = loaderFactory();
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
        return false;
    }
    loader->SetProgressCallback(bdLoadProgressCallback, m_pLoadProgress);
    if (m_pLoadProgress != nullptr) {
        m_pLoadProgress->show();
    }
    const QByteArray path = state->property("Path").toString().toUtf8();
    if (!loader->OpenDisc(path.constData())) {
        if (m_pLoadProgress != nullptr && m_pLoadProgress->property("UserCancel").isValid()) {
            state->setProperty("UserCancel", m_pLoadProgress->property("UserCancel"));
        }
        return false;
    }
    state->setProperty("BDCanLoad", true);
    state->setProperty("IsLoaded", true);
    return true;
}

bool MyMainWindow::invokHandleBDpath(const QString& path, QObject* state) {
    qWarning("%s: Blu-ray tasks are not part of this build; %s is not imported", Q_FUNC_INFO,
             qUtf8Printable(path));
    (void)state;
    return false;
}
