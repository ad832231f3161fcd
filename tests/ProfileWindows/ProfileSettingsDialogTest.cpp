// The Profile Settings dialog over the installed library: the editors show
// the profile, refuse values outside their limits with their messages and
// write the rest back; Save As makes a custom profile that lasts and is
// listed; Reset brings back the installed values; Delete removes only custom
// profiles without asking; Cancel drops what the editors hold and leaves a
// Reset; a file that cannot be written loses nothing; the 3D page and the
// information table; the names of the special values, the same in every
// language.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QToolButton>
#include <QTranslator>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>

#include "AVBased/profile.h"
#include "ChooserTestRegistry.h"
#include "SettingsBench.h"
#include "profileConfig.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"
#include "profileSaveDialog.h"
#include "profileSettings.h"
#include "profile_node_manager.h"

using namespace Installed;

namespace {

QStringList items(QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i) {
        list << box->itemText(i);
    }
    return list;
}

QString comboText(QComboBox* box) {
    return box->isEditable() ? box->lineEdit()->text() : box->currentText();
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the Save As dialog with a name and comment.
ModalAnswers::Answer saveAs(const QString& name, const QString& comment = QString()) {
    return [name, comment](QWidget* window) {
        auto* save = qobject_cast<frmProfileSaveDialog*>(window);
        if (save == nullptr) {
            return;
        }
        save->findChild<QLineEdit*>("lineEdit")->setText(name);
        if (!comment.isNull()) {
            save->findChild<QTextEdit*>("textEdit")->setPlainText(comment);
        }
        save->findChild<QDialogButtonBox*>("btnBox")->button(QDialogButtonBox::Ok)->click();
    };
}

// Files of the process larger than limit bytes cannot be written while it
// lives, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit) {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tight = m_saved;
        tight.rlim_cur = limit;
        setrlimit(RLIMIT_FSIZE, &tight);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
};

QString customFile(SettingsBench& bench, int id) {
    return bench.library.userDir() + QStringLiteral("/custom/%1.xml").arg(id);
}

int customLinkCount(SettingsBench& bench) {
    int count = 0;
    for (const LnkData& link : bench.library.manager().links()) {
        count += isCustomID(link.ID) ? 1 : 0;
    }
    return count;
}

}  // namespace

class ProfileSettingsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void theFormHasItsWidgets() {
        SettingsBench bench;
        QVERIFY(bench.ready());
        const char* combos[] = {"cbbVCodec",     "cbbVSize",     "cbbVBitRate",
                                "cbbVFrameRate", "cbbACodec",    "cbbASampleRate",
                                "cbbABitRate",   "cbbAChannels", "cmb3DType"};
        for (const char* name : combos) {
            QVERIFY2(bench.combo(name) != nullptr, name);
        }
        const char* buttons[] = {"btnSaveAs", "btnReset", "btnDelete"};
        for (const char* name : buttons) {
            QVERIFY2(bench.child<QPushButton>(name) != nullptr, name);
        }
        const char* tools[] = {"btnVFWConfig", "btnVFWAbout", "btnPrevTask", "btnNextTask"};
        for (const char* name : tools) {
            QVERIFY2(bench.child<QToolButton>(name) != nullptr, name);
        }
        QVERIFY(bench.child<ProfilePopFrame>("framePop") != nullptr);
        QVERIFY(bench.child<QGroupBox>("gbVideo") && bench.child<QGroupBox>("gbAudio"));
        auto* stack = bench.child<QStackedWidget>("stackedWidget");
        QCOMPARE(stack->currentWidget(), bench.child<QWidget>("pageNormal"));
        QVERIFY(bench.child<QRadioButton>("rbtnSSHW")->isChecked());
        QCOMPARE(bench.child<QSlider>("sld3DDepth")->value(), 80);
        QCOMPARE(bench.child<QSlider>("sld3DDepth")->minimum(), 20);
        QCOMPARE(bench.child<QLabel>("lbDepthValue")->text(), QStringLiteral("80"));
        QVERIFY(bench.child<QCheckBox>("cbSwitchLeftRight") != nullptr);
        QVERIFY(bench.child<QLabel>("lb3Dpixmap") != nullptr);
        QCOMPARE(bench.dialog->objectName(), QStringLiteral("ProfileSettings"));

