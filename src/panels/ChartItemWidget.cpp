// ChartItemWidget: the panel of a chart, its options on pages beside the chart.
//
// The pages are built first (configure, general, axes, series, output), then the states of the
// options that hang on others; the handlers of the changes follow, those of the axes and of the
// chart's looks last.
#include "panels/ChartItemWidget.h"

#include "charts/ChartNode.h"
#include "charts/ChartWidget.h"
#include "data/Dataset.h"
#include "data/FileLocations.h"
#include "data/PathUtils.h"
#include "graph/GraphScene.h"
#include "graph/NodeLinks.h"
#include "graph/RunMode.h"
#include "graph/UndoScope.h"
#include "panels/ChartOptionWidgets.h"
#include "panels/DataTableView.h"
#include "settings/Options.h"
#include "widgets/BalloonTip.h"
#include "widgets/BrowseImageFileWidget.h"
#include "widgets/DelayedEditLineEdit.h"
#include "widgets/HighlightFirstItemCombo.h"
#include "widgets/InterfaceHelpers.h"
#include "widgets/MultipleColumnsWidget.h"
#include "widgets/SingleColumnFilteredWidget.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Fills a combo box with enum values. Each entry carries its value as item data, so comboValue()
// and selectComboData() can work by value and don't depend on the position of an entry.
template <typename Enum, typename NameFn>
QComboBox *enumCombo(QWidget *parent, const QList<Enum> &values, NameFn name, const QString &toolTip)
{
    auto *combo = new QComboBox(parent);
    for (Enum value : values)
        combo->addItem(name(value), int(value));
    combo->setToolTip(toolTip);
    installWheelFilter(combo);
    return combo;
}

// Reads the enum value kept with the current entry. With no current entry the data is an invalid
// QVariant, whose toInt() gives 0, so the result would look like a real choice. The layout combo
// can be in that state, which is why updateFacetsAcrossVisibility() and onChartTypeChanged() test
// its index before calling this.
template <typename Enum>
Enum comboValue(const QComboBox *combo)
{
    return enumFromInt<Enum>(combo->currentData().toInt());
}

// Makes the parent of several controls that share one option row. The layout has to stay a
// QHBoxLayout: the build methods cast row->layout() to it with static_cast, which checks nothing
// at run time. The zero margins keep the controls flush with rows that hold a single control.
QWidget *rowContainer(QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    return row;
}

// The image type that the path's extension names; false for an extension that names none (".txt",
// none at all), which leaves type and path alone.
bool imageTypeOfPath(const QString &path, ImageType *type)
{
    // The number is accepted as a type once imageTypes() is found to list it, so a result that
    // stands for no known type doesn't reach the caller.
    const int named = imageTypeFromExtension(fileSuffixLower(path));
    if (!imageTypes().contains(ImageType(named)))
        return false;
    *type = ImageType(named);
    return true;
}

void showTip(QWidget *target, const char *key, const QString &title, const QString &text)
{
    showBalloonTipOnce(target, nullptr, QLatin1String(key), title, text, QString(), 20000, true, true, false);
}

} // namespace

// Builds the controls first and derives their states last. The build methods load their controls
// from the node before connecting the signals, so opening a panel stores nothing back and leaves
// no undo step. A control added later has to keep that order.
ChartItemWidget::ChartItemWidget(QWidget *parent, ChartNode *node) : ItemWidget(parent, node), m_chartNode(node)
{
    m_optionPages = new QTabWidget(this);
    m_optionPages->setObjectName(QStringLiteral("chartOptionPages"));
    addOptionRow(QString(), m_optionPages);
    buildConfigurePage(addPage(tr("Configure")));
    buildGeneralPage(addPage(tr("General")));
    buildAxisPage(addPage(tr("X Axis")), true);
    buildAxisPage(addPage(tr("Y Axis")), false);
    buildSeriesPage(addPage(tr("Series")));
    buildOutputPage(addPage(tr("Output")));

    createMessageTabs();
    buildChartPage();

    auto *tools = new QHBoxLayout;
    addDataTools(tools);
    createDataTableView(node);
    m_tabs->setCurrentIndex(0);

    // These calls need the finished panel: the file buttons come from buildChartPage(), and the
    // run button's tip reads the check box and the path field of the output page.
    // updateOptionStates() gets false because layoutOptions() below lays the rows out once, after
    // the states are settled.
    updateFileButtons();
    updateXAsVisibility();
    updateFacetsAcrossVisibility();
    updateOptionStates(false);
    updateRunButton();
    updateTheme();
    layoutOptions(true);
}

ChartItemWidget::~ChartItemWidget()
{
    // The chart grid outlives the panel: the next panel of the item shows it again without a rebuild.
    // A panel deleted late may find the grid already in its successor, which keeps it.
    ChartWidget *chart = m_chartNode ? m_chartNode->chartWidget() : nullptr;
    // A widget deletes its children when it is destroyed, so a grid still inside this panel has to
    // be taken out first. The ancestor test is what tells a grid that is still here from one that
    // a newer panel has already taken over.
    if (chart && isAncestorOf(chart))
        chart->setParent(nullptr);
}

// Adds an empty page with a form layout. The layout is set on the page, so form->parentWidget()
// gives the build methods the page, which they use as the parent of their controls.
QFormLayout *ChartItemWidget::addPage(const QString &title)
{
    auto *page = new QWidget(m_optionPages);
    m_optionPages->addTab(page, title);
    auto *form = new QFormLayout(page);
    // The default growth policy depends on the widget style, and some styles keep fields at their
    // size hint. Setting it here lets the fields fill the width of the page everywhere.
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    form->setSpacing(4);
    form->setContentsMargins(1, 6, 1, 6);
    return form;
}

// Builds the controls that decide what is drawn: type, columns and layout. The order matters in
// two places: the column lists and the layout combo are filled from the node before any signal is
// connected at the end.
void ChartItemWidget::buildConfigurePage(QFormLayout *form)
{
    QWidget *page = form->parentWidget();
    m_chartTypeCombo = new HighlightFirstItemCombo(page);
    m_chartTypeCombo->setObjectName(QStringLiteral("chartTypeCombo"));
    for (::ChartType type : chartTypes(true))
        m_chartTypeCombo->addItem(chartTypeName(type), int(type));
    // The enum value serves as the index here, where other combos go through selectComboData().
    // That holds as long as chartTypes(true) lists the types in the order of their values,
    // starting at 0. The "As" combo below relies on the same for xAxisAsValues().
    m_chartTypeCombo->setCurrentIndex(int(m_chartNode->chartType()));
    m_chartTypeCombo->setToolTip(tr("Set the chart type."));
    installWheelFilter(m_chartTypeCombo);
    addOptionRow(tr("Chart type:"), m_chartTypeCombo, form);

    m_xDataRow = rowContainer(page);
    m_xColumnField = new SingleColumnFilteredWidget(m_xDataRow, false);
    m_xColumnField->setComboToolTip(tr("Select a data column for the X axis values."));
    m_xAsLabel = new QLabel(tr("As:"), m_xDataRow);
    m_xAsCombo = enumCombo(m_xDataRow, xAxisAsValues(), xAxisAsName,
                           tr("How to interpret the X axis.\nSetting it to text interprets the X column as labels."));
    m_xAsCombo->setCurrentIndex(int(m_chartNode->xAxisAs()));
    auto *xLayout = static_cast<QHBoxLayout *>(m_xDataRow->layout());
    xLayout->addWidget(m_xColumnField, 3);
    xLayout->addWidget(m_xAsLabel, 0);
    xLayout->addWidget(m_xAsCombo, 1);
    addOptionRow(tr("X axis data:"), m_xDataRow, form);

    m_yColumnsField = new MultipleColumnsWidget(page);
    m_yColumnsField->setObjectName(QStringLiteral("yColumnsField"));
    QLabel *yLabel = addOptionRow(tr("Y axis data:"), m_yColumnsField, form);
    // Keeps the label level with the first line of the columns field instead of halfway down its
    // height.
    yLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    fillColumnFields();

    m_layoutRow = rowContainer(page);
    m_layoutCombo = new QComboBox(m_layoutRow);
    m_layoutCombo->setToolTip(tr("Set the chart layout."));
    installWheelFilter(m_layoutCombo);
    fillLayoutCombo(m_chartNode->chartType(), m_chartNode->layout());
    m_facetsAcrossSpinBox = new QSpinBox(m_layoutRow);
    // The same limit serves both directions, so the tool tip passes maxFacetRows() twice. The
    // range is set before the value, because a spin box cuts a value to the range it has at that
    // moment.
    m_facetsAcrossSpinBox->setRange(1, ChartNode::maxFacetRows());
    m_facetsAcrossSpinBox->setSuffix(tr(" across"));
    m_facetsAcrossSpinBox->setValue(m_chartNode->facetsAcross());
    m_facetsAcrossSpinBox->setToolTip(
        tr("The number of facets to display across.\nYou can display up to %1 facets across and %2 facets down.")
            .arg(ChartNode::maxFacetRows())
            .arg(ChartNode::maxFacetRows()));
    auto *layoutLayout = static_cast<QHBoxLayout *>(m_layoutRow->layout());
    layoutLayout->addWidget(m_layoutCombo, 3);
    layoutLayout->addWidget(m_facetsAcrossSpinBox);
    addOptionRow(tr("Chart layout:"), m_layoutRow, form);

    connect(m_chartTypeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onChartTypeChanged);
    connect(m_xColumnField, &SingleColumnFilteredWidget::currentIndexChanged, this, &ChartItemWidget::onXColumnChanged);
    connect(m_xAsCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChartItemWidget::onXAsChanged);
    connect(m_yColumnsField, &MultipleColumnsWidget::checkedChanged, this, &ChartItemWidget::onYColumnsChanged);
    connect(m_layoutCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onChartLayoutChanged);
    connect(m_facetsAcrossSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &ChartItemWidget::onFacetsAcrossChanged);
}

