#include "OptionDialog.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextCodec>

#include <algorithm>

#include "CAppSettings.h"
#include "messageutils.h"
#include "CSkinManager.h"
#include "MyMessageBox.h"
#include "foldertests.h"
#include "sysutils_env.h"
#include "ui_OptionDialog.h"

namespace {

constexpr int kMaxProcesses = 4;
constexpr int kDefaultSnapFormat = 2;
constexpr int kBrandWithoutLink = 0;
constexpr int kNvidiaBrand = 2;
constexpr int kFormWidth = 785;
constexpr int kFormHeight = 400;

// Snapshot format code of each list entry (JPG, PNG, TIFF, BMP).
constexpr int kFormatOfEntry[] = {2, 1, 0, 3};
// List entry of each format code (TIFF, PNG, JPG, BMP).
constexpr int kEntryOfFormat[] = {2, 1, 0, 3};
constexpr int kFormatCount = 4;

}  // namespace

OptionDialog::OptionDialog(QWidget* parent)
    : MyWidget(parent, Qt::WindowFlags(MyWidget::kStandardFlags)), ui(new Ui_MyOptionDialogClass) {
    setObjectName(QStringLiteral("optionDialog"));
    ui->setupUi(contentWidget());
    setDialogMode(true);
    setFixedSizeWindow(true);

    ui->listWidget->setCurrentRow(PAGE_GENERAL);
    ui->stackedWidget->setCurrentIndex(PAGE_GENERAL);
    ui->listWidget->setMovement(QListView::Static);
    ui->listWidget->setSpacing(0);
    ui->listWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The form's size; the title bar comes on top.
    contentWidget()->setMinimumSize(kFormWidth, kFormHeight);

    updateLearnMoreLink();
    connect(ui->listWidget, &QListWidget::currentItemChanged, this, &OptionDialog::changePage);

    m_pOkButton = new QPushButton(ui->buttonBox);
    m_pCancelButton = new QPushButton(ui->buttonBox);
    m_pOkButton->setObjectName(QStringLiteral("okButton"));
    m_pCancelButton->setObjectName(QStringLiteral("cancelButton"));
    m_pOkButton->setDefault(true);
    m_pCancelButton->setAutoDefault(false);
    ui->buttonBox->clear();
    ui->buttonBox->addButton(m_pOkButton, QDialogButtonBox::AcceptRole);
    ui->buttonBox->addButton(m_pCancelButton, QDialogButtonBox::RejectRole);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &OptionDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &OptionDialog::reject);

    ui->renameRadioButton->setChecked(true);
    ui->formatComboBox->clear();
    for (const char* format : {"JPG", "PNG", "TIFF", "BMP"}) {
        ui->formatComboBox->addItem(QString::fromLatin1(format));
    }
    ui->formatComboBox->setCurrentIndex(0);
    ui->savetoLineEdit->setReadOnly(true);

    m_nNameFileMode = NAME_RENAME;
    m_nSnapFormat = kDefaultSnapFormat;
    m_nUpdateMode = 2;
    m_nUpdateDays = 7;
    m_nCPUCount = static_cast<unsigned>(processorCount());
    ui->rbtnUpdateDay->setChecked(true);
    ui->spbDays->setValue(m_nUpdateDays);

    for (int i = 1; i <= processorCount(); ++i) {
        ui->cboxCustomCores->addItem(QString::number(i));
    }
    ui->cboxMaxProcesses->clear();
    for (int i = 1; i <= kMaxProcesses; ++i) {
        ui->cboxMaxProcesses->addItem(QString::number(i));
    }
    ui->cboxMaxProcesses->setCurrentIndex(kMaxProcesses - 1);
    ui->rbAllCores->setChecked(true);
    ui->cboxCustomCores->setCurrentIndex(processorCount() - 1);
    ui->cboxCustomCores->setEnabled(false);

    QMetaObject::connectSlotsByName(this);
    retranslate();
    setStyleSheet(CSkinManager::instance()->GetStyleSheet(QStringLiteral("option.css")));
}

OptionDialog::~OptionDialog() {
    delete ui;
    ui = nullptr;
}

int OptionDialog::processorCount() {
    return std::max(1, TarvoBased::get_cpu_count());
}

