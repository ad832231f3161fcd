#include "OptionDialogTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include "CAppSettings.h"
#include "MessageBoxRecorder.h"
#include "OptionDialog.h"
#include "WindowLookup.h"

using WindowLookup::child;
using WindowLookup::processors;

void OptionDialogTest::init() {
    g_appSettings.SetGPUSupport(true, false, false);
    g_appSettings.SetGPUDecodeEnabled(false);
    g_appSettings.SetGPUEncodeEnabled(true);
    m_dialog = new OptionDialog(nullptr);
    m_boxes = new MessageBoxRecorder(this);
}

void OptionDialogTest::cleanup() {
    delete m_dialog;
    m_dialog = nullptr;
    delete m_boxes;
    m_boxes = nullptr;
}

void OptionDialogTest::open() {
    m_dialog->setModal(true);
    m_dialog->showNormal();
    m_dialog->saveCurrentOptions();
    QVERIFY(m_dialog->isVisible());
}

void OptionDialogTest::pressOk() {
    QSignalSpy accepted(m_dialog, &QDialog::accepted);
    child<QPushButton>(m_dialog, "okButton")->click();
    QCOMPARE(accepted.count(), 1);
    QVERIFY(!m_dialog->isVisible());
}

void OptionDialogTest::pressCancel() {
    QSignalSpy rejected(m_dialog, &QDialog::rejected);
    child<QPushButton>(m_dialog, "cancelButton")->click();
    QCOMPARE(rejected.count(), 1);
    QVERIFY(!m_dialog->isVisible());
    m_dialog->restoreCurrentOptions();
}

void OptionDialogTest::aFreshDialogShowsTheDefaults() {
    QCOMPARE(m_dialog->objectName(), QStringLiteral("optionDialog"));
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Options"));
    QVERIFY(child<QRadioButton>(m_dialog, "renameRadioButton")->isChecked());
    QCOMPARE(m_dialog->getNameFileMode(), 0);
    QCOMPARE(child<QComboBox>(m_dialog, "formatComboBox")->currentText(), QStringLiteral("JPG"));
    QCOMPARE(m_dialog->getSnapFormat(), 2);
    QVERIFY(!m_dialog->getSnapDeinterlace());
    QVERIFY(child<QLineEdit>(m_dialog, "savetoLineEdit")->isReadOnly());

    int mode = -1;
    int days = -1;
    m_dialog->getUpdateActMode(&mode, &days);
    QCOMPARE(mode, 2);
    QCOMPARE(days, 7);
    auto* spin = child<QSpinBox>(m_dialog, "spbDays");
    QCOMPARE(spin->minimum(), 1);
    QCOMPARE(spin->maximum(), 99);

    unsigned count = 0;
    m_dialog->getCPUUseMode(&mode, &count);
    QCOMPARE(mode, 0);
    QCOMPARE(count, static_cast<unsigned>(processors()));
    QCOMPARE(m_dialog->getProcessCount(), 4);
    auto* cores = child<QComboBox>(m_dialog, "cboxCustomCores");
    QCOMPARE(cores->count(), processors());
    QCOMPARE(cores->itemText(0), QStringLiteral("1"));
    QVERIFY(!cores->isEnabled());
    auto* processes = child<QComboBox>(m_dialog, "cboxMaxProcesses");
    QCOMPARE(processes->count(), 4);

    QCOMPARE(child<QRadioButton>(m_dialog, "rbAllCores")->toolTip(),
             QStringLiteral("Offers the highest conversion speed"));
    QCOMPARE(child<QRadioButton>(m_dialog, "rbLeastCores")->toolTip(),
             QStringLiteral("The least resources"));

    // OK is the default button, Cancel is not.
    QVERIFY(child<QPushButton>(m_dialog, "okButton")->isDefault());
    QVERIFY(!child<QPushButton>(m_dialog, "cancelButton")->autoDefault());
    QCOMPARE(child<QPushButton>(m_dialog, "okButton")->text(), QStringLiteral("OK"));

    // GPU: decoding off, encoding on, both usable with a capability.
    open();
    QVERIFY(!child<QCheckBox>(m_dialog, "cbGPUDecode")->isChecked());
    QVERIFY(child<QCheckBox>(m_dialog, "cbGPUEncode")->isChecked());
    QVERIFY(child<QCheckBox>(m_dialog, "cbGPUEncode")->isEnabled());
    pressCancel();
}

