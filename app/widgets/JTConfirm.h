#pragma once

#include <QString>

class QWidget;

// A question whose title says what it asks ("Stop converting?") and whose
// buttons name the two answers ("Stop and Remove", "Keep Converting")
// rather than "OK" and "Cancel". Modal; GUI thread.
class JTConfirm {
public:
    // True when the user chose `doIt`; Escape and closing choose `keep`.
    // The buttons are the box's Ok and Cancel, relabelled.
    static bool ask(QWidget* parent, const QString& title, const QString& text, const QString& doIt,
                    const QString& keep);
};
