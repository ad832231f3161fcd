// A stand-in for the computer's optical drives: the drives a test lays out
// (a "mounted disc" is any folder), and a record of every mount and eject
// asked of them. Installed with setOpticalDriveProvider while it lives.
// Header only, for suites that link the utility library.
#pragma once

#include <QList>
#include <QStringList>

#include "opticaldrives.h"

class FakeOpticalDrives : public IOpticalDriveProvider {
public:
    FakeOpticalDrives() { setOpticalDriveProvider(this); }
    ~FakeOpticalDrives() override { setOpticalDriveProvider(nullptr); }
    FakeOpticalDrives(const FakeOpticalDrives&) = delete;
    FakeOpticalDrives& operator=(const FakeOpticalDrives&) = delete;

    // A drive whose disc is mounted at mountPoint (empty: not mounted),
    // or, with hasDisc false, an empty drive.
    void add(const QString& device, const QString& mountPoint, const QString& label,
             bool hasDisc = true) {
        OpticalDrive drive;
        drive.device = device;
        drive.mountPoint = mountPoint;
        drive.label = label;
        drive.hasDisc = hasDisc;
        m_drives.append(drive);
    }
    void clear() { m_drives.clear(); }
    // Where mountDisc puts the disc of a drive that is not mounted; empty
    // makes the mount fail with mountError.
    QString mountTarget;
    QString mountError = QStringLiteral("not authorised");
    // What the next ejects answer; Ejected also takes the disc out.
    EjectResult ejectAnswer{EjectStatus::Ejected, QString()};

    QStringList ejected;  // the devices asked to eject, in order
    QStringList mounted;  // the devices asked to mount, in order

    QList<OpticalDrive> drives() override { return m_drives; }

    QString mountDisc(const QString& device, QString* error) override {
        mounted.append(device);
        for (OpticalDrive& drive : m_drives) {
            if (drive.device != device) {
                continue;
            }
            if (!drive.mountPoint.isEmpty()) {
                return drive.mountPoint;
            }
            if (!mountTarget.isEmpty()) {
                drive.mountPoint = mountTarget;
                return mountTarget;
            }
        }
        if (error != nullptr) {
            *error = mountError;
        }
        return QString();
    }

    EjectResult eject(const QString& device) override {
        ejected.append(device);
        if (ejectAnswer.status == EjectStatus::Ejected) {
            for (OpticalDrive& drive : m_drives) {
                if (drive.device == device) {
                    drive.hasDisc = false;
                    drive.mountPoint.clear();
                    drive.label.clear();
                }
            }
        }
        return ejectAnswer;
    }

private:
    QList<OpticalDrive> m_drives;
};
