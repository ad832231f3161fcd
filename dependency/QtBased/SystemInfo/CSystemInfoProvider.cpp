/*
 * Answers questions about Win32 system classes from Linux files and Qt calls. classProperties
 * turns a caller's class name into the table's spelling, and objectsOf, which compares exactly,
 * passes that spelling to one reader for the class. The readers begin with emptyObject, where the
 * properties are all null, and setValue fills in those for which a text was found. File paths are
 * built below the root by path, while kernel, architecture, language, host name and screen come
 * from Qt and describe the running machine whatever the root is.
 */
#include "CSystemInfoProvider.h"

#include <map>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QSysInfo>
#include <QTextStream>

namespace {

// The names point to wide string literals, which live as long as the program, so nothing here has
// to be copied or freed.
struct ClassSchema {
    const wchar_t* name;
    std::vector<const wchar_t*> properties;
};

// The order of the properties here is the order in emptyObject and in the names classProperties
// gives out, so a "*" query reports them in this order too.
const std::vector<ClassSchema>& schemas() {
    static const std::vector<ClassSchema> table = {
        {L"Win32_OperatingSystem",
         {L"Caption", L"OSArchitecture", L"OSLanguage", L"Version", L"CSName"}},
        {L"Win32_PhysicalMemory", {L"Capacity", L"Speed", L"PartNumber"}},
        {L"Win32_Processor", {L"Name", L"NumberOfLogicalProcessors"}},
        {L"Win32_VideoController", {L"Caption", L"AdapterRAM", L"VideoModeDescription"}},
        {L"Win32_DiskDrive", {L"Caption", L"Model", L"Size"}},
    };
    return table;
}

bool sameNoCase(const std::wstring& a, const std::wstring& b) {
    return QString::fromStdWString(a).compare(QString::fromStdWString(b), Qt::CaseInsensitive) == 0;
}

// An object of the class's schema with every property null.
CSystemObject emptyObject(const wchar_t* className) {
    CSystemObject object;
    // The class name has to match exactly. An unknown one gives an object without properties, on
    // which setValue then has no effect.
    for (const ClassSchema& schema : schemas()) {
        if (std::wstring(schema.name) == className) {
            for (const wchar_t* name : schema.properties) {
                CSystemProperty property;
                property.name = name;
                object.push_back(property);
            }
        }
    }
    return object;
}

// An empty value leaves the property null, so readers can pass on whatever they read without
// checking it. A name that the schema lacks is dropped silently: a new property must be added to
// schemas first.
void setValue(CSystemObject& object, const wchar_t* name, const QString& value) {
    if (value.isEmpty()) {
        return;
    }
    for (CSystemProperty& property : object) {
        if (property.name == name) {
            property.isNull = false;
            property.value = value.toStdWString();
        }
    }
}

// A file that is missing or unreadable gives the same empty text as an empty one. Line ends are
// kept, so callers trim single values.
QString readText(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    return QString::fromUtf8(file.readAll());
}

QString unquote(QString value) {
    value = value.trimmed();
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    // For a quoted "ab", 4 characters long, mid(1, 2) leaves ab.
    if (value.size() >= 2 && (value.startsWith(QLatin1Char('"')) || value.startsWith('\'')) &&
        value.endsWith(value.at(0))) {
        value = value.mid(1, value.size() - 2);
    }
    return value;
}

// "key: value" lines split into blocks at blank lines (/proc/cpuinfo).
std::vector<std::map<QString, QString>> readBlocks(const QString& text) {
    // Starting with one empty block keeps back() valid from the first line on. A new block is
    // opened only after a filled one, so runs of blank lines add none, and an empty last block is
    // dropped at the end: empty text gives no blocks.
    std::vector<std::map<QString, QString>> blocks(1);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            if (!blocks.back().empty()) {
                blocks.emplace_back();
            }
            continue;
        }
        // Only the first colon splits, so a value may hold further colons. Lines without a colon
        // or without a key are skipped, and a key repeated in a block keeps its last value.
        const int colon = line.indexOf(QLatin1Char(':'));
        if (colon > 0) {
            blocks.back()[line.left(colon).trimmed()] = line.mid(colon + 1).trimmed();
        }
    }
    if (blocks.back().empty()) {
        blocks.pop_back();
    }
    return blocks;
}

// "W x H x N colors" of the primary screen of a running Qt GUI, or "".
QString screenModeDescription() {
    // The cast gives null both without an application object and with a console-only one; the
    // screen may be asked for only when a GUI application exists.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        return QString();
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return QString();
    }
    const QSize size = screen->size();
    // Shifting a 64-bit number by 64 or more is undefined, so such depths give 0. A depth of 24
    // gives 16777216.
    const quint64 colors = screen->depth() >= 64 ? 0 : (quint64(1) << screen->depth());
    return QStringLiteral("%1 x %2 x %3 colors").arg(size.width()).arg(size.height()).arg(colors);
}

}  // namespace