// Offers the columns of the input in the X and Y lists, with the node's choices selected. It runs
// while the panel is built and again after a run. Without a processed input it returns before
// m_filledColumns is set, so the lists stay as they are and a later call can still fill them.
void ChartItemWidget::fillColumnFields()
{
    Node *input = singleInputOf(m_chartNode);
    if (!input || !input->isProcessed())
        return;
    const QStringList names = input->columnNames();
    const QStringList samples = input->columnSamples(3, 20);
    // Columns as they were listed keep the lists as they are, scrolled where they were.
    if (m_filledColumns && names == m_filledNames && samples == m_filledSamples)
        return;
    // Names and samples are remembered together, so a change in the sample values alone refreshes
    // the lists too. The separate flag tells lists that were never filled from lists filled for an
    // input without columns.
    m_filledColumns = true;
    m_filledNames = names;
    m_filledSamples = samples;
    // The extra first entry shifts the columns by one: index 0 means no column and index 3 means
    // the third column. onXColumnChanged() undoes the shift with index - 1. The samples get an
    // empty string in front so that they stay paired with the names.
    m_xColumnField->setItems(QStringList{tr("<None selected>")} + names, QStringList{QString()} + samples,
                             m_chartNode->xColumnNumber());
    // The node counts columns from 1, while the columns field counts from 0 and has no entry for
    // "none". Columns 1 and 3 of the node are therefore checked as 0 and 2.
    QList<int> checked;
    for (int number : m_chartNode->yColumnNumbers())
        checked.append(number - 1);
    m_yColumnsField->setColumns(names, samples, checked);
}

// Rebuilds the list of layouts for a chart type and selects the given one if the type offers it.
// The node is not touched: a caller that needs a valid layout has to look at the index afterwards,
// as onChartTypeChanged() does.
void ChartItemWidget::fillLayoutCombo(::ChartType type, ChartLayout current)
{
    // clear() and the first addItem() both change the current index. Unblocked, they would reach
    // onChartLayoutChanged() and store a layout that nobody chose while the list is still being
    // filled.
    const QSignalBlocker blocker(m_layoutCombo);
    m_layoutCombo->clear();
    for (ChartLayout layout : chartLayouts(type))
        m_layoutCombo->addItem(chartLayoutName(layout), int(layout));
    // A layout the type does not offer (from a document) leaves no current entry.
    m_layoutCombo->setCurrentIndex(m_layoutCombo->findData(int(current)));
}

void ChartItemWidget::buildGeneralPage(QFormLayout *form)
{
    QWidget *page = form->parentWidget();
    m_themeCombo = enumCombo(page, chartThemes(), chartThemeName, tr("Set the chart colors and fonts."));
    selectComboData(m_themeCombo, int(m_chartNode->theme()));
    addOptionRow(tr("Theme:"), m_themeCombo, form);
    // The placeholders $(X) and $(Y) are put in by arg(), so the translated text needs to carry
    // just %1 and %2.
    m_titleWidget = new ChartTitleWidget(
        page, m_chartNode->titleOption(), m_chartNode->customTitle(),
        tr("Set the chart title text/visibility.\n%1 and %2 will be substituted with the X and Y axes column names.")
            .arg(QStringLiteral("$(X)"), QStringLiteral("$(Y)")));
    addOptionRow(tr("Title:"), m_titleWidget, form);
    m_legendCombo =
        enumCombo(page, chartLegendPositions(), chartLegendPositionName, tr("Set the chart legend position/visibility."));
    selectComboData(m_legendCombo, int(m_chartNode->legendPosition()));
    addOptionRow(tr("Legend:"), m_legendCombo, form);

    connect(m_themeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ChartItemWidget::onThemeChanged);
    connect(m_titleWidget, &ChartTitleWidget::titleChanged, this, &ChartItemWidget::onTitleChanged);
    connect(m_legendCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onLegendPositionChanged);
}

