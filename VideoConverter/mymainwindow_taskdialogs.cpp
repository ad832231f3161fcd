// The windows that work on the selected task: the split button with the
// split dialog's answers, and the answer of the properties dialog.
#include <QDebug>
#include <QMessageBox>
#include <QToolButton>

#include "AVBased/profile.h"
#include "PropertiesDialog.h"
#include "SplitDialogClass.h"
#include "TaskItem.h"
#include "messageutils.h"
#include "mymainwindow.h"
#include "ui_mymainwindow.h"

namespace {

// Profiles whose jobs copy the streams: they are never split.
bool copiesStreams(AVBased::IProfile* profile) {
    AVBased::IProfileFormat* format = profile != nullptr ? profile->GetFormat() : nullptr;
    const int type = format != nullptr ? format->GetProfileType() : AVBased::PROFILE_TYPE_NORMAL;
    return type == AVBased::PROFILE_TYPE_REMUX || type == AVBased::PROFILE_TYPE_NO_EDIT;
}

}  // namespace

void MyMainWindow::connectTaskDialogs() {
    connect(ui->splitButton, &QToolButton::clicked, this, &MyMainWindow::on_splitButton_clicked);
    connect(m_pSplitDialog, &QDialog::accepted, this, &MyMainWindow::SplitOK);
    connect(m_pSplitDialog, &QDialog::rejected, this, &MyMainWindow::SplitCancel);
    connect(m_pPropertiesDialog, &QDialog::accepted, this, &MyMainWindow::PropertiesDialogOK);
}

void MyMainWindow::on_splitButton_clicked() {
    qDebug("%s", Q_FUNC_INFO);
    if (copiesStreams(m_pProfile)) {
        QMessageBox box(QMessageBox::Warning, productTitle(),
                        tr("Split feature is not applicable to Remux formats.To enable Split "
                           "feature, please choose other output formats.",
                           "分割功能不适用于 Remux 格式。要使用分割功能，请选择其他输出格式。"));
        box.exec();
        return;
    }
    if (m_pSelectedItem == nullptr) {
        return;
    }
    m_pSplitDialog->SetTaskItem(m_pSelectedItem);
    m_pSplitDialog->setModal(true);
    m_pSplitDialog->showNormal();
    m_pSplitDialog->LoadTaskSplitInfo();
}

void MyMainWindow::SplitOK() {
    if (m_pSelectedItem == nullptr) {
        return;
    }
    m_pSplitDialog->SetTaskSplitInfo();
    if (!m_pSplitDialog->IsSplitEnabled()) {
        m_pSelectedItem->ClearSplitSegments();
        return;
    }
    switch (m_pSplitDialog->GetSplitMode()) {
        case SplitDialogClass::SPLIT_BY_NUMBER:
            m_pSplitDialog->SplitBaseOnNumber();
            break;
        case SplitDialogClass::SPLIT_BY_TIME:
            m_pSplitDialog->SplitBaseOnTime();
            break;
        case SplitDialogClass::SPLIT_BY_SIZE:
            m_pSplitDialog->SplitBaseOnSize();
            break;
        default:
            break;
    }
}

void MyMainWindow::SplitCancel() {
    qDebug("%s %s", Q_FUNC_INFO, "splitcancel");
}

void MyMainWindow::PropertiesDialogOK() {
    // The stream boxes show the task's new choice.
    updateUIInfoForMKV();
}
