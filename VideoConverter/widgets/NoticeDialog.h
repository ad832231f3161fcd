// NoticeDialog: a frameless modal notice that shows a longer plain or rich
// text with an OK button and a "Don't show this message again." box, and
// remembers for its own lifetime whether the user ticked it. Keeping that
// choice beyond the object is the owner's business. GUI thread only.
#pragma once

#include <memory>

#include "MyWidget.h"

namespace Ui {
class NoticeDialogClass;
}

class NoticeDialog : public MyWidget {
    Q_OBJECT

public:
    explicit NoticeDialog(QWidget* parent);
    ~NoticeDialog() override;

    // format 0: plain or rich as Qt decides; 1: HTML whose links open in the
    // system's browser; any other value only clears the text.
    void setText(const QString& text, int format);
    // Adds text at the end of what is shown; formats as for setText.
    void appendText(const QString& text, int format);
    // Runs the notice modally while it is still wanted and answers its
    // result; otherwise answers 0 without showing anything.
    int execIfShown();
    bool isShowAgain() const { return m_bShowAgain; }
    void retranslate();

private slots:
    void on_okButton_clicked(bool checked);

private:
    void allowLinks();

    std::unique_ptr<Ui::NoticeDialogClass> ui;
    bool m_bShowAgain;
};