void OptionDialog::retranslate() {
    setWindowTitle(tr("Options", "选项"));
    m_pOkButton->setText(tr("OK", "确定"));
    m_pCancelButton->setText(tr("Cancel", "取消"));
    ui->rbAllCores->setToolTip(tr("Offers the highest conversion speed", "提供最快的转换速度"));
    ui->rbLeastCores->setToolTip(tr("The least resources", "占用最少的资源"));
}

void OptionDialog::updateLearnMoreLink() {
    const int brand = g_appSettings.GetBrandKind();
    if (brand == kBrandWithoutLink) {
        ui->labelLearnMore->hide();
        return;
    }
    const QString page = brand == kNvidiaBrand
                             ? QStringLiteral("/support/nvidia-cuda-acceleration.html")
                             : QStringLiteral("/cuda.html");
    const QString home = QString::fromStdString(g_appSettings.GetHomePageURL());
    // The link's text is the same in every interface language. Without a
    // home page there is nothing to open: a click does nothing.
    ui->labelLearnMore->setText(
        QStringLiteral("<a href=\"%1\">Learn more ...</a>").arg((home + page).toHtmlEscaped()));
    ui->labelLearnMore->setOpenExternalLinks(!home.isEmpty());
}

void OptionDialog::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange && ui != nullptr) {
        // The form's retranslation gives the list and combo entries their
        // texts again but keeps the selections; the link, which the form's
        // text of the label would replace, is made again.
        ui->retranslateUi(contentWidget());
        retranslate();
        updateLearnMoreLink();
    }
    QWidget::changeEvent(event);
}

// ---- Values ------------------------------------------------------------------

int OptionDialog::getNameFileMode() const {
    if (ui->overWriteRadioButton->isChecked()) {
        return NAME_OVERWRITE;
    }
    if (ui->skipRadioButton->isChecked()) {
        return NAME_SKIP;
    }
    return NAME_RENAME;
}

void OptionDialog::setNameFileMode(int mode) {
    switch (mode) {
        case NAME_RENAME:
            ui->renameRadioButton->setChecked(true);
            break;
        case NAME_OVERWRITE:
            ui->overWriteRadioButton->setChecked(true);
            break;
        case NAME_SKIP:
            ui->skipRadioButton->setChecked(true);
            break;
        default:
            break;
    }
}

int OptionDialog::getSnapFormat() {
    const int entry = ui->formatComboBox->currentIndex();
    m_nSnapFormat = entry >= 0 && entry < kFormatCount ? kFormatOfEntry[entry] : kDefaultSnapFormat;
    return m_nSnapFormat;
}

void OptionDialog::setSnapFormat(int format) {
    m_nSnapFormat = format;
    if (format >= 0 && format < kFormatCount) {
        ui->formatComboBox->setCurrentIndex(kEntryOfFormat[format]);
    }
}

QString OptionDialog::getSnapSavePath() const {
    return ui->savetoLineEdit->text();
}

void OptionDialog::setSnapSavePath(const QString& path) {
    m_strSnapSavePath = path;
    ui->savetoLineEdit->setText(path);
}

bool OptionDialog::getSnapDeinterlace() const {
    return ui->cbSnapShotDeinterlace->isChecked();
}

void OptionDialog::setSnapDeinterlace(bool on) {
    m_bSnapDeinterlace = on;
    ui->cbSnapShotDeinterlace->setChecked(on);
}

void OptionDialog::getUpdateActMode(int* mode, int* days) const {
    if (mode != nullptr) {
        if (ui->rbtnAutoUpdate->isChecked()) {
            *mode = 0;
        } else if (ui->rbtnManualUpdate->isChecked()) {
            *mode = 1;
        } else if (ui->rbtnUpdateDay->isChecked()) {
            *mode = 2;
        }
    }
    if (days != nullptr) {
        *days = ui->spbDays->value();
    }
}

void OptionDialog::setUpdateActMode(const int* mode, int days) {
    if (mode != nullptr) {
        switch (*mode) {
            case 0:
                ui->rbtnAutoUpdate->setChecked(true);
                ui->spbDays->setEnabled(false);
                break;
            case 1:
                ui->rbtnManualUpdate->setChecked(true);
                ui->spbDays->setEnabled(false);
                break;
            case 2:
                ui->rbtnUpdateDay->setChecked(true);
                ui->spbDays->setEnabled(true);
                break;
            default:
                break;
        }
    }
    ui->spbDays->setValue(days);
}

