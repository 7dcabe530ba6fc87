#pragma once

#include "panels/ItemWidget.h"
#include "settings/ChartOptions.h"

#include <QPointer>
#include <QStringList>

#include <functional>

class BrowseImageFileWidget;
class ChartLabelFormatWidget;
class ChartNode;
class ChartRangeWidget;
class ChartTitleWidget;
class DelayedEditLineEdit;
class HighlightFirstItemCombo;
class MultipleColumnsWidget;
class QCheckBox;
class QDoubleSpinBox;
class QSpinBox;
class SingleColumnFilteredWidget;

// The panel of a chart: six pages of options (only the rows that apply to the chart type and the
// current values are laid out), the chart itself on a page in front of the data, and one undo step
// per change. The chart grid belongs to the item; the panel only borrows it.
class ChartItemWidget : public ItemWidget
{
    Q_OBJECT

public:
    ChartItemWidget(QWidget *parent, ChartNode *node);
    ~ChartItemWidget() override;

    ::ChartType chartType() const;
    void updateXAsVisibility();
    void updateFacetsAcrossVisibility();
    void updateOptionStates(bool relayout);

    void updateRunButton() override;
    void updateDataButtons() override;
    // The panel gave the item's options a value: the item announces it.
    void optionsChanged();
    void nodeChanged(Node *) override {}
    void showOptionChange() override;

    QTabWidget *optionPages() const { return m_optionPages; }
    // A changed path or write switch waits for the next processing to look for clashing outputs.
    bool isDuplicateCheckPending() const { return m_duplicateOutputCheckPending; }

public slots:
    void onProcessSelected() override;
    void onChartTypeChanged();
    void onXColumnChanged();
    void onXAsChanged();
    void onYColumnsChanged();
    void onChartLayoutChanged();
    void onFacetsAcrossChanged();
    void onWriteToFileChanged();
    void onPathChanged();
    void onImageTypeChanged();
    void onRasterImageWidthChanged();
    void onRasterImageHeightChanged();
    void onPdfSizeChanged();
    void onPdfOrientationChanged();
    void onPdfResolutionChanged();
    void onAliasEdited();
    void onClickedEditChartFile();
    void onClickedShowChartFolder();
    void onClickedChartToClipboard();
    void onShowXAxisToggled();
    void onShowXAxisGridToggled();
    void onXAxisTitleChanged();
    void onXAxisScaleChanged();
    void onXAxisMinRangeChanged();
    void onXAxisMaxRangeChanged();
    void onXAxisNiceToggled();
    void onXAxisShowLabelsChanged();
    void onXAxisLabelsAngleChanged();
    void onXAxisFormatChanged();
    void onShowYAxisToggled();
    void onShowYAxisGridToggled();
    void onYAxisTitleChanged();
    void onYAxisScaleChanged();
    void onYAxisMinRangeChanged();
    void onYAxisMaxRangeChanged();
    void onYAxisSameRangeAllFacetsToggled();
    void onYAxisNiceToggled();
    void onYAxisShowLabelsChanged();
    void onYAxisLabelsAngleChanged();
    void onYAxisFormatChanged();
    void onThemeChanged();
    void onTitleChanged();
    void onLegendPositionChanged();
    void onLineThicknessChanged();
    void onShowLinePointsChanged();
    void onPointSizeOptionChanged();
    void onCustomPointSizeChanged();
    void onOpacityChanged();

protected:
    void showEvent(QShowEvent *event) override;
    void afterRun() override;

private:
    QFormLayout *addPage(const QString &title);
    void buildConfigurePage(QFormLayout *form);
    void buildGeneralPage(QFormLayout *form);
    void buildAxisPage(QFormLayout *form, bool x);
    void buildSeriesPage(QFormLayout *form);
    void buildOutputPage(QFormLayout *form);
    void buildChartPage();
    // Lists the input's columns in the X and Y fields, the chart's columns chosen; nothing changes
    // while the input has not run or lists what the fields list already.
    void fillColumnFields();
    void fillLayoutCombo(::ChartType type, ChartLayout current);
    void updateFileButtons();
    // One change: an undo step named for the control's row, the store, optionally the option
    // states, then the common after-change steps.
    void commit(QWidget *control, const std::function<void()> &store, bool updateStates);

    // The item may be deleted while its panel is open.
    QPointer<ChartNode> m_chartNode;
    QTabWidget *m_optionPages = nullptr;

    HighlightFirstItemCombo *m_chartTypeCombo = nullptr;
    QWidget *m_xDataRow = nullptr;
    SingleColumnFilteredWidget *m_xColumnField = nullptr;
    QLabel *m_xAsLabel = nullptr;
    QComboBox *m_xAsCombo = nullptr;
    MultipleColumnsWidget *m_yColumnsField = nullptr;
    // The columns and samples the two fields list.
    bool m_filledColumns = false;
    QStringList m_filledNames;
    QStringList m_filledSamples;
    QWidget *m_layoutRow = nullptr;
    QComboBox *m_layoutCombo = nullptr;
    QSpinBox *m_facetsAcrossSpinBox = nullptr;

    QLabel *m_noOutputLabel = nullptr;
    QCheckBox *m_writeToFileCheckBox = nullptr;
    BrowseImageFileWidget *m_fileField = nullptr;
    QComboBox *m_imageTypeCombo = nullptr;
    QWidget *m_imageSizeRow = nullptr;
    QSpinBox *m_widthSpinBox = nullptr;
    QSpinBox *m_heightSpinBox = nullptr;
    QComboBox *m_pdfSizeCombo = nullptr;
    QComboBox *m_pdfOrientationCombo = nullptr;
    QSpinBox *m_pdfResolutionSpinBox = nullptr;
    DelayedEditLineEdit *m_aliasField = nullptr;
    QToolButton *m_editFileButton = nullptr;
    QToolButton *m_showFolderButton = nullptr;

    struct AxisControls
    {
        QLabel *noOptionsLabel = nullptr;
        QCheckBox *showAxis = nullptr;
        QCheckBox *showGrid = nullptr;
        ChartTitleWidget *title = nullptr;
        QComboBox *scale = nullptr;
        ChartRangeWidget *minimum = nullptr;
        ChartRangeWidget *maximum = nullptr;
        QCheckBox *sameRange = nullptr; // Y only
        QCheckBox *nice = nullptr;
        QCheckBox *showLabels = nullptr;
        QSpinBox *labelAngle = nullptr;
        ChartLabelFormatWidget *labelFormat = nullptr;
        QWidget *showRow = nullptr;
    };
    AxisControls m_x;
    AxisControls m_y;

    QComboBox *m_themeCombo = nullptr;
    ChartTitleWidget *m_titleWidget = nullptr;
    QComboBox *m_legendCombo = nullptr;

    QLabel *m_noSeriesLabel = nullptr;
    QDoubleSpinBox *m_lineThicknessSpinBox = nullptr;
    QCheckBox *m_showPointsCheckBox = nullptr;
    QWidget *m_pointSizeRow = nullptr;
    QComboBox *m_pointSizeOptionCombo = nullptr;
    QDoubleSpinBox *m_customPointSizeSpinBox = nullptr;
    QSpinBox *m_opacitySpinBox = nullptr;

    QWidget *m_chartPage = nullptr;
    bool m_duplicateOutputCheckPending = false;
};
