#pragma once

#include "JTMedia.h"

// A media item over one input file.
class JTVideo : public JTMedia {
    Q_OBJECT
public:
    // Opens the file (blocking; call off the GUI thread for long lists).
    // `preset` (borrowed, may be null) is copied when the file opened.
    JTVideo(const QString& path, const ASFormatDescription* preset);
    bool isDVDTitle() const override { return false; }

protected:
    ASTranscodingSource* openSource() const override;
    bool canReopen() const override { return isValid() && !m_path.isEmpty(); }
};