// Builds the page of either axis with the same code. The reference picks the set of controls, m_x
// or m_y, and the settings come from the matching getter of the node. The handlers are separate
// methods for each axis, so the connections at the end are the part written twice.
void ChartItemWidget::buildAxisPage(QFormLayout *form, bool x)
{
    QWidget *page = form->parentWidget();
    AxisControls &a = x ? m_x : m_y;
    const ChartAxisSettings s = x ? m_chartNode->xAxisSettings() : m_chartNode->yAxisSettings();
    const QString axis = x ? QStringLiteral("X") : QStringLiteral("Y");

    // The message is the text of the row's label; the field beside it is an empty QLabel.
    // updateOptionStates() enables that field exactly when the chart type has no axes, the
    // opposite of the scale and range controls.
    a.noOptionsLabel = new QLabel(page);
    addOptionRow(x ? tr("No X axis options for this chart type") : tr("No Y axis options for this chart type"),
                 a.noOptionsLabel, form);

    a.scale = enumCombo(page, axisScales(), axisScaleName, tr("Set the %1 axis scale").arg(axis));
    selectComboData(a.scale, int(s.scale));
    addOptionRow(tr("Scale:"), a.scale, form);
    a.minimum = new ChartRangeWidget(page, s.minOption, s.minValue, tr("Set the %1 axis minimum.").arg(axis));
    addOptionRow(tr("Minimum:"), a.minimum, form);
    a.maximum = new ChartRangeWidget(page, s.maxOption, s.maxValue, tr("Set the %1 axis maximum.").arg(axis));
    addOptionRow(tr("Maximum:"), a.maximum, form);
    // Sharing a range between facets exists for Y alone. m_x.sameRange gets no widget here, so
    // code that handles both axes alike must leave that member out.
    if (!x) {
        a.sameRange = new QCheckBox(tr("same range all facets"), page);
        a.sameRange->setChecked(m_chartNode->yAxisSameRangeAllFacets());
        a.sameRange->setToolTip(tr("Check to use a common Y axis minimum and maximum across all facets."));
        addOptionRow(QString(), a.sameRange, form);
    }
    a.nice = new QCheckBox(tr("use 'nice' values"), page);
    a.nice->setChecked(s.niceValues);
    a.nice->setToolTip(tr("Check to use %1 axis values that are multiples of 10^n, 2x10^n and 5x10^n.\nThis may "
                          "increase the axis range.")
                           .arg(axis));
    addOptionRow(QString(), a.nice, form);

    a.showRow = rowContainer(page);
    a.showAxis = new QCheckBox(tr("show axis"), a.showRow);
    a.showAxis->setChecked(s.showAxis);
    a.showAxis->setToolTip(tr("Check to show the %1 axis.").arg(axis));
    a.showGrid = new QCheckBox(tr("show grid"), a.showRow);
    a.showGrid->setChecked(s.showGrid);
    a.showGrid->setToolTip(tr("Check to show the %1 axis grid.").arg(axis));
    a.showLabels = new QCheckBox(tr("show labels"), a.showRow);
    a.showLabels->setChecked(s.showLabels);
    a.showLabels->setToolTip(tr("Check to show %1 axis labels.").arg(axis));
    for (QCheckBox *box : {a.showAxis, a.showGrid, a.showLabels})
        a.showRow->layout()->addWidget(box);
    // The stretch takes up the spare width, which keeps the three boxes together at the left
    // instead of spread over the row.
    static_cast<QHBoxLayout *>(a.showRow->layout())->addStretch();
    addOptionRow(QString(), a.showRow, form);

    a.labelAngle = new QSpinBox(page);
    // The range has to come before the value. A new QSpinBox runs from 0 to 99, so an angle of 270
    // set first would be cut to 99 and shown wrongly. The other spin boxes of the panel follow the
    // same order.
    a.labelAngle->setRange(0, 360);
    a.labelAngle->setSingleStep(45);
    a.labelAngle->setSuffix(tr(" degrees"));
    a.labelAngle->setValue(s.labelAngle);
    a.labelAngle->setToolTip(tr("Degrees to rotate %1 axis labels (0=horizontal).").arg(axis));
    addOptionRow(tr("Label angle:"), a.labelAngle, form);
    a.labelFormat = new ChartLabelFormatWidget(page, s.labelFormat, s.labelPrecision);
    addOptionRow(tr("Label format:"), a.labelFormat, form);
    a.title = new ChartTitleWidget(page, s.titleOption, s.customTitle,
                                   x ? tr("Set the X axis title text/visibility.\n%1 will be substituted with the X "
                                          "axis column name.")
                                           .arg(QStringLiteral("$(X)"))
                                     : tr("Set the Y axis title text/visibility.\n%1 will be substituted with the Y "
                                          "axis column name(s).")
                                           .arg(QStringLiteral("$(Y)")));
    addOptionRow(tr("Title:"), a.title, form);

    // These signals can have an overload that takes a string as well, so the int version has to be
    // named for connect() to resolve it.
    const auto comboChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    // A control added to both axes needs a connection in each branch; one that is left out would
    // still show the node's value but drop the user's changes.
    if (x) {
        connect(a.scale, comboChanged, this, &ChartItemWidget::onXAxisScaleChanged);
        connect(a.minimum, &ChartRangeWidget::valueChanged, this, &ChartItemWidget::onXAxisMinRangeChanged);
        connect(a.maximum, &ChartRangeWidget::valueChanged, this, &ChartItemWidget::onXAxisMaxRangeChanged);
        connect(a.nice, &QCheckBox::toggled, this, &ChartItemWidget::onXAxisNiceToggled);
        connect(a.showAxis, &QCheckBox::toggled, this, &ChartItemWidget::onShowXAxisToggled);
        connect(a.showGrid, &QCheckBox::toggled, this, &ChartItemWidget::onShowXAxisGridToggled);
        connect(a.showLabels, &QCheckBox::toggled, this, &ChartItemWidget::onXAxisShowLabelsChanged);
        connect(a.labelAngle, spinChanged, this, &ChartItemWidget::onXAxisLabelsAngleChanged);
        connect(a.labelFormat, &ChartLabelFormatWidget::valueChanged, this, &ChartItemWidget::onXAxisFormatChanged);
        connect(a.title, &ChartTitleWidget::titleChanged, this, &ChartItemWidget::onXAxisTitleChanged);
    } else {
        connect(a.scale, comboChanged, this, &ChartItemWidget::onYAxisScaleChanged);
        connect(a.minimum, &ChartRangeWidget::valueChanged, this, &ChartItemWidget::onYAxisMinRangeChanged);
        connect(a.maximum, &ChartRangeWidget::valueChanged, this, &ChartItemWidget::onYAxisMaxRangeChanged);
        connect(a.sameRange, &QCheckBox::toggled, this, &ChartItemWidget::onYAxisSameRangeAllFacetsToggled);
        connect(a.nice, &QCheckBox::toggled, this, &ChartItemWidget::onYAxisNiceToggled);
        connect(a.showAxis, &QCheckBox::toggled, this, &ChartItemWidget::onShowYAxisToggled);
        connect(a.showGrid, &QCheckBox::toggled, this, &ChartItemWidget::onShowYAxisGridToggled);
        connect(a.showLabels, &QCheckBox::toggled, this, &ChartItemWidget::onYAxisShowLabelsChanged);
        connect(a.labelAngle, spinChanged, this, &ChartItemWidget::onYAxisLabelsAngleChanged);
        connect(a.labelFormat, &ChartLabelFormatWidget::valueChanged, this, &ChartItemWidget::onYAxisFormatChanged);
        connect(a.title, &ChartTitleWidget::titleChanged, this, &ChartItemWidget::onYAxisTitleChanged);
    }
}

// Builds the controls for the look of the data series. All of them are created whatever the chart
// type is, and updateOptionStates() then enables those that apply, so a change of type needs no
// rebuilding.
void ChartItemWidget::buildSeriesPage(QFormLayout *form)
{
    QWidget *page = form->parentWidget();
    m_noSeriesLabel = new QLabel(page);
    addOptionRow(tr("No series options for this chart type"), m_noSeriesLabel, form);

    m_showPointsCheckBox = new QCheckBox(tr("show data points"), page);
    m_showPointsCheckBox->setChecked(m_chartNode->showLineDataPoints());
    m_showPointsCheckBox->setToolTip(tr("Check to show data points."));
    addOptionRow(QString(), m_showPointsCheckBox, form);

    m_pointSizeRow = rowContainer(page);
    m_pointSizeOptionCombo =
        enumCombo(m_pointSizeRow, autoCustomChoices(), autoCustomName, tr("Set the data point sizing option."));
    // The enum value is used as the index, so autoCustomChoices() has to list the choices in the
    // order of their values from 0.
    m_pointSizeOptionCombo->setCurrentIndex(int(m_chartNode->pointSizeOption()));
    m_customPointSizeSpinBox = new QDoubleSpinBox(m_pointSizeRow);
    // The box rounds to one decimal: a size of 7.26 in the node is shown as 7.3. As the signal is
    // not connected yet, the node keeps 7.26 until the user changes the box.
    m_customPointSizeSpinBox->setDecimals(1);
    m_customPointSizeSpinBox->setRange(5.0, 100.0);
    m_customPointSizeSpinBox->setSingleStep(5.0);
    m_customPointSizeSpinBox->setValue(m_chartNode->customPointSize());
    m_customPointSizeSpinBox->setToolTip(tr("Set data points to a custom size."));
    static_cast<QHBoxLayout *>(m_pointSizeRow->layout())->addWidget(m_pointSizeOptionCombo, 1);
    static_cast<QHBoxLayout *>(m_pointSizeRow->layout())->addWidget(m_customPointSizeSpinBox, 1);
    addOptionRow(tr("Data point size:"), m_pointSizeRow, form);

    m_lineThicknessSpinBox = new QDoubleSpinBox(page);
    m_lineThicknessSpinBox->setDecimals(1);
    m_lineThicknessSpinBox->setRange(0.5, 100.0);
    m_lineThicknessSpinBox->setSingleStep(1.0);
    m_lineThicknessSpinBox->setValue(m_chartNode->lineThickness());
    m_lineThicknessSpinBox->setToolTip(tr("Set the thickness of data series lines."));
    addOptionRow(tr("Line thickness:"), m_lineThicknessSpinBox, form);

    m_opacitySpinBox = new QSpinBox(page);
    // The value is a whole percentage. The lower end of 10 means that a series can't be made fully
    // invisible from here.
    m_opacitySpinBox->setRange(10, 100);
    m_opacitySpinBox->setSingleStep(10);
    m_opacitySpinBox->setSuffix(QStringLiteral("%"));
    m_opacitySpinBox->setValue(m_chartNode->opacity());
    m_opacitySpinBox->setToolTip(tr("Set the opacity of data series.\n100%=completely opaque, 10%=90% transparent."));
    addOptionRow(tr("Opacity:"), m_opacitySpinBox, form);

    const auto doubleChanged = QOverload<double>::of(&QDoubleSpinBox::valueChanged);
    connect(m_showPointsCheckBox, &QCheckBox::toggled, this, &ChartItemWidget::onShowLinePointsChanged);
    connect(m_pointSizeOptionCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ChartItemWidget::onPointSizeOptionChanged);
    connect(m_customPointSizeSpinBox, doubleChanged, this, &ChartItemWidget::onCustomPointSizeChanged);
    connect(m_lineThicknessSpinBox, doubleChanged, this, &ChartItemWidget::onLineThicknessChanged);
    connect(m_opacitySpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &ChartItemWidget::onOpacityChanged);
}