void OptionDialogTest::listRowsShowTheirPages() {
    auto* list = child<QListWidget>(m_dialog, "listWidget");
    auto* stack = child<QStackedWidget>(m_dialog, "stackedWidget");
    QCOMPARE(list->currentRow(), 0);
    QCOMPARE(list->currentItem()->text(), QStringLiteral("General"));
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("generalWidget"));
    const char* pages[] = {"generalWidget", "ThumbnailWidget", "decoderWidget", "ConvertWidget"};
    const char* rows[] = {"General", "Snapshot", "Acceleration", "Conversion"};
    for (int row = 3; row >= 0; --row) {
        list->setCurrentRow(row);
        QCOMPARE(list->item(row)->text(), QString::fromLatin1(rows[row]));
        QCOMPARE(stack->currentWidget()->objectName(), QString::fromLatin1(pages[row]));
    }
    m_dialog->setCurrentPage(OptionDialog::PAGE_CONVERSION);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("ConvertWidget"));
    m_dialog->setCurrentPage(42);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("generalWidget"));

    // A removed page keeps its place: rows and pages stay aligned.
    m_dialog->RemoveSnapshotPage();
    m_dialog->RemoveDecoderPage();
    QCOMPARE(stack->count(), 4);
    QVERIFY(list->item(1)->isHidden());
    QVERIFY(list->item(2)->isHidden());
    QVERIFY(!list->item(3)->isHidden());
    list->setCurrentRow(3);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("ConvertWidget"));
}

void OptionDialogTest::snapshotFormatCodesAndEntries() {
    auto* combo = child<QComboBox>(m_dialog, "formatComboBox");
    const struct {
        int code;
        const char* entry;
    } formats[] = {{0, "TIFF"}, {1, "PNG"}, {2, "JPG"}, {3, "BMP"}};
    for (const auto& format : formats) {
        m_dialog->setSnapFormat(format.code);
        QCOMPARE(combo->currentText(), QString::fromLatin1(format.entry));
        QCOMPARE(m_dialog->getSnapFormat(), format.code);
    }
    // Unknown codes leave the list as it is.
    m_dialog->setSnapFormat(7);
    QCOMPARE(combo->currentText(), QStringLiteral("BMP"));
    m_dialog->setSnapFormat(-1);
    QCOMPARE(combo->currentText(), QStringLiteral("BMP"));
    QCOMPARE(m_dialog->getSnapFormat(), 3);
}

void OptionDialogTest::okKeepsValuesCancelPutsThemBack() {
    auto* combo = child<QComboBox>(m_dialog, "formatComboBox");
    auto* deinterlace = child<QCheckBox>(m_dialog, "cbSnapShotDeinterlace");
    auto* processes = child<QComboBox>(m_dialog, "cboxMaxProcesses");
    m_dialog->setCPUUseMode(0, processors());
    m_dialog->setProcessCount(4);

    // First opening: PNG, overwrite, manual updates, custom 1 core,
    // 2 processes, deinterlace; OK. The main window reads the values.
    open();
    combo->setCurrentIndex(combo->findText(QStringLiteral("PNG")));
    child<QRadioButton>(m_dialog, "overWriteRadioButton")->click();
    child<QRadioButton>(m_dialog, "rbtnManualUpdate")->click();
    child<QRadioButton>(m_dialog, "rbCustomCores")->click();
    child<QComboBox>(m_dialog, "cboxCustomCores")->setCurrentIndex(0);
    processes->setCurrentIndex(1);
    deinterlace->setChecked(true);
    pressOk();
    QCOMPARE(m_dialog->getSnapFormat(), 1);
    QCOMPARE(m_dialog->getNameFileMode(), 1);
    int mode = -1;
    unsigned count = 0;
    m_dialog->getCPUUseMode(&mode, &count);
    QCOMPARE(mode, 2);
    QCOMPARE(count, 1u);
    QCOMPARE(m_dialog->getProcessCount(), 2);

    // Second opening: everything changed, then Cancel: the accepted values
    // come back, the deinterlace box included.
    open();
    combo->setCurrentIndex(combo->findText(QStringLiteral("BMP")));
    child<QRadioButton>(m_dialog, "skipRadioButton")->click();
    child<QRadioButton>(m_dialog, "rbtnAutoUpdate")->click();
    child<QRadioButton>(m_dialog, "rbAllCores")->click();
    processes->setCurrentIndex(3);
    deinterlace->setChecked(false);
    pressCancel();
    QCOMPARE(combo->currentText(), QStringLiteral("PNG"));
    QCOMPARE(m_dialog->getNameFileMode(), 1);
    m_dialog->getUpdateActMode(&mode, nullptr);
    QCOMPARE(mode, 1);
    QVERIFY(!child<QSpinBox>(m_dialog, "spbDays")->isEnabled());
    m_dialog->getCPUUseMode(&mode, &count);
    QCOMPARE(mode, 2);
    QCOMPARE(count, 1u);
    QVERIFY(child<QComboBox>(m_dialog, "cboxCustomCores")->isEnabled());
    QCOMPARE(m_dialog->getProcessCount(), 2);
    QVERIFY(deinterlace->isChecked());

    // A later OK without changes keeps PNG.
    open();
    pressOk();
    QCOMPARE(m_dialog->getSnapFormat(), 1);
}

