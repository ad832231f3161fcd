// The form's texts, translated in the context "MyVideoEditorDialogClass".
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include "ImageWatermarkPage.h"
#include "MyVideoEditorDialogClass.h"
#include "TextWatermarkPage.h"

namespace {

// Replaces the whole list, so a second pass over the same box does not append: without the clear,
// a list of 2 entries would hold 4 after one language change. Clearing drops the selection, and a
// QComboBox without a placeholder text then selects entry 0 as the new items arrive. Handlers of
// its index signals can run during both steps, and a selection such as entry 2 survives only if
// the caller reads it before and sets it again afterwards.
void fill(QComboBox* box, const QStringList& items) {
    box->clear();
    box->addItems(items);
}

}  // namespace

// Every widget pointer is used without a check, so the previews, the bar, all pages and the tabs
// must be built before this runs. Besides captions it writes start values into fields that change
// at run time: the time texts, the crop edits, the output size and the combo lists. A caller that
// retranslates a form in use has to write those again, since a start field of 00:01:00:000 reads
// 00:00:00:000 after the call.
void MyVideoEditorDialogClass::retranslateUi(QWidget* form) {
    // In each translate call the third argument is the disambiguation. It is never displayed, but
    // it belongs to the key under which a translation is looked up, as do the context and the
    // English text, so editing one of them can detach an existing translation. When no translation
    // is found, the English text is shown. The window title itself is visible only while the form
    // is a window of its own.
    form->setWindowTitle(QCoreApplication::translate("MyVideoEditorDialogClass", "Form", "窗体"));
    originalLabel->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Original Preview", "原始预览"));
    outputLabel->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Output Preview", "输出预览"));

    playButton->setToolTip(QCoreApplication::translate("MyVideoEditorDialogClass", "Play", "播放"));
    pauseButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Pause", "暂停"));
    stopButton->setToolTip(QCoreApplication::translate("MyVideoEditorDialogClass", "Stop", "停止"));
    btnPreFrame->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Previous Frame", "上一帧"));
    btnNextFrame->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Next Frame", "下一帧"));
    trimStartButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Set Start Point", "设置起点"));
    trimEndButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Set End Point", "设置终点"));
    // Translated once and used for the tooltip, the status tip and the "What's This" help, so the
    // three cannot drift apart. The vertical flip below works the same way.
    const QString horizontally =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Flip Horizontally", "水平翻转");
    mirrowButton->setToolTip(horizontally);
    mirrowButton->setStatusTip(horizontally);
    mirrowButton->setWhatsThis(horizontally);
    const QString vertically =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Flip Vertically", "垂直翻转");
    verReverseButton->setToolTip(vertically);
    verReverseButton->setStatusTip(vertically);
    verReverseButton->setWhatsThis(vertically);
    // The source text holds a degree sign, which translate() reads as UTF-8, so this file has to
    // stay saved and compiled as UTF-8 or the lookup misses and the tooltip shows wrong
    // characters.
    turnLeftButton->setToolTip(QCoreApplication::translate(
        "MyVideoEditorDialogClass", "rotate 90° counter-clockwise", "逆时针旋转90°"));
    turnRightButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "rotate clockwise", "顺时针旋转"));
    mainResetButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Reset", "重置"));
    // Digits and symbols that read the same in every language are plain literals and stay out of
    // the translation files. This one stands until a real time is written over it.
    playTimeLabel->setText(QStringLiteral("00:00:00/00:00:00"));
    effectVolumeLabel->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Volume:", "音量："));
    // Only the label is written here; the slider keeps its value. With the slider at 40 the label
    // still reads 100% until it is set again.
    effectVolumePercentLabel->setText(QStringLiteral("100%"));
    effectVolumeSlider->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Volume", "音量"));

    // The watermark pages own their widgets and texts, so the call is passed on to them; the lines
    // after it set only their tab titles.
    textWatermarkPage->retranslateUi();
    imageWatermarkPage->retranslateUi();
    // Titles are assigned by index, so the tabs must have been added in the order of the Page
    // enum: PAGE_EFFECT is 4 and names the fifth tab. QTabWidget ignores an index it does not
    // have, so a tab added after this call would stay without its title and nothing would report
    // it.
    tabWidget->setTabText(PAGE_TRIM,
                          QCoreApplication::translate("MyVideoEditorDialogClass", "Trim", "剪切"));
    tabWidget->setTabText(PAGE_CROP,
                          QCoreApplication::translate("MyVideoEditorDialogClass", "Crop", "裁剪"));
    tabWidget->setTabText(
        PAGE_TEXT_WATERMARK,
        QCoreApplication::translate("MyVideoEditorDialogClass", "Text Watermark", "文字水印"));
    tabWidget->setTabText(PAGE_IMAGE_WATERMARK,
                          QCoreApplication::translate("MyVideoEditorDialogClass",
                                                      "Image/Video Watermark", "图片/视频水印"));
    tabWidget->setTabText(
        PAGE_EFFECT, QCoreApplication::translate("MyVideoEditorDialogClass", "Effect", "效果"));
    tabWidget->setTabText(PAGE_AUDIO, QCoreApplication::translate("MyVideoEditorDialogClass",
                                                                  "Audio Editor", "音频编辑"));
    tabWidget->setTabText(
        PAGE_SUBTITLE, QCoreApplication::translate("MyVideoEditorDialogClass", "Subtitle", "字幕"));

    // Trim.
    trimStartLabel->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Start:", "开始："));
    // The start, end and length fields share this zero pattern with a last group of three digits.
    // QLineEdit::setText emits textChanged but not textEdited, so handlers of the former also run
    // for this reset.
    trimStartLineEdit->setText(QStringLiteral("00:00:00:000"));
    // The local has the same name as the method called with it. This compiles as intended because
    // a call through a widget pointer looks the name up in the widget's class.
    const QString setText = QCoreApplication::translate("MyVideoEditorDialogClass", "Set", "设置");
    const QString resetTrim =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Reset Trim", "重置剪切");
    trimStartSetButton->setText(setText);
    trimStartSetButton->setToolTip(resetTrim);
    trimEndLabel->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "End:", "结束："));
    trimEndLineEdit->setText(QStringLiteral("00:00:00:000"));
    trimEndSetButton->setText(setText);
    trimEndSetButton->setToolTip(resetTrim);
    trimLengthLabel->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Length:", "长度："));
    trimLengthShowLabel->setText(QStringLiteral("00:00:00:000"));
    trimResetButton->setText(QString());
    trimResetButton->setToolTip(resetTrim);

    // Crop.
    SimplelbLift->setText(QCoreApplication::translate("MyVideoEditorDialogClass", "Left:", "左："));
    SimplelbTop->setText(QCoreApplication::translate("MyVideoEditorDialogClass", "Top:", "上："));
    SimplelbCropSize->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Crop Size:", "裁剪尺寸："));
    lbx->setText(QStringLiteral("X"));
    SimpleslbOutputMode->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "OutPut Mode:", "输出模式："));
    // One list serves the simple and the expert page, so index 0 means Fit and index 1 means
    // Stretch in both boxes. The entry texts change with the language; code that compares or
    // stores a mode should therefore rely on the index, and a new mode belongs at the end to keep
    // the existing indexes.
    const QStringList modes = {
        QCoreApplication::translate("MyVideoEditorDialogClass", "Fit", "适应"),
        QCoreApplication::translate("MyVideoEditorDialogClass", "Stretch", "拉伸")};
    fill(SimplescBOutputMode, modes);
    fill(OutputModecomboBox, modes);
    OperationsetGroup->setTitle(
        QCoreApplication::translate("MyVideoEditorDialogClass", " Operation Set ", " 操作设置 "));
    // The blanks around this title and the one above are part of the lookup key as well as of the
    // display. Trimming them here without changing the translation files would lose the translated
    // titles.
    OutputSetGroup->setTitle(
        QCoreApplication::translate("MyVideoEditorDialogClass", " Output Set ", " 输出设置 "));
    LocktextLable->setText(QCoreApplication::translate("MyVideoEditorDialogClass", "Text", "文本"));
    operatiomratiolable->setText(QCoreApplication::translate(
        "MyVideoEditorDialogClass", "Display aspect ratio:", "显示宽高比："));
    // Only the first entry is translated; the ratios are the same in every language. Indexes run
    // from 0 to 6, with 16:9 at index 2, and refilling the box puts it back on Original.
    fill(RatioComboBox,
         {QCoreApplication::translate("MyVideoEditorDialogClass", "Original", "原始"),
          QStringLiteral("16:10"), QStringLiteral("16:9"), QStringLiteral("5:4"),
          QStringLiteral("4:3"), QStringLiteral("3:2"), QStringLiteral("2:1")});
    // The expert page uses fixed one-letter captions, unlike the translated words of the simple
    // page, so they need no entry in the translation files.
    cropLeftLabel->setText(QStringLiteral("L:"));
    cropWidthLabel->setText(QStringLiteral("W:"));
    cropTopLabel->setText(QStringLiteral("T:"));
    cropHeightLabel->setText(QStringLiteral("H:"));
    // These are text fields beside their sliders, so the zero is written as a string. The sliders
    // are not moved here, and the pairs agree only once the values have been filled in.
    for (QLineEdit* edit :
         {cropLeftLineEdit, cropWidthLineEdit, cropTopLineEdit, cropHeightLineEdit}) {
        edit->setText(QStringLiteral("0"));
    }
    outputsize->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Output Size :", "输出尺寸："));
    Resolutionlable->setText(QStringLiteral("0*0"));
    outputmode->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Output Mode :", "输出模式："));
    outputstate->setText(QCoreApplication::translate("MyVideoEditorDialogClass",
                                                     "Display Aspect Ratio:", "显示宽高比："));
    Resolutionratiolable->setText(QStringLiteral("1:1"));
    cropResetButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Reset Crop", "重置裁剪"));

    // Effect.
    gBEffectSelect->setTitle(
        QCoreApplication::translate("MyVideoEditorDialogClass", " Effect ", " 效果 "));
    gBEffectParmSet->setTitle(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Parm set", "参数设置"));
    btn3DType->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "3D Effect", "3D效果"));
    cmb3DType->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "3D Effect Type", "3D效果类型"));
    // None comes first, so a freshly filled box starts with no 3D effect chosen. Red/Blue is index
    // 1 and Red/Green index 2, whatever the language.
    fill(cmb3DType,
         {QCoreApplication::translate("MyVideoEditorDialogClass", "None", "无"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Red/Blue", "红/蓝"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Red/Green", "红/绿")});
    btn3DDepth->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "3D Depth", "3D深度"));
    slder3DDepth->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Set 3D Depth", "设置3D深度"));
    // The tooltip only describes the limits; nothing here sets them on the spin box or its slider.
    // Whoever changes the range 20-100 or the default 80 has to change this text and its
    // translations too.
    spB3DDepth->setToolTip(QCoreApplication::translate(
        "MyVideoEditorDialogClass",
        "Specified numeric value range: 20-100. The default value is 80.",
        "指定数值范围：20-100。默认值为80。"));
    btnEffect->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Other Effect", "其他效果"));
    effectComboBox->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Effect Type", "效果类型"));
    // Seven entries with indexes 0 to 6, again with None first. Inserting an entry in the middle
    // shifts the index of those after it: one placed before Gray would move Gray from 3 to 4.
    fill(effectComboBox,
         {QCoreApplication::translate("MyVideoEditorDialogClass", "None", "无"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Simple Gauss Blur",
                                      "简单高斯模糊"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Simple Laplacian Sharpen",
                                      "简单拉普拉斯锐化"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Gray", "灰度"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Flip Color", "颜色翻转"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Invert", "反色"),
          QCoreApplication::translate("MyVideoEditorDialogClass", "Aged Film", "老电影")});
    effectDeinteraceCheckBox->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Deinterlacing", "去隔行"));
    // The slider and the spin box adjust the same value and share one tooltip, while the button
    // gets the shorter name of the setting. Contrast and saturation follow the same pattern.
    const QString setBrightness =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Set Brightness", "设置亮度");
    btnBrightness->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Brightness", "亮度"));
    effectBrightnessSlider->setToolTip(setBrightness);
    effectBrightnessSpinBox->setToolTip(setBrightness);
    const QString setContrast =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Set Contrast", "设置对比度");
    btnContrast->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Contrast", "对比度"));
    effectContrastSlider->setToolTip(setContrast);
    effectContrastSpinBox->setToolTip(setContrast);
    const QString setSaturation =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Set Saturation", "设置饱和度");
    btnSaturation->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Saturation", "饱和度"));
    effectSaturationSlider->setToolTip(setSaturation);
    effectSaturationSpinBox->setToolTip(setSaturation);
    // Nine labels form three scales of -100, 0 and 100. Their numbers do not run in one direction:
    // 22, 23, 24 are low, middle, high, but 25, 26, 27 are high, middle, low, and so are 28, 29,
    // 30. That is why the groups are listed by hand. The labels are text only and do not limit any
    // slider.
    for (QLabel* low : {label_22, label_27, label_30}) {
        low->setText(QStringLiteral("-100"));
    }
    for (QLabel* middle : {label_23, label_26, label_29}) {
        middle->setText(QStringLiteral("0"));
    }
    for (QLabel* high : {label_24, label_25, label_28}) {
        high->setText(QStringLiteral("100"));
    }
    // The double blank before "to" belongs to the lookup key, so it can only be changed together
    // with the translation files.
    effectApplyToAllButton->setToolTip(QCoreApplication::translate(
        "MyVideoEditorDialogClass", "Apply effect  to all tasks", "将效果应用到所有任务"));
    effectResetButton->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Reset Effect", "重置效果"));

    // Audio.
    AudioEditorGroupBox->setTitle(
        QCoreApplication::translate("MyVideoEditorDialogClass", " Enable  ", " 启用  "));
    rbtAudioReplace->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Audio Replace ", "替换音频 "));
    // Also used for the subtitle page's button further down, so it has to stay in the scope of the
    // whole method.
    const QString browse =
        QCoreApplication::translate("MyVideoEditorDialogClass", "Browse", "浏览");
    audioReplaceBrowseButton->setText(browse);
    audioReplaceLoopCheckBox->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Loop", "循环"));
    rbtAudioRemove->setText(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Audio Remove", "移除音频"));
    gBAudioFade->setTitle(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Audio Fade", "音频淡入淡出"));
    btnFadeIn->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Fade In", "淡入"));
    btnFadeOut->setToolTip(
        QCoreApplication::translate("MyVideoEditorDialogClass", "Fade Out", "淡出"));
    label->setText(QStringLiteral("( s )"));
    label_2->setText(QStringLiteral("( s )"));

    // Subtitle.
    cbSubTitle->setText(QCoreApplication::translate("MyVideoEditorDialogClass", "Enable", "启用"));
    // The extensions are only display text. A change in the accepted subtitle types has to be made
    // both here and where files are chosen.
    label_3->setText(QCoreApplication::translate("MyVideoEditorDialogClass",
                                                 "Load subtitle file (*.srt, *.ass, *.ssa)",
                                                 "载入字幕文件（*.srt、*.ass、*.ssa）"));
    btnBrowseSubtitleFiles->setText(browse);

    btnOK->setText(QCoreApplication::translate("MyVideoEditorDialogClass", "OK", "确定"));
    btnCancel->setText(QCoreApplication::translate("MyVideoEditorDialogClass", "Cancel", "取消"));
}
