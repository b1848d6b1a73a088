#pragma once

// Input file extensions the engine accepts, without the dot, each array ended
// by a null entry. The application builds its open-dialog filters and its
// drag-and-drop checks from them.
extern const char* const gASSupportVideoFormat[];    // 46 extensions
extern const char* const gASSupportAudioFormat[];    // 17 extensions
extern const char* const gASSupportSubtitleFormat[]; // 2 extensions