void OptionDialogTest::snapshotFolderChoice() {
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString first = root.filePath(QStringLiteral("first"));
    const QString second = root.filePath(QStringLiteral("nested/second"));
    QVERIFY(QDir().mkpath(first));
    m_dialog->setSnapSavePath(first);
    auto* shown = child<QLineEdit>(m_dialog, "savetoLineEdit");

    // Chosen and cancelled: the previous folder again. A missing folder is
    // made when chosen.
    open();
    QVERIFY(m_dialog->takeChosenSnapFolder(second));
    QVERIFY(QFileInfo(second).isDir());
    QCOMPARE(m_dialog->getSnapSavePath(), second);
    pressCancel();
    QCOMPARE(shown->text(), first);

    // Chosen and accepted: the new folder, and what Cancel returns to.
    open();
    QVERIFY(m_dialog->takeChosenSnapFolder(second));
    pressOk();
    QCOMPARE(m_dialog->getSnapSavePath(), second);
    open();
    QVERIFY(m_dialog->takeChosenSnapFolder(first));
    pressCancel();
    QCOMPARE(shown->text(), second);

    // A cancelled chooser changes nothing.
    QVERIFY(!m_dialog->takeChosenSnapFolder(QString()));
    QCOMPARE(shown->text(), second);
    QVERIFY(m_boxes->texts().isEmpty());
}

void OptionDialogTest::unusableSnapshotFoldersAreRefused() {
    QTemporaryDir root;
    const QString file = root.filePath(QStringLiteral("plain"));
    QFile plain(file);
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    m_dialog->setSnapSavePath(root.path());
    open();
    // Under a plain file no folder can be made.
    QVERIFY(!m_dialog->takeChosenSnapFolder(file + QStringLiteral("/below")));
    QCOMPARE(m_boxes->texts(),
             QStringList{
                 QStringLiteral("Output directory is unavailable, please select another folder.")});
    // A folder in which nothing can be created, not even by root.
    m_boxes->clear();
    QVERIFY(!m_dialog->takeChosenSnapFolder(QStringLiteral("/proc")));
    QCOMPARE(m_boxes->texts(),
             QStringList{
                 QStringLiteral("Output directory is unwritable, please select another folder.")});
    QCOMPARE(m_dialog->getSnapSavePath(), root.path());
    QVERIFY(!OptionDialog::isWritableFolder(QStringLiteral("/proc")));
    QVERIFY(!OptionDialog::isWritableFolder(file));
    QVERIFY(OptionDialog::isWritableFolder(root.path()));
    pressCancel();
}

