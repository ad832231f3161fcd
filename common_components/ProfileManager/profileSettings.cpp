#include "profileSettings.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "POPControl.h"
#include "profileListFrame.h"
#include "profilePopFrame.h"

frmProfileSettings::frmProfileSettings(QWidget* parent) : MyWidget(parent) {
    setObjectName(QStringLiteral("ProfileSettings"));
    m_pPopFrame = new ProfilePopFrame(contentWidget());
    m_pPopFrame->setObjectName(QStringLiteral("framePop"));
    m_pButtonBox =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, contentWidget());
    m_pButtonBox->setObjectName(QStringLiteral("btnBox"));
    auto* layout = new QVBoxLayout(contentWidget());
    layout->addWidget(m_pPopFrame);
    layout->addStretch(1);
    layout->addWidget(m_pButtonBox);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &frmProfileSettings::_box_accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &frmProfileSettings::_box_reject);
}

frmProfileSettings::~frmProfileSettings() = default;

void frmProfileSettings::setProfileListFrame(ProfileListFrame* panel) {
    m_pListFrame = panel;
    m_pPopFrame->setPopupWidget(panel);
    if (panel != nullptr) {
        connect(panel, SIGNAL(selectLnkData(LnkData&)), this, SLOT(_selectLnkData(LnkData&)));
    }
}

QPushButton* frmProfileSettings::okButton() const {
    return m_pButtonBox->button(QDialogButtonBox::Ok);
}

void frmProfileSettings::slt_rbtn3Dclicked() {}

void frmProfileSettings::on_cmb3DType_currentIndexChanged(int) {}

void frmProfileSettings::on_sld3DDepth_valueChanged(int) {}

void frmProfileSettings::_selectLnkData(LnkData&) {}

void frmProfileSettings::_box_accept() {
    accept();
}

void frmProfileSettings::_box_reject() {
    reject();
}

void frmProfileSettings::cbb_editTextChanged(QString) {}

void frmProfileSettings::cbb_currentIndexChanged(int) {}

void frmProfileSettings::cbbVCodec_currentIndexChanged(int) {}

void frmProfileSettings::cbbFilter_currentIndexChanged(int) {}

void frmProfileSettings::on_btnSaveAs_clicked() {}

void frmProfileSettings::on_btnReset_clicked() {}

void frmProfileSettings::on_btnDelete_clicked() {}

void frmProfileSettings::on_btnPrevTask_clicked() {}

void frmProfileSettings::on_btnNextTask_clicked() {}

void frmProfileSettings::btnVFWAbout_clicked() {}

void frmProfileSettings::btnVFWConfig_clicked() {}
