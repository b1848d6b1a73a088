/*
 * Implements the Trim tab, which edits the start and end of the trim range as six integer fields
 * (hours, minutes and seconds for each end) and shows the trimmed length. Editing any field calls
 * applyFields, which turns both times into ticks, clamps them and writes them to the cut model.
 * reload then writes the model's values back into the fields, so the user sees any clamping.
 * Finally trimChanged tells the host to move the strip's handles.
 */
#include "ASTrimViewItem.h"

#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "ASTimebase.h"
#include "ASVideoSettingsCut.h"

ASTrimViewItem::ASTrimViewItem(QWidget* parent)
    : QWidget(parent), m_startLabel(new QLabel(this)), m_endLabel(new QLabel(this)), m_lengthTitle(new QLabel(this)),
      m_length(new QLabel(this))
{
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_startLabel, 0, 0);
    grid->addWidget(m_endLabel, 1, 0);
    grid->addWidget(m_lengthTitle, 2, 0);
    grid->addWidget(m_length, 2, 1, 1, 5);
    // Field i goes to row i / 3 (0 is start, 1 is end) and column 1 + (i % 3) * 2, so the fields
    // sit in columns 1, 3 and 5 with colon labels in columns 2 and 4; e.g. i = 4 (endMinute) lands
    // in row 1, column 3.
    const char* names[6] = {"startHour", "startMinute", "startSecond", "endHour", "endMinute", "endSecond"};
    for (int i = 0; i < 6; ++i) {
        m_fields[i] = new QLineEdit(this);
        m_fields[i]->setObjectName(QString::fromLatin1(names[i]));
        // Keeps each field to digits in 0..99999, so the toUInt calls in applyFields only see
        // non-negative numbers.
        m_fields[i]->setValidator(new QIntValidator(0, 99999, m_fields[i]));
        m_fields[i]->setMaximumWidth(60);
        grid->addWidget(m_fields[i], i / 3, 1 + (i % 3) * 2);
        if (i % 3 < 2)
            grid->addWidget(new QLabel(QStringLiteral(":"), this), i / 3, 2 + (i % 3) * 2);
        connect(m_fields[i], &QLineEdit::editingFinished, this, &ASTrimViewItem::applyFields);
    }
    grid->setColumnStretch(6, 1);
    grid->setRowStretch(3, 1);
    retranslateUi();
}

void ASTrimViewItem::setModel(ASVideoSettingsCut* model)
{
    m_model = model;
    reload();
}

void ASTrimViewItem::reload()
{
    if (!m_model)
        return;
    const QString values[6] = {m_model->startTimeHH(), m_model->startTimeMM(), m_model->startTimeSS(),
                               m_model->endTimeHH(),   m_model->endTimeMM(),   m_model->endTimeSS()};
    for (int i = 0; i < 6; ++i) {
        // A field the user is typing in keeps its text unless it is empty, so a reload triggered
        // from the strip does not overwrite an edit in progress.
        if (!m_fields[i]->hasFocus() || m_fields[i]->text().isEmpty())
            m_fields[i]->setText(values[i]);
    }
    m_length->setText(m_model->length());
}

void ASTrimViewItem::retranslateUi()
{
    m_startLabel->setText(tr("Start Time:"));
    m_endLabel->setText(tr("End Time:"));
    m_lengthTitle->setText(tr("Trimmed Length:"));
}

void ASTrimViewItem::applyFields()
{
    if (!m_model)
        return;
    // Converts one group of three fields to ticks, e.g. 1, 2, 3 gives (3600 + 120 + 3) = 3723
    // seconds times ASTimebase; empty text reads as 0.
    auto ticks = [this](int first) {
        const int64_t h = field(first)->text().toUInt();
        const int64_t m = field(first + 1)->text().toUInt();
        const int64_t s = field(first + 2)->text().toUInt();
        return (h * 3600 + m * 60 + s) * ASTimebase;
    };
    int64_t start = ticks(0);
    int64_t end = ticks(3);
    // A total time of 0 or less puts no upper bound on the end.
    if (m_model->totalTime() > 0 && end > m_model->totalTime())
        end = m_model->totalTime();
    // Pulls the start down to the end, e.g. start 90 s and end 60 s both become 60 s.
    if (end < start)
        start = end;
    m_model->setStartTime(start);
    m_model->setEndTime(end);
    // Clearing focus lets reload's focus check replace every field with the model's possibly
    // clamped value.
    for (QLineEdit* f : m_fields)
        f->clearFocus();
    reload();
    emit trimChanged();
}
