// StreamSelection: the streams of one movie sorted by kind. Each list holds
// positions in that movie's stream table, in table order. A copy has its own
// lists. Plain value, not thread-safe.
#pragma once

#include <QList>

class StreamSelection {
public:
    void AddAudioStreamIndex(int position) { m_audio.append(position); }
    void AddVideoStreamIndex(int position) { m_video.append(position); }
    void AddSubtitleStreamIndex(int position) { m_subtitle.append(position); }

    // The i-th entry; -1 when i is not below the count.
    int GetAudioStreamIndex(int i) const { return entry(m_audio, i); }
    int GetVideoStreamIndex(int i) const { return entry(m_video, i); }
    int GetSubtitleStreamIndex(int i) const { return entry(m_subtitle, i); }

    int GetAudioStreamCount() const { return m_audio.size(); }
    int GetVideoStreamCount() const { return m_video.size(); }
    int GetSubtitleStreamCount() const { return m_subtitle.size(); }

private:
    static int entry(const QList<int>& list, int i) {
        return i >= 0 && i < list.size() ? list.at(i) : -1;
    }

    QList<int> m_audio;
    QList<int> m_video;
    QList<int> m_subtitle;
};
