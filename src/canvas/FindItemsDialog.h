#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class FilterEdit;
class GraphScene;
class Node;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

// A tool window over the main window that finds the canvas items whose texts contain search terms:
// in which texts (names, ids, comments, option values, column names, data values), of which kinds,
// with all or any of the terms and with or without case. It selects every match at once or steps
// through them, optionally zooming onto the selection. The results line below says what the next
// search looks for or what the last one found. The choices persist in the settings. Deleted when
// closed.
class FindItemsDialog : public QWidget
{
    Q_OBJECT

public:
    FindItemsDialog(QWidget *parent, GraphScene *scene);
    ~FindItemsDialog() override;

    // The search field's icons follow the theme.
    void updateTheme();
    // The scene searched from now on (the window swaps scenes on undo and redo).
    void setScene(GraphScene *scene);
    GraphScene *scene() const { return m_scene; }

    // The search field's text split at spaces, without empty parts.
    QStringList searchTerms() const;
    // The terms in double quotes joined by " AND " or " OR ", then " IN " and the fields searched.
    QString queryDescription() const;
    QList<Node *> findMatches() const;

public slots:
    void onSelectAll();
    void onSelectNext();
    void onSelectPrev();
    void onUpdateButtons();

private:
    void selectNextOrPrevious(bool next);
    void selectAndReport(const QList<Node *> &chosen, const QString &result);
    QList<QCheckBox *> inCheckBoxes() const;
    QList<QCheckBox *> ofCheckBoxes() const;

    QPointer<GraphScene> m_scene;
    FilterEdit *m_findLineEdit = nullptr;
    QComboBox *m_matchingComboBox = nullptr;
    QCheckBox *m_inNamesCheckBox = nullptr;
    QCheckBox *m_inIdsCheckBox = nullptr;
    QCheckBox *m_inCommentsCheckBox = nullptr;
    QCheckBox *m_inOptionsCheckBox = nullptr;
    QCheckBox *m_inColNamesCheckBox = nullptr;
    QCheckBox *m_inDataCheckBox = nullptr;
    QCheckBox *m_inputsCheckBox = nullptr;
    QCheckBox *m_transformsCheckBox = nullptr;
    QCheckBox *m_outputsCheckBox = nullptr;
    QCheckBox *m_chartsCheckBox = nullptr;
    QCheckBox *m_notesCheckBox = nullptr;
    QCheckBox *m_zoomSelectedCheckBox = nullptr;
    QCheckBox *m_caseSensitiveCheckBox = nullptr;
    QLabel *m_resultsLabel = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
    QPushButton *m_selectAllButton = nullptr;
    QPushButton *m_selectNextButton = nullptr;
    QPushButton *m_selectPrevButton = nullptr;
};