void OptionDialog::getCPUUseMode(int* mode, unsigned* count) {
    if (ui->rbLeastCores->isChecked()) {
        m_nCPUUseMode = 1;
        m_nCPUCount = 1;
    } else if (ui->rbCustomCores->isChecked()) {
        m_nCPUUseMode = 2;
        m_nCPUCount = static_cast<unsigned>(std::max(0, ui->cboxCustomCores->currentIndex()) + 1);
    } else {
        m_nCPUUseMode = 0;
        m_nCPUCount = static_cast<unsigned>(processorCount());
    }
    if (mode != nullptr) {
        *mode = m_nCPUUseMode;
    }
    if (count != nullptr) {
        *count = m_nCPUCount;
    }
}

void OptionDialog::setCPUUseMode(int mode, int count) {
    m_nCPUUseMode = mode;
    m_nCPUCount = static_cast<unsigned>(std::max(count, 0));
    const int all = processorCount();
    switch (mode) {
        case 1:
            ui->rbLeastCores->click();
            ui->cboxCustomCores->setCurrentIndex(all - 1);
            break;
        case 2:
            ui->rbCustomCores->click();
            // A stored count the list does not hold would leave no entry
            // selected and read back as 0 cores.
            ui->cboxCustomCores->setCurrentIndex(std::clamp(count, 1, all) - 1);
            break;
        case 0:
            ui->rbAllCores->click();
            ui->cboxCustomCores->setCurrentIndex(all - 1);
            break;
        default:
            ui->rbAllCores->click();
            break;
    }
}

int OptionDialog::getProcessCount() {
    m_nProcessCount = std::max(0, ui->cboxMaxProcesses->currentIndex()) + 1;
    return m_nProcessCount;
}

void OptionDialog::setProcessCount(int count) {
    m_nProcessCount = count;
    ui->cboxMaxProcesses->setCurrentIndex(std::clamp(count, 1, kMaxProcesses) - 1);
}

// ---- Pages and groups ------------------------------------------------------------

void OptionDialog::removePage(QWidget* page) {
    const int index = ui->stackedWidget->indexOf(page);
    if (index < 0) {
        return;
    }
    if (QListWidgetItem* row = ui->listWidget->item(index)) {
        row->setHidden(true);
    }
    page->hide();
}

void OptionDialog::RemoveDecoderPage() {
    removePage(ui->decoderWidget);
}

void OptionDialog::RemoveSnapshotPage() {
    removePage(ui->ThumbnailWidget);
}

void OptionDialog::RemoveConversionPage() {
    removePage(ui->ConvertWidget);
}

void OptionDialog::setCurrentPage(int page) {
    switch (page) {
        case PAGE_SNAPSHOT:
        case PAGE_ACCELERATION:
        case PAGE_CONVERSION:
            ui->listWidget->setCurrentRow(page);
            break;
        default:
            ui->listWidget->setCurrentRow(PAGE_GENERAL);
            break;
    }
}

void OptionDialog::setStackIndex(int index) {
    ui->stackedWidget->setCurrentIndex(index);
}

void OptionDialog::setUpdateSettingVisible(bool visible, bool enabled) {
    ui->gbUpdateSetting->setVisible(visible);
    ui->gbUpdateSetting->setEnabled(enabled);
}

void OptionDialog::setProcessGroupVisible(bool visible) {
    ui->gboxProcess->setVisible(visible);
}

void OptionDialog::setCPUGroupVisible(bool visible) {
    ui->gboxCPU->setVisible(visible);
    if (!visible) {
        const QRect cpu = ui->gboxCPU->geometry();
        const QRect process = ui->gboxProcess->geometry();
        ui->gboxProcess->setGeometry(process.x(), cpu.y(), process.width(), process.height());
    }
}

bool OptionDialog::isWritableFolder(const QString& folder) {
    return QFileInfo(folder).isDir() && isDirWritable(folder, false);
}

