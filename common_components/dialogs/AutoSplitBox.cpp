#include "AutoSplitBox.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QSettings>
#include <QTextBrowser>
#include <QtMath>

#include "CSkinManager.h"
#include "ui_AutoSplitBox.h"
#include "usersettings.h"

namespace {

const char kGroup[] = "CustomBox";
const char kShowAgainKey[] = "ShowAutoSplitAgain";
// The answer and size given together with "Don't show this again".
const char kAnswerKey[] = "AutoSplitAccepted";
const char kSizeKey[] = "AutoSplitSize";
constexpr double kStartSize = 2.0;

QVariant storedValue(const char* key, const QVariant& fallback) {
    std::unique_ptr<QSettings> store = openUserSettings();
    store->beginGroup(QLatin1String(kGroup));
    return store->value(QLatin1String(key), fallback);
}

void storeValue(const char* key, const QVariant& value) {
    std::unique_ptr<QSettings> store = openUserSettings();
    store->beginGroup(QLatin1String(kGroup));
    store->setValue(QLatin1String(key), value);
}

}  // namespace

AutoSplitBox::AutoSplitBox(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_AutosplitboxClass) {
    setObjectName(QStringLiteral("autosplitBox"));
    ui->setupUi(contentWidget());
    setDialogMode(true);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ui->infotextBrowser->setReadOnly(true);
    connect(ui->cbShowAgain, &QCheckBox::stateChanged, this,
            &AutoSplitBox::on_cbShowAgain_stateChanged);
    connect(ui->spBoxAutoSplit, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &AutoSplitBox::on_spBoxAutoSplit_valueChanged);
    setWindowTitle(tr("Auto Split", "自动分割"));
}

AutoSplitBox::~AutoSplitBox() = default;

void AutoSplitBox::setInfoText(const QString& text, int lineHeight, int fontSize) {
    const double scale = CSkinManager::instance()->GetMultiple();
    const QString html =
        QStringLiteral(
            "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" "
            "\"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
            "<html><head><meta name=\"qrichtext\" content=\"1\" /><style type=\"text/css\">\n"
            "p, li { white-space: pre-wrap; }\n"
            "</style></head><body style=\" font-family:'Verdana'; font-size:%1px; "
            "font-weight:400; font-style:normal; line-height:%2px;\">\n"
            "<p align=\"justify\" style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; "
            "margin-right:0px; -qt-block-indent:0; text-indent:0px;\">     %3</p></body></html>")
            .arg(QString::number(fontSize * scale), QString::number(lineHeight * scale), text);
    ui->infotextBrowser->setHtml(html);
}

bool AutoSplitBox::isShowAgain() const {
    return storedValue(kShowAgainKey, true).toBool();
}

void AutoSplitBox::setShowAgain(bool show) {
    storeValue(kShowAgainKey, show);
}

bool AutoSplitBox::rememberedAnswer() const {
    return storedValue(kAnswerKey, false).toBool();
}

double AutoSplitBox::rememberedSize() const {
    const double size = storedValue(kSizeKey, kStartSize).toDouble();
    return size >= ui->spBoxAutoSplit->minimum() && size <= ui->spBoxAutoSplit->maximum()
               ? size
               : kStartSize;
}

void AutoSplitBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        ui->retranslateUi(contentWidget());
        setWindowTitle(tr("Auto Split", "自动分割"));
    }
    MyWidget::changeEvent(event);
}

void AutoSplitBox::showEvent(QShowEvent* event) {
    MyWidget::showEvent(event);
    QTextBrowser* text = ui->infotextBrowser;
    text->document()->setTextWidth(text->viewport()->width());
    const int missing =
        qCeil(text->document()->size().height()) - text->viewport()->height();
    if (missing > 0) {
        setFixedHeight(height() + missing);
    }
}

void AutoSplitBox::done(int result) {
    // Once the box stops asking, later batches follow this answer.
    if (ui->cbShowAgain->isChecked()) {
        storeValue(kAnswerKey, result == QDialog::Accepted);
        storeValue(kSizeKey, ui->spBoxAutoSplit->value());
    }
    MyWidget::done(result);
}

void AutoSplitBox::on_cbShowAgain_stateChanged(int state) {
    setShowAgain(state == Qt::Unchecked);
}

void AutoSplitBox::on_spBoxAutoSplit_valueChanged(double value) {
    emit updatesplitSize(value);
}