// Builds the controls for writing the chart to a file. The size row for raster images and the
// three PDF controls exist side by side; updateOptionStates() enables one group or the other by
// the image type.
void ChartItemWidget::buildOutputPage(QFormLayout *form)
{
    QWidget *page = form->parentWidget();
    m_noOutputLabel = new QLabel(page);
    addOptionRow(tr("No output options for this chart type"), m_noOutputLabel, form);

    m_writeToFileCheckBox = new QCheckBox(tr("write to file"), page);
    m_writeToFileCheckBox->setObjectName(QStringLiteral("writeToFileCheckBox"));
    m_writeToFileCheckBox->setChecked(m_chartNode->writeToFile());
    m_writeToFileCheckBox->setToolTip(tr("Check to write the chart to a file each time it updates."));
    addOptionRow(QString(), m_writeToFileCheckBox, form);

    m_fileField = new BrowseImageFileWidget(page, m_chartNode->path());
    addOptionRow(tr("File:"), m_fileField, form);

    m_imageTypeCombo = enumCombo(page, imageTypes(), imageTypeName, tr("Set the image type."));
    m_imageTypeCombo->setObjectName(QStringLiteral("imageTypeCombo"));
    selectComboData(m_imageTypeCombo, int(m_chartNode->imageType()));
    addOptionRow(tr("Type:"), m_imageTypeCombo, form);

    m_imageSizeRow = rowContainer(page);
    m_widthSpinBox = new QSpinBox(m_imageSizeRow);
    m_heightSpinBox = new QSpinBox(m_imageSizeRow);
    // Width and height get their limits together, before their values are set below. With a new
    // box's upper limit of 99, a width of 1024 set first would be cut to 99 and then raised to 512
    // by the range.
    for (QSpinBox *box : {m_widthSpinBox, m_heightSpinBox}) {
        box->setRange(512, 4096);
        box->setSingleStep(256);
    }
    m_widthSpinBox->setSuffix(tr(" pixels wide"));
    m_heightSpinBox->setSuffix(tr(" pixels high"));
    m_widthSpinBox->setValue(m_chartNode->imageSize().width());
    m_heightSpinBox->setValue(m_chartNode->imageSize().height());
    m_widthSpinBox->setToolTip(tr("Set the image width."));
    m_heightSpinBox->setToolTip(tr("Set the image height."));
    auto *sizeLayout = static_cast<QHBoxLayout *>(m_imageSizeRow->layout());
    sizeLayout->addWidget(m_widthSpinBox, 1);
    sizeLayout->addWidget(new QLabel(tr(" X "), m_imageSizeRow), 0);
    sizeLayout->addWidget(m_heightSpinBox, 1);
    addOptionRow(tr("Size:"), m_imageSizeRow, form);

    // This row has the same label as the pixel size above. The two don't compete, since one is
    // enabled for PDF and the other for the remaining image types.
    m_pdfSizeCombo = enumCombo(page, pageSizes(), pageSizeName, tr("Set the PDF page size."));
    selectComboData(m_pdfSizeCombo, int(m_chartNode->pdfPageSize()));
    addOptionRow(tr("Size:"), m_pdfSizeCombo, form);
    m_pdfOrientationCombo =
        enumCombo(page, pageOrientations(), pageOrientationName, tr("Set the PDF page orientation."));
    selectComboData(m_pdfOrientationCombo, int(m_chartNode->pdfOrientation()));
    addOptionRow(tr("Orientation:"), m_pdfOrientationCombo, form);
    m_pdfResolutionSpinBox = new QSpinBox(page);
    m_pdfResolutionSpinBox->setRange(50, 600);
    m_pdfResolutionSpinBox->setSingleStep(50);
    m_pdfResolutionSpinBox->setSuffix(tr(" DPI"));
    m_pdfResolutionSpinBox->setValue(m_chartNode->pdfResolution());
    m_pdfResolutionSpinBox->setToolTip(tr("Set the PDF resolution in dots per inch."));
    addOptionRow(tr("Resolution:"), m_pdfResolutionSpinBox, form);

    m_aliasField = new DelayedEditLineEdit(page);
    m_aliasField->setText(m_chartNode->alias());
    m_aliasField->setToolTip(tr("Alias for command line arguments and batch processing. See 'batch processing' in "
                                "help for more details."));
    addOptionRow(tr("Alias:"), m_aliasField, form);

    const auto comboChanged = QOverload<int>::of(&QComboBox::currentIndexChanged);
    const auto spinChanged = QOverload<int>::of(&QSpinBox::valueChanged);
    connect(m_writeToFileCheckBox, &QCheckBox::toggled, this, &ChartItemWidget::onWriteToFileChanged);
    connect(m_fileField, &BrowseImageFileWidget::pathChanged, this, &ChartItemWidget::onPathChanged);
    connect(m_imageTypeCombo, comboChanged, this, &ChartItemWidget::onImageTypeChanged);
    connect(m_widthSpinBox, spinChanged, this, &ChartItemWidget::onRasterImageWidthChanged);
    connect(m_heightSpinBox, spinChanged, this, &ChartItemWidget::onRasterImageHeightChanged);
    connect(m_pdfSizeCombo, comboChanged, this, &ChartItemWidget::onPdfSizeChanged);
    connect(m_pdfOrientationCombo, comboChanged, this, &ChartItemWidget::onPdfOrientationChanged);
    connect(m_pdfResolutionSpinBox, spinChanged, this, &ChartItemWidget::onPdfResolutionChanged);
    connect(m_aliasField, &DelayedEditLineEdit::delayedEditTextChanged, this, &ChartItemWidget::onAliasEdited);
}

