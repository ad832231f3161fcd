// The conversion window's converter set-up and the three ways of adding a
// task to it.
#include <cstdint>
#include <memory>

#include <QDebug>
#include <QFileInfo>

#include "AVBased/avimporter.h"
#include "AVBased/avmanager.h"
#include "AVBased/converter.h"
#include "AVBased/profile.h"
#include "AVBased/timeline.h"
#include "BaseException.h"
#include "ConversionDialog.h"
#include "ConversionItemModel.h"
#include "StopConvertThread.h"
#include "TarvoErrors.h"
#include "TmpFile.h"
#include "avbase_tasktimeline.h"
#include "runtemporaries.h"
#include "systemhelpers.h"

namespace {

// Prepares a converter for a batch and turns each add request into a converter task plus a row in
// the model. SetupConversion has to come first, because the add methods need its converter; it
// lets the previous one go through releaseConverter before making the next. Each add method gets a
// task id from the converter, wraps it with makeRow and hands the row to the model, while errors
// thrown on the way become a false result at TARVO_BOUNDARY. The factory below is shared by all
// windows.
ConversionDialog::ConverterFactory g_converterFactory = &CreateAVConverter;

// A row for the task id of converter, named after destination.
std::unique_ptr<ConversionItem> makeRow(AVBased::IAVConverter* converter, int taskId,
                                        const QString& destination) {
    // The row holds the pointer GetTaskInfo returns, a record tied to the converter, which is why
    // releaseConverter detaches the rows before the converter goes.
    auto row = std::make_unique<ConversionItem>();
    row->taskInfo = converter->GetTaskInfo(taskId);
    row->outputName = QFileInfo(destination).fileName();
    row->destination = destination;
    return row;
}

// The seconds a timeline task covers, as far as known before it runs.
double timelineDuration(const AVBased::SEItemInfo& record, double sourceDuration,
                        double sourceStart) {
    // A trimEnd of -1 means no end was set. Otherwise the trims are milliseconds: 5000 to 65000
    // gives 60000 ms, so 60.0 seconds.
    if (record.trimEnd != -1) {
        const uint32_t lengthMs = static_cast<uint32_t>(record.trimEnd - record.trimStart);
        return lengthMs / 1000.0;
    }
    if (sourceDuration != 0.0) {
        // Without an end, the task covers what is left of the source after its start. The offset
        // is taken relative to sourceStart and loses its fraction: with a duration of 120,
        // trimStart 30000 and sourceStart 9.3, the offset 20.7 counts as 20 and the result is 100
        // seconds.
        const double startInSource = record.trimStart / 1000 - sourceStart;
        return sourceDuration - static_cast<int64_t>(startInSource);
    }
    // Zero stands for a length not known yet, as neither an end nor a source duration was given.
    return 0.0;
}

}  // namespace

int ConversionDialog::taskFlags() const {
    // Read at the moment a task is added, so a later setReplaceExisting leaves the tasks already
    // added as they were.
    return replaceExisting ? AVBased::CONVERT_TASK_REPLACE : 0;
}

void ConversionDialog::setConverterFactory(ConverterFactory factory) {
    // Null puts the default factory back, so the pointer SetupConversion calls is never null.
    g_converterFactory = factory != nullptr ? factory : &CreateAVConverter;
}

void ConversionDialog::releaseConverter() {
    if (avConverter != nullptr) {
        // No row may read a record of the converter once it is gone.
        model->keepFinalInfo();
        model->setConverter(nullptr);
    }
    // The converter is let go by exactly one of two routes: through its stop thread when there is
    // one, or by Free here. Doing both would free it twice.
    if (stopThread != nullptr) {
        // A stop pass still waiting for a task (its source does not answer,
        // as on a network share gone) frees the converter when it ends: the
        // next batch does not wait for it.
        releasedPasses.removeAll(QPointer<StopConvertThread>());
        // The QPointer is taken before release, while the thread object surely still exists; it
        // turns null by itself once the object is deleted, and the line above drops such entries.
        releasedPasses.append(stopThread);
        StopConvertThread::release(stopThread);
    } else if (avConverter != nullptr) {
        avConverter->Free();
    }
    // Cleared so that a second call finds nothing left to release.
    avConverter = nullptr;
    stopThread = nullptr;
    if (simpleImporter != nullptr) {
        qDebug("simpleImporter->Free()");
        simpleImporter->Free();
        simpleImporter = nullptr;
    }
}