        // The parameter tooltips come back after a language change.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(bench.dialog.get(), &change);
        QVERIFY(bench.combo("cbbVSize")->toolTip().contains(QStringLiteral("320x240")));
        QVERIFY(bench.combo("cbbAChannels")->toolTip().contains(QStringLiteral("Stereo")));
    }

    void theEditorsShowTheProfile() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        QCOMPARE(items(bench.combo("cbbVCodec")), QStringList({"h264", "mpeg4"}));
        QCOMPARE(bench.combo("cbbVCodec")->currentText(), QStringLiteral("h264"));
        QVERIFY(bench.combo("cbbVSize")->isEditable());
        QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("original"));
        QVERIFY(bench.combo("cbbVBitRate")->isEditable());
        QCOMPARE(comboText(bench.combo("cbbVBitRate")), QStringLiteral("auto"));
        QCOMPARE(items(bench.combo("cbbVBitRate")).mid(0, 6),
                 QStringList({"original", "auto", "high quality", "medium quality", "low quality",
                              "20000"}));
        QCOMPARE(comboText(bench.combo("cbbVFrameRate")), QStringLiteral("original"));
        QCOMPARE(items(bench.combo("cbbAChannels")),
                 QStringList({"Mono", "Stereo", "5.1 Channels"}));
        QCOMPARE(bench.combo("cbbAChannels")->currentText(), QStringLiteral("Stereo"));
        QCOMPARE(bench.combo("cbbASampleRate")->currentText(), QStringLiteral("44100"));
        QVERIFY(!bench.child<QPushButton>("btnDelete")->isEnabled());
        QVERIFY(bench.child<QPushButton>("btnSaveAs")->isEnabled());
        QVERIFY(bench.child<QToolButton>("btnVFWAbout")->isHidden());
        QVERIFY(bench.child<QToolButton>("btnVFWConfig")->isHidden());
        QCOMPARE(bench.child<ProfilePopFrame>("framePop")->text(),
                 QStringLiteral("MP4 H.264 Video"));

        // A device's size list has no "original": the size cannot be typed.
        QVERIFY(bench.open(kIPhone));
        QVERIFY(!bench.combo("cbbVSize")->isEditable());
        QCOMPARE(bench.combo("cbbVSize")->currentText(), QStringLiteral("auto"));

        // Sound only: the video side is off and empty.
        QVERIFY(bench.open(kMp3));
        QVERIFY(!bench.child<QGroupBox>("gbVideo")->isEnabled());
        QCOMPARE(bench.combo("cbbVCodec")->count(), 0);
        QVERIFY(bench.child<QGroupBox>("gbAudio")->isEnabled());
        bench.pressCancel();
    }

    void typedValuesAreCheckedAgainstTheirLimits_data() {
        QTest::addColumn<QString>("combo");
        QTest::addColumn<QString>("text");
        // The answer to the range message (Ok: edit again, Cancel: keep the
        // profile's value); NoButton when none may come.
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("accepted");
        // The written value: width*height, kbit/s or frames per second.
        QTest::addColumn<QString>("written");

        const int ok = QMessageBox::Ok;
        const int cancel = QMessageBox::Cancel;
        const int none = QMessageBox::NoButton;
        const QString size = QStringLiteral("(0*0 - 5000*5000)");
        const QString rate = QStringLiteral("(0-50000)");
        const QString fps = QStringLiteral("(0-120)");
        QTest::newRow("size 640*360") << "cbbVSize"
                                      << "640*360" << none << "" << true << "640*360";
        QTest::newRow("size 640x360") << "cbbVSize"
                                      << "640x360" << none << "" << true << "640*360";
        QTest::newRow("size -5*100") << "cbbVSize"
                                     << "-5*100" << none << "" << true << "0*100";
        QTest::newRow("size -1*-1") << "cbbVSize"
                                    << "-1*-1" << none << "" << true << "-1*-1";
        QTest::newRow("size ORIGINAL") << "cbbVSize"
                                       << "ORIGINAL" << none << "" << true << "0*0";
        QTest::newRow("size 5000*5000") << "cbbVSize"
                                        << "5000*5000" << none << "" << true << "5000*5000";
        QTest::newRow("size 6000*100 edit") << "cbbVSize"
                                            << "6000*100" << ok << size << false << "0*0";
        QTest::newRow("size 6000*100 keep") << "cbbVSize"
                                            << "6000*100" << cancel << size << true << "0*0";
        QTest::newRow("size abc*240") << "cbbVSize"
                                      << "abc*240" << ok << size << false << "0*0";
        QTest::newRow("size 1*2*3") << "cbbVSize"
                                    << "1*2*3" << ok << size << false << "0*0";
        QTest::newRow("bitrate 2500") << "cbbVBitRate"
                                      << "2500" << none << "" << true << "2500";
        QTest::newRow("bitrate 50000") << "cbbVBitRate"
                                       << "50000" << none << "" << true << "50000";
        QTest::newRow("bitrate high quality") << "cbbVBitRate"
                                              << "high quality" << none << "" << true << "1";
        QTest::newRow("bitrate 50001") << "cbbVBitRate"
                                       << "50001" << ok << rate << false << "-1";
        QTest::newRow("bitrate 96k keep") << "cbbVBitRate"
                                          << "96k" << cancel << rate << true << "-1";
        QTest::newRow("rate 25") << "cbbVFrameRate"
                                 << "25" << none << "" << true << "25";
        QTest::newRow("rate 0.0") << "cbbVFrameRate"
                                  << "0.0" << none << "" << true << "0";
        QTest::newRow("rate 120") << "cbbVFrameRate"
                                  << "120" << none << "" << true << "120";
        QTest::newRow("rate auto") << "cbbVFrameRate"
                                   << "auto" << none << "" << true << "-1";
        QTest::newRow("rate 121") << "cbbVFrameRate"
                                  << "121" << ok << fps << false << "0";
        QTest::newRow("rate -3 keep") << "cbbVFrameRate"
                                      << "-3" << cancel << fps << true << "0";
    }

    void typedValuesAreCheckedAgainstTheirLimits() {
        QFETCH(QString, combo);
        QFETCH(QString, text);
        QFETCH(int, answer);
        QFETCH(QString, message);
        QFETCH(bool, accepted);
        QFETCH(QString, written);

        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        bench.type(combo.toLatin1().constData(), text);
        if (answer != QMessageBox::NoButton) {
            bench.answers.pushBox(QMessageBox::StandardButton(answer));
        }
        bench.pressOk();
        QTRY_COMPARE(bench.answers.pending(), 0);
        QVERIFY2(bench.answers.unexpected.isEmpty(),
                 qPrintable(bench.answers.unexpected.join(" | ")));
        if (message.isEmpty()) {
            QVERIFY(bench.answers.texts.isEmpty());
        } else {
            QCOMPARE(bench.answers.texts.size(), 1);
            QVERIFY2(bench.answers.texts[0].contains(message), qPrintable(bench.answers.texts[0]));
        }
        QCOMPARE(bench.dialog->isVisible(), !accepted);
        if (!accepted) {
            // Editing goes on with the typed text.
            QCOMPARE(comboText(bench.combo(combo.toLatin1().constData())), text);
        }
        AVBased::IProfileVideo* video = bench.task.profile->GetVideo();
        QString value;
        if (combo == QStringLiteral("cbbVSize")) {
            value = QStringLiteral("%1*%2").arg(video->GetWidth()).arg(video->GetHeight());
        } else if (combo == QStringLiteral("cbbVBitRate")) {
            value = QString::number(video->GetBitrate());
        } else {
            value = QString::number(video->GetFrameRate());
        }
        QCOMPARE(value, written);
    }

    void theChannelRulesRefuseTheirCodecs() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        QVERIFY(bench.choose("cbbACodec", "mp3"));
        QVERIFY(bench.choose("cbbAChannels", "5.1 Channels"));
        bench.answers.pushBox(QMessageBox::Ok);
        bench.pressOk();
        QTRY_COMPARE(bench.answers.pending(), 0);
        QCOMPARE(bench.answers.texts.size(), 1);
        QVERIFY(bench.answers.texts[0].startsWith(
            QStringLiteral("5.1 Channels can only work with aac, ac3")));
        QVERIFY(bench.dialog->isVisible());
        QCOMPARE(bench.task.profile->GetAudio()->GetChannels(), 2);

        QVERIFY(bench.choose("cbbACodec", "aac"));
        QVERIFY(bench.choose("cbbAChannels", "5.1 Channels"));
        bench.pressOk();
        QVERIFY(!bench.dialog->isVisible());
        QCOMPARE(bench.task.profile->GetAudio()->GetChannels(), 6);
        QCOMPARE(QByteArray(bench.task.profile->GetAudio()->GetCodec()), QByteArray("aac"));
    }

    void theAudioBitratesFollowTheChannels() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        QVERIFY(bench.choose("cbbABitRate", "320000"));
        // AAC takes at most 256 kbit/s a channel: the last allowed rate.
        QVERIFY(bench.choose("cbbAChannels", "Mono"));
        QVERIFY(!items(bench.combo("cbbABitRate")).contains(QStringLiteral("320000")));
        QCOMPARE(comboText(bench.combo("cbbABitRate")), QStringLiteral("256000"));
        // A rate that stays allowed stays chosen.
        QVERIFY(bench.choose("cbbABitRate", "96000"));
        QVERIFY(bench.choose("cbbAChannels", "Stereo"));
        QCOMPARE(comboText(bench.combo("cbbABitRate")), QStringLiteral("96000"));
        QVERIFY(items(bench.combo("cbbABitRate")).contains(QStringLiteral("320000")));
        bench.pressOk();
        QCOMPARE(bench.task.profile->GetAudio()->GetBitrate(), 96000);
    }

    void saveAsMakesACustomProfileThatLastsAndIsListed() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        bench.type("cbbVSize", QStringLiteral("640*360"));
        // The offered name is refused first.
        bench.answers.push(saveAs(QStringLiteral("MP4 H.264 Video")));
        bench.answers.pushBox(QMessageBox::Ok);
        bench.answers.push(saveAs(QStringLiteral("Phone 360p"), QStringLiteral("small files")));
        bench.child<QPushButton>("btnSaveAs")->click();
        QTRY_COMPARE(bench.answers.pending(), 0);
        QCOMPARE(bench.answers.texts, QStringList({"Please rename the profile."}));

        LnkData* link = nullptr;
        for (LnkData& candidate : bench.library.manager().links()) {
            if (candidate.Name == QStringLiteral("Phone 360p")) {
                link = &candidate;
            }
        }
        QVERIFY(link != nullptr);
        QVERIFY(isCustomID(link->ID));
        QCOMPARE(link->BaseID, kMp4);
        QCOMPARE(link->Comment, QStringLiteral("small files"));
        QCOMPARE(link->category->ID, kCustomCategory);
        const int id = link->ID;
        QVERIFY(QFile::exists(customFile(bench, id)));
        // The dialog now shows the new profile; the task keeps its own until
        // OK.
        QCOMPARE(bench.child<ProfilePopFrame>("framePop")->text(), QStringLiteral("Phone 360p"));
        QVERIFY(bench.child<QPushButton>("btnDelete")->isEnabled());
        QCOMPARE(bench.task.profile->GetInfo()->GetID(), kMp4);
        QCOMPARE(bench.task.profile->GetVideo()->GetWidth(), 0);
        bench.pressOk();
        QCOMPARE(bench.task.profile->GetInfo()->GetID(), id);
        QVERIFY(bench.task.changed);

        // The next start lists it in the Custom category with its values.
        QVERIFY(bench.library.restart());
        ProfileNodeManager& manager = bench.library.manager();
        LnkData* again = bench.library.link(id);
        QVERIFY(again != nullptr);
        QCOMPARE(again->Name, QStringLiteral("Phone 360p"));
        AVBased::IProfile* stored = manager.loadProfile(*again);
        QVERIFY(stored != nullptr);
        QCOMPARE(stored->GetVideo()->GetWidth(), 640);
        QCOMPARE(stored->GetVideo()->GetHeight(), 360);
        stored->Release();
        ProfileListFrame chooser;
        chooser.setNodeManager(&manager);
        manager.setCurrentCategory(bench.library.category(kCustomCategory));
        manager.fillLnkNode(false);
        QVERIFY(manager.linkNode()->rows().contains(again));
    }

    // Any name but the offered one is taken: the offered one in other
    // letter case, then (offered that one) an empty name.
    void saveAsTakesEveryNameButTheOffered() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        const int before = customLinkCount(bench);
        for (const QString& name : {QStringLiteral("mp4 h.264 video"), QString()}) {
            bench.answers.push(saveAs(name));
            bench.child<QPushButton>("btnSaveAs")->click();
            QTRY_COMPARE(bench.answers.pending(), 0);
        }
        QVERIFY(bench.answers.texts.isEmpty());
        QVERIFY(bench.answers.unexpected.isEmpty());
        QCOMPARE(customLinkCount(bench), before + 2);
        QStringList names;
        for (const LnkData& link : bench.library.manager().links()) {
            if (isCustomID(link.ID)) {
                names << link.Name;
            }
        }
        QCOMPARE(names.mid(names.size() - 2), QStringList({"mp4 h.264 video", QString()}));
        QCOMPARE(bench.child<ProfilePopFrame>("framePop")->text(), QString());
    }

    void resetBringsBackTheInstalledValues() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        bench.type("cbbVSize", QStringLiteral("640*360"));
        bench.type("cbbVBitRate", QStringLiteral("2500"));
        bench.pressOk();
        // The changed profile shadows the installed file from now on.
        AVBased::IProfile* changed = bench.load(kMp4);
        QCOMPARE(changed->GetVideo()->GetWidth(), 640);
        QCOMPARE(changed->GetVideo()->GetBitrate(), 2500);
        changed->Release();

        QVERIFY(bench.open(kMp4));
        QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("640*360"));
        bench.child<QPushButton>("btnReset")->click();
        QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("original"));
        QCOMPARE(comboText(bench.combo("cbbVBitRate")), QStringLiteral("auto"));
        bench.pressOk();
        AVBased::IProfile* reset = bench.load(kMp4);
        QCOMPARE(reset->GetVideo()->GetWidth(), 0);
        QCOMPARE(reset->GetVideo()->GetHeight(), 0);
        QCOMPARE(reset->GetVideo()->GetBitrate(), -1);
        QCOMPARE(reset->GetVideo()->GetFrameRate(), 0.0);
        reset->Release();
    }

    void cancelLeavesTheResetAndDropsTheEditorsValues() {
        SettingsBench bench;
        AVBased::IProfile* edited = bench.load(kMp4);
        edited->GetVideo()->SetWidth(640);
        edited->GetVideo()->SetHeight(360);
        bench.task.profile = edited;
        // Values typed into the editors reach the task with OK only.
        bench.dialog->setProfileTask(&bench.task);
        bench.dialog->show();
        bench.type("cbbVSize", QStringLiteral("320*240"));
        bench.pressCancel();
        QVERIFY(!bench.dialog->isVisible());
        QCOMPARE(bench.task.profile->GetVideo()->GetWidth(), 640);
        QCOMPARE(bench.task.profile->GetVideo()->GetHeight(), 360);
        QVERIFY(!bench.task.changed);

        // Reset writes into the task's profile at once, and Cancel leaves it.
        bench.dialog->setProfileTask(&bench.task);
        bench.dialog->show();
        bench.child<QPushButton>("btnReset")->click();
        QCOMPARE(bench.task.profile->GetVideo()->GetWidth(), 0);
        bench.type("cbbVSize", QStringLiteral("320*240"));
        bench.pressCancel();
        QVERIFY(!bench.dialog->isVisible());
        QCOMPARE(bench.task.profile->GetVideo()->GetWidth(), 0);
        QCOMPARE(bench.task.profile->GetVideo()->GetHeight(), 0);
        QCOMPARE(bench.task.profile->GetVideo()->GetBitrate(), -1);
        QVERIFY(!bench.task.changed);
        // Nothing was stored.
        QVERIFY(!QFile::exists(customFile(bench, kMp4)));
        // Opened again, the dialog shows the reset profile.
        bench.dialog->setProfileTask(&bench.task);
        bench.dialog->show();
        QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("original"));
        bench.pressCancel();
    }

    void deleteRemovesOnlyCustomProfiles() {
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        const int before = bench.library.manager().links().size();
        QVERIFY(!bench.child<QPushButton>("btnDelete")->isEnabled());
        QMetaObject::invokeMethod(bench.dialog.get(), "on_btnDelete_clicked");
        QCOMPARE(int(bench.library.manager().links().size()), before);
        QVERIFY(bench.answers.texts.isEmpty());

        // A custom profile made from the installed one, used by the task and
        // by a recent entry.
        AVBased::IProfile* custom = bench.load(kMp4);
        custom->GetInfo()->SetName("Mine");
        bench.library.manager().addCustomProfile(custom);
        const int id = custom->GetInfo()->GetID();
        bench.library.manager().addRecentProfile(custom);
        custom->Release();
        QVERIFY(bench.open(id));
        QVERIFY(bench.child<QPushButton>("btnDelete")->isEnabled());

        // Deleted at once: nothing is asked.
        bench.child<QPushButton>("btnDelete")->click();
        QVERIFY2(bench.answers.texts.isEmpty(), qPrintable(bench.answers.texts.join('|')));
        QVERIFY(bench.library.link(id) == nullptr);
        QVERIFY(!QFile::exists(customFile(bench, id)));
        for (const LnkData& link : bench.library.manager().links()) {
            QVERIFY(!(isRecentID(link.ID) && link.BaseID == id));
        }
        // The task's profile now names the installed profile it came from.
        QCOMPARE(bench.task.profile->GetInfo()->GetID(), kMp4);
        QVERIFY(bench.task.changed);
        QCOMPARE(bench.dialog->shownProfile(), bench.task.profile);
        QVERIFY(!bench.child<QPushButton>("btnDelete")->isEnabled());
        QCOMPARE(int(bench.library.manager().links().size()), before);
    }

    void aFileThatCannotBeWrittenLosesNothing() {
        SettingsBench bench;
        AVBased::IProfile* custom = bench.load(kMp4);
        custom->GetInfo()->SetName("Mine");
        bench.library.manager().addCustomProfile(custom);
        const int id = custom->GetInfo()->GetID();
        custom->Release();
        const QByteArray old = fileBytes(customFile(bench, id));
        QVERIFY(!old.isEmpty());

        QVERIFY(bench.open(id));
        bench.type("cbbVSize", QStringLiteral("640*360"));
        {
            const FileSizeLimit full(64);
            // Go on editing: the dialog stays with the typed text.
            bench.answers.pushBox(QMessageBox::Cancel);
            bench.pressOk();
            QTRY_COMPARE(bench.answers.pending(), 0);
            QVERIFY(bench.dialog->isVisible());
            QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("640*360"));

            // Save As: no link and no file of it stay.
            const int customs = customLinkCount(bench);
            bench.answers.push(saveAs(QStringLiteral("Other")));
            bench.answers.pushBox(QMessageBox::Ok);
            bench.child<QPushButton>("btnSaveAs")->click();
            QTRY_COMPARE(bench.answers.pending(), 0);
            QCOMPARE(customLinkCount(bench), customs);
            QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("640*360"));

            // Use the settings without keeping them.
            bench.answers.pushBox(QMessageBox::Ok);
            bench.pressOk();
            QTRY_COMPARE(bench.answers.pending(), 0);
        }
        QCOMPARE(bench.answers.texts.size(), 3);
        for (const QString& text : bench.answers.texts) {
            QVERIFY2(text.startsWith(QStringLiteral("The profile could not be saved:\n")),
                     qPrintable(text));
        }
        QVERIFY(bench.answers.texts[0].size() > 40);
        QVERIFY(!bench.dialog->isVisible());
        QCOMPARE(bench.task.profile->GetVideo()->GetWidth(), 640);
        QCOMPARE(fileBytes(customFile(bench, id)), old);
        QCOMPARE(QDir(bench.library.userDir() + "/custom").entryList(QDir::Files).size(), 1);

        // An OK whose file could not be written, then Cancel: the task keeps
        // what it had.
        bench.dialog->setProfileTask(&bench.task);
        bench.dialog->show();
        bench.type("cbbVSize", QStringLiteral("320*240"));
        {
            const FileSizeLimit full(64);
            bench.answers.pushBox(QMessageBox::Cancel);
            bench.pressOk();
            QTRY_COMPARE(bench.answers.pending(), 0);
        }
        QVERIFY(bench.dialog->isVisible());
        bench.pressCancel();
        QCOMPARE(bench.task.profile->GetVideo()->GetWidth(), 640);
        QCOMPARE(fileBytes(customFile(bench, id)), old);
    }

    void theThreeDPageWritesTheModeAndDepth() {
        SettingsBench bench;
        QImage pictures[6];
        QStringList paths;
        QTemporaryDir folder;
        for (int i = 0; i < 6; ++i) {
            pictures[i] = QImage(20, 12, QImage::Format_RGB32);
            pictures[i].fill(QColor(40 * i, 0, 0));
            paths << folder.filePath(QStringLiteral("%1.png").arg(i));
            QVERIFY(pictures[i].save(paths.last()));
        }
        bench.dialog->setIconNameList(paths.join('|'));
        auto shownPicture = [&] {
            const QPixmap* pixmap = bench.child<QLabel>("lb3Dpixmap")->pixmap();
            return pixmap != nullptr ? pixmap->toImage().pixelColor(0, 0).red() / 40 : -1;
        };

        QVERIFY(bench.open(k3DSideBySide));
        QCOMPARE(bench.child<QStackedWidget>("stackedWidget")->currentWidget(),
                 bench.child<QWidget>("page3D"));
        QVERIFY(bench.child<QFrame>("frameSidebySide")->isEnabled());
        QVERIFY(!bench.child<QFrame>("frameAnaglyph")->isEnabled());
        QVERIFY(bench.child<QRadioButton>("rbtnSSHW")->isChecked());
        QCOMPARE(shownPicture(), 2);
        bench.child<QRadioButton>("rbtnTBF")->click();
        QCOMPARE(shownPicture(), 5);
        bench.child<QSlider>("sld3DDepth")->setValue(70);
        QCOMPARE(bench.child<QLabel>("lbDepthValue")->text(), QStringLiteral("70"));
        bench.child<QCheckBox>("cbSwitchLeftRight")->setChecked(true);
        bench.pressOk();
        AVBased::IProfileOptions* options = bench.task.profile->GetOptions();
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_MODE), 4);
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_FULL), 1);
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_DEPTH), 70);
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_SWITCH), 1);

        // Anaglyph: the type list gives the mode; a depth below the slider's
        // range is written as its minimum.
        AVBased::IProfile* anaglyph = bench.load(k3DRedBlue);
        anaglyph->GetOptions()->SetInt(AVBased::PROFILE_OPTION_3D_DEPTH, 10);
        bench.task.profile->Release();
        bench.task.profile = anaglyph;
        bench.dialog->setProfileTask(&bench.task);
        bench.dialog->show();
        QVERIFY(bench.child<QFrame>("frameAnaglyph")->isEnabled());
        QCOMPARE(shownPicture(), 0);
        QCOMPARE(bench.child<QSlider>("sld3DDepth")->value(), 20);
        QCOMPARE(items(bench.combo("cmb3DType")),
                 QStringList({"Red/Blue Anaglyph", "Red/Green Anaglyph", "Left/Right Mode",
                              "Top/Bottom Mode"}));
        bench.combo("cmb3DType")->setCurrentIndex(1);
        QCOMPARE(shownPicture(), 1);
        bench.pressOk();
        options = bench.task.profile->GetOptions();
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_MODE), 2);
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_FULL), 0);
        QCOMPARE(options->GetInt(AVBased::PROFILE_OPTION_3D_DEPTH), 20);

        // The layouts offered in the type list keep the picture, not 3D off.
        bench.dialog->setProfileTask(&bench.task);
        bench.dialog->show();
        bench.combo("cmb3DType")->setCurrentIndex(3);
        bench.pressOk();
        QCOMPARE(bench.task.profile->GetOptions()->GetInt(AVBased::PROFILE_OPTION_3D_MODE), 4);
    }

    // With the Chinese catalog installed the dialog's own texts are
    // Chinese, while the names of the special values ("original", "auto",
    // the quality levels, the channel layouts and the 3D modes) stand as
    // they are in every language and are written back as their values.
    void theOptionNamesStandInEveryLanguage() {
        SettingsBench bench;
        QTranslator chinese;
        QVERIFY(chinese.load(InstalledLibrary::binDir() +
                             QStringLiteral("/languages/Language_zh_CN.qm")));
        QCoreApplication::installTranslator(&chinese);
        QVERIFY(bench.open(kMp4));
        QTRY_COMPARE(bench.child<QPushButton>("btnSaveAs")->text(), QString::fromUtf8("另存为"));
        QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("original"));
        QCOMPARE(comboText(bench.combo("cbbVFrameRate")), QStringLiteral("original"));
        QCOMPARE(comboText(bench.combo("cbbVBitRate")), QStringLiteral("auto"));
        QCOMPARE(
            items(bench.combo("cbbVBitRate")).mid(0, 5),
            QStringList({"original", "auto", "high quality", "medium quality", "low quality"}));
        QCOMPARE(items(bench.combo("cbbAChannels")),
                 QStringList({"Mono", "Stereo", "5.1 Channels"}));
        QVERIFY(bench.choose("cbbVBitRate", QStringLiteral("high quality")));
        QVERIFY(bench.choose("cbbAChannels", QStringLiteral("Mono")));
        bench.pressOk();
        QCOMPARE(bench.task.profile->GetVideo()->GetBitrate(), 1);
        QCOMPARE(bench.task.profile->GetAudio()->GetChannels(), 1);

        QVERIFY(bench.open(k3DRedBlue));
        QCOMPARE(items(bench.combo("cmb3DType")),
                 QStringList({"Red/Blue Anaglyph", "Red/Green Anaglyph", "Left/Right Mode",
                              "Top/Bottom Mode"}));
        bench.pressCancel();
        QCoreApplication::removeTranslator(&chinese);
    }

    void aPickThatCannotBeShownKeepsTheTaskProfile() {
        SettingsBench bench;
        // A 3D profile without its options, and a link whose file is gone.
        QString text = QString::fromUtf8(
            fileBytes(InstalledLibrary::binDir() + QStringLiteral("/profile/10001803.xml")));
        const int start = text.indexOf(QStringLiteral("<Options>"));
        const int end = text.indexOf(QStringLiteral("</Options>"));
        QVERIFY(start > 0 && end > start);
        text.remove(start, end + int(strlen("</Options>")) - start);
        text.replace(QStringLiteral("ID=\"10001803\" BaseID=\"0\""),
                     QStringLiteral("ID=\"12001\" BaseID=\"10001803\""));
        bench.library.writeUser("custom/12001.xml", text);
        // And one asking for a frame rate no profile may hold.
        QString fast = QString::fromUtf8(
            fileBytes(InstalledLibrary::binDir() + QStringLiteral("/profile/10001001.xml")));
        fast.replace(QStringLiteral("ID=\"10001001\" BaseID=\"0\""),
                     QStringLiteral("ID=\"12003\" BaseID=\"10001001\""));
        QVERIFY(fast.contains(QStringLiteral("FrameRate=\"0\" Bitrate")));
        fast.replace(QStringLiteral("FrameRate=\"0\" Bitrate"),
                     QStringLiteral("FrameRate=\"100000\" Bitrate"));
        bench.library.writeUser("custom/12003.xml", fast);
        bench.library.writeUser(
            "custom.xml",
            "<ProfileLib><Category ID=\"10000\" Name=\"Custom\">"
            "<ProfileLnk ID=\"12001\" BaseID=\"10001803\" Name=\"Flat 3D\" Comment=\"\"/>"
            "<ProfileLnk ID=\"12002\" BaseID=\"10001001\" Name=\"Gone\" Comment=\"\"/>"
            "<ProfileLnk ID=\"12003\" BaseID=\"10001001\" Name=\"Fast\" Comment=\"\"/>"
            "</Category><Category ID=\"20000\" Name=\"Recent\"/></ProfileLib>");
        QVERIFY(bench.library.restart());
        bench.dialog->setNodeManager(&bench.library.manager());
        QVERIFY(bench.open(kMp4));

        for (int id : {12001, 12002, 12003}) {
            bench.answers.pushBox(QMessageBox::Ok);
            emit bench.panel->selectLnkData(*bench.library.link(id));
            QTRY_COMPARE(bench.answers.pending(), 0);
            QCOMPARE(bench.answers.texts.last(), QStringLiteral("Profile load error."));
            QCOMPARE(bench.dialog->shownProfile(), bench.task.profile);
            QCOMPARE(bench.child<ProfilePopFrame>("framePop")->text(),
                     QStringLiteral("MP4 H.264 Video"));
        }
        // The refused file is named with its reason.
        const QString reason = bench.answers.informativeTexts.last();
        QVERIFY2(reason.endsWith(QStringLiteral(
                     "/custom/12003.xml is refused: Video/FrameRate = 100000 is out of range (0 "
                     "to 120 frames per second, or -1 for automatic)")),
                 qPrintable(reason));

        // A pick that loads is shown and, with OK, handed to the task.
        emit bench.panel->selectLnkData(*bench.library.link(kMp3));
        QCOMPARE(bench.child<ProfilePopFrame>("framePop")->text(), QStringLiteral("MP3 Audio"));
        QVERIFY(!bench.child<QGroupBox>("gbVideo")->isEnabled());
        QCOMPARE(bench.task.profile->GetInfo()->GetID(), kMp4);
        bench.pressOk();
        QCOMPARE(bench.task.profile->GetInfo()->GetID(), kMp3);
        QVERIFY(bench.task.changed);
        // Unchanged, so no file was written.
        QVERIFY(!QFile::exists(customFile(bench, kMp3)));
    }

    void theInformationTableDescribesTheTask() {
        SettingsBench bench;
        bench.task.taskName = QStringLiteral("a<b>&c.mp4");
        QVERIFY(bench.open(kMp4));
        QString html = bench.child<QTextBrowser>("textBrowser")->toHtml();
        QVERIFY2(html.contains(QStringLiteral("a&lt;b&gt;&amp;c.mp4")), qPrintable(html));
        QString text = bench.info();
        for (const char* label : {"Audio Codec", "Audio SampleRate(hz)", "Video Size(pix)",
                                  "Video FrameRate(fps)", "File Size", "Free disk space:10.00GB"}) {
            QVERIFY2(text.contains(QLatin1String(label)), label);
        }
        QVERIFY(text.contains(QStringLiteral("1280*720")));

        // 2000 kbit/s and 128 kbit/s for a minute: (250000 + 16000) x 60
        // bytes.
        bench.type("cbbVBitRate", QStringLiteral("2000"));
        QVERIFY(bench.info().contains(QStringLiteral("15.22MB")));
        // A quality code is no rate: no estimate.
        bench.type("cbbVBitRate", QStringLiteral("high quality"));
        QVERIFY(!bench.info().contains(QStringLiteral("MB")));

        QVERIFY(bench.open(kMp3));
        text = bench.info();
        QVERIFY(text.contains(QStringLiteral("Audio Bitrate(bps)")));
        QVERIFY(!text.contains(QStringLiteral("Video Codec")));

        QVERIFY(bench.open(kCopySameFormat));
        QCOMPARE(bench.info(), QStringLiteral("remux profile"));
        QVERIFY(!bench.child<QPushButton>("btnSaveAs")->isEnabled());

        bench.task.hasTask = false;
        QVERIFY(bench.open(kAppleTV));
        text = bench.info();
        QVERIFY(text.startsWith(QStringLiteral("No task is selected.")));
        QVERIFY(text.contains(QStringLiteral("Apple TV to pass-through Dolby Digital 5.1")));
        bench.pressCancel();
    }

    void previousAndNextTaskChangeOnlyTheTable() {
        struct Steps : ProfileTask {
            int steps = 0;
            bool selectNextTask() override {
                taskName = QStringLiteral("second.mkv");
                ++steps;
                return true;
            }
            bool selectPrevTask() override {
                ++steps;
                return false;
            }
        };
        SettingsBench bench;
        Steps task;
        task.hasTask = true;
        task.hasVideo = true;
        task.media = bench.task.media;
        task.selectedDuration = 60;
        task.taskName = QStringLiteral("first.mp4");
        task.profile = bench.load(kMp4);
        bench.dialog->setProfileTask(&task);
        bench.dialog->show();
        bench.type("cbbVSize", QStringLiteral("640*360"));
        QVERIFY(bench.info().contains(QStringLiteral("first.mp4")));
        bench.child<QToolButton>("btnNextTask")->click();
        QVERIFY(bench.info().contains(QStringLiteral("second.mkv")));
        bench.child<QToolButton>("btnPrevTask")->click();
        QCOMPARE(task.steps, 2);
        QCOMPARE(comboText(bench.combo("cbbVSize")), QStringLiteral("640*360"));
        QCOMPARE(task.profile->GetVideo()->GetWidth(), 0);
        bench.pressCancel();
        task.profile->Release();
    }
};

CHOOSER_TEST(ProfileSettingsDialogTest)
#include "ProfileSettingsDialogTest.moc"