void OptionDialogTest::gpuBoxesFollowTheCapabilities() {
    auto* decode = child<QCheckBox>(m_dialog, "cbGPUDecode");
    auto* encode = child<QCheckBox>(m_dialog, "cbGPUEncode");
    const struct {
        bool first, second;
        bool decodeUsable, encodeUsable;
    } cases[] = {
        {true, false, true, true},
        {false, true, false, true},
        {true, true, false, true},
        {false, false, false, false},
    };
    for (const auto& c : cases) {
        g_appSettings.SetGPUSupport(c.first, c.second, false);
        g_appSettings.SetGPUDecodeEnabled(true);
        g_appSettings.SetGPUEncodeEnabled(true);
        open();
        QCOMPARE(decode->isEnabled(), c.decodeUsable);
        QCOMPARE(encode->isEnabled(), c.encodeUsable);
        // A disabled box counts as off whatever its check mark.
        QVERIFY(decode->isChecked() && encode->isChecked());
        pressOk();
        QCOMPARE(g_appSettings.IsGPUDecodeEnabled(), c.decodeUsable);
        QCOMPARE(g_appSettings.IsGPUEncodeEnabled(), c.encodeUsable);
    }
    // The user's own choice goes through where the box is usable.
    g_appSettings.SetGPUSupport(true, false, false);
    open();
    decode->setChecked(true);
    encode->setChecked(false);
    pressOk();
    QVERIFY(g_appSettings.IsGPUDecodeEnabled());
    QVERIFY(!g_appSettings.IsGPUEncodeEnabled());
    // Cancel leaves the application settings alone.
    open();
    decode->setChecked(false);
    pressCancel();
    QVERIFY(g_appSettings.IsGPUDecodeEnabled());
}

void OptionDialogTest::updateSettings() {
    auto* spin = child<QSpinBox>(m_dialog, "spbDays");
    const struct {
        int mode;
        const char* button;
        bool spinEnabled;
    } modes[] = {
        {0, "rbtnAutoUpdate", false}, {1, "rbtnManualUpdate", false}, {2, "rbtnUpdateDay", true}};
    for (const auto& m : modes) {
        m_dialog->setUpdateActMode(&m.mode, 12);
        QVERIFY(child<QRadioButton>(m_dialog, m.button)->isChecked());
        QCOMPARE(spin->isEnabled(), m.spinEnabled);
        int mode = -1;
        int days = -1;
        m_dialog->getUpdateActMode(&mode, &days);
        QCOMPARE(mode, m.mode);
        QCOMPARE(days, 12);
    }
    // Clicking the buttons switches the days box.
    child<QRadioButton>(m_dialog, "rbtnAutoUpdate")->click();
    QVERIFY(!spin->isEnabled());
    child<QRadioButton>(m_dialog, "rbtnUpdateDay")->click();
    QVERIFY(spin->isEnabled());
    // The days stay within 1 .. 99; an unknown mode touches no button.
    const int unknown = 9;
    m_dialog->setUpdateActMode(&unknown, 500);
    QVERIFY(child<QRadioButton>(m_dialog, "rbtnUpdateDay")->isChecked());
    QCOMPARE(spin->value(), 99);
    m_dialog->setUpdateActMode(nullptr, 0);
    QCOMPARE(spin->value(), 1);

    // Hidden and disabled, the group still hands its values over.
    m_dialog->setUpdateSettingVisible(false, false);
    auto* group = child<QGroupBox>(m_dialog, "gbUpdateSetting");
    open();
    QVERIFY(!group->isVisible());
    QVERIFY(!group->isEnabled());
    pressOk();
    int mode = -1;
    int days = -1;
    m_dialog->getUpdateActMode(&mode, &days);
    QCOMPARE(mode, 2);
    QCOMPARE(days, 1);
}