// Trailing slashes are cut because path appends texts that begin with one: "/mnt/copy//" becomes
// "/mnt/copy", and "/proc" is then looked for at "/mnt/copy/proc". Both "/" and "" end as an empty
// root, the machine's own files.
CSystemInfoProvider::CSystemInfoProvider(const std::string& root) : m_strRoot(root) {
    while (m_strRoot.size() > 1 && m_strRoot.back() == '/') {
        m_strRoot.pop_back();
    }
    if (m_strRoot == "/") {
        m_strRoot.clear();
    }
}

std::string CSystemInfoProvider::path(const char* relative) const {
    return m_strRoot + relative;
}

bool CSystemInfoProvider::isReachable() const {
    // Only /proc decides. Other sources that are absent show up later as null properties or as an
    // empty list.
    return QFileInfo(QString::fromStdString(path("/proc"))).isDir();
}

bool CSystemInfoProvider::classProperties(const std::wstring& className,
                                          std::wstring* canonicalClass,
                                          std::vector<std::wstring>* names) const {
    for (const ClassSchema& schema : schemas()) {
        // The two results are written on a match only; for an unknown class they keep what the
        // caller had in them.
        if (sameNoCase(className, schema.name)) {
            *canonicalClass = schema.name;
            names->assign(schema.properties.begin(), schema.properties.end());
            return true;
        }
    }
    return false;
}

std::vector<CSystemObject> CSystemInfoProvider::objectsOf(
    const std::wstring& canonicalClass) const {
    if (canonicalClass == L"Win32_OperatingSystem") {
        return operatingSystems();
    }
    if (canonicalClass == L"Win32_PhysicalMemory") {
        return physicalMemory();
    }
    if (canonicalClass == L"Win32_Processor") {
        return processors();
    }
    if (canonicalClass == L"Win32_VideoController") {
        return videoControllers();
    }
    if (canonicalClass == L"Win32_DiskDrive") {
        return diskDrives();
    }
    return {};
}

std::vector<CSystemObject> CSystemInfoProvider::operatingSystems() const {
    QString text = readText(path("/etc/os-release"));
    if (text.isEmpty()) {
        text = readText(path("/usr/lib/os-release"));
    }
    std::map<QString, QString> release;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const int equals = line.indexOf(QLatin1Char('='));
        // Comment lines and lines without a key are passed over.
        if (equals > 0 && !line.startsWith(QLatin1Char('#'))) {
            release[line.left(equals).trimmed()] = unquote(line.mid(equals + 1));
        }
    }
    // Indexing the map adds an empty text for an absent key, so absent and empty entries take the
    // same fallbacks below.
    QString caption = release[QStringLiteral("PRETTY_NAME")];
    if (caption.isEmpty()) {
        // With NAME alone the joined text ends in a space, and with neither it is just a space;
        // trimming makes the latter empty, so the kernel type is used next.
        caption = (release[QStringLiteral("NAME")] + QLatin1Char(' ') +
                   release[QStringLiteral("VERSION")])
                      .trimmed();
    }
    if (caption.isEmpty()) {
        caption = QSysInfo::kernelType();
    }
    CSystemObject os = emptyObject(L"Win32_OperatingSystem");
    setValue(os, L"Caption", caption);
    // The decision rests on the name: "x86_64" and "arm64" contain 64, "i386" and "arm" do not.
    setValue(os, L"OSArchitecture",
             QSysInfo::currentCpuArchitecture().contains(QLatin1String("64"))
                 ? QStringLiteral("64-bit")
                 : QStringLiteral("32-bit"));
    setValue(os, L"OSLanguage", QLocale::system().name());
    setValue(os, L"Version", QSysInfo::kernelVersion());
    setValue(os, L"CSName", QSysInfo::machineHostName());
    return {os};
}

