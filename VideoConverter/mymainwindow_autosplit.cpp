// The automatic-split question asked before a batch for a device whose
// memory cards take at most 4 GB per file, and the slots of its answers.
#include <QApplication>
#include <QDebug>
#include <QIcon>

#include "AutoSplitBox.h"
#include "CSkinManager.h"
#include "mymainwindow.h"

void MyMainWindow::showAutoSplitQuestion() {
    AutoSplitBox box(this);
    box.setWindowIcon(QApplication::windowIcon());
    if (!box.isShowAgain()) {
        m_bAutoSplit = box.rememberedAnswer();
        if (m_bAutoSplit) {
            m_dAutoSplitSizeGB = box.rememberedSize();
        }
        return;
    }
    connect(&box, &QDialog::accepted, this, &MyMainWindow::AcceptAutoSplit, Qt::DirectConnection);
    connect(&box, &QDialog::rejected, this, &MyMainWindow::RejectAutoSplit, Qt::DirectConnection);
    connect(&box, &AutoSplitBox::updatesplitSize, this, &MyMainWindow::AutoSplitSize);
    box.setInfoText(
        tr("Memory cards on Android systems have a limit of 4GB per file, would you like to set "
           "maximum file size? If yes, please the specify maximum file size below, so that the "
           "software will split oversized output file into 2 or more segments.",
           "安卓系统的存储卡每个文件最大 4GB，是否要设置最大文件大小？如果是，请在下方指定最大"
           "文件大小，软件会把过大的输出文件分割成 2 个或更多片段。"),
        19, 16);
    const double scale = CSkinManager::instance()->GetMultiple();
    box.setFixedSize(static_cast<int>(400 * scale), static_cast<int>(210 * scale));
    box.exec();
}

void MyMainWindow::AcceptAutoSplit() {
    m_bAutoSplit = true;
}

void MyMainWindow::RejectAutoSplit() {
    m_bAutoSplit = false;
}

void MyMainWindow::AutoSplitSize(double size) {
    m_dAutoSplitSizeGB = size;
}
