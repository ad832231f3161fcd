#include "TextWatermarkPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

#include "ColorListEditor.h"
#include "PageWidgets.h"
#include "SliderField.h"

using watermarkpage::named;

namespace {

const char* const kSizes[] = {"6",  "7",  "8",  "9",  "10", "11", "12", "14", "16", "18",
                              "20", "22", "26", "28", "32", "36", "48", "56", "72"};
constexpr int kAlphaSteps = 100;
constexpr double kAlphaPerStep = 2.5;

}  // namespace

TextWatermarkPage::TextWatermarkPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("textWatermark"));
    build();
    m_pLeft = new SliderField(m_pLeftSlider, m_pLeftEdit, 0, this);
    m_pTop = new SliderField(m_pTopSlider, m_pTopEdit, 0, this);
    m_pAlpha = new SliderField(m_pAlphaSlider, m_pAlphaEdit, 0, this);
    m_pAlphaSlider->setMaximum(kAlphaSteps);
    m_pAlphaEdit->setValidator(new QIntValidator(0, kAlphaSteps, m_pAlphaEdit));
    m_pSize->setValidator(new QIntValidator(0, kMaximumFontSize, m_pSize));
    connect(m_pApplyToAll, &QToolButton::clicked, this,
            &TextWatermarkPage::textWatermarkApplyToAll);
    QMetaObject::connectSlotsByName(this);
    for (QCheckBox* box : {m_pCheck, m_pStrikeout, m_pUnderline}) {
        connect(box, &QCheckBox::toggled, this, &TextWatermarkPage::settingsChanged);
    }
    for (QLineEdit* edit : {m_pText, m_pAlphaEdit, m_pLeftEdit, m_pTopEdit}) {
        connect(edit, &QLineEdit::textChanged, this, &TextWatermarkPage::settingsChanged);
    }
    for (QComboBox* box :
         {static_cast<QComboBox*>(m_pFont), static_cast<QComboBox*>(m_pColor), m_pSize, m_pStyle}) {
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &TextWatermarkPage::settingsChanged);
    }
    connect(m_pSize, &QComboBox::editTextChanged, this, &TextWatermarkPage::settingsChanged);
    retranslateUi();
    on_textWatermarkCheckBox_stateChanged(Qt::Unchecked);
}