bool ConversionDialog::SetupConversion(AVBased::IAVManager* manager, bool release) {
    qDebug("%s", Q_FUNC_INFO);
    // Checked before anything is released, so a null manager leaves the current batch as it was,
    // even with release true.
    if (manager == nullptr) {
        return false;
    }
    if (release) {
        avManager = nullptr;
        releaseConverter();
        return true;
    }
    avManager = manager;
    releaseConverter();
    avConverter = g_converterFactory(manager);
    model->setConverter(avConverter);
    // The factory may return null. Set-up still returns true then, and the add methods report the
    // lack of a converter with ERR_BAD_STATE.
    if (avConverter != nullptr) {
        avConverter->SetCpuCoreCount(cpuCoreCount);
        avConverter->SetMaxProcessCount(maxProcessCount);
        m_converterProcessCount = maxProcessCount;
    }
    stopThread = new StopConvertThread(avConverter);
    qDebug("avManager->CreateImporter()");
    simpleImporter = manager->CreateImporter(AVBased::IMPORTER_SIMPLE_EDIT);
    return true;
}

bool ConversionDialog::AddTask(AVBased::IProfile* profile, const char* sourceKind, QString source,
                               QString destination) {
    return TARVO_BOUNDARY(false, [&] {
        qDebug("%s", Q_FUNC_INFO);
        if (avConverter == nullptr) {
            TARVO_THROW(ERR_BAD_STATE, "setupConversion first");
        }
        // Emptied first, so that a reason read after a refusal comes from this call and not from
        // an earlier one.
        GetTarvoException()->Clear();
        // The UTF-8 buffers are temporaries that live only until this call returns. The flags are
        // a fixed 0 instead of taskFlags(), which keeps the overwrite rule away from disc copies.
        const int id = avConverter->AddTask(
            source.toUtf8().constData(), destination.toUtf8().constData(), profile, 0, sourceKind);
        if (id == -1) {
            TARVO_THROW_LAST_ERROR("Can't AddTask");
        }
        // release() hands the row over to the model, which owns it from here on.
        model->append(makeRow(avConverter, id, destination).release());
        return true;
    });
}

bool ConversionDialog::AddRemuxTask(const char* source, const char* destination, double start,
                                    double length, AVBased::IProfile* profile,
                                    const char* importerName) {
    return TARVO_BOUNDARY(false, [&] {
        qDebug("%s", Q_FUNC_INFO);
        qDebug() << "srcFile = " << source;
        qDebug() << "destFile = " << destination;
        traceLog(tr("sourcePath = %1", "源路径 = %1").arg(QString::fromUtf8(source)), QString(),
                 nullptr, nullptr);
        // Returns ahead of Clear(), which is what keeps the error object untouched for an empty
        // destination.
        if (destination == nullptr || *destination == '\0') {
            return false;
        }
        const QString destinationText = QString::fromUtf8(destination);
        qDebug("emit SIGNAL outputFilePathChanged()");
        // Sent before the task is added, so listeners hear of the destination even when the
        // converter then refuses it.
        emit outputFilePathChanged(destinationText, destinationText);
        if (avConverter == nullptr) {
            TARVO_THROW(ERR_BAD_STATE, "setupConversion first");
        }
        qDebug() << "AddTask()" << source << destination;
        qDebug() << "Unicode encode (outputFileFullPath) = " << destination;
        GetTarvoException()->Clear();
        const int id = avConverter->AddTask(source, destination, profile, taskFlags(),
                                            importerName);
        if (id == -1) {
            TARVO_THROW_LAST_ERROR("Can't AddTask");
        }
        const int startMs = static_cast<int>(start * 1000);
        // The -1 marker is passed on unscaled, since multiplying would make it -1000. Other values
        // become whole milliseconds: start 12.5 and length 30 give 12500 and 30000.
        const int lengthMs = length == -1.0 ? -1 : static_cast<int>(length * 1000);
        // The task already exists at this point, so a refused range is only logged and the row is
        // still added.
        if (!avConverter->SetTaskTimeRange(id, startMs, lengthMs)) {
            qDebug("SetTaskTimeRange(%d, %d, %d) failed: %s", id, startMs, lengthMs,
                   GetTarvoException()->GetMessage());
        }
        model->append(makeRow(avConverter, id, destinationText).release());
        return true;
    });
}

