// What the user sets in the Profile Settings dialog reaches the converted
// file: the settings are typed and chosen in the dialog, accepted, and the
// task's profile is handed to the converter; ffprobe reads the result.
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

#include "AVBased/converter.h"
#include "AVBased/profile.h"
#include "ChooserTestRegistry.h"
#include "MediaProbe.h"
#include "SettingsBench.h"
#include "TestSupport.h"
#include "profileSettings.h"
#include "profile_node_manager.h"

using namespace Installed;

namespace {

constexpr int kTimeoutMs = 120000;

// Runs one conversion to its end; the task's final state, or -1.
int convert(AVBased::IProfile* profile, const std::string& source, const std::string& output) {
    AVBased::IAVConverter* converter = CreateAVConverter(nullptr);
    if (converter == nullptr) {
        return -1;
    }
    int state = -1;
    const int id = converter->AddTask(source.c_str(), output.c_str(), profile, 0, nullptr);
    AVBased::ConvertTaskInfo* info = id >= 0 ? converter->GetTaskInfo(id) : nullptr;
    if (info != nullptr && converter->Start()) {
        QElapsedTimer clock;
        clock.start();
        while (converter->HasPendingTasks() && clock.elapsed() < kTimeoutMs) {
            QThread::msleep(20);
        }
        state = info->state.load();
    }
    converter->Free();
    return state;
}

}  // namespace

class ProfileSettingsConvertTest : public QObject {
    Q_OBJECT
private slots:
    void theSettingsReachTheConvertedFile() {
        TestSupport::TempDir folder;
        const std::string source = folder.file("source.mp4");
        QVERIFY(MediaProbe::makeClip(source, 2.0, 1280, 720, 30));
        SettingsBench bench;
        QVERIFY(bench.open(kMp4));
        bench.type("cbbVSize", QStringLiteral("640*360"));
        bench.type("cbbVFrameRate", QStringLiteral("25"));
        QVERIFY(bench.choose("cbbAChannels", QStringLiteral("Mono")));
        QVERIFY(bench.choose("cbbABitRate", QStringLiteral("96000")));
        bench.pressOk();
        QVERIFY(!bench.dialog->isVisible());

        const std::string output = folder.file("output.mp4");
        bench.task.profile->SetMode(2);
        QCOMPARE(convert(bench.task.profile, source, output), int(AVBased::CONVERT_TASK_FINISHED));
        const MediaProbe::FileFacts facts = MediaProbe::probe(output);
        QVERIFY(facts.readable);
        const MediaProbe::StreamFacts* video = facts.first("video");
        const MediaProbe::StreamFacts* audio = facts.first("audio");
        QVERIFY(video != nullptr && audio != nullptr);
        QCOMPARE(video->width, 640);
        QCOMPARE(video->height, 360);
        QCOMPARE(QString::fromStdString(video->frameRate), QStringLiteral("25/1"));
        QCOMPARE(audio->channels, 1);
        QVERIFY2(audio->bitRate > 80000 && audio->bitRate < 110000,
                 qPrintable(QString::number(audio->bitRate)));
    }

    // The settings of a deleted custom profile never reach the file of the
    // profile it was made from, whether the dialog is left with OK or
    // Cancel.
    void aDeletedCustomProfileLeavesTheBuiltInItsOwnSettings() {
        TestSupport::TempDir folder;
        const std::string source = folder.file("source.mp4");
        QVERIFY(MediaProbe::makeClip(source, 1.0, 320, 240, 25));
        for (QDialogButtonBox::StandardButton leave :
             {QDialogButtonBox::Cancel, QDialogButtonBox::Ok}) {
            SettingsBench bench;
            AVBased::IProfile* custom = bench.load(kMp4Hevc);
            custom->GetVideo()->SetWidth(640);
            custom->GetVideo()->SetHeight(360);
            custom->GetInfo()->SetName("My 640 HEVC");
            bench.library.manager().addCustomProfile(custom);
            const int id = custom->GetInfo()->GetID();
            custom->Release();
            QVERIFY(bench.open(id));
            bench.child<QPushButton>("btnDelete")->click();
            QVERIFY(bench.answers.texts.isEmpty());
            bench.child<QDialogButtonBox>("btnBox")->button(leave)->click();
            QVERIFY(!bench.dialog->isVisible());
            QCOMPARE(bench.task.profile->GetInfo()->GetID(), kMp4Hevc);

            const std::string output = folder.file("output.mp4");
            QCOMPARE(convert(bench.task.profile, source, output),
                     int(AVBased::CONVERT_TASK_FINISHED));
            const MediaProbe::FileFacts facts = MediaProbe::probe(output);
            const MediaProbe::StreamFacts* video = facts.first("video");
            QVERIFY(video != nullptr);
            QCOMPARE(QString::fromStdString(video->codec), QStringLiteral("hevc"));
            QCOMPARE(video->width, 320);
            QCOMPARE(video->height, 240);
        }
    }
};

CHOOSER_TEST(ProfileSettingsConvertTest)
#include "ProfileSettingsConvertTest.moc"
