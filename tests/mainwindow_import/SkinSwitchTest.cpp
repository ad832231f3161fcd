// Skin switching from the Tools menu: with a second skin installed beside
// the program's own, choosing it applies its style sheet to every window
// (the task list is painted in its colours) and its logo as the windows'
// icon; choosing the first one brings that back.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QtTest>
#include <memory>

#include "CSkinManager.h"
#include "ImportFixtures.h"
#include "ImportTestRegistry.h"
#include "TaskItemTreeView.h"
#include "TestSupport.h"
#include "apppaths.h"
#include "mymainwindow.h"

namespace {

const QColor kNightList(0x10, 0x20, 0x30);
const QColor kNightLogo(0xc0, 0x40, 0x20);

// The colour the task list paints in its empty lower part.
QColor listBackground(TaskItemTreeView* list) {
    const QImage shown = list->viewport()->grab().toImage();
    return shown.pixelColor(shown.width() / 2, shown.height() - 4);
}

QColor iconColour(const QWidget* window) {
    const QImage icon = window->windowIcon().pixmap(16, 16).toImage();
    return icon.isNull() ? QColor() : icon.pixelColor(8, 8);
}

}  // namespace

class SkinSwitchTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void theChosenSkinIsApplied();

private:
    QAction* skinAction(const QString& name) const {
        return ImportFixtures::toolsMenuEntry(m_window.get(), 1, name);
    }

    std::unique_ptr<TestSupport::TempDir> m_folder;
    std::unique_ptr<MyMainWindow> m_window;
};

void SkinSwitchTest::initTestCase() {
    // The program's skin and a second one, "night", in a skins folder of
    // the test's own.
    m_folder = std::make_unique<TestSupport::TempDir>();
    const QString skins = QString::fromStdString(m_folder->path()) + QStringLiteral("/skins");
    QVERIFY(QDir().mkpath(skins + QStringLiteral("/night")));
    QVERIFY(QFile::link(getSkinRootPath() + QStringLiteral("/skin_default"),
                        skins + QStringLiteral("/skin_default")));
    QFile sheet(skins + QStringLiteral("/night/skin.css"));
    QVERIFY(sheet.open(QIODevice::WriteOnly));
    sheet.write(
        QStringLiteral("QTreeView { background-color: %1; }\n").arg(kNightList.name()).toLatin1());
    sheet.close();
    QImage logo(32, 32, QImage::Format_RGB32);
    logo.fill(kNightLogo);
    QVERIFY(logo.save(skins + QStringLiteral("/night/logo.png")));
    CSkinManager* manager = CSkinManager::instance();
    manager->SetSkinsPath(skins);
    QVERIFY(manager->GetSkinList().contains(QStringLiteral("night")));
    manager->SetSkin(QStringLiteral("skin_default"));

    m_window = std::make_unique<MyMainWindow>(nullptr, nullptr);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void SkinSwitchTest::cleanupTestCase() {
    m_window.reset();
    CSkinManager* manager = CSkinManager::instance();
    manager->SetSkinsPath(getSkinRootPath());
    manager->SetSkin(QStringLiteral("skin_default"));
    qApp->setStyleSheet(manager->GetStyleSheet(QStringLiteral("skin.css")));
    m_folder.reset();
}

void SkinSwitchTest::theChosenSkinIsApplied() {
    auto* list = m_window->findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    // The list's page shows once a task is in it.
    const QString clip = QString::fromStdString(m_folder->file("clip.mp4"));
    QVERIFY(ImportFixtures::copyMedia(ImportFixtures::Media::Mp4, clip));
    m_window->importTaskList({clip});
    QTRY_VERIFY(list->isVisible());
    const QString ownSheet = qApp->styleSheet();
    const QColor ownBackground = listBackground(list);
    QVERIFY(ownBackground != kNightList);
    QVERIFY(iconColour(m_window.get()) != kNightLogo);

    QAction* night = skinAction(QStringLiteral("night"));
    QVERIFY(night != nullptr);
    night->trigger();
    QCOMPARE(CSkinManager::instance()->GetCurrentSkinName(), QStringLiteral("night"));
    QVERIFY(night->isChecked());
    QTRY_COMPARE(listBackground(list), kNightList);
    QCOMPARE(iconColour(m_window.get()), kNightLogo);
    ImportFixtures::keepScreen(QStringLiteral("skin_night"));

    skinAction(QStringLiteral("skin_default"))->trigger();
    QCOMPARE(CSkinManager::instance()->GetCurrentSkinName(), QStringLiteral("skin_default"));
    QCOMPARE(qApp->styleSheet(), ownSheet);
    QTRY_COMPARE(listBackground(list), ownBackground);
    QVERIFY(iconColour(m_window.get()) != kNightLogo);
    m_window->on_clearButton_clicked();
}

IMPORT_TEST(SkinSwitchTest)
#include "SkinSwitchTest.moc"
