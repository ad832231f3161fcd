// ProfilePopFrame: the pop button of the profile chooser. One push button
// showing the current profile's icon and name; a click asks the owner
// (popQuery) and then pops the chooser panel (ProfileListFrame) up under the
// button. A second click while the list is open closes it.
//
// Use:
//   popButton->setPopupWidget(panel);              // the one chooser panel
//   popButton->setCurrentProfile(icon, linkName);  // whenever it changes
//   connect(popButton, &ProfilePopFrame::popQuery, owner, ...);
// The owner's popQuery receiver runs before each pop-up: it marks the current
// profile in the node manager and may set allow to false to keep the list
// closed. The chosen profile arrives from the panel (selectLnkData).
//
// Ownership: the panel is not owned. GUI thread only.
#pragma once

#include <memory>

#include <QFrame>
#include <QIcon>
#include <QPointer>
#include <QString>

class QPushButton;

namespace Ui {
class ProfilePopFrame;
}

class ProfilePopFrame : public QFrame {
    Q_OBJECT
public:
    explicit ProfilePopFrame(QWidget* parent = nullptr);
    ~ProfilePopFrame() override;

    // The ProfileListFrame to pop up; not owned.
    void setPopupWidget(QWidget* popup) { m_popup = popup; }
    QWidget* popupWidget() const { return m_popup; }
    // The button shows icon and name (a library name in the interface
    // language); the name is kept across language changes.
    void setCurrentProfile(QIcon icon, QString name);
    // The button's text.
    QString text() const;
    QPushButton* button() const;

signals:
    // Emitted on each click with allow true; a receiver may clear it.
    void popQuery(bool& allow);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    // Boundary: failures (no pop-up widget: ERR_BAD_POINTER) are recorded in
    // the calling thread's error object; nothing is shown.
    void on_btnPopup_clicked();

private:
    std::unique_ptr<Ui::ProfilePopFrame> ui;
    QPointer<QWidget> m_popup;
    QString m_profileName;
};
