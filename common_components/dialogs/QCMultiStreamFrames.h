// The rows of the multi-stream dialog, one per per-stream record of a task
// (QCMultiStreamInfo): QCMultiStreamFrameVideo, QCMultiStreamFrameAudio and
// QCMultiStreamFrameSubtitle. A row shows its stream (kind, codec, language,
// size or channels), whether it goes into the output (audio and subtitles;
// a video stream always does), whether it is copied or re-encoded, and the
// output settings the profile offers for re-encoding it.
//
// A row is made without parent and handed to a QCVLayoutWidget, which owns
// it. It keeps the record it shows (not owned) and changes it only in
// SaveStreamInfo. SetStreamInfo needs a manager bound to a profile. GUI
// thread only.
#pragma once

#include <QFrame>
#include <memory>

class QCMultiStreamInfo;
class QCMultiStreamManager;
class Ui_QCMultiStreamFrameAudio;
class Ui_QCMultiStreamFrameSubtitle;
class Ui_QCMultiStreamFrameVideo;

class QCMultiStreamFrameVideo : public QFrame {
    Q_OBJECT
public:
    explicit QCMultiStreamFrameVideo(QWidget* parent = nullptr);
    ~QCMultiStreamFrameVideo() override;

    // Shows info with the choices of manager's profile; nothing without a
    // record, a manager or a bound profile.
    void SetStreamInfo(QCMultiStreamInfo* info, QCMultiStreamManager* manager);
    // The row's settings into its record; the record is enabled.
    void SaveStreamInfo();

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_cbVideoEncode_clicked(bool checked);

private:
    void showStreamName();

    std::unique_ptr<Ui_QCMultiStreamFrameVideo> ui;
    QCMultiStreamInfo* m_pInfo = nullptr;
};

class QCMultiStreamFrameAudio : public QFrame {
    Q_OBJECT
public:
    explicit QCMultiStreamFrameAudio(QWidget* parent = nullptr);
    ~QCMultiStreamFrameAudio() override;

    void SetStreamInfo(QCMultiStreamInfo* info, QCMultiStreamManager* manager);
    void SaveStreamInfo();
    // Checks or unchecks "Check" as a click would, without saving.
    void SetStreamChecked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_cbAudioEnable_clicked(bool checked);
    void on_cbAudioEncode_clicked(bool checked);

private:
    void showStreamName();

    std::unique_ptr<Ui_QCMultiStreamFrameAudio> ui;
    QCMultiStreamInfo* m_pInfo = nullptr;
};

class QCMultiStreamFrameSubtitle : public QFrame {
    Q_OBJECT
public:
    explicit QCMultiStreamFrameSubtitle(QWidget* parent = nullptr);
    ~QCMultiStreamFrameSubtitle() override;

    // The codec box is not filled from the profile.
    void SetStreamInfo(QCMultiStreamInfo* info, QCMultiStreamManager* manager);
    void SaveStreamInfo();
    void SetStreamChecked(bool checked);

protected:
    void changeEvent(QEvent* event) override;

private slots:
    void on_cbSubtitleEnable_clicked(bool checked);
    void on_cbSubtitleEncode_clicked(bool checked);

private:
    void showStreamName();
    void fillCodecBox();

    std::unique_ptr<Ui_QCMultiStreamFrameSubtitle> ui;
    QCMultiStreamInfo* m_pInfo = nullptr;
};