// Builds the tab that holds the status row, the tool buttons and the chart grid. The page goes in
// at index 0, ahead of the tabs that are there already, and the constructor selects that index at
// the end.
void ChartItemWidget::buildChartPage()
{
    m_chartPage = new QWidget(m_tabs);
    auto *layout = new QVBoxLayout(m_chartPage);
    layout->setSpacing(4);
    layout->setContentsMargins(1, 1, 1, 1);
    m_tabs->insertTab(0, m_chartPage, tr("Chart"));
    createStatusRow(layout);
    auto *tools = new QHBoxLayout;
    createRunButton(tools);
    // This button stays a local variable because its state doesn't change. The two file buttons
    // below are members, as updateFileButtons() turns them on and off.
    QToolButton *clipboard = createToolButton(QStringLiteral("clipboard-arrow-right-circle_2@2x.png"),
                                              tr("Copy the chart image to the clipboard."));
    connect(clipboard, &QToolButton::clicked, this, &ChartItemWidget::onClickedChartToClipboard);
    tools->addWidget(clipboard);
    m_editFileButton = createToolButton(
        QStringLiteral("edit@2x.png"),
        tr("Open the chart file in a local editor.\n'Write to file' must be checked for this Chart item.\nChanges "
           "made in the editor may later be overwritten by %1.")
            .arg(QStringLiteral("Mirovane")));
    m_editFileButton->setObjectName(QStringLiteral("editFileButton"));
    connect(m_editFileButton, &QToolButton::clicked, this, &ChartItemWidget::onClickedEditChartFile);
    tools->addWidget(m_editFileButton);
    m_showFolderButton = createToolButton(
        QStringLiteral("folder@2x.png"),
        tr("Open the folder containing the chart file.\n'Write to file' must be checked for this Chart item."));
    m_showFolderButton->setObjectName(QStringLiteral("showFolderButton"));
    connect(m_showFolderButton, &QToolButton::clicked, this, &ChartItemWidget::onClickedShowChartFolder);
    tools->addWidget(m_showFolderButton);
    tools->addStretch();
    layout->addLayout(tools);
    // The grid belongs to the node and may come from an earlier panel of the same item. Adding it
    // to the layout makes it a child of this page, which also takes it away from a panel that
    // hasn't been deleted yet. The node may have no grid, and then the page holds the tools alone.
    if (ChartWidget *chart = m_chartNode->chartWidget()) {
        layout->addWidget(chart, 1);
        // Qt hides a widget when its parent changes, and the destructor of the earlier panel may
        // have left the grid without one. Without this call it could stay invisible in its new
        // place.
        chart->show();
    }
}

// ---- option states

::ChartType ChartItemWidget::chartType() const
{
    // The type comes from the combo, not from the node. The two differ for a moment in
    // onChartTypeChanged(), until the new type is stored.
    return comboValue<::ChartType>(m_chartTypeCombo);
}

// The choice between values and labels is offered for four chart types. The label and the combo
// are hidden by themselves, because they share their row with the X column field, which stays in
// view.
void ChartItemWidget::updateXAsVisibility()
{
    const ::ChartType type = chartType();
    const bool visible = type == ::ChartType::Scatter || type == ::ChartType::Line ||
                         type == ::ChartType::SmoothLine || type == ::ChartType::Area;
    m_xAsLabel->setVisible(visible);
    m_xAsCombo->setVisible(visible);
}

void ChartItemWidget::updateFacetsAcrossVisibility()
{
    // The index is tested first because a layout that the type doesn't offer leaves the combo
    // without a current entry, and comboValue() would then read a 0 that stands for no choice.
    m_facetsAcrossSpinBox->setVisible(m_layoutCombo->currentIndex() >= 0 &&
                                      comboValue<ChartLayout>(m_layoutCombo) == ChartLayout::Faceted);
}

// Works out which options apply, all from the values in the node. A handler therefore has to store
// its change before calling this, or the states would follow the old value. For a line chart with
// text on the X axis, for example, the X scale, range and label format are disabled while those of
// Y stay enabled.
void ChartItemWidget::updateOptionStates(bool relayout)
{
    const ChartNode &n = *m_chartNode;
    const ::ChartType t = n.chartType();
    const bool axes = chartTypeHasAxes(t);
    const bool xText = n.xIsText();
    const bool severalY = n.yColumns().size() > 1;
    const bool none = t == ::ChartType::None;
    const bool lineLike = isLineChart(t);

    // Layouts differ in how they arrange several series, so a single Y column leaves nothing to
    // choose.
    m_layoutRow->setEnabled(severalY);

    m_x.noOptionsLabel->setEnabled(!axes);
    for (QWidget *w : std::initializer_list<QWidget *>{m_x.scale, m_x.minimum, m_x.maximum})
        w->setEnabled(axes && !xText);
    // Rounding to multiples such as 10, 20 or 50 is offered on a linear scale, and not for an X
    // axis that shows text.
    m_x.nice->setEnabled(axes && !xText && n.xAxisScale() == AxisScale::Linear);
    m_x.showAxis->setEnabled(axes);
    // Grid and labels are hidden rather than disabled because they share a row with "show axis".
    // That box has to stay in reach, or an axis that was switched off could not be switched on
    // again.
    m_x.showGrid->setVisible(axes && n.showXAxis());
    m_x.showLabels->setVisible(axes && n.showXAxis());
    m_x.title->setEnabled(axes && n.showXAxis());
    // The label options form a chain: the type has axes, the axis is shown, and its labels are
    // shown. The format also needs numbers on X, while text labels can still be turned.
    m_x.labelAngle->setEnabled(axes && n.showXAxis() && n.xAxisShowLabels());
    m_x.labelFormat->setEnabled(axes && !xText && n.showXAxis() && n.xAxisShowLabels());

    m_y.noOptionsLabel->setEnabled(!axes);
    for (QWidget *w : std::initializer_list<QWidget *>{m_y.scale, m_y.minimum, m_y.maximum})
        w->setEnabled(axes);
    // With both ends set by hand the facets already share one range, so the box for a common range
    // has nothing left to decide. If just the minimum is custom, the maximum can still differ
    // between facets and the box stays available.
    const bool bothCustom =
        n.yAxisMinOption() == AutoCustomChoice::Custom && n.yAxisMaxOption() == AutoCustomChoice::Custom;
    m_y.sameRange->setEnabled(axes && n.layout() == ChartLayout::Faceted && !bothCustom && severalY);
    m_y.nice->setEnabled(axes && n.yAxisScale() == AxisScale::Linear);
    m_y.showAxis->setEnabled(axes);
    m_y.showGrid->setVisible(axes && n.showYAxis());
    m_y.showLabels->setVisible(axes && n.showYAxis());
    m_y.title->setEnabled(axes && n.showYAxis());
    m_y.labelAngle->setEnabled(axes && n.showYAxis() && n.yAxisShowLabels());
    m_y.labelFormat->setEnabled(axes && n.showYAxis() && n.yAxisShowLabels());

    // The note stands in when none of the series options apply. Scatter charts have the point
    // size, line charts have points, thickness and opacity, and area charts have opacity alone.
    m_noSeriesLabel->setEnabled(t != ::ChartType::Scatter && !lineLike && !isAreaChart(t));
    m_showPointsCheckBox->setEnabled(lineLike);
    m_pointSizeRow->setEnabled(t == ::ChartType::Scatter);
    // The size box is hidden within its row, so the combo beside it stays usable for switching
    // back to a custom size.
    m_customPointSizeSpinBox->setVisible(n.pointSizeOption() == AutoCustomChoice::Custom);
    m_lineThicknessSpinBox->setEnabled(lineLike);
    m_opacitySpinBox->setEnabled(lineLike || isAreaChart(t));

    // Without a chart type nothing is written, even if the node's option is on. With a type, the
    // option on and PNG as the image type, the pixel size is enabled and the three PDF controls
    // are not.
    const bool writes = !none && n.writeToFile();
    const bool pdf = n.imageType() == ImageType::Pdf;
    m_noOutputLabel->setEnabled(none);
    m_writeToFileCheckBox->setEnabled(!none);
    for (QWidget *w : std::initializer_list<QWidget *>{m_fileField, m_imageTypeCombo, m_aliasField})
        w->setEnabled(writes);
    m_imageSizeRow->setEnabled(writes && !pdf);
    for (QWidget *w : std::initializer_list<QWidget *>{m_pdfSizeCombo, m_pdfOrientationCombo, m_pdfResolutionSpinBox})
        w->setEnabled(writes && pdf);

    // Laying out again comes last, after the states it is to reflect. The constructor passes
    // false, because it does this step itself.
    if (relayout)
        layoutOptions(true);
}

