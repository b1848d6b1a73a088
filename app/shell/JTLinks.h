#pragma once

#include <QString>

// The maker's web addresses the program opens.
namespace JTLinks {
inline const QString kUserGuide = QStringLiteral("https://quenra.org/videoconverter/guide");
inline const QString kProductFAQ = QStringLiteral("https://quenra.org/videoconverter/faq");
inline const QString kSupport = QStringLiteral("https://quenra.org/videoconverter/support");
inline const QString kProductPage = QStringLiteral("https://quenra.org/videoconverter");
// Answers a small JSON object {"version": "x.y.z", "url": "..."}.
inline const QString kUpdateService = QStringLiteral("https://quenra.org/videoconverter/latest.json");
}
