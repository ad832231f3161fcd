#include "ImageWatermarkPage.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "CAppSettings.h"
#include "MyMessageBox.h"
#include "PageWidgets.h"
#include "SliderField.h"

using watermarkpage::named;

namespace {

enum Value { kLeft, kWidth, kTop, kHeight };
// Object names of the value rows, in Value order.
const char* const kRowNames[4] = {"Left", "Width", "Top", "Height"};

QByteArray rowName(const char* part, int row, const char* kind) {
    return QByteArray(part) + kRowNames[row] + kind;
}

}  // namespace

ImageWatermarkPage::ImageWatermarkPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("imageVideoWatermark"));
    build();
    m_pLeft = new SliderField(m_pSliders[kLeft], m_pEdits[kLeft], 0, this);
    m_pTop = new SliderField(m_pSliders[kTop], m_pEdits[kTop], 0, this);
    m_pWidth = new SliderField(m_pSliders[kWidth], m_pEdits[kWidth], kMinimumSize, this);
    m_pHeight = new SliderField(m_pSliders[kHeight], m_pEdits[kHeight], kMinimumSize, this);
    connect(m_pApplyToAll, &QToolButton::clicked, this,
            &ImageWatermarkPage::imgWatermarkApplyToAll);
    QMetaObject::connectSlotsByName(this);
    connect(m_pCheck, &QCheckBox::toggled, this, &ImageWatermarkPage::settingsChanged);
    connect(m_pPath, &QLineEdit::textChanged, this, &ImageWatermarkPage::settingsChanged);
    for (QLineEdit* edit : m_pEdits) {
        connect(edit, &QLineEdit::textChanged, this, &ImageWatermarkPage::settingsChanged);
    }
    retranslateUi();
    on_imgWatermarkEnableCheckBox_stateChanged(Qt::Unchecked);
}

void ImageWatermarkPage::build() {
    m_pCheck = named<QCheckBox>(this, "imgWatermarkEnableCheckBox");
    m_pCheck->setFocusPolicy(Qt::NoFocus);
    m_pPath = named<QLineEdit>(this, "imgWatermarkImgPathLineEdit");
    m_pPath->setReadOnly(true);
    m_pBrowse = named<QToolButton>(this, "imgWatermarkBrowseButton");
    m_pBrowse->setFocusPolicy(Qt::NoFocus);
    m_pApplyToAll = named<QToolButton>(this, "imgWatermarkApplyToAllButton");
    m_pApplyToAll->setFocusPolicy(Qt::NoFocus);
    auto* values = new QHBoxLayout;
    for (int column = 0; column < 2; ++column) {
        auto* grid = new QGridLayout;
        for (int i = 0; i < 2; ++i) {
            const int row = column + 2 * i;  // Left, Width in the first column
            m_pLabels[row] = named<QLabel>(this, rowName("imgWatermark", row, "Label").constData());
            m_pEdits[row] =
                named<QLineEdit>(this, rowName("imgWatermark", row, "LineEdit").constData());
            m_pSliders[row] =
                named<QSlider>(this, rowName("imgWatermark", row, "Slider").constData());
            watermarkpage::addSliderRow(grid, 2 * i, m_pLabels[row], m_pEdits[row],
                                        m_pSliders[row]);
        }
        values->addLayout(grid, 1);
    }
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pPath, 1);
    pathRow->addWidget(m_pBrowse);
    auto* left = new QVBoxLayout;
    left->addWidget(m_pCheck);
    left->addLayout(pathRow);
    left->addLayout(values);
    left->addStretch();
    auto* page = new QHBoxLayout(this);
    page->addLayout(left, 1);
    page->addWidget(m_pApplyToAll, 0, Qt::AlignBottom);
}

void ImageWatermarkPage::retranslateUi() {
    m_pCheck->setText(tr("Enable", "启用"));
    m_pBrowse->setText(tr("Browse", "浏览"));
    m_pLabels[kLeft]->setText(tr("Left:", "左："));
    m_pLabels[kWidth]->setText(tr("Width:", "宽："));
    m_pLabels[kTop]->setText(tr("Top:", "上："));
    m_pLabels[kHeight]->setText(tr("Height:", "高："));
    m_pApplyToAll->setToolTip(
        tr("Apply image/video watermark to all tasks", "将图片/视频水印应用到所有任务"));
}