void OptionDialog::changePage(QListWidgetItem* current, QListWidgetItem* previous) {
    QListWidgetItem* shown = current != nullptr ? current : previous;
    if (shown != nullptr) {
        ui->stackedWidget->setCurrentIndex(ui->listWidget->row(shown));
    }
}

// ---- Opening, Cancel, OK ------------------------------------------------------------

void OptionDialog::saveCurrentOptions() {
    m_nNameFileMode = getNameFileMode();
    getUpdateActMode(&m_nUpdateMode, &m_nUpdateDays);
    // Cancel puts the deinterlace box back too.
    m_bSnapDeinterlace = getSnapDeinterlace();

    ui->cbGPUDecode->setChecked(g_appSettings.IsGPUDecodeEnabled());
    ui->cbGPUEncode->setChecked(g_appSettings.IsGPUEncodeEnabled());
    bool first = false;
    bool second = false;
    bool third = false;
    g_appSettings.GetGPUSupport(first, second, third);
    if (!first && !second && !third) {
        ui->cbGPUDecode->setEnabled(false);
        ui->cbGPUEncode->setEnabled(false);
    } else {
        ui->cbGPUDecode->setEnabled(!second);
        ui->cbGPUEncode->setEnabled(true);
    }
}

void OptionDialog::restoreCurrentOptions() {
    setNameFileMode(m_nNameFileMode);
    setSnapFormat(m_nSnapFormat);
    ui->savetoLineEdit->setText(m_strSnapSavePath);
    ui->cbSnapShotDeinterlace->setChecked(m_bSnapDeinterlace);
    setUpdateActMode(&m_nUpdateMode, m_nUpdateDays);
    setCPUUseMode(m_nCPUUseMode, static_cast<int>(m_nCPUCount));
    ui->cboxMaxProcesses->setCurrentIndex(std::clamp(m_nProcessCount, 1, kMaxProcesses) - 1);
}

void OptionDialog::accept() {
    m_strSnapSavePath = ui->savetoLineEdit->text();
    m_bSnapDeinterlace = getSnapDeinterlace();
    g_appSettings.SetGPUDecodeEnabled(ui->cbGPUDecode->isChecked() && ui->cbGPUDecode->isEnabled());
    g_appSettings.SetGPUEncodeEnabled(ui->cbGPUEncode->isChecked() && ui->cbGPUEncode->isEnabled());
    MyWidget::accept();
}

// ---- Snapshot folder --------------------------------------------------------------

void OptionDialog::showFolderMessage(const QString& text) {
    MyMessageBox box(this);
    box.setWindowTitle(productTitle());
    box.setText(text);
    box.exec();
}

bool OptionDialog::takeChosenSnapFolder(const QString& folder) {
    if (folder.isEmpty()) {
        return false;
    }
    if (!ensureDirectory(folder, true)) {
        showFolderMessage(tr("Output directory is unavailable, please select another folder.",
                             "输出目录不可用，请选择其他文件夹。"));
        return false;
    }
    if (!isDirWritable(folder, false)) {
        showFolderMessage(tr("Output directory is unwritable, please select another folder.",
                             "输出目录不可写，请选择其他文件夹。"));
        return false;
    }
    ui->savetoLineEdit->setText(QDir::toNativeSeparators(folder));
    return true;
}

void OptionDialog::on_browseButton_clicked() {
    const QString folder =
        QFileDialog::getExistingDirectory(this, tr("Snap Output Directory", "截图输出目录"),
                                          ui->savetoLineEdit->text(), QFileDialog::ShowDirsOnly);
    takeChosenSnapFolder(folder);
}

void OptionDialog::on_rbtnAutoUpdate_clicked(bool) {
    ui->spbDays->setEnabled(false);
}

void OptionDialog::on_rbtnManualUpdate_clicked(bool) {
    ui->spbDays->setEnabled(false);
}

void OptionDialog::on_rbtnUpdateDay_clicked(bool) {
    ui->spbDays->setEnabled(true);
}

void OptionDialog::on_rbAllCores_clicked(bool) {
    ui->cboxCustomCores->setEnabled(false);
}

void OptionDialog::on_rbLeastCores_clicked(bool) {
    ui->cboxCustomCores->setEnabled(false);
}

void OptionDialog::on_rbCustomCores_clicked(bool) {
    ui->cboxCustomCores->setEnabled(true);
}
