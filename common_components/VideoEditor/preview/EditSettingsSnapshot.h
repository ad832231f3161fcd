// What the editor's preview pipeline reads of the edit settings, kept by the
// GUI thread and read by the player's thread: the GUI thread writes each
// change whole under the lock, the frame step copies everything once per
// frame, so a frame never sees half of a change.
#pragma once

#include <cstdint>
#include <mutex>

#include "AVBased/videodriver.h"
#include "CropGeometry.h"
#include "WatermarkSettings.h"

struct EditSnapshot {
    double sourceWidth = 0.0;
    double sourceHeight = 0.0;
    double pixelAspect = 1.0;   // the source pixels' shape, width to height
    CropGeometry::Box crop;     // source pixels
    bool stretch = false;       // output mode Stretch (else Fit)
    double outputAspect = 0.0;  // output height / width; 0: no video out
    bool subtitles = false;     // burn the loaded subtitle file in
    bool cropFrame = true;      // draw the crop frame on the left preview
    AVBased::ColorRGBA background;
    AVBased::ColorRGBA cropColor;
    // The two watermark pages' values and which watermark's box is marked
    // (its tab is current and it is on).
    ImageWatermarkSettings image;
    TextWatermarkSettings text;
    bool markText = false;
    bool markImage = false;
};

class EditSettingsSnapshot {
public:
    EditSnapshot get() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_values;
    }
    // Runs change on the values under the lock.
    template <class Change>
    void update(Change change) {
        std::lock_guard<std::mutex> lock(m_lock);
        change(m_values);
        ++m_version;
    }
    // Counts the updates: a picture drawn with one version shows every
    // change made up to it.
    uint64_t version() const {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_version;
    }

private:
    mutable std::mutex m_lock;
    EditSnapshot m_values;
    uint64_t m_version = 0;
};