void ImageWatermarkPage::SetSourceSize(int width, int height) {
    for (int row : {kLeft, kWidth}) {
        m_pEdits[row]->setValidator(new QIntValidator(0, width, m_pEdits[row]));
    }
    for (int row : {kTop, kHeight}) {
        m_pEdits[row]->setValidator(new QIntValidator(0, height, m_pEdits[row]));
    }
}

void ImageWatermarkPage::SetImgWatermark(const ImageWatermarkSettings& s, int width, int height) {
    qDebug("%s path = %s", Q_FUNC_INFO, qUtf8Printable(s.path));
    m_pSliders[kLeft]->setMaximum(width);
    m_pSliders[kWidth]->setMaximum(width);
    m_pSliders[kTop]->setMaximum(height);
    m_pSliders[kHeight]->setMaximum(height);
    m_pCheck->setChecked(s.enabled);
    on_imgWatermarkEnableCheckBox_stateChanged(s.enabled ? Qt::Checked : Qt::Unchecked);
    m_pPath->setText(s.path);
    logShownFileProblem();
    m_pLeft->set(s.left);
    m_pTop->set(s.top);
    m_pWidth->set(s.width);
    m_pHeight->set(s.height);
}

ImageWatermarkSettings ImageWatermarkPage::GetImgWatermark() const {
    ImageWatermarkSettings s;
    s.enabled = m_pCheck->isChecked();
    s.path = m_pPath->text();
    s.left = static_cast<int16_t>(m_pLeft->value());
    s.top = static_cast<int16_t>(m_pTop->value());
    s.width = static_cast<uint16_t>(m_pWidth->value());
    s.height = static_cast<uint16_t>(m_pHeight->value());
    return s;
}

void ImageWatermarkPage::on_imgWatermarkEnableCheckBox_stateChanged(int state) {
    const bool on = state != Qt::Unchecked;
    qDebug("%s state = %d", Q_FUNC_INFO, on ? 1 : 0);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pApplyToAll, m_pPath, m_pBrowse}) {
        w->setEnabled(on);
    }
    for (int row = 0; row < 4; ++row) {
        m_pLabels[row]->setEnabled(on);
        m_pEdits[row]->setEnabled(on);
        m_pSliders[row]->setEnabled(on);
    }
    emit enabledChanged(on);
}

QString ImageWatermarkPage::browseFolder() const {
    const QString taskFile = m_taskFile ? m_taskFile() : QString();
    return taskFile.isEmpty() ? m_strPicturesFolder : QFileInfo(taskFile).absolutePath();
}

void ImageWatermarkPage::on_imgWatermarkBrowseButton_clicked() {
    takeChosenFile(
        QFileDialog::getOpenFileName(this, tr("Open", "打开"), browseFolder(), QString()));
}

bool ImageWatermarkPage::takeChosenFile(const QString& name) {
    if (name.isEmpty()) {
        return false;
    }
    QString reason;
    if (!QFileInfo(name).isFile()) {
        reason = QStringLiteral("not a file");
    } else if (m_check) {
        reason = m_check(name);
    }
    if (reason.isEmpty()) {
        m_pPath->setText(QDir::toNativeSeparators(name));
        return true;
    }
    qWarning("image watermark %s refused: %s", qUtf8Printable(name), qUtf8Printable(reason));
    MyMessageBox box(this);
    box.setWindowTitle(QString::fromUtf8(g_appSettings.GetProductName().c_str()));
    box.setIcon(QMessageBox::Warning);
    box.setText(tr("The selected file is not a valid picture file, please choose another one.",
                   "所选文件不是有效的图片文件，请选择其他文件。"));
    box.setStandardButtons(QMessageBox::Ok);
    box.setWindowModality(Qt::WindowModal);
    box.exec();
    return false;
}

void ImageWatermarkPage::logShownFileProblem() const {
    const QString path = m_pPath->text();
    if (path.isEmpty() || !m_check) {
        return;
    }
    const QString reason =
        !QFileInfo(path).isFile() ? QStringLiteral("the file does not exist") : m_check(path);
    if (!reason.isEmpty()) {
        qWarning("image watermark %s cannot be drawn: %s", qUtf8Printable(path),
                 qUtf8Printable(reason));
    }
}
