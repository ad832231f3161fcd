// ProfileListFrame: the profile chooser panel. Categories on the left,
// the profiles of the hovered category (or the search hits, or every
// profile in one-level mode) on the right, and a tool bar with Customize,
// Request, Show all, View mode, the search result text and a search box.
//
// There is one panel in the program. It lives in the Profile Manager's
// dialog (embedded: only the View mode button, clicks choose nothing) and is
// borrowed by the pop buttons (ProfilePopFrame) as a pop-up: popupAt shows it
// in its own pop-up window under the button with the full tool bar; a click
// on a profile there marks it current and emits selectLnkData. The receiver
// closes the pop-up with popupReset and applies the profile. A click outside
// closes the pop-up by itself; the panel then stays in pop-up mode and the
// next popupAt shows it again.
//
// Use:
//   auto* panel = new ProfileListFrame(parent);
//   panel->setNodeManager(manager);   // once, after the library is loaded
//   popButton->setPopupWidget(panel);
//   connect(panel, &ProfileListFrame::selectLnkData, receiver, ...);
// Before each pop-up the owner marks its current profile
// (ProfileNodeManager::setCurrentProfile) so its row shows the selection
// picture.
//
// Hovering drives the lists: moving over a category shows its profiles at
// once, moving over a profile highlights it. The view settings "ViewMode"
// and "ShowMode" of the manager's ProfileConfig are read at binding and
// written when the buttons change; saving them to "profile.cfg" is the
// owner's business (ProfileConfig::saveViewConfig).
//
// Ownership: the node manager is not owned; when it is destroyed first the
// panel's lists become empty. The pop-up window (POPControl) is created
// without a parent and deleted with the panel. After a pop-up the panel stays
// a hidden child of that window until a layout of its owner takes it back, so
// the owner deletes the panel itself rather than relying on a parent.
// GUI thread only.
#pragma once

#include <memory>

#include <QFrame>
#include <QModelIndex>
#include <QPointer>

#include "profile_data.h"

class POPControl;
class ProfileCatNode;
class ProfileListItemDelegate;
class ProfileListModel;
class ProfileLnkNode;
class ProfileNodeManager;

namespace Ui {
class ProfileListFrame;
}

class ProfileListFrame : public QFrame {
    Q_OBJECT
public:
    explicit ProfileListFrame(QWidget* parent = nullptr);
    ~ProfileListFrame() override;

    // Binds the lists to manager's nodes and restores the view mode and the
    // show-all switch from its view settings. Call once.
    void setNodeManager(ProfileNodeManager* manager);
    ProfileNodeManager* nodeManager() const { return m_manager; }

    // One-level: every shown profile in one list, no category list.
    void setViewMode(bool oneLevel);
    // Checks the View mode button and applies the mode.
    void setViewModeChecked(bool checked);
    bool isOneLevel() const { return m_oneLevel; }

    // Enters (shows the full tool bar, moves into the pop-up window) or
    // leaves pop-up mode.
    void setBeInPop(bool on);
    bool isInPop() const { return m_inPop; }
    // Pops the panel up under anchor; when the click that closed the pop-up
    // last fell on anchor, only clears that mark (so a second click on the
    // pop button closes the list).
    void popupAt(QWidget* anchor);
    // Closes the pop-up and leaves pop-up mode (pop-up mode only).
    void popupReset();
    // The pop-up window the panel is shown in.
    POPControl* popupControl() const;

signals:
    // A profile was clicked in pop-up mode. The record belongs to the node
    // manager's link list.
    void selectLnkData(LnkData& link);

public slots:
    // Searches the library (the hits replace the profile list); also fed by
    // the panel's own search box.
    void setSearchText(QString text);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_btnViewMode_toggled(bool checked);
    void on_btnShowAll_toggled(bool checked);
    void MgrDataChange(TUpdateFlag flags);
    void _catSelectActiveIndex(QModelIndex index);
    void on_catlistview_mouseMoveIndex(QModelIndex index);
    void on_lnklistview_mouseMoveIndex(QModelIndex index);
    void catlistview_currentChanged(QModelIndex current, QModelIndex previous);
    void on_lnklistview_clicked(QModelIndex index);
    // The node manager is going away: the lists become empty.
    void unbindNodeManager();

private:
    void showPopupTools(bool on);
    void resetViews();

    std::unique_ptr<Ui::ProfileListFrame> ui;
    ProfileNodeManager* m_manager = nullptr;
    ProfileCatNode* m_catNode = nullptr;
    ProfileLnkNode* m_lnkNode = nullptr;
    bool m_inPop = false;
    bool m_oneLevel = false;
    QPointer<POPControl> m_popup;
    ProfileListModel* m_lnkModel = nullptr;
    ProfileListModel* m_catModel = nullptr;
    ProfileListItemDelegate* m_catDelegate = nullptr;
    ProfileListItemDelegate* m_lnkDelegate = nullptr;
};
