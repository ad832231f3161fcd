#include "profilePopFrame.h"

#include <QEvent>

#include "BaseException.h"
#include "TarvoErrors.h"
#include "profileListFrame.h"
#include "profile_data.h"
#include "profile_errors.h"
#include "ui_profilePopFrame.h"

ProfilePopFrame::ProfilePopFrame(QWidget* parent)
    : QFrame(parent), ui(std::make_unique<Ui::ProfilePopFrame>()) {
    ui->setupUi(this);
}

ProfilePopFrame::~ProfilePopFrame() = default;

void ProfilePopFrame::setCurrentProfile(QIcon icon, QString name) {
    m_profileName = name;
    ui->btnPopup->setIcon(icon);
    ui->btnPopup->setText(name);
}

QString ProfilePopFrame::text() const {
    return ui->btnPopup->text();
}

QPushButton* ProfilePopFrame::button() const {
    return ui->btnPopup;
}

void ProfilePopFrame::on_btnPopup_clicked() {
    PROFILE_RECORD_VOID([&] {
        auto* panel = qobject_cast<ProfileListFrame*>(m_popup.data());
        if (panel == nullptr) {
            TARVO_THROW(ERR_BAD_POINTER, "Bad pointer");
        }
        bool allow = true;
        emit popQuery(allow);
        if (allow) {
            panel->popupAt(ui->btnPopup);
        }
    });
}

void ProfilePopFrame::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        ui->btnPopup->setToolTip(
            tr("Select a profile for your tasks", "为您的任务选择一个配置文件"));
        ui->btnPopup->setText(m_profileName);
    }
    QFrame::changeEvent(event);
}
