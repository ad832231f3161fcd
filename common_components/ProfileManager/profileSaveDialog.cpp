#include "profileSaveDialog.h"

#include <QEvent>
#include <QMessageBox>

#include "AVBased/profile.h"
#include "BaseException.h"
#include "ui_profileSaveDialog.h"

frmProfileSaveDialog::frmProfileSaveDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)),
      ui(new Ui::frmProfileSaveDialog) {
    setObjectName(QStringLiteral("ProfileSaveDialog"));
    ui->setupUi(contentWidget());
    MyWidget::setWindowTitle(tr("Save As", "另存为"));
    QMetaObject::connectSlotsByName(this);
    setFixedSizeWindow(true);
    MyWidget::setWindowTitle(tr("Profile Save", "保存配置文件"));
}

frmProfileSaveDialog::~frmProfileSaveDialog() = default;

void frmProfileSaveDialog::setName(const QString& name) {
    m_offeredName = name;
    ui->lineEdit->setText(name);
}

void frmProfileSaveDialog::setComment(const QString& comment) {
    m_comment = comment;
    ui->textEdit->setPlainText(comment);
}

QString frmProfileSaveDialog::name() const {
    return ui->lineEdit->text();
}

QString frmProfileSaveDialog::comment() const {
    return ui->textEdit->toPlainText();
}

void frmProfileSaveDialog::on_btnBox_accepted() {
    // Only the offered name is refused, so that a copy never carries the
    // name of the profile it copies.
    if (ui->lineEdit->text() == m_offeredName) {
        QMessageBox::warning(this, tr("Sorry", "抱歉"),
                             tr("Please rename the profile.", "请重命名配置文件。"),
                             QMessageBox::Ok);
        return;
    }
    accept();
}

void frmProfileSaveDialog::on_btnBox_rejected() {
    reject();
}

void frmProfileSaveDialog::showMinimized() {
    emit minimizedSignal();
}

void frmProfileSaveDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(contentWidget());
        MyWidget::setWindowTitle(tr("Profile Save", "保存配置文件"));
    }
    MyWidget::changeEvent(event);
}

bool isVfwProfile(AVBased::IProfile* profile) {
    return TARVO_WRAP_FOREIGN([&] {
        if (profile == nullptr || profile->GetFormat() == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        return profile->GetFormat()->GetProfileType() == AVBased::PROFILE_TYPE_VFW;
    });
}
