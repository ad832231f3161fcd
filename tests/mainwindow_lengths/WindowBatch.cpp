#include "WindowBatch.h"

#include <QComboBox>
#include <QDir>
#include <QToolButton>

#include "ConversionDialog.h"
#include "ConversionWait.h"
#include "DispatchFixtures.h"
#include "ImportFixtures.h"
#include "TaskItemTreeView.h"
#include "mymainwindow.h"

namespace WindowBatch {

QString convertToTheEnd(MyMainWindow& window, const BoxAnswerer& boxes, const QStringList& files,
                        int profile, const QString& out) {
    window.on_clearButton_clicked();
    // Several names are typed quoted, one as it is, as a user types them.
    const QString typed =
        files.size() == 1
            ? files.front()
            : QLatin1Char('"') + files.join(QStringLiteral("\" \"")) + QLatin1Char('"');
    ImportFixtures::answerFileDialog(typed, [&window] {
        QMetaObject::invokeMethod(window.findChild<QToolButton*>(QStringLiteral("addVideoButton")),
                                  "click");
    });
    const auto* view = window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    if (view->GetTaskCount() != files.size()) {
        return QStringLiteral("%1 of %2 files became tasks; boxes: %3")
            .arg(view->GetTaskCount())
            .arg(files.size())
            .arg(boxes.texts());
    }
    if (!DispatchFixtures::useProfile(window, profile)) {
        return QStringLiteral("the profile library has no profile %1").arg(profile);
    }
    if (!QDir().mkpath(out)) {
        return QStringLiteral("cannot make ") + out;
    }
    ImportFixtures::selectOutputFolder(
        window.findChild<QComboBox*>(QStringLiteral("outputComboBox")), out);
    window.on_converterButton_clicked();
    auto* conversion = window.findChild<ConversionDialog*>();
    QString wrong = ConversionWait::untilShown(conversion, 30000);
    if (wrong.isEmpty()) {
        wrong = ConversionWait::untilCompleted(conversion, 240000);
    }
    return wrong.isEmpty() ? wrong : wrong + QStringLiteral("; boxes: ") + boxes.texts();
}

}  // namespace WindowBatch
