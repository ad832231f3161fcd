/*
 * Lists the installed skins, switches between them and hands out style sheets suited to the
 * screen. The constructor measures the screen once and so fixes the multiple and the file prefix.
 * SetSkinsPath must fill the list before SetSkin can accept a name. SetSkin records the kind of
 * skin and its installed spelling, from which GetCurrentSkinPath builds the path that
 * GetStyleSheet reads under.
 */
#include "CSkinManager.h"

#include <cmath>

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResource>
#include <QScreen>
#include <QTextCodec>

namespace {

const QLatin1String kResourceSuffix(".rcc");

// Returns the first match in list order, or an empty string, which SetSkin takes as an unknown
// name.
QString installedSpelling(const QStringList& skins, const QString& name) {
    for (const QString& skin : skins) {
        if (skin.compare(name, Qt::CaseInsensitive) == 0) {
            return skin;
        }
    }
    return QString();
}

}  // namespace

CSkinManager* CSkinManager::instance() {
    static CSkinManager manager;
    return &manager;
}

CSkinManager::CSkinManager() : QObject(nullptr) {
    measureScreen();
}

int CSkinManager::diagonalMillimetres(double widthMm, double heightMm) {
    // The cast drops the fraction: 344 x 194 mm gives 394.9 and so 394.
    return static_cast<int>(std::sqrt(widthMm * widthMm + heightMm * heightMm));
}

void CSkinManager::multipleForScreen(int width, int height, int diagonalMm, float* multiple,
                                     QString* prefix) {
    *multiple = 1.0f;
    prefix->clear();
    // These two heights keep 1.0 and no prefix whatever the width. So 2560x1440 stops here, while
    // 2560x1600 goes on and gets 2.0.
    if (height == 1080 || height == 1440) {
        return;
    }
    if (height >= 1080 && width >= 2560) {
        *multiple = 2.0f;
        *prefix = QStringLiteral("r200_");
    } else if (width >= 1680 && diagonalMm <= 430) {
        *multiple = 1.4f;
        *prefix = QStringLiteral("r150_");
    }
}

void CSkinManager::measureScreen() {
    int diagonal = 0;
    // Without a QGuiApplication the sizes stay 0 and the multiple 1.0. Only the constructor
    // measures, so the first instance() call must come after the application object is created.
    const auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (gui) {
        const QList<QScreen*> screens = QGuiApplication::screens();
        const QScreen* screen =
            screens.size() > 1 ? screens.first() : QGuiApplication::primaryScreen();
        if (screen) {
            m_nScreenWidth = screen->geometry().width();
            m_nScreenHeight = screen->geometry().height();
            // The diagonal has no influence at these two heights, so it is not computed and the
            // log line shows it as 0.
            if (m_nScreenHeight != 1080 && m_nScreenHeight != 1440) {
                const QSizeF physical = screen->physicalSize();
                diagonal = diagonalMillimetres(physical.width(), physical.height());
            }
        }
    }
    multipleForScreen(m_nScreenWidth, m_nScreenHeight, diagonal, &m_fMultiple, &m_strPrefix);
    qDebug() << QStringLiteral("screen size=%1*%2 dpi=%3 crossLength=%4 multiple=%5, css=%6")
                    .arg(m_nScreenWidth)
                    .arg(m_nScreenHeight)
                    .arg(0)
                    .arg(diagonal)
                    .arg(double(m_fMultiple), 0, 'g')
                    .arg(m_strPrefix);
}

void CSkinManager::SetSkinsPath(const QString path) {
    qDebug() << Q_FUNC_INFO << "path = " << path;
    QDir root(path);
    m_strSkinsRoot = root.absolutePath() + QLatin1Char('/');
    m_lstSkins.clear();
    for (const QString& folder :
         root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted)) {
        if (!m_lstSkins.contains(folder)) {
            m_lstSkins.append(folder);
        }
    }
    const QStringList resources =
        root.entryList(QStringList() << QStringLiteral("*.rcc"), QDir::Files, QDir::Unsorted);
    for (const QString& file : resources) {
        const QString name = file.left(file.size() - kResourceSuffix.size());
        // Folders were added first, so a folder "dark" beside "dark.rcc" gives one entry, and
        // SetSkin then treats it as a folder skin.
        if (!m_lstSkins.contains(name)) {
            m_lstSkins.append(name);
        }
    }
}

void CSkinManager::SetSkin(QString name) {
    const QString installed = installedSpelling(m_lstSkins, name);
    if (installed.isEmpty()) {
        return;
    }
    int mode = 0;
    if (QFileInfo(m_strSkinsRoot + installed).isDir()) {
        mode = 1;
    } else {
        const QString file = m_strSkinsRoot + installed + kResourceSuffix;
        // The new resource is mounted before the old one is released, so a failed registration
        // returns with the previous skin still usable.
        if (!QFileInfo::exists(file) ||
            !QResource::registerResource(file, QLatin1Char('/') + installed)) {
            return;
        }
        mode = 2;
    }
    if (m_nSkinMode == 2) {
        QResource::unregisterResource(m_strSkinsRoot + m_strInstalledSkin + kResourceSuffix,
                                      QLatin1Char('/') + m_strInstalledSkin);
    }
    // The three fields change together, after every check has passed; GetCurrentSkinPath relies on
    // the mode and the installed name belonging together.
    m_strCurrentSkin = name;
    m_strInstalledSkin = installed;
    m_nSkinMode = mode;
}

QString CSkinManager::GetCurrentSkinPath() const {
    if (m_strInstalledSkin.isEmpty()) {
        return QString();
    }
    if (m_nSkinMode == 1) {
        return m_strSkinsRoot + m_strInstalledSkin + QLatin1Char('/');
    }
    if (m_nSkinMode == 2) {
        // Must match the mount point "/<name>" that SetSkin passes to registerResource.
        return QStringLiteral(":/") + m_strInstalledSkin + QLatin1Char('/');
    }
    return QString();
}

QString CSkinManager::GetStyleSheet(QString fileName) const {
    const QString base = GetCurrentSkinPath();
    if (base.isEmpty()) {
        return QString();
    }
    QString path = base + m_strPrefix + fileName;
    // With prefix "r200_" and "main.css", "r200_main.css" is tried first and the plain "main.css"
    // is the fallback.
    if (!QFileInfo::exists(path)) {
        path = base + fileName;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    QString sheet = QTextCodec::codecForLocale()->toUnicode(file.readAll());
    QString skinPath = base;
    // The final "/" goes because sheets write their own: "%skinpath%/bg.png" becomes
    // ":/dark/bg.png" for a resource skin named "dark".
    skinPath.chop(1);
    if (m_nSkinMode == 1) {
        skinPath = QDir(skinPath).absolutePath();
    }
    sheet.replace(QStringLiteral("%skinpath%"), skinPath, Qt::CaseInsensitive);
    return sheet;
}
