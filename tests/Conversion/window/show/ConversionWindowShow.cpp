// Shows the conversion window, in the default skin, running a real batch of
// four generated clips (a file of the user's already at one output's name),
// and captures the screen (ImageMagick's "import -window root") mid-way,
// after a pause of a few seconds there and once the batch has completed:
//   conversion_window_show <screens folder> [zh_CN]
// Meant for an X server (scripts/xserver-run.sh); it is a look at the window, not a test.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <cstdio>
#include <vector>

#include "AVBased/timeline.h"
#include "CSkinManager.h"
#include "ConversionDialog.h"
#include "Translator.h"
#include "WindowFixtures.h"

namespace {

QString makeClip(const QString& folder, const QString& name, int seconds, const QString& size) {
    const QString path = folder + "/" + name;
    const QString length = QString::number(seconds);
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v",
                            "error",
                            "-y",
                            "-f",
                            "lavfi",
                            "-i",
                            "testsrc2=size=" + size + ":rate=25:duration=" + length,
                            "-f",
                            "lavfi",
                            "-i",
                            "sine=frequency=440:duration=" + length,
                            "-c:v",
                            "libx264",
                            "-preset",
                            "ultrafast",
                            "-g",
                            "25",
                            "-pix_fmt",
                            "yuv420p",
                            "-c:a",
                            "aac",
                            "-shortest",
                            path});
    ffmpeg.waitForFinished(120000);
    return ffmpeg.exitCode() == 0 ? path : QString();
}

bool capture(const QString& file) {
    const int result = QProcess::execute("import", {"-window", "root", file});
    std::printf("%s %s\n", result == 0 ? "captured" : "could not capture", qPrintable(file));
    return result == 0;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: conversion_window_show <screens folder> [zh_CN]\n");
        return 2;
    }
    const QString screens = QString::fromLocal8Bit(argv[1]);
    const QString language = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    const QString suffix = language.isEmpty() ? QString() : "_" + language;
    const QString bin = WindowFixtures::binFolder();

    CSkinManager* skins = CSkinManager::instance();
    skins->SetSkinsPath(bin + "/skin/");
    skins->SetSkin("skin_default");
    app.setStyleSheet(skins->GetStyleSheet("skin.css"));
    QTranslator translator;
    if (!language.isEmpty() &&
        Translator::loadCatalog(translator, "Language", language, bin + "/languages/")) {
        app.installTranslator(&translator);
    }

    QTemporaryDir work;
    QDir(work.path()).mkdir("out");
    // A file of the user's at one output's name: that output takes the next
    // free name, which its row shows once it is finished.
    {
        QFile users(work.path() + "/out/Interview.mp4");
        users.open(QIODevice::WriteOnly);
        users.write("the user's");
    }
    const struct {
        const char* name;
        int seconds;
        const char* size;
    } clips[] = {{"Holiday at the sea.mp4", 10, "1280x720"},
                 {"Birthday party.mp4", 6, "1280x720"},
                 {"Interview.mp4", 8, "960x540"},
                 {"Garden timelapse.mp4", 5, "1280x720"}};

    WindowFixtures::ManagerPtr manager = WindowFixtures::avManager();
    WindowFixtures::ProfilePtr base = WindowFixtures::mp4Profile();
    if (!manager || !base) {
        std::fprintf(stderr, "the AV manager or the MP4 profile is missing\n");
        return 1;
    }
    ConversionDialog dialog(nullptr);
    dialog.setCpuCoreCount(1);
    dialog.setMaxProcessCount(2);
    dialog.ClearTasks();
    dialog.SetupConversion(manager.get(), true);
    dialog.SetupConversion(manager.get(), false);

    std::vector<WindowFixtures::ProfilePtr> profiles;
    std::vector<AVBased::IAVImporter*> importers;
    for (const auto& clip : clips) {
        const QString source = makeClip(work.path(), clip.name, clip.seconds, clip.size);
        const QString locator = WindowFixtures::sourceLocator(manager.get(), source);
        AVBased::IAVImporter* importer = manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT);
        if (locator.isEmpty() || importer == nullptr) {
            std::fprintf(stderr, "cannot prepare %s\n", clip.name);
            return 1;
        }
        importers.push_back(importer);
        profiles.emplace_back(base->Clone());
        const QByteArray url = locator.toUtf8();
        AVBased::SEItemInfo record;
        record.url = url.constData();
        const QByteArray destination = (work.path() + "/out/" + clip.name).toUtf8();
        const int row = dialog.taskCount();
        dialog.AddConversionItem(importer, &record, clip.seconds, destination.constData(),
                                 profiles.back().get(), true, false, 0.0);
        auto* timeline = static_cast<AVBased::ISimpleEditTimeLine*>(
            importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
        timeline->SaveToFile(dialog.timelineFilePath(row));
    }
    dialog.EndAdd();
    dialog.show();
    dialog.on_startButton_clicked();

    auto* bar = dialog.findChild<QProgressBar*>("progressBar");
    auto* start = dialog.findChild<QToolButton*>("startButton");
    bool midway = false;
    QTimer watch;
    watch.setInterval(100);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (!midway && bar->value() >= 40 && bar->value() < 70) {
            midway = true;
            capture(screens + "/conversion_midway" + suffix + ".png");
            // Paused for a few seconds: the labels stand meanwhile.
            start->click();
            QTimer::singleShot(3500, [&] {
                capture(screens + "/conversion_paused" + suffix + ".png");
                start->click();
            });
        }
        if (start->toolTip() == ConversionDialog::tr("Click to confirm", "点击确认")) {
            watch.stop();
            QTimer::singleShot(300, [&] {
                capture(screens + "/conversion_completed" + suffix + ".png");
                app.quit();
            });
        }
    });
    watch.start();
    const int result = app.exec();
    dialog.SetupConversion(manager.get(), true);
    for (AVBased::IAVImporter* importer : importers) {
        importer->Free();
    }
    return result;
}
