#pragma once

#include "panels/ItemWidget.h"

#include <QList>

class ColorButton;
class Parameter;
class ParameterWidget;
class QCheckBox;
class QPushButton;
class TransformNode;

// The panel of a transform: one editor per option, chosen by the option's kind, in the options form;
// every change is committed by its editor as one undo step, after which the transform and everything
// below it need updating. The panel shows a change when the scene announces it (optionChanged), as
// auto run hears of it, whoever made it. The Data tab adds export and temporary-copy tools, and for transforms that
// rewrite values or verify data, rows to highlight changes and verification fails.
class TransformItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    TransformItemWidget(QWidget *parent, TransformNode *node);

    // The editor of the option with that key; null when there is none.
    ParameterWidget *parameterWidget(const QString &key) const;
    QList<QWidget *> editors() const { return m_editors; }
    void updateParameterStates();
    void updateScriptButtons();

    void updateDataButtons() override;
    void updateRunButton() override;
    void nodeChanged(Node *) override {}

    QPushButton *exploreKeysButton() const { return m_exploreKeysButton; }
    QPushButton *exploreDuplicatesButton() const { return m_exploreDuplicatesButton; }
    QCheckBox *compareCheckBox() const { return m_compareCheckBox; }

public slots:
    void onProcessSelected() override;
    void onClickedExport();
    void onProcessNow();
    void onParameterInteraction();
    void onCompareToggled();
    void onPrevChange();
    void onNextChange();
    void onChangeMessage(const QString &message);
    void onChangeColorChanged(const QColor &color);
    void onExploreKeys();
    void onExploreDuplicates();
    void onShowExploreKeysTip();
    void onShowDuplicatesKeyTip();
    void onVerifyFailErrorColorChanged(const QColor &color);
    void onVerifyFailWarningColorChanged(const QColor &color);
    void onVerifyFailInfoColorChanged(const QColor &color);

protected:
    void showEvent(QShowEvent *event) override;
    void beforeRun() override;
    void afterRun() override;

private:
    // An option of the transform was given a value: the editors' enabled states, the status and the
    // options' layout follow.
    void showOptionChange() override;
    // Gives the option a value as its editor would, and shows it in the editor.
    void setOptionValue(Parameter *parameter, const QVariant &value);
    void createParameterWidgets();
    void createCompareChangesRow();
    void createVerifyColorsRow();
    QPushButton *createExploreRow(const QString &text, const QString &toolTip);
    // After a run: editors whose column source changed read their option again (nothing is
    // committed); the editor being worked in is left alone.
    void refillEditors(const QList<QString> &sourcesBefore);
    QList<QString> columnSourceStates() const;

    TransformNode *m_transformNode = nullptr;
    // The editors' column sources as the run under way found them.
    QList<QString> m_sourcesBeforeRun;
    QToolButton *m_exportButton = nullptr;
    QToolButton *m_editButton = nullptr;
    QList<QWidget *> m_editors;
    QCheckBox *m_compareCheckBox = nullptr;
    QToolButton *m_previousChangeButton = nullptr;
    QToolButton *m_nextChangeButton = nullptr;
    QLabel *m_changeMessageLabel = nullptr;
    QLabel *m_changeColorLabel = nullptr;
    ColorButton *m_changeColorButton = nullptr;
    ColorButton *m_verifyErrorColorButton = nullptr;
    ColorButton *m_verifyWarningColorButton = nullptr;
    ColorButton *m_verifyInfoColorButton = nullptr;
    QPushButton *m_exploreKeysButton = nullptr;
    QPushButton *m_exploreDuplicatesButton = nullptr;
};