std::vector<CSystemObject> CSystemInfoProvider::physicalMemory() const {
    const QString text = readText(path("/proc/meminfo"));
    // The multiline option lets ^ match at the start of each line, so MemTotal need not be the
    // first one.
    const QRegularExpression total(QStringLiteral("^MemTotal:\\s*(\\d+)\\s*kB"),
                                   QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(text);
    if (!match.hasMatch()) {
        return {};
    }
    // Without DMI access the modules cannot be told apart: one object holds
    // the whole memory; speed and part number stay unknown.
    CSystemObject memory = emptyObject(L"Win32_PhysicalMemory");
    // The file counts in kB of 1024 bytes and Capacity is in bytes: 16384 kB becomes 16777216.
    setValue(memory, L"Capacity", QString::number(match.captured(1).toULongLong() * 1024));
    return {memory};
}

// Counts the logical processors of each physical package, giving one object per package: eight
// blocks, four with "physical id" 0 and four with 1, make two objects of 4. Where blocks carry no
// "physical id", they share the empty key and form one object.
std::vector<CSystemObject> CSystemInfoProvider::processors() const {
    // The map sorts its keys as text, so this list keeps the packages in the order the file first
    // names them.
    std::vector<QString> order;
    std::map<QString, std::pair<QString, int>> packages;
    for (const auto& block : readBlocks(readText(path("/proc/cpuinfo")))) {
        auto value = [&block](const char* key) {
            const auto found = block.find(QLatin1String(key));
            return found == block.end() ? QString() : found->second;
        };
        // A block without a processor number, such as a closing one about the board, is not a
        // processor and must not be counted.
        if (value("processor").isEmpty()) {
            continue;
        }
        QString name = value("model name");
        if (name.isEmpty()) {
            name = value("cpu model");
        }
        if (name.isEmpty()) {
            name = value("Processor");
        }
        const QString package = value("physical id");
        // The first block of a package gives it its name; later ones only raise the count.
        if (!packages.count(package)) {
            order.push_back(package);
            packages[package] = {name, 0};
        }
        ++packages[package].second;
    }
    std::vector<CSystemObject> result;
    for (const QString& package : order) {
        CSystemObject processor = emptyObject(L"Win32_Processor");
        setValue(processor, L"Name", packages[package].first);
        setValue(processor, L"NumberOfLogicalProcessors",
                 QString::number(packages[package].second));
        result.push_back(processor);
    }
    return result;
}

std::vector<CSystemObject> CSystemInfoProvider::videoControllers() const {
    QDir drm(QString::fromStdString(path("/sys/class/drm")));
    // Keeps "card0" but leaves out connectors such as "card0-HDMI-A-1" and render nodes such as
    // "renderD128", which would otherwise appear as further controllers.
    const QRegularExpression cardName(QStringLiteral("^card\\d+$"));
    QStringList cards = drm.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    cards = cards.filter(cardName);
    std::vector<CSystemObject> result;
    for (const QString& card : cards) {
        const QString device = drm.filePath(card) + QStringLiteral("/device");
        // The last part of the link's target is the driver's name. Without a driver link the text
        // is empty, and the caption starts with the PCI part.
        const QString driver = QFileInfo(device + QStringLiteral("/driver")).symLinkTarget();
        const QString vendorId = readText((device + QStringLiteral("/vendor")).toStdString());
        const QString deviceId = readText((device + QStringLiteral("/device")).toStdString());
        QString caption = QFileInfo(driver).fileName();
        if (!vendorId.trimmed().isEmpty()) {
            // The files hold texts like "0x1234" and a line end; with a device of "0x5678" the
            // caption gains " (PCI 1234:5678)".
            caption += QStringLiteral(" (PCI %1:%2)")
                           .arg(vendorId.trimmed().remove(QStringLiteral("0x")),
                                deviceId.trimmed().remove(QStringLiteral("0x")));
        }
        CSystemObject controller = emptyObject(L"Win32_VideoController");
        setValue(controller, L"Caption", caption.trimmed().isEmpty() ? card : caption.trimmed());
        // A driver that offers no such file leaves AdapterRAM null.
        setValue(
            controller, L"AdapterRAM",
            readText((device + QStringLiteral("/mem_info_vram_total")).toStdString()).trimmed());
        // Nothing here ties the primary screen to a card, so the first controller alone takes its
        // mode.
        if (result.empty()) {
            setValue(controller, L"VideoModeDescription", screenModeDescription());
        }
        result.push_back(controller);
    }
    return result;
}

std::vector<CSystemObject> CSystemInfoProvider::diskDrives() const {
    QDir block(QString::fromStdString(path("/sys/block")));
    std::vector<CSystemObject> result;
    for (const QString& name : block.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString device = block.filePath(name) + QStringLiteral("/device");
        if (!QFileInfo::exists(device)) {
            continue;  // loop, zram and other devices without hardware
        }
        const QString model = readText((device + QStringLiteral("/model")).toStdString()).trimmed();
        // Model stays null when the file gives none, while Caption falls back to driver and device
        // name, for example "virtio_blk vda", or just "vda" without a driver link.
        QString caption = model;
        if (caption.isEmpty()) {
            const QString driver =
                QFileInfo(QFileInfo(device + QStringLiteral("/driver")).symLinkTarget()).fileName();
            caption = (driver + QLatin1Char(' ') + name).trimmed();
        }
        CSystemObject disk = emptyObject(L"Win32_DiskDrive");
        setValue(disk, L"Caption", caption);
        setValue(disk, L"Model", model);
        const QString sectors =
            readText((block.filePath(name) + QStringLiteral("/size")).toStdString()).trimmed();
        if (!sectors.isEmpty()) {
            // Linux gives this size in units of 512 bytes whatever the disk's own block size is:
            // 2097152 becomes 1073741824 bytes.
            setValue(disk, L"Size", QString::number(sectors.toULongLong() * 512));
        }
        result.push_back(disk);
    }
    return result;
}
