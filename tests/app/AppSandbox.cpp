/*
 * Runs the built programs with home, data, config, runtime and temporary folders of their own, so
 * their files land under the sandbox root. The constructor makes these folders and can copy the
 * program tree; both start methods then go through startProgram, which sets the environment and
 * launches from m_binDir. Settings and replaced files should be written before a start if the
 * program is to find them as it comes up. The path helpers work out where it keeps its data from
 * attributes in appconfig.xml, and readText and waitForText follow what it writes.
 */
#include "AppSandbox.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QThread>

namespace {

// environment() points its variables at these same names, so a change here needs one there.
const char* const kFolders[] = {"home", "data", "config", "runtime", "tmp"};

void linkOrCopyTree(const QString& from, const QString& to) {
    // Only files are listed and their folders are made on the way, so empty folders are not
    // carried over.
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        // Cuts off the source root and keeps the rest: with from "/a/bin", the file "/a/bin/lib/x"
        // becomes to plus "/lib/x".
        const QString target = to + source.mid(from.size());
        QDir().mkpath(QFileInfo(target).absolutePath());
        // A hard link saves copying the data, but it fails across file systems, and then the file
        // is copied.
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) !=
            0) {
            QFile::copy(source, target);
        }
    }
}

}  // namespace

AppSandbox::AppSandbox(bool copyProgram) {
    for (const char* folder : kFolders) {
        m_root.mkdir(folder);
    }
    // The runtime directory has to be accessible to its owner alone; Qt complains about wider
    // permissions.
    QFile::setPermissions(path(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_binDir = QStringLiteral(TARVO_TEST_BIN_DIR);
    if (copyProgram) {
        const QString copy = path(QStringLiteral("bin"));
        linkOrCopyTree(m_binDir, copy);
        m_binDir = copy;
    }
}

QString AppSandbox::path(const QString& relative) const {
    return QString::fromStdString(m_root.path()) + QLatin1Char('/') + relative;
}

QString AppSandbox::configValue(const QString& attribute) {
    // Reads the build's own file even when the sandbox runs a copy, so a file replaced in the copy
    // does not change the result.
    const QString xml = readText(QStringLiteral(TARVO_TEST_BIN_DIR "/appconfig.xml"));
    // The word boundary keeps a longer name that merely ends in this attribute from matching. With
    // no match the result is empty.
    const QRegularExpression pattern(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(attribute));
    return pattern.match(xml).captured(1);
}

QString AppSandbox::perUserFolder() const {
    // Slashes in the keyword become underscores, so "a/b" is the single folder "a_b" and not two
    // levels.
    return path(QStringLiteral("data/%1/%2")
                    .arg(configValue(QStringLiteral("BRAND_KIND")),
                         configValue(QStringLiteral("APPS_KEYWORD")).replace('/', '_')));
}

QString AppSandbox::settingsFile() const {
    QString product = configValue(QStringLiteral("APPS_PRODUCT_NAME"));
    const QString studio = configValue(QStringLiteral("BRAND_KIND"));
    // The studio's name is taken out of the product's: "Foo Converter" from "Foo" leaves
    // "Converter" after trimming, giving config/Foo/Converter/tester.conf.
    product.remove(studio);
    return path(QStringLiteral("config/%1/%2/tester.conf").arg(studio, product.trimmed()));
}

void AppSandbox::setOutputFolder(const QString& folder) const {
    // The store writes its changes when it is destroyed, so they are on disk when this method
    // returns.
    QSettings store(settingsFile(), QSettings::IniFormat);
    store.setValue(QStringLiteral("Settings/OutputDir"), folder);
}

void AppSandbox::replaceFile(const QString& relative, const QByteArray& content) const {
    const QString target = m_binDir + QLatin1Char('/') + relative;
    // In a copied tree the file may be a hard link to the build's own. Removing it first breaks
    // the link; writing in place would change the original too.
    QFile::remove(target);
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile file(target);
    file.open(QIODevice::WriteOnly);
    file.write(content);
}

std::unique_ptr<QProcess> AppSandbox::start(const QString& program) const {
    return startProgram(program, QProcessEnvironment());
}

std::unique_ptr<QProcess> AppSandbox::startWith(const QProcessEnvironment& added) const {
    return startProgram(QStringLiteral("VideoConverter"), added);
}

void AppSandbox::ensureApp() {
    // QCoreApplication keeps references to argc and argv for its whole life, so they have to be
    // static.
    static int argc = 1;
    static char name[] = "app_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
}

void AppSandbox::stop(QProcess& process) {
    process.kill();
    // Waits for the end so that the process object is not destroyed while its program still runs.
    process.waitForFinished(kExitTimeoutMs);
}

QProcessEnvironment AppSandbox::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), path(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("config")));
    // Without this variable the cache falls back to a folder under HOME, which lies in the
    // sandbox.
    environment.remove(QStringLiteral("XDG_CACHE_HOME"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("TMPDIR"), path(QStringLiteral("tmp")));
    environment.insert(QStringLiteral("USER"), QStringLiteral("tester"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TARVO_TEST_CLOSE_MESSAGE_BOXES_MS"), QStringLiteral("200"));
    return environment;
}

std::unique_ptr<QProcess> AppSandbox::startProgram(const QString& program,
                                                   const QProcessEnvironment& added) const {
    QProcessEnvironment environment = this->environment();
    // Inserted last, so the caller's values win over the sandbox's.
    environment.insert(added);
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->setProgram(m_binDir + QLatin1Char('/') + program);
    process->start();
    process->waitForStarted();
    return process;
}

QString AppSandbox::readText(const QString& file) {
    QFile input(file);
    // A file that does not exist yet reads as empty, which lets waitForText wait for its creation
    // as well.
    if (!input.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(input.readAll());
}

bool AppSandbox::waitForText(const QString& file, const QString& text, int timeoutMs) {
    QElapsedTimer waited;
    waited.start();
    // The whole file is read again about every 50 ms. The text is looked for before the time is
    // checked, so even a timeout of 0 makes one attempt.
    while (!readText(file).contains(text)) {
        if (waited.elapsed() > timeoutMs) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}
