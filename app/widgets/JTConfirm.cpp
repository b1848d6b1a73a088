/*
 * Shows a modal question whose Ok and Cancel buttons carry the caller's two answers. Cancel is the
 * default, so Enter keeps the current course. Returns whether Ok was chosen.
 */
#include "JTConfirm.h"

#include <QAbstractButton>
#include <QMessageBox>

bool JTConfirm::ask(QWidget* parent, const QString& title, const QString& text, const QString& doIt,
                    const QString& keep)
{
    QMessageBox box(QMessageBox::Question, title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.button(QMessageBox::Ok)->setText(doIt);
    box.button(QMessageBox::Cancel)->setText(keep);
    box.setDefaultButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}
