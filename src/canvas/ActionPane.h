#pragma once

#include <QList>
#include <QMap>
#include <QScrollArea>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "widgets/ActionButton.h"

class ActionPaneWidgets;
class CollapsibleHeaderLabel;
class Connection;
class DelayedFilterEdit;
class HighlightUncheckedCheckBox;
class Node;
class QComboBox;
class QVBoxLayout;
class Transform;

// The left pane's button of one transform kind. Its tooltip describes the kind.
class TransformButton : public ActionButton
{
    Q_OBJECT

public:
    TransformButton(ActionPaneWidgets *parent, Transform *prototype);

    Transform *transform() const { return m_prototype; }
    QString toolTipText() override;

private:
    ActionPaneWidgets *m_pane;
    Transform *m_prototype;
};

// Everything the left pane holds: the input buttons, the transform buttons with the filters above
// them (category or usage list, "show advanced", keywords) and the output buttons, each group under a
// collapsible header. It remembers which kinds the user adds, from one run of the program to the next,
// for the "last used" and "most used" lists.
class ActionPaneWidgets : public QWidget
{
    Q_OBJECT

public:
    explicit ActionPaneWidgets(QWidget *parent = nullptr);
    ~ActionPaneWidgets() override;

    void addInputButtons();
    void addTransformButtons(const QList<Transform *> &prototypes);
    void addOutputButtons();
    void addStretch();

    // How many entries a usage list of the combo value shows; 0 for a category.
    static int usageEntryCount(int value);
    // The keywords of a filter text: lower case, commas and dashes as spaces, other punctuation
    // dropped.
    static QStringList keywordsOf(const QString &text);

    void updateButtons();
    void updateUsageEntries();
    // Fills the usage sets for the current combo entry; true when they changed.
    bool rebuildUsageSets();
    void recordTransformUse(const QString &typeName);
    void updateForNodes(const QList<Node *> &nodes);
    void updateForSelection(const QList<Node *> &nodes, const QList<Connection *> &connections);
    void showInputButtonTip();
    void resetFilters();
    void updateColors();
    void updateIcons();

    bool isAdvancedShown() const;
    QComboBox *categoryCombo() const { return m_categoryCombo; }
    HighlightUncheckedCheckBox *advancedCheckBox() const { return m_advancedCheckBox; }
    DelayedFilterEdit *keywordFilter() const { return m_keywordFilter; }
    CollapsibleHeaderLabel *inputHeader() const { return m_inputHeader; }
    CollapsibleHeaderLabel *transformHeader() const { return m_transformHeader; }
    CollapsibleHeaderLabel *outputHeader() const { return m_outputHeader; }
    ActionButton *fromFileButton() const { return m_fromFileButton; }
    ActionButton *fromClipboardButton() const { return m_fromClipboardButton; }
    ActionButton *toFileButton() const { return m_toFileButton; }
    ActionButton *toChartButton() const { return m_toChartButton; }
    const QList<TransformButton *> &transformButtons() const { return m_transformButtons; }
    QStringList recentList() const { return m_recent; }
    QMap<QString, int> usageCounts() const { return m_usageCounts; }

signals:
    void inputFileClicked();
    void inputClipboardClicked();
    void addedTransform(Transform *transform);
    void outputFileClicked();
    void outputChartClicked();
    void highlightTransformNodes(bool on, int transformType);
    // The scene holds an input and no transform yet: time for the hint on adding transforms. Asked
    // once per settings store.
    void transformHintWanted();

public slots:
    void onCategoryChanged();
    void onAdvancedChanged();
    void onMatchTextChanged();

private:
    // A transform's button was clicked, or the pointer came onto it or left it.
    void onTransformButtonClicked(TransformButton *button);
    void onHoverStatusChange(TransformButton *button, bool on);
    CollapsibleHeaderLabel *addSectionHeader(const QString &text, int role);
    void createCategoryCombo();
    void createKeywordFilter(QVBoxLayout *layout);
    int currentCategoryValue() const;
    QScrollArea *scrollArea() const;

    QVBoxLayout *m_mainLayout = nullptr;
    CollapsibleHeaderLabel *m_inputHeader = nullptr;
    ActionButton *m_fromFileButton = nullptr;
    ActionButton *m_fromClipboardButton = nullptr;
    CollapsibleHeaderLabel *m_transformHeader = nullptr;
    QVBoxLayout *m_filterLayout = nullptr;
    QComboBox *m_categoryCombo = nullptr;
    HighlightUncheckedCheckBox *m_advancedCheckBox = nullptr;
    DelayedFilterEdit *m_keywordFilter = nullptr;
    QList<TransformButton *> m_transformButtons;
    CollapsibleHeaderLabel *m_outputHeader = nullptr;
    ActionButton *m_toFileButton = nullptr;
    ActionButton *m_toChartButton = nullptr;
    int m_inputCount = 0;
    int m_transformCount = 0;
    QStringList m_recent;
    QSet<QString> m_lastUsed;
    QMap<QString, int> m_usageCounts;
    QSet<QString> m_mostUsed;
};

// The left pane: the item buttons in a scroll area, relaying what they ask for.
class ActionPane : public QScrollArea
{
    Q_OBJECT

public:
    explicit ActionPane(QWidget *parent = nullptr);

    ActionPaneWidgets *widgets() const { return m_widgets; }
    void resetFilters();
    void updateForNodes(const QList<Node *> &nodes);
    void updateForSelection(const QList<Node *> &nodes, const QList<Connection *> &connections);
    void showInputButtonTip();
    void updateIcons();
    void updateColors();
    void focusKeywordFilter();
    ActionButton *toFileButton() const;
    ActionButton *toChartButton() const;

public slots:
    void onTransformNodeAddedByUser(const QString &internalTransformName);

signals:
    void inputFileClicked();
    void inputClipboardClicked();
    void addedTransform(Transform *transform);
    void outputFileClicked();
    void outputChartClicked();
    void highlightTransformNodes(bool on, int transformType);
    void transformHintWanted();

private:
    ActionPaneWidgets *m_widgets = nullptr;
};
