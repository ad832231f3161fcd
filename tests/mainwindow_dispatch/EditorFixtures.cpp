#include "EditorFixtures.h"

#include <QLineEdit>
#include <QToolButton>
#include <QtTest>
#include <cmath>

#include "ImportFixtures.h"
#include "MyVideoEditorDialogClass.h"
#include "PreviewGeometry.h"
#include "TaskItemTreeView.h"
#include "VideoEditorDialog.h"
#include "mymainwindow.h"

namespace EditorFixtures {

bool makeGradientClip(const QString& path) {
    return ImportFixtures::runFfmpeg(
        {"-f",
         "lavfi",
         "-i",
         QString("nullsrc=s=%1x%2:r=25:d=%3,geq=r='40+170*X/W':g='30+180*Y/H':b='110'")
             .arg(kWidth)
             .arg(kHeight)
             .arg(kSeconds),
         "-f",
         "lavfi",
         "-i",
         QString("sine=frequency=440:duration=%1").arg(kSeconds),
         "-ac",
         "2",
         "-c:v",
         "libx264",
         "-crf",
         "12",
         "-pix_fmt",
         "yuv420p",
         "-c:a",
         "aac",
         "-shortest",
         path});
}

double psnr(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    if (x.size() != y.size() || x.isNull()) {
        return 0;
    }
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            const int d[3] = {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)};
            for (int v : d) {
                sum += v * v;
            }
        }
    }
    const double mse = sum / (3.0 * x.width() * x.height());
    return mse <= 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

QImage probe(const QImage& image, double aspect, bool stretch, double width, double height) {
    const PreviewGeometry::OutputLayout layout = PreviewGeometry::LayoutOutput(
        image.width(), image.height(), aspect, stretch, width, height);
    const AVBased::RectF& p = layout.target;
    const QImage picture = image.copy(QRect(QPoint(int(p.left) + 1, int(p.top) + 1),
                                            QPoint(int(p.right) - 2, int(p.bottom) - 2)));
    return picture.scaled(kProbeSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void typeTrim(VideoEditorDialog* editor, const QString& start, const QString& end) {
    MyVideoEditorDialogClass* ui = editor->form();
    // The end first: a start after the old end would be refused.
    ui->trimEndLineEdit->setText(end);
    emit ui->trimEndLineEdit->returnPressed();
    ui->trimStartLineEdit->setText(start);
    emit ui->trimStartLineEdit->returnPressed();
}

QString editRow(MyMainWindow& window, int row) {
    auto* view = window.findChild<TaskItemTreeView*>(QStringLiteral("TaskTreeView"));
    auto* editor = window.findChild<VideoEditorDialog*>();
    view->SelectRow(row);
    window.shouldSelectItem();
    auto* edit = window.findChild<QToolButton*>(QStringLiteral("editButton"));
    if (edit == nullptr || !QTest::qWaitFor([&] { return edit->isEnabled(); }, 5000)) {
        return QStringLiteral("no Edit button to press for row %1").arg(row);
    }
    QTest::mouseClick(edit, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return editor->isVisible(); }, 5000) ||
        !QTest::qWaitForWindowExposed(editor)) {
        return QStringLiteral("the editor did not show for row %1").arg(row);
    }
    return QString();
}

}  // namespace EditorFixtures
