#include "LiftWidget.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "CAppSettings.h"
#include "ui_LiftWidget.h"

namespace {

constexpr int kNoBrand = 0;
// The disc menu opens this far right of the button's left edge.
constexpr int kDiscMenuOffset = 5;

}  // namespace

LiftWidget::LiftWidget(QWidget* parent) : QWidget(parent), ui(new Ui_LiftWidget) {
    ui->setupUi(this);
    // Each step reads as one line from the left, however wide the panel is.
    for (QWidget* step : {ui->frameImport, ui->frameFormat, ui->frameEdit, ui->frameConvert}) {
        ui->verticalLayout->setAlignment(step, Qt::AlignLeft);
    }

    QList<QWidget*> hidden;
    switch (g_appSettings.GetProductKind()) {
        case kVideo:
            hidden = {ui->btnLoadDisc, ui->label12};
            break;
        case kDVD:
        case kBluray:
            hidden = {ui->label12, ui->btnAddFile, ui->label13, ui->btnAddFolder};
            break;
        case kUltimate:
            hidden = {ui->label13, ui->btnAddFolder};
            break;
        default:
            break;
    }
    if (g_appSettings.GetBrandKind() == kNoBrand) {
        hidden << ui->frameLeft << ui->frameLine << ui->frameTitle;
    }
    for (QWidget* widget : hidden) {
        widget->hide();
    }
}

LiftWidget::~LiftWidget() {
    delete ui;
}

void LiftWidget::on_btnLoadDisc_clicked() {
    const QPoint below(kDiscMenuOffset, ui->btnLoadDisc->height());
    emit sigCallDiscMenu(ui->btnLoadDisc->mapToGlobal(below));
}

void LiftWidget::on_btnAddFile_clicked() {
    emit sigAddFiles();
}

void LiftWidget::on_btnAddFolder_clicked() {
    emit sigAddFolder();
}

void LiftWidget::on_btnBrowse_clicked() {
    emit sigBrowsebtnClick();
}

void LiftWidget::dragEnterEvent(QDragEnterEvent* event) {
    event->acceptProposedAction();
}

void LiftWidget::dropEvent(QDropEvent* event) {
    const QMimeData* data = event->mimeData();
    if (data != nullptr && data->hasUrls()) {
        // Only local files and folders can be imported; anything else (a
        // web address) names nothing here.
        QStringList paths;
        for (const QUrl& url : data->urls()) {
            const QString path = url.toLocalFile();
            if (!path.isEmpty()) {
                paths.append(path);
            }
        }
        if (!paths.isEmpty()) {
            emit dragTaskList(paths);
        }
    }
    event->acceptProposedAction();
}

void LiftWidget::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
    }
    QWidget::changeEvent(event);
}