// Sets the tip of the run button to say whether a run also writes a file. It reads the check box
// and the path field rather than the node, so the output page has to be built before the first
// call.
void ChartItemWidget::updateRunButton()
{
    if (!m_runButton)
        return;
    const bool writes = m_writeToFileCheckBox->isChecked() && !m_fileField->path().isEmpty();
    m_runButton->setToolTip(writes ? tr("Create chart and write to file.") : tr("Create chart."));
}

void ChartItemWidget::updateDataButtons()
{
    // The table needs something to work on: a view, a processed node and at least one column.
    // hasNoColumns() is asked last, after the node is known to exist and to be processed.
    const bool enabled = m_dataTableView && m_chartNode && m_chartNode->isProcessed() &&
                         !m_chartNode->dataset().hasNoColumns();
    // Either button may not have been created, so each pointer is tested by itself.
    for (QToolButton *button : {m_showWhitespaceButton, m_filterButton}) {
        if (button)
            button->setEnabled(enabled);
    }
    onUpdateRowValuesButtonStatus();
    onUpdateColFrequencyButtonStatus();
}

// Goes by what the node holds, not by the controls. Handlers have to store the check box or the
// path before calling this, as onWriteToFileChanged() and onPathChanged() do.
void ChartItemWidget::updateFileButtons()
{
    const bool writes = m_chartNode && m_chartNode->isWritingToFile();
    m_editFileButton->setEnabled(writes);
    m_showFolderButton->setEnabled(writes);
}

// Starts the chain of hints for a new chart: this one asks for the type, onChartTypeChanged() goes
// on to the X column and onXColumnChanged() to the Y columns. A tip still showing is hidden first,
// so that it doesn't stay on when this panel has none to give.
void ChartItemWidget::showEvent(QShowEvent *event)
{
    ItemWidget::showEvent(event);
    hideBalloonTip();
    if (m_chartTypeCombo->currentIndex() == 0)
        showTip(m_chartTypeCombo, "tip_chart_type", tr("Select chart type"),
                tr("Select the type of chart you want to display."));
}

// ---- changes

void ChartItemWidget::commit(QWidget *control, const std::function<void()> &store, bool updateStates)
{
    // The common path of a simple option change: open an undo scope named after the control, let
    // store() copy the control into the node, bring the states in line and announce the change.
    // Handlers pass true for updateStates when other options hang on theirs, as the "nice" box
    // does on the scale. Handlers that must ask the user or set several options at once spell
    // these steps out themselves.
    if (!m_chartNode)
        return;
    // The scope opens before store() alters the node and lasts until the method returns, so the
    // change and its announcement both fall within it.
    UndoScope scope(changeText(control));
    store();
    if (updateStates)
        updateOptionStates(true);
    optionsChanged();
}

void ChartItemWidget::optionsChanged()
{
    if (m_chartNode)
        m_chartNode->announceOptionChange(true);
}

void ChartItemWidget::showOptionChange()
{
    // The views show the chart with its old options, so they are cleared before the base class
    // shows the change. A node without a grid just gets the base class's part.
    if (ChartWidget *chart = m_chartNode ? m_chartNode->chartWidget() : nullptr)
        chart->clearViews();
    ItemWidget::showOptionChange();
}

void ChartItemWidget::afterRun()
{
    // The run may have given the input its columns, or others: the lists offer them, the chosen
    // ones that are still there still chosen.
    fillColumnFields();
    // The flag was raised by onWriteToFileChanged() or onPathChanged(), so the question of two
    // outputs sharing a file is left until a run has finished.
    finishWritingRun(m_chartNode, m_duplicateOutputCheckPending);
}

void ChartItemWidget::onProcessSelected()
{
    if (!m_chartNode)
        return;
    // A path typed but not yet reported counts.
    m_chartNode->setPath(m_fileField->path());
    // The node is marked as out of date before the processing is started, so that choosing to
    // process makes the chart again even when nothing has changed since the last run.
    m_chartNode->setStatus(NodeStatus::NeedsUpdating, true);
    refresh();
    onProcessChanges();
}

// Stores the new type and settles what depends on it within a single undo scope. It doesn't use
// commit() because the layout may have to change along with the type.
void ChartItemWidget::onChartTypeChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_chartTypeCombo));
    const ::ChartType type = chartType();
    m_chartNode->setChartType(type);
    // Read before fillLayoutCombo() empties the list. If the combo has no current entry, the
    // node's layout is used, which the new type may offer.
    const ChartLayout previous =
        m_layoutCombo->currentIndex() >= 0 ? comboValue<ChartLayout>(m_layoutCombo) : m_chartNode->layout();
    fillLayoutCombo(type, previous);
    // The new type doesn't offer the previous layout, so the first one it has is taken. If the
    // previous layout was found, it stays selected and the node is left alone. The signal is
    // blocked because onChartLayoutChanged() would treat this as a separate change and announce it
    // before the type change is finished.
    if (m_layoutCombo->currentIndex() < 0) {
        const QSignalBlocker blocker(m_layoutCombo);
        m_layoutCombo->setCurrentIndex(0);
        m_chartNode->setLayout(comboValue<ChartLayout>(m_layoutCombo));
    }
    // The first two calls read the combos and the third reads the node. Both sides have to hold
    // the new type and layout by now, which is why these calls come after the layout has been
    // settled.
    updateXAsVisibility();
    updateFacetsAcrossVisibility();
    updateOptionStates(true);
    updateCaption();
    optionsChanged();
    hideBalloonTip();
    // Index 0 is the entry for no column, so the hint is given while the X data is still to be
    // chosen.
    if (m_xColumnField->currentIndex() == 0)
        showTip(m_xColumnField, "tip_chart_x_axis_data", tr("Select X axis data"),
                tr("Select the column for the X axis data."));
}

void ChartItemWidget::onChartLayoutChanged()
{
    commit(
        m_layoutCombo, [this] { m_chartNode->setLayout(comboValue<ChartLayout>(m_layoutCombo)); }, true);
    // The spin box sits in the same row as the combo, so showing or hiding it here changes that
    // row alone and needs no further layout of the options.
    updateFacetsAcrossVisibility();
}

// Turns the chosen entry into the id of a column of the input. Entry 3 gives ColumnIndex 2, which
// needs an input with at least three columns.
void ChartItemWidget::onXColumnChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_xColumnField));
    const int index = m_xColumnField->currentIndex();
    Node *input = singleInputOf(m_chartNode);
    // A default id means no column. It is stored for the first entry, when there is no input, and
    // when the input has fewer columns by now than the list shows.
    ColumnId column;
    if (index >= 1 && input && index - 1 < input->dataset().columnCount())
        column = input->dataset().columnId(ColumnIndex(index - 1));
    m_chartNode->setXColumn(column);
    optionsChanged();
    hideBalloonTip();
    if (m_yColumnsField->checkedColumns().isEmpty())
        showTip(m_yColumnsField, "tip_chart_y_axis_data", tr("Select Y axis data"),
                tr("Select the column(s) for the Y axis data."));
}

// Stores the checked columns as ids, in the order in which the field returns them. Without an
// input the list stays empty, and that clears the node's choice.
void ChartItemWidget::onYColumnsChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_yColumnsField));
    QList<ColumnId> columns;
    if (Node *input = singleInputOf(m_chartNode)) {
        for (int index : m_yColumnsField->checkedColumns()) {
            // The list may be older than the input. With 0, 2 and 5 checked and four columns left,
            // the first two are stored and 5 is dropped.
            if (index >= 0 && index < input->dataset().columnCount())
                columns.append(input->dataset().columnId(ColumnIndex(index)));
        }
    }
    m_chartNode->setYColumns(columns);
    // Going from one Y column to two, or back, decides whether the layout row and the common Y
    // range are available.
    updateOptionStates(true);
    optionsChanged();
    hideBalloonTip();
}