namespace {

// Empties a timeline again when the task its first item belongs to is not
// added after all.
struct TimelineItemGuard {
    TimelineItemGuard(AVBased::IAVImporter* importer, bool armed)
        : importer(importer), armed(armed) {}
    ~TimelineItemGuard() {
        // Runs on a normal return as well as when an exception leaves the scope, so each failure
        // after the guard is covered without its own clean-up.
        if (armed) {
            importer->Reset(0);
        }
    }
    TimelineItemGuard(const TimelineItemGuard&) = delete;
    TimelineItemGuard& operator=(const TimelineItemGuard&) = delete;
    AVBased::IAVImporter* importer;
    bool armed;
};

}  // namespace

bool ConversionDialog::AddConversionItem(AVBased::IAVImporter* importer,
                                         AVBased::SEItemInfo* record, double sourceDuration,
                                         const char* destination, AVBased::IProfile* profile,
                                         bool hasVideo, bool removeAudio, double sourceStart) {
    return TARVO_BOUNDARY(false, [&] {
        qDebug("%s", Q_FUNC_INFO);
        if (avConverter == nullptr) {
            TARVO_THROW(ERR_BAD_STATE, "setupConversion first");
        }
        if (destination == nullptr || profile == nullptr || record == nullptr ||
            record->url == nullptr) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad parameter for addConversionTask");
        }
        // Checked before the timeline gets the record, so that a refused
        // task leaves no item behind in it.
        if (*destination == '\0') {
            return false;
        }
        AVBased::IProfileFormat* format = profile->GetFormat();
        if (format == nullptr) {
            TARVO_THROW(ERR_BAD_PARAM, "Bad parameter for addConversionTask");
        }
        GetTarvoException()->Clear();
        // A null importer ends up as a null timeline, so both cases fail through the one check
        // below.
        auto* timeline = importer == nullptr
                             ? nullptr
                             : static_cast<AVBased::ISimpleEditTimeLine*>(
                                   importer->GetInterface(AVBased::IMPORTER_INTERFACE_TIMELINE));
        if (timeline == nullptr) {
            TARVO_THROW_LAST_ERROR("Get ISimpleEditTimeLine failed");
        }

        // Has to be read before StartTaskTimeline adds the record. With 0 items the guard is armed
        // and may empty the timeline; with 1 or more it stays unarmed, because a reset would also
        // wipe the items of earlier records.
        const bool firstItem = timeline->GetItemCount() == 0;
        if (AVBased::StartTaskTimeline(timeline, profile, *record, hasVideo, removeAudio) == -1) {
            TARVO_THROW_LAST_ERROR("ISimpleEditTimeLine->InsertItem2 failed");
        }
        // A task the converter refuses leaves no item behind: a timeline it
        // started is emptied again.
        TimelineItemGuard guard(importer, firstItem);
        // In this run's own folder, so that a run that is killed leaves
        // nothing the next start cannot clear away.
        const std::string runFolder = RunTemporaries::folder().toStdString();
        auto timelineFile = runFolder.empty()
                                ? std::make_unique<TarvoBased::CTmpFile>(".seix")
                                : std::make_unique<TarvoBased::CTmpFile>(runFolder, ".seix");
        timelineFile->SetAutoDelete(true);

        const QString destinationText = QString::fromUtf8(destination);
        qDebug("emit SIGNAL outputFilePathChanged()");
        emit outputFilePathChanged(destinationText, destinationText);

        GetTarvoException()->Clear();
        // The converter is given only the path here; the caller writes the timeline into that file
        // later, finding it through timelineFilePath.
        const int id = avConverter->AddTask(timelineFile->GetFileName().c_str(), destination,
                                            profile, taskFlags(), AVBased::IMPORTER_SIMPLE_EDIT);
        if (id == -1) {
            TARVO_THROW_LAST_ERROR("Can't AddTask");
        }
        qDebug("GetTaskInfo()");
        qDebug("id = %d", id);
        std::unique_ptr<ConversionItem> row = makeRow(avConverter, id, destinationText);
        if (row->taskInfo == nullptr) {
            TARVO_THROW_LAST_ERROR("GetTaskInfo is NULL.");
        }
        // The row takes the file over only now. Until this line the local pointer owns it, so a
        // refused task takes its temporary file object with it.
        row->timelineFile = std::move(timelineFile);
        row->duration = timelineDuration(*record, sourceDuration, sourceStart);
        model->append(row.release());
        // Disarmed last, once the row is in the model, so that a throw in any step before this
        // still empties a timeline started here.
        guard.armed = false;
        return true;
    });
}
