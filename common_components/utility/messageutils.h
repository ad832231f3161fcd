// The program's modal message box and its two support variants.
//
// GUI thread only (they run QMessageBox::exec). Each returns the standard
// button that closed the box. Nothing is thrown.
#pragma once

#include <QMessageBox>
#include <QString>

// The configured product name as window titles show it (through the
// locale's codec).
QString productTitle();

namespace Tarvo {
namespace Utililty_Qt {

// A parentless modal box: title (the product name when title is empty),
// text, buttons, the detailed text only when it is not empty, the icon.
int notifyUser(const QString& text, const QString& detailedText,
               QMessageBox::StandardButtons buttons, QMessageBox::Icon icon, const QString& title);

}  // namespace Utililty_Qt
}  // namespace Tarvo

// The support address the configuration names; empty when it names none.
QString supportAddress();
// "Please contact <address> for help." with the address as a mail link;
// empty when the configuration names no support address.
QString supportContactSentence();

// notifyUser with the text followed by a line asking the user to write to the
// support address (an empty link when the configuration names none).
int supportContactText(const QString& text, const QString& detailedText,
                       QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                       const QString& title);

// The per-user data folder (the run log, the crash report and the other
// files a support request attaches) as the boxes link it: target is its
// "file:///" address, shown the folder as written in the box.
struct DataFolderLink {
    QString target;
    QString shown;
};
DataFolderLink dataFolderLink();

// notifyUser with the text followed by two numbered lines: the support
// address (an empty link when the configuration names none) and the
// per-user data folder whose files the user should attach.
int fatalErrorText(const QString& text, const QString& detailedText,
                   QMessageBox::StandardButtons buttons, QMessageBox::Icon icon,
                   const QString& title);