// The states are updated because an X axis read as text loses its scale, range, "nice" values and
// label format.
void ChartItemWidget::onXAsChanged()
{
    commit(
        m_xAsCombo, [this] { m_chartNode->setXAxisAs(comboValue<XAxisAs>(m_xAsCombo)); }, true);
}

// No other option hangs on this number, so the states are left as they are.
void ChartItemWidget::onFacetsAcrossChanged()
{
    commit(
        m_facetsAcrossSpinBox, [this] { m_chartNode->setFacetsAcross(m_facetsAcrossSpinBox->value()); }, false);
}

// The node keeps width and height as one size, so the height is taken from the node and stored
// again with the new width. From 1024 x 768, a width of 2048 gives 2048 x 768.
void ChartItemWidget::onRasterImageWidthChanged()
{
    commit(
        m_widthSpinBox,
        [this] { m_chartNode->setImageSize(QSize(m_widthSpinBox->value(), m_chartNode->imageSize().height())); },
        false);
}

void ChartItemWidget::onRasterImageHeightChanged()
{
    commit(
        m_heightSpinBox,
        [this] { m_chartNode->setImageSize(QSize(m_chartNode->imageSize().width(), m_heightSpinBox->value())); },
        false);
}

// updateOptionStates() tests none of the page size, orientation and resolution, so the three PDF
// handlers pass false.
void ChartItemWidget::onPdfSizeChanged()
{
    commit(
        m_pdfSizeCombo, [this] { m_chartNode->setPdfPageSize(comboValue<PageSize>(m_pdfSizeCombo)); }, false);
}

void ChartItemWidget::onPdfOrientationChanged()
{
    commit(
        m_pdfOrientationCombo,
        [this] { m_chartNode->setPdfOrientation(comboValue<PageOrientation>(m_pdfOrientationCombo)); }, false);
}

void ChartItemWidget::onPdfResolutionChanged()
{
    commit(
        m_pdfResolutionSpinBox, [this] { m_chartNode->setPdfResolution(m_pdfResolutionSpinBox->value()); }, false);
}

// Stores the option and makes sure there is a file to write to. The order counts: the option is
// stored first, then a missing path is asked for, and the checks and buttons after that go by what
// the node holds.
void ChartItemWidget::onWriteToFileChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_writeToFileCheckBox));
    m_chartNode->setWriteToFile(m_writeToFileCheckBox->isChecked());
    // Asked before isWritingToFile() is tested below, so that a path picked here and now is taken
    // into account.
    if (m_chartNode->writeToFile() && m_chartNode->path().isEmpty())
        m_fileField->onBrowseClicked();
    if (m_chartNode->isWritingToFile())
        m_duplicateOutputCheckPending = true;
    updateFileButtons();
    updateRunButton();
    updateOptionStates(true);
    optionsChanged();
}

// Stores the path and offers to bring the image type in line with its extension.
// onImageTypeChanged() does the reverse; both block the other control's signal, so that one change
// doesn't set off the other handler.
void ChartItemWidget::onPathChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_fileField));
    const QString old = m_chartNode->path();
    const QString path = m_fileField->path();
    if (!path.isEmpty()) {
        setLastOutputDir(path);
        // The starting value has no effect: type is read after imageTypeOfPath() has returned
        // true, and by then it has been set.
        ImageType type = ImageType::Png;
        if (imageTypeOfPath(path, &type) && type != m_chartNode->imageType()) {
            // A first path decides the type without a question: entering "plot.pdf" into an empty
            // field turns PNG into PDF. Replacing "plot.png" by "plot.pdf" asks, and after a No
            // the chart keeps its type under the new name.
            const bool change =
                old.isEmpty() ||
                showInformationBox(this, tr("Change file type to '%1'?").arg(imageTypeName(type)),
                                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
            if (change) {
                {
                    // Unblocked, the combo would call onImageTypeChanged(), which stores and
                    // announces the type by itself before the path has reached the node.
                    const QSignalBlocker blocker(m_imageTypeCombo);
                    selectComboData(m_imageTypeCombo, int(type));
                }
                m_chartNode->setImageType(type);
                // The type decides whether the pixel size or the PDF controls are available.
                updateOptionStates(true);
            }
        }
    }
    // The path is stored whatever the answer about the type was. An empty path is stored too, and
    // it skips the questions above.
    m_chartNode->setPath(path);
    // Checked with the new path: a first path typed into an empty field may clash with another output.
    if (m_chartNode->isWritingToFile())
        m_duplicateOutputCheckPending = true;
    updateFileButtons();
    updateRunButton();
    optionsChanged();
}

// Stores the type and offers to change the path's extension to match. The type is stored before
// the questions are asked, so a No to either of them leaves the new type with the old path.
void ChartItemWidget::onImageTypeChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_imageTypeCombo));
    const ImageType type = comboValue<ImageType>(m_imageTypeCombo);
    m_chartNode->setImageType(type);
    const QString path = m_fileField->path();
    // A path whose extension names no image type, such as "chart.txt", makes the test fail, and so
    // does an empty one; such paths are left alone. "chart.png" with PDF chosen leads to the
    // question.
    ImageType pathType = type;
    if (imageTypeOfPath(path, &pathType) && pathType != type) {
        const QString newExtension = imageTypeExtension(type);
        if (showInformationBox(this, tr("Change file extension to '%1'?").arg(newExtension),
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes) {
            const QFileInfo info(path);
            // completeBaseName() drops the last suffix alone, so "out/plot.v2.png" becomes
            // "out/plot.v2.pdf" in the same folder.
            const QString newPath = QDir::toNativeSeparators(info.path() + QDir::separator() +
                                                             info.completeBaseName() + QLatin1Char('.') + newExtension);
            // The warning appears when a file of the new name exists; otherwise the first test is
            // enough and no question is asked.
            const bool replace = !QFileInfo::exists(newPath) ||
                                 showWarningBox(this, tr("%1 already exists.\nDo you want to replace it?").arg(newPath),
                                                QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
            if (replace) {
                {
                    // The field is updated silently and the node directly below. With the signal
                    // on, onPathChanged() would run in the middle of this change and announce it a
                    // second time.
                    const QSignalBlocker blocker(m_fileField);
                    m_fileField->setPath(newPath);
                }
                m_chartNode->setPath(newPath);
            }
        }
    }
    updateOptionStates(true);
    optionsChanged();
}

// The alias doesn't change how the chart looks, so the document is reported as needing to be saved
// and optionsChanged() is not called. The chart is thereby not treated as out of date.
void ChartItemWidget::onAliasEdited()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_aliasField));
    m_chartNode->setAlias(m_aliasField->text());
    emit changeNeedsSave();
}

// The button for this is enabled while the node writes to a file, which updateFileButtons() keeps
// up to date.
void ChartItemWidget::onClickedEditChartFile()
{
    if (m_chartNode)
        openWrittenFile(this, m_chartNode->writtenPath());
}

void ChartItemWidget::onClickedShowChartFolder()
{
    if (m_chartNode)
        openWrittenFolder(this, m_chartNode->writtenPath());
}

// The image is rendered by the node and not read from the written file, so copying doesn't depend
// on "write to file".
void ChartItemWidget::onClickedChartToClipboard()
{
    if (m_chartNode)
        QApplication::clipboard()->setImage(m_chartNode->renderImage(), QClipboard::Clipboard);
}

// ---- axis options

void ChartItemWidget::onShowXAxisToggled()
{
    // Grid, labels, title, label angle and label format of the axis all depend on this option, so
    // their states are updated.
    commit(
        m_x.showAxis, [this] { m_chartNode->setShowXAxis(m_x.showAxis->isChecked()); }, true);
}

void ChartItemWidget::onShowXAxisGridToggled()
{
    commit(
        m_x.showGrid, [this] { m_chartNode->setShowXAxisGrid(m_x.showGrid->isChecked()); }, false);
}

