// The editor's Text Watermark page: the text watermark's switch, text,
// font, colour, size, style, transparency and position, each position and
// the transparency as a slider with a line edit kept in step. The page
// takes a task's values (SetTextWaterMark) and reads them back
// (GetTextWaterMark); the transparency field shows 0 to 100, the value
// stored is that times 2.5 (0 to 250). The output preview's drags reach the
// left and top through leftField()/topField()'s slider slots.
// GUI thread only.
#pragma once

#include <QWidget>

#include "WatermarkSettings.h"

class ColorListEditor;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QToolButton;
class SliderField;

class TextWatermarkPage : public QWidget {
    Q_OBJECT
public:
    // The size a task without one shows.
    static constexpr int kDefaultFontSize = 36;
    static constexpr int kMaximumFontSize = 1000;

    explicit TextWatermarkPage(QWidget* parent = nullptr);

    // The source picture's size: the position validators' ranges.
    void SetSourceSize(int width, int height);
    // Fills the page with a task's values; the position sliders range over
    // the source picture (width x height).
    void SetTextWaterMark(const TextWatermarkSettings& settings, int width, int height);
    TextWatermarkSettings GetTextWaterMark() const;

    SliderField* leftField() const { return m_pLeft; }
    SliderField* topField() const { return m_pTop; }

    void retranslateUi();

signals:
    void textWatermarkApplyToAll();
    // The check box turned the watermark on or off (the editor's marker).
    void enabledChanged(bool on);
    // Any value of the page changed.
    void settingsChanged();

private slots:
    void on_textWatermarkCheckBox_stateChanged(int state);
    void on_textWatermarkSizeComboBox_editTextChanged(const QString& text);

private:
    void build();

    QCheckBox* m_pCheck;
    QLabel* m_pTextLabel;
    QLineEdit* m_pText;
    QCheckBox* m_pStrikeout;
    QCheckBox* m_pUnderline;
    QLabel* m_pAlphaLabel;
    QLineEdit* m_pAlphaEdit;
    QSlider* m_pAlphaSlider;
    QLabel* m_pFontLabel;
    QFontComboBox* m_pFont;
    QLabel* m_pColorLabel;
    ColorListEditor* m_pColor;
    QLabel* m_pSizeLabel;
    QComboBox* m_pSize;
    QLabel* m_pStyleLabel;
    QComboBox* m_pStyle;
    QLabel* m_pLeftLabel;
    QLineEdit* m_pLeftEdit;
    QSlider* m_pLeftSlider;
    QLabel* m_pTopLabel;
    QLineEdit* m_pTopEdit;
    QSlider* m_pTopSlider;
    QToolButton* m_pApplyToAll;
    SliderField* m_pLeft;
    SliderField* m_pTop;
    SliderField* m_pAlpha;
};
