// AutoSplitBox: asks, before a conversion for a device whose memory cards
// take at most 4 GB per file, whether each output is cut into files of a
// maximum size, and which size in gigabytes. "Don't show this again" is kept
// in the per-user settings (group "CustomBox", "ShowAutoSplitAgain"), and so
// are the answer and size given with it, which later batches reuse while
// the box stays hidden.
//
// One box per question, on the caller's stack. GUI thread.
#pragma once

#include <memory>

#include "MyWidget.h"

class Ui_AutosplitboxClass;

class AutoSplitBox : public MyWidget {
    Q_OBJECT
public:
    explicit AutoSplitBox(QWidget* parent);
    ~AutoSplitBox() override;

    // The information text in the box's rich-text template, with the font
    // size and line height in pixels (both grown on dense screens).
    void setInfoText(const QString& text, int lineHeight, int fontSize);

    // Whether the question is asked (true until "Don't show this again").
    bool isShowAgain() const;
    void setShowAgain(bool show);
    // The answer and size last given with "Don't show this again" checked
    // (not accepted and 2 GB before any).
    bool rememberedAnswer() const;
    double rememberedSize() const;

signals:
    void updatesplitSize(double size);

protected:
    void changeEvent(QEvent* event) override;
    // Grows the window so the information text shows whole, whatever font
    // stands in for the one the text asks for.
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private slots:
    void on_cbShowAgain_stateChanged(int state);
    void on_spBoxAutoSplit_valueChanged(double value);

private:
    std::unique_ptr<Ui_AutosplitboxClass> ui;
};