void ChartItemWidget::onXAxisTitleChanged()
{
    // The title widget reports its choice and its text through one signal. Both are stored in the
    // same step, so undoing the change doesn't split them.
    commit(
        m_x.title,
        [this] {
            m_chartNode->setXAxisTitleOption(m_x.title->option());
            m_chartNode->setXAxisCustomTitle(m_x.title->text());
        },
        false);
}

void ChartItemWidget::onXAxisScaleChanged()
{
    // The states are updated because the "nice" values are available on a linear scale alone.
    commit(
        m_x.scale, [this] { m_chartNode->setXAxisScale(comboValue<AxisScale>(m_x.scale)); }, true);
}

void ChartItemWidget::onXAxisMinRangeChanged()
{
    // Unlike on the Y axis, no X option depends on whether an end is automatic or custom, so the
    // option and the value can be stored without touching the states.
    commit(
        m_x.minimum,
        [this] {
            m_chartNode->setXAxisMinOption(m_x.minimum->option());
            m_chartNode->setXAxisMinValue(m_x.minimum->value());
        },
        false);
}

void ChartItemWidget::onXAxisMaxRangeChanged()
{
    commit(
        m_x.maximum,
        [this] {
            m_chartNode->setXAxisMaxOption(m_x.maximum->option());
            m_chartNode->setXAxisMaxValue(m_x.maximum->value());
        },
        false);
}

void ChartItemWidget::onXAxisNiceToggled()
{
    commit(
        m_x.nice, [this] { m_chartNode->setXAxisNiceValues(m_x.nice->isChecked()); }, false);
}

void ChartItemWidget::onXAxisShowLabelsChanged()
{
    // The label angle and format are enabled only while labels are shown.
    commit(
        m_x.showLabels, [this] { m_chartNode->setXAxisShowLabels(m_x.showLabels->isChecked()); }, true);
}

void ChartItemWidget::onXAxisLabelsAngleChanged()
{
    commit(
        m_x.labelAngle, [this] { m_chartNode->setXAxisLabelAngle(m_x.labelAngle->value()); }, false);
}

void ChartItemWidget::onXAxisFormatChanged()
{
    // Format and precision come from one widget with one signal, so both are stored whichever of
    // them changed.
    commit(
        m_x.labelFormat,
        [this] {
            m_chartNode->setXAxisLabelFormat(m_x.labelFormat->format());
            m_chartNode->setXAxisLabelPrecision(m_x.labelFormat->precision());
        },
        false);
}

void ChartItemWidget::onShowYAxisToggled()
{
    // Works as for the X axis: the grid and label boxes, the title and the label options follow
    // this one.
    commit(
        m_y.showAxis, [this] { m_chartNode->setShowYAxis(m_y.showAxis->isChecked()); }, true);
}

void ChartItemWidget::onShowYAxisGridToggled()
{
    commit(
        m_y.showGrid, [this] { m_chartNode->setShowYAxisGrid(m_y.showGrid->isChecked()); }, false);
}

void ChartItemWidget::onYAxisTitleChanged()
{
    commit(
        m_y.title,
        [this] {
            m_chartNode->setYAxisTitleOption(m_y.title->option());
            m_chartNode->setYAxisCustomTitle(m_y.title->text());
        },
        false);
}

void ChartItemWidget::onYAxisScaleChanged()
{
    commit(
        m_y.scale, [this] { m_chartNode->setYAxisScale(comboValue<AxisScale>(m_y.scale)); }, true);
}

// Differs from the X axis because the box for a common range depends on the options of both ends.
// Switching the minimum to custom while the maximum is custom already disables that box.
void ChartItemWidget::onYAxisMinRangeChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_y.minimum));
    m_chartNode->setYAxisMinValue(m_y.minimum->value());
    // Typing another number leaves the option as it was, so the states and the layout of the rows
    // are worked out again just when the option itself changes.
    if (m_y.minimum->option() != m_chartNode->yAxisMinOption()) {
        m_chartNode->setYAxisMinOption(m_y.minimum->option());
        updateOptionStates(true);
    }
    optionsChanged();
}

// The counterpart of onYAxisMinRangeChanged(): the value is stored each time, the option and the
// states when the option differs from the node's.
void ChartItemWidget::onYAxisMaxRangeChanged()
{
    if (!m_chartNode)
        return;
    UndoScope scope(changeText(m_y.maximum));
    m_chartNode->setYAxisMaxValue(m_y.maximum->value());
    if (m_y.maximum->option() != m_chartNode->yAxisMaxOption()) {
        m_chartNode->setYAxisMaxOption(m_y.maximum->option());
        updateOptionStates(true);
    }
    optionsChanged();
}

// The box depends on other options, but none depend on it, so the states stay as they are.
void ChartItemWidget::onYAxisSameRangeAllFacetsToggled()
{
    commit(
        m_y.sameRange, [this] { m_chartNode->setYAxisSameRangeAllFacets(m_y.sameRange->isChecked()); }, false);
}

void ChartItemWidget::onYAxisNiceToggled()
{
    commit(
        m_y.nice, [this] { m_chartNode->setYAxisNiceValues(m_y.nice->isChecked()); }, false);
}

void ChartItemWidget::onYAxisShowLabelsChanged()
{
    // As on the X axis, the label angle and format follow this box.
    commit(
        m_y.showLabels, [this] { m_chartNode->setYAxisShowLabels(m_y.showLabels->isChecked()); }, true);
}

void ChartItemWidget::onYAxisLabelsAngleChanged()
{
    commit(
        m_y.labelAngle, [this] { m_chartNode->setYAxisLabelAngle(m_y.labelAngle->value()); }, false);
}

void ChartItemWidget::onYAxisFormatChanged()
{
    commit(
        m_y.labelFormat,
        [this] {
            m_chartNode->setYAxisLabelFormat(m_y.labelFormat->format());
            m_chartNode->setYAxisLabelPrecision(m_y.labelFormat->precision());
        },
        false);
}

// ---- general and series

void ChartItemWidget::onThemeChanged()
{
    // The theme changes colors and fonts but not which options apply, so the states are left
    // alone.
    commit(
        m_themeCombo, [this] { m_chartNode->setTheme(comboValue<ChartTheme>(m_themeCombo)); }, false);
}

void ChartItemWidget::onTitleChanged()
{
    // The choice and the custom text are stored together, as for the axis titles. The placeholders
    // in the text go to the node as typed.
    commit(
        m_titleWidget,
        [this] {
            m_chartNode->setTitleOption(m_titleWidget->option());
            m_chartNode->setCustomTitle(m_titleWidget->text());
        },
        false);
}

void ChartItemWidget::onLegendPositionChanged()
{
    commit(
        m_legendCombo, [this] { m_chartNode->setLegendPosition(comboValue<ChartLegendPosition>(m_legendCombo)); },
        false);
}

void ChartItemWidget::onLineThicknessChanged()
{
    commit(
        m_lineThicknessSpinBox, [this] { m_chartNode->setLineThickness(m_lineThicknessSpinBox->value()); }, false);
}

void ChartItemWidget::onShowLinePointsChanged()
{
    commit(
        m_showPointsCheckBox, [this] { m_chartNode->setShowLineDataPoints(m_showPointsCheckBox->isChecked()); },
        true);
}

void ChartItemWidget::onPointSizeOptionChanged()
{
    // The states are updated because the box for the custom size is shown for the custom choice
    // alone.
    commit(
        m_pointSizeOptionCombo,
        [this] { m_chartNode->setPointSizeOption(comboValue<AutoCustomChoice>(m_pointSizeOptionCombo)); }, true);
}

void ChartItemWidget::onCustomPointSizeChanged()
{
    commit(
        m_customPointSizeSpinBox, [this] { m_chartNode->setCustomPointSize(m_customPointSizeSpinBox->value()); },
        false);
}

void ChartItemWidget::onOpacityChanged()
{
    // The node gets the whole percentage as the box holds it, from 10 to 100; nothing is converted
    // to a fraction here.
    commit(
        m_opacitySpinBox, [this] { m_chartNode->setOpacity(m_opacitySpinBox->value()); }, false);
}
