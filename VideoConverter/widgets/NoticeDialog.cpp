/*
 * Fills a frameless dialog with a read-only text view, a check box and an OK button. setText
 * replaces the text and appendText adds to it, both switching link handling on for HTML. OK stores
 * the box's state in m_bShowAgain, which execIfShown reads before it opens the dialog again.
 */
#include "NoticeDialog.h"

#include <QTextCursor>
#include <QVBoxLayout>

#include "ui_NoticeDialog.h"

NoticeDialog::NoticeDialog(QWidget* parent)
    : MyWidget(parent), ui(new Ui::NoticeDialogClass), m_bShowAgain(true) {
    ui->setupUi(m_pContentWidget);
    setWindowTitle(tr("Notice", "请注意"));
    setModal(true);
    setDialogMode(true);
    setFixedSizeWindow(true);
    m_bShowAgain = true;
    ui->tbNoticeContent->setReadOnly(true);
    // setupUi looks for slots by name on the content widget it was given, not on this dialog, so
    // the button is connected by hand.
    connect(ui->okButton, &QPushButton::clicked, this, &NoticeDialog::on_okButton_clicked);
    m_pContentLayout->setContentsMargins(5, 4, 5, 0);
    setContentsMargins(0, 0, 0, 4);
}

NoticeDialog::~NoticeDialog() = default;

void NoticeDialog::on_okButton_clicked(bool) {
    // Read only on OK: a notice closed another way keeps the earlier choice.
    m_bShowAgain = !ui->cboxNotShowAgain->isChecked();
    accept();
}

// Stays in force once called: plain text set later does not switch the links off again.
void NoticeDialog::allowLinks() {
    ui->tbNoticeContent->setOpenExternalLinks(true);
    ui->tbNoticeContent->setTextInteractionFlags(
        Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
}

void NoticeDialog::setText(const QString& text, int format) {
    ui->tbNoticeContent->clear();
    if (format == 0) {
        ui->tbNoticeContent->setText(text);
    } else if (format == 1) {
        allowLinks();
        ui->tbNoticeContent->setHtml(text);
    }
}

void NoticeDialog::appendText(const QString& text, int format) {
    QTextCursor cursor = ui->tbNoticeContent->textCursor();
    // Inserting writes at the cursor, which a click may have moved; MoveAnchor also drops a
    // selection that the insert would replace.
    cursor.movePosition(QTextCursor::End, QTextCursor::MoveAnchor);
    ui->tbNoticeContent->setTextCursor(cursor);
    if (format == 0) {
        ui->tbNoticeContent->insertPlainText(text);
    } else if (format == 1) {
        allowLinks();
        ui->tbNoticeContent->insertHtml(text);
    }
}

int NoticeDialog::execIfShown() {
    if (!m_bShowAgain) {
        return 0;
    }
    return exec();
}

void NoticeDialog::retranslate() {
    setWindowTitle(tr("Notice", "请注意"));
    ui->okButton->setText(tr("OK", "确定"));
    ui->cboxNotShowAgain->setText(tr("Don't show this message again.", "不再显示此窗体"));
}
