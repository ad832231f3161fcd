/*
 * Declares the acceleration tests, whose slots share a temporary folder and the clip made in it.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QTemporaryDir>

class GpuOptionsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void switchesFollowTheProbe_data();
    void switchesFollowTheProbe();
    void switchesReachThePlayerAndTheConverter();

private:
    QTemporaryDir m_media;
    QString m_clip;
};
