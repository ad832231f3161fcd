#include "userenv.h"

#include <pwd.h>
#include <unistd.h>

#include <vector>

#include <QByteArray>
#include <QFile>
#include <QStandardPaths>
#include <QString>

std::string getUserName() {
    const QByteArray user = qgetenv("USER");
    if (!user.isEmpty()) {
        return user.toStdString();
    }
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry;
    passwd* found = nullptr;
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_name) {
        return found->pw_name;
    }
    return std::string();
}

std::string getAllUsersProfilePath() {
    const QList<QByteArray> folders = qgetenv("XDG_DATA_DIRS").split(':');
    for (const QByteArray& folder : folders) {
        if (!folder.isEmpty()) {
            return folder.toStdString();
        }
    }
    return "/usr/share";
}

std::string getAppDataPath() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return QFile::encodeName(folder).toStdString();
}
