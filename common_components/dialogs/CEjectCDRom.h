// CEjectCDRom: ejects the disc of an optical drive through the process's
// drive provider (opticaldrives.h), and, as a dialog, lists the programs
// that keep files of the drive open so that the user may end them all and
// eject ("Kill All And Eject").
//
// The main window makes one for the moment of an eject command and calls
// ejectDrive without showing it; nothing in the program shows the list.
// GUI thread.
#pragma once

#include <QMap>
#include <QStringList>
#include <memory>

#include "MyWidget.h"
#include "opticaldrives.h"

class Ui_CEjectCDRom;

class CEjectCDRom : public MyWidget {
    Q_OBJECT
public:
    explicit CEjectCDRom(QWidget* parent);
    ~CEjectCDRom() override;

    // Ejects the disc of the drive whose root holds path (a drive entry or
    // any path on the disc); NoDrive when no drive with a disc holds it.
    // The result says why a refused eject failed.
    EjectResult ejectDrive(QString path);
    // The message that tells the user why the disc of device stayed in.
    static QString failureText(const EjectResult& result, const QString& device);

    // Lists the programs that use drive (a root); when there are any they
    // are shown and the dialog runs modally: Cancel gives false, "Kill All
    // And Eject" ends them all and gives true. True at once when none.
    bool prepareEject(QString drive);
    // The programs (other than this one) whose open files, working folder
    // or root lie under drive.
    void listProcesses(QString drive);
    void showProcessList();
    void killAllProcesses();
    void killProcess(QString id);
    void killProcessesByName(QString name);
    QStringList getProcessIds() const { return m_processIds; }
    QStringList getProcessNames() const { return m_processNames; }
    // True when every character is a digit (also for "").
    static bool isNumber(QString text);

private:
    std::unique_ptr<Ui_CEjectCDRom> ui;
    QStringList m_processIds;
    QStringList m_processNames;
    QMap<QString, QString> m_processMap;
};