void OptionDialogTest::cpuAndProcessCounts() {
    auto* cores = child<QComboBox>(m_dialog, "cboxCustomCores");
    const int all = processors();
    const struct {
        int mode;
        int count;
        const char* button;
        int readMode;
        unsigned readCount;
        bool comboEnabled;
    } cases[] = {
        {0, 1, "rbAllCores", 0, static_cast<unsigned>(all), false},
        {1, 3, "rbLeastCores", 1, 1u, false},
        {2, 1, "rbCustomCores", 2, 1u, true},
        {2, all, "rbCustomCores", 2, static_cast<unsigned>(all), true},
        // A stored count the list does not hold reads back as a real one.
        {2, all + 5, "rbCustomCores", 2, static_cast<unsigned>(all), true},
        {2, 0, "rbCustomCores", 2, 1u, true},
        {7, 2, "rbAllCores", 0, static_cast<unsigned>(all), false},
    };
    for (const auto& c : cases) {
        m_dialog->setCPUUseMode(c.mode, c.count);
        QVERIFY2(child<QRadioButton>(m_dialog, c.button)->isChecked(), c.button);
        QCOMPARE(cores->isEnabled(), c.comboEnabled);
        int mode = -1;
        unsigned count = 0;
        m_dialog->getCPUUseMode(&mode, &count);
        QCOMPARE(mode, c.readMode);
        QCOMPARE(count, c.readCount);
    }
    for (int count : {1, 2, 3, 4}) {
        m_dialog->setProcessCount(count);
        QCOMPARE(m_dialog->getProcessCount(), count);
    }
    m_dialog->setProcessCount(0);
    QCOMPARE(m_dialog->getProcessCount(), 1);
    m_dialog->setProcessCount(9);
    QCOMPARE(m_dialog->getProcessCount(), 4);
}

void OptionDialogTest::learnMoreLinkOfTheBrand() {
    auto* label = child<QLabel>(m_dialog, "labelLearnMore");
    // The configured brand is a studio's: the NVIDIA page.
    QCOMPARE(g_appSettings.GetBrandKind(), 2);
    QCOMPARE(label->text(), QStringLiteral("<a href=\"%1/support/nvidia-cuda-acceleration.html\">"
                                           "Learn more ...</a>")
                                .arg(QString::fromStdString(g_appSettings.GetHomePageURL())));
    // The configuration names no home page: the relative address is not
    // handed to the desktop (a click does nothing).
    QVERIFY(g_appSettings.GetHomePageURL().empty());
    QVERIFY(!label->openExternalLinks());
    m_dialog->setCurrentPage(OptionDialog::PAGE_ACCELERATION);
    m_dialog->show();
    QVERIFY(label->isVisible());
}

void OptionDialogTest::languageChangeTranslatesEveryText() {
    m_dialog->setCurrentPage(OptionDialog::PAGE_CONVERSION);
    m_dialog->setSnapFormat(1);
    QTranslator chinese;
    QVERIFY(chinese.load(QStringLiteral("Language_zh_CN"),
                         QCoreApplication::applicationDirPath() + QStringLiteral("/languages")));
    QCoreApplication::installTranslator(&chinese);
    // The change reaches the windows as a posted event.
    QTRY_COMPARE(m_dialog->windowTitle(), QStringLiteral("选项"));
    QCOMPARE(child<QPushButton>(m_dialog, "okButton")->text(), QStringLiteral("确定"));
    QCOMPARE(child<QPushButton>(m_dialog, "cancelButton")->text(), QStringLiteral("取消"));
    QCOMPARE(child<QRadioButton>(m_dialog, "rbAllCores")->toolTip(),
             QStringLiteral("提供最快的转换速度"));
    // Form texts, in the form's context.
    QCOMPARE(child<QListWidget>(m_dialog, "listWidget")->item(0)->text(), QStringLiteral("常规"));
    QCOMPARE(child<QRadioButton>(m_dialog, "renameRadioButton")->text(), QStringLiteral("重命名"));
    QCOMPARE(child<QLabel>(m_dialog, "convert_title")->text(), QStringLiteral("转换设置"));
    // Selections survive; the link is made again, its text the same in
    // every language.
    QCOMPARE(m_dialog->getSnapFormat(), 1);
    QCOMPARE(child<QStackedWidget>(m_dialog, "stackedWidget")->currentWidget()->objectName(),
             QStringLiteral("ConvertWidget"));
    QCOMPARE(child<QLabel>(m_dialog, "labelLearnMore")->text(),
             QStringLiteral("<a href=\"%1/support/nvidia-cuda-acceleration.html\">"
                            "Learn more ...</a>")
                 .arg(QString::fromStdString(g_appSettings.GetHomePageURL())));

    QCoreApplication::removeTranslator(&chinese);
    QTRY_COMPARE(m_dialog->windowTitle(), QStringLiteral("Options"));
    QCOMPARE(child<QListWidget>(m_dialog, "listWidget")->item(0)->text(),
             QStringLiteral("General"));
}