void TextWatermarkPage::build() {
    m_pCheck = named<QCheckBox>(this, "textWatermarkCheckBox");
    m_pCheck->setFocusPolicy(Qt::NoFocus);
    m_pTextLabel = named<QLabel>(this, "textWatermarkTextlabel");
    m_pText = named<QLineEdit>(this, "textWatermarkTextLineEdit");
    m_pStrikeout = named<QCheckBox>(this, "textWatermarkStrikeoutCheckBox");
    m_pUnderline = named<QCheckBox>(this, "textWatermarkUnderlineCheckBox");
    m_pAlphaLabel = named<QLabel>(this, "textWatermarkAlphaLabel");
    m_pAlphaLabel->setLayoutDirection(Qt::RightToLeft);
    m_pAlphaEdit = named<QLineEdit>(this, "textWatermarkAlphaLineEdit");
    m_pAlphaEdit->setLayoutDirection(Qt::RightToLeft);
    m_pAlphaEdit->setMaxLength(3);
    m_pAlphaSlider = named<QSlider>(this, "textWatermarkAlphaSlider");
    m_pFontLabel = named<QLabel>(this, "textWatermarkFontLabel");
    m_pFont = named<QFontComboBox>(this, "textWatermarkFontComboBox");
    m_pFont->setEditable(false);
    m_pFont->setCurrentFont(QFont(QStringLiteral("Times New Roman"), 14));
    m_pColorLabel = named<QLabel>(this, "textWatermarkColorLabel");
    m_pColor = named<ColorListEditor>(this, "textWatermarkColorComboBox");
    m_pSizeLabel = named<QLabel>(this, "textWatermarkSizeLabel");
    m_pSize = named<QComboBox>(this, "textWatermarkSizeComboBox");
    m_pSize->setEditable(true);
    m_pStyleLabel = named<QLabel>(this, "textWatermarkStyleLabel");
    m_pStyle = named<QComboBox>(this, "textWatermarkStyleComboBox");
    m_pLeftLabel = named<QLabel>(this, "textWatermarkLeftLabel");
    m_pLeftEdit = named<QLineEdit>(this, "textWatermarkLeftLineEdit");
    m_pLeftSlider = named<QSlider>(this, "textWatermarkLeftSlider");
    m_pTopLabel = named<QLabel>(this, "textWatermarkTopLabel");
    m_pTopEdit = named<QLineEdit>(this, "textWatermarkTopLineEdit");
    m_pTopSlider = named<QSlider>(this, "textWatermarkTopSlider");
    m_pApplyToAll = named<QToolButton>(this, "textWatermarkApplyToAllButton");

    // First column: switch, text, strike-out/underline beside transparency.
    auto* first = new QVBoxLayout;
    first->addWidget(m_pCheck);
    auto* textRow = new QHBoxLayout;
    textRow->addWidget(m_pTextLabel);
    textRow->addWidget(m_pText);
    first->addLayout(textRow);
    auto* styleGrid = new QGridLayout;
    styleGrid->addWidget(m_pStrikeout, 0, 0);
    styleGrid->addWidget(m_pUnderline, 1, 0);
    styleGrid->addWidget(m_pAlphaLabel, 0, 1);
    styleGrid->addWidget(m_pAlphaEdit, 0, 2);
    m_pAlphaSlider->setOrientation(Qt::Horizontal);
    styleGrid->addWidget(m_pAlphaSlider, 1, 1, 1, 2);
    first->addLayout(styleGrid);
    first->addStretch();
    // Second: font, colour, size and style.
    auto* second = new QGridLayout;
    const QList<QPair<QLabel*, QWidget*>> rows = {{m_pFontLabel, m_pFont},
                                                  {m_pColorLabel, m_pColor},
                                                  {m_pSizeLabel, m_pSize},
                                                  {m_pStyleLabel, m_pStyle}};
    for (int i = 0; i < rows.size(); ++i) {
        second->addWidget(rows[i].first, i, 0);
        second->addWidget(rows[i].second, i, 1);
    }
    second->setRowStretch(rows.size(), 1);
    // Third: left and top, each with its slider.
    auto* third = new QGridLayout;
    watermarkpage::addSliderRow(third, 0, m_pLeftLabel, m_pLeftEdit, m_pLeftSlider);
    watermarkpage::addSliderRow(third, 2, m_pTopLabel, m_pTopEdit, m_pTopSlider);
    third->setRowStretch(4, 1);
    auto* columns = new QHBoxLayout(this);
    columns->addLayout(first, 1);
    columns->addLayout(second, 1);
    columns->addLayout(third, 1);
    columns->addWidget(m_pApplyToAll, 0, Qt::AlignBottom);
}

void TextWatermarkPage::retranslateUi() {
    m_pCheck->setText(tr("Enable", "启用"));
    m_pTextLabel->setText(tr("Text:", "文字："));
    m_pStrikeout->setText(tr("Strikeout", "删除线"));
    m_pUnderline->setText(tr("Underline", "下划线"));
    m_pAlphaLabel->setText(tr("Transparence:", "透明度："));
    m_pFontLabel->setText(tr("Font:", "字体："));
    m_pColorLabel->setText(tr("Color:", "颜色："));
    m_pSizeLabel->setText(tr("Size:", "大小："));
    m_pStyleLabel->setText(tr("Style:", "样式："));
    m_pLeftLabel->setText(tr("Left:", "左："));
    m_pTopLabel->setText(tr("Top:", "上："));
    m_pApplyToAll->setToolTip(tr("Apply text watermark to all tasks", "将文字水印应用到所有任务"));
    // Refilled whole, keeping the choices.
    const QString size = m_pSize->currentText();
    const int style = m_pStyle->currentIndex();
    m_pSize->clear();
    for (const char* item : kSizes) {
        m_pSize->addItem(QString::fromLatin1(item));
    }
    const int sizeIndex =
        m_pSize->findText(size.isEmpty() ? QString::number(kDefaultFontSize) : size);
    m_pSize->setCurrentIndex(sizeIndex);
    if (sizeIndex < 0) {
        m_pSize->setEditText(size);
    }
    m_pStyle->clear();
    m_pStyle->addItems({tr("Regular", "常规"), tr("Italic", "斜体"), tr("Bold", "粗体"),
                        tr("Bold Italic", "粗斜体")});
    m_pStyle->setCurrentIndex(qMax(style, 0));
}

