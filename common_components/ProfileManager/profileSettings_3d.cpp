// The 3D page of the Profile Settings dialog: the anaglyph type, the
// side-by-side and top-and-bottom layouts, the depth, the left/right switch
// and the picture of the chosen mode.
#include <QComboBox>
#include <QRadioButton>
#include <climits>

#include "AVBased/profile.h"
#include "profileOptionNames.h"
#include "profileSettings.h"
#include "profileValueText.h"
#include "ui_profileSettings.h"

namespace {

// Codes kept in PROFILE_OPTION_3D_MODE. The first two go with the anaglyph frame; the last two go
// with the layout frame, where PROFILE_OPTION_3D_FULL separates half pictures (0) from full ones.
// apply3D writes 0 when neither part of the page yields a mode.
enum Mode3D { kRedBlue = 1, kRedGreen = 2, kSideBySide = 3, kTopBottom = 4 };

}  // namespace

bool frmProfileSettings::fill3DEditors(AVBased::IProfile* profile) {
    AVBased::IProfileOptions* options = profile->GetOptions();
    if (options == nullptr) {
        return false;
    }
    fillCombo(profile->Get3DModeChoices(), ui->cmb3DType,
              QString::fromUtf8(options->GetString(AVBased::PROFILE_OPTION_3D_MODE)), fc3DMode);
    const int mode = options->GetInt(AVBased::PROFILE_OPTION_3D_MODE);
    const int full = options->GetInt(AVBased::PROFILE_OPTION_3D_FULL);
    // A mode outside 1 to 4 leaves both frames enabled or disabled as they were, and no layout
    // button is changed.
    if (mode == kRedBlue || mode == kRedGreen) {
        ui->frameAnaglyph->setEnabled(true);
        ui->frameSidebySide->setEnabled(false);
    } else if (mode == kSideBySide || mode == kTopBottom) {
        ui->frameAnaglyph->setEnabled(false);
        ui->frameSidebySide->setEnabled(true);
    }
    if (mode == kSideBySide) {
        (full == 0 ? ui->rbtnSSHW : ui->rbtnSSF)->setChecked(true);
    } else if (mode == kTopBottom) {
        (full == 0 ? ui->rbtnTBHH : ui->rbtnTBF)->setChecked(true);
    }
    ui->sld3DDepth->setValue(options->GetInt(AVBased::PROFILE_OPTION_3D_DEPTH));
    ui->cbSwitchLeftRight->setChecked(options->GetInt(AVBased::PROFILE_OPTION_3D_SWITCH) != 0);
    // Must follow fillCombo: its index change can show a half picture through
    // on_cmb3DType_currentIndexChanged, and only this call takes full into account.
    showModePicture(mode, full);
    return true;
}

// Needs a profile that has an options object; applySteps checks this before it calls.
void frmProfileSettings::apply3D(AVBased::IProfile* profile) {
    AVBased::IProfileOptions* options = profile->GetOptions();
    int mode = 0;
    int full = 0;
    // isEnabled() is also false when a parent widget is disabled. Then, or with no item selected,
    // the layout buttons decide. A mode taken from the list is written with full 0.
    if (ui->cmb3DType->isEnabled() && ui->cmb3DType->currentIndex() >= 0) {
        // The item's own mode: the list may also offer the layouts.
        mode = optionNameTable().mode3DNames.valueOf(ui->cmb3DType->currentText());
        // INT_MAX means the name table does not know the text, which is then read as a plain
        // number: "3" gives kSideBySide, a text that is no number gives 0.
        if (mode == INT_MAX) {
            mode = ui->cmb3DType->currentText().toInt();
        }
    } else if (ui->frameSidebySide->isEnabled()) {
        if (ui->rbtnSSHW->isChecked()) {
            mode = kSideBySide;
        } else if (ui->rbtnSSF->isChecked()) {
            mode = kSideBySide;
            full = 1;
        } else if (ui->rbtnTBHH->isChecked()) {
            mode = kTopBottom;
        } else if (ui->rbtnTBF->isChecked()) {
            mode = kTopBottom;
            full = 1;
        }
    }
    options->SetInt(AVBased::PROFILE_OPTION_3D_DEPTH, ui->sld3DDepth->value());
    options->SetInt(AVBased::PROFILE_OPTION_3D_SWITCH, ui->cbSwitchLeftRight->isChecked() ? 1 : 0);
    options->SetInt(AVBased::PROFILE_OPTION_3D_MODE, mode);
    options->SetInt(AVBased::PROFILE_OPTION_3D_FULL, full);
}

void frmProfileSettings::setIconNameList(const QString& names) {
    m_modePictures.clear();
    // Empty names are kept because pictures are addressed by position: "a||c" puts c at index 2,
    // and index 1 holds a null pixmap that showPicture passes over.
    for (const QString& path : names.split(QLatin1Char('|'), Qt::KeepEmptyParts)) {
        m_modePictures.append(QPixmap(path));
    }
}

void frmProfileSettings::showPicture(int index) {
    if (index >= 0 && index < m_modePictures.size() && !m_modePictures[index].isNull()) {
        ui->lb3Dpixmap->setPixmap(m_modePictures[index]);
    }
}

void frmProfileSettings::showModePicture(int mode, int full) {
    showPicture(modePictureIndex(mode, full));
}

void frmProfileSettings::on_cmb3DType_currentIndexChanged(int index) {
    // Item n of the list shows the picture of its mode with half pictures.
    static const int kPictureOfItem[] = {0, 1, 2, 4};
    // Item 3 shows picture 4, for example. Pictures 3 and 5, the full layouts, are reached through
    // the radio buttons.
    if (index >= 0 && index < 4) {
        showPicture(kPictureOfItem[index]);
    }
}

void frmProfileSettings::slt_rbtn3Dclicked() {
    const QObject* button = sender();
    if (button == ui->rbtnSSHW) {
        showPicture(2);
    } else if (button == ui->rbtnSSF) {
        showPicture(3);
    } else if (button == ui->rbtnTBHH) {
        showPicture(4);
    } else if (button == ui->rbtnTBF) {
        showPicture(5);
    }
}

void frmProfileSettings::on_sld3DDepth_valueChanged(int value) {
    ui->lbDepthValue->setText(QString::number(value));
}
