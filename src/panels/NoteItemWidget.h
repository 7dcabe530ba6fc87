#pragma once

#include "panels/ItemWidget.h"

class ColorComboBox;
class DelayedEditPlainTextEdit;
class NoteNode;
class QComboBox;

// The panel of a note: its text, arrow and colour, each change one undo step. Notes are never
// processed, so the panel has no tabs, no table and no timer.
class NoteItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    NoteItemWidget(QWidget *parent, NoteNode *node);

    // Selects the entry of the arrow value without a change signal; nothing when none has it.
    void setCurrentArrow(int arrow);

    void insertTypedChar(QChar c) override;
    // The note's text, arrow or colour changed: the canvas shows it and the document needs saving.
    void optionsChanged();
    void nodeChanged(Node *) override {}
    void updateRunButton() override {}
    void updateDataButtons() override {}

    DelayedEditPlainTextEdit *noteEdit() const { return m_noteEdit; }
    QComboBox *arrowCombo() const { return m_arrowCombo; }
    ColorComboBox *colorCombo() const { return m_colorCombo; }

public slots:
    void onProcessSelected() override {}
    void onNoteChanged();
    void onArrowChanged();
    void onColorChanged();

private:
    NoteNode *m_noteNode = nullptr;
    DelayedEditPlainTextEdit *m_noteEdit = nullptr;
    QComboBox *m_arrowCombo = nullptr;
    ColorComboBox *m_colorCombo = nullptr;
};