void TextWatermarkPage::SetSourceSize(int width, int height) {
    m_pLeftEdit->setValidator(new QIntValidator(0, width, m_pLeftEdit));
    m_pTopEdit->setValidator(new QIntValidator(0, height, m_pTopEdit));
}

void TextWatermarkPage::SetTextWaterMark(const TextWatermarkSettings& s, int width, int height) {
    qDebug("%s", Q_FUNC_INFO);
    m_pLeftSlider->setMaximum(width);
    m_pTopSlider->setMaximum(height);
    m_pCheck->setChecked(s.enabled);
    on_textWatermarkCheckBox_stateChanged(s.enabled ? Qt::Checked : Qt::Unchecked);
    m_pText->setText(s.text);
    m_pLeft->set(s.left);
    m_pTop->set(s.top);
    m_pAlphaSlider->setValue(
        qBound(0, static_cast<int>(std::lround(s.alpha / kAlphaPerStep)), kAlphaSteps));
    m_pAlphaEdit->setText(QString::number(m_pAlphaSlider->value()));
    const int size = s.fontSize < 1 ? kDefaultFontSize : s.fontSize;
    m_pSize->setCurrentIndex(m_pSize->findText(QString::number(size), Qt::MatchFixedString));
    m_pColor->setColor(QColor(s.red, s.green, s.blue, 255));
    m_pFont->setCurrentFont(QFont(s.fontFamily));
    const bool italic = s.italic != 0;
    const bool bold = s.bold != 0;
    m_pStyle->setCurrentIndex(italic && bold ? 3 : italic ? 1 : bold ? 2 : 0);
    m_pUnderline->setChecked(s.underline != 0);
    m_pStrikeout->setChecked(s.strikeout != 0);
}

TextWatermarkSettings TextWatermarkPage::GetTextWaterMark() const {
    TextWatermarkSettings s;
    s.enabled = m_pCheck->isChecked();
    s.text = m_pText->text();
    s.left = static_cast<int16_t>(m_pLeft->value());
    s.top = static_cast<int16_t>(m_pTop->value());
    s.fontSize = m_pSize->currentText().toInt();
    const QColor color = m_pColor->color();
    s.red = color.red();
    s.green = color.green();
    s.blue = color.blue();
    s.alpha = static_cast<int>(m_pAlphaEdit->text().toInt() * kAlphaPerStep);
    s.fontFamily = m_pFont->currentFont().family();
    const int style = qMax(m_pStyle->currentIndex(), 0);
    if (style <= 3) {
        s.italic = (style == 1 || style == 3) ? 1 : 0;
        s.bold = (style == 2 || style == 3) ? 1 : 0;
    }
    s.underline = m_pUnderline->isChecked() ? 1 : 0;
    s.strikeout = m_pStrikeout->isChecked() ? 1 : 0;
    return s;
}

void TextWatermarkPage::on_textWatermarkCheckBox_stateChanged(int state) {
    const bool on = state != Qt::Unchecked;
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_pFont,      m_pFontLabel,   m_pColor,      m_pColorLabel, m_pSize,      m_pSizeLabel,
             m_pStyle,     m_pStyleLabel,  m_pApplyToAll, m_pText,       m_pTextLabel, m_pUnderline,
             m_pStrikeout, m_pLeftSlider,  m_pLeftEdit,   m_pLeftLabel,  m_pTopSlider, m_pTopEdit,
             m_pTopLabel,  m_pAlphaSlider, m_pAlphaEdit,  m_pAlphaLabel}) {
        w->setEnabled(on);
    }
    emit enabledChanged(on);
}

void TextWatermarkPage::on_textWatermarkSizeComboBox_editTextChanged(const QString& text) {
    if (text.toInt() <= 0) {
        m_pSize->setEditText(QStringLiteral("0"));
    }
}
