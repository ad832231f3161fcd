// AboutDialog: the "About US" window with the product's home-page and
// support links, its version, a legal warning and the configured legal
// notice; every address and text comes from the application configuration.
// A press on the window or Escape closes it. The form keeps its size.
//
// A Qt child of the main window, shown without being modal. GUI thread.
#pragma once

#include <QColor>
#include <memory>

#include "MyWidget.h"

class Ui_AboutDialogClass;

class AboutDialog : public MyWidget {
    Q_OBJECT
    // The colour of the home-page link; a skin's style sheet can set it.
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor)
public:
    explicit AboutDialog(QWidget* parent);
    ~AboutDialog() override;

    // The configured addresses, version and notice, and the title.
    void updateTexts();
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor& color);
    // The home-page link in the link colour.
    void applyLinkColor();

protected:
    // The window's drag handler takes presses before the window does; this
    // filter, installed after it, sees them first.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    // Escape: close().
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QColor m_linkColor;
    std::unique_ptr<Ui_AboutDialogClass> ui;
};
