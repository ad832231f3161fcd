// The reminder after the Profile Settings dialog's OK: the editor, when it
// shows, is told what the new profile allows.
#include <QDebug>

#include "AVBased/profile.h"
#include "BaseException.h"
#include "CAppSettings.h"
#include "MyMessageBox.h"
#include "VideoEditorDialog.h"
#include "messageutils.h"
#include "mymainwindow.h"

void MyMainWindow::CheckWhetherRemindUsers() {
    qDebug("%s", Q_FUNC_INFO);
    if (m_pEditorDialog == nullptr || !m_pEditorDialog->isVisible() || m_pProfile == nullptr) {
        return;
    }
    bool remux = false;
    TARVO_BOUNDARY_VOID([&] { remux = isRemuxProfile(m_pProfile); });
    if (remux) {
        MyMessageBox box(m_pEditorDialog);
        box.setWindowTitle(productTitle());
        box.setIcon(QMessageBox::Warning);
        box.setText(
            tr("The selected output format does not support editing function. Are you "
               "sure to choose this format? If yes, all the editing settings in this "
               "section will not take effect in the output video.",
               "所选输出格式不支持编辑功能。您确定要选择此格式吗？如果是，此部分的所有"
               "编辑设置都不会在输出视频中生效。"));
        box.exec();
        return;
    }
    // An output of sound alone carries no sound edits: the editor's audio
    // group is switched off.
    AVBased::IProfileFormat* format = m_pProfile->GetFormat();
    if (format != nullptr && format->GetStreamKind() == AVBased::PROFILE_STREAMS_AUDIO_ONLY) {
        m_pEditorDialog->UncheckAudioEditor(true);
    }
    ReadProfileSizeInfoForCrop();
}
