// Chart files: images and PDF pages drawn from short-lived off-screen grids, their paths and the
// path a batch row proposes.

#include "charts/ChartNode.h"

#include "settings/AppContext.h"
#include "charts/ChartWidget.h"
#include "data/PathUtils.h"
#include "data/SystemInfo.h"
#include "graph/GraphScene.h"
#include "graph/IONode.h"
#include "graph/NodeLinks.h"
#include "settings/FileNameVariables.h"
#include "settings/Settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// A type outside the list is written as PNG, so it is named and compared as PNG too.
ImageType effectiveImageType(ImageType type)
{
    return type == ImageType::Jpeg || type == ImageType::Pdf ? type : ImageType::Png;
}

// A grid of the item's chart for a file, never shown on screen. The panel's grid is not used: its
// look follows the screen, the interface font and the theme, and a file must come out the same
// from a window and from a console run.
std::unique_ptr<ChartWidget> fileGrid(ChartNode *node)
{
    auto grid = std::make_unique<ChartWidget>(node, nullptr, true);
    grid->setAttribute(Qt::WA_DontShowOnScreen);
    // Its messages repeat those of the item's own build; the caller removes the repeats.
    grid->build();
    return grid;
}

// A chart file with an extension that the output preferences block, unless it is an extension of
// the image types a chart writes (the default list blocks those for table outputs). The check
// runs on the expanded path: a placeholder's value may not open the way to a blocked extension.
bool isBlockedChartPath(const QString &path)
{
    Settings *settings = Settings::current();
    if (!settings || !settings->isOutputExtensionBlocked(path))
        return false;
    return imageTypeFromExtension(fileSuffixLower(path)) == 9;
}

} // namespace

bool ChartNode::isImageSizeSupported(const QSize &size)
{
    const int w = size.width();
    const int h = size.height();
    if (w < 1 || h < 1 || w > maxImageSide() || h > maxImageSide())
        return false;
    return qint64(w) * h <= maxImagePixels();
}

QImage ChartNode::renderImage()
{
    if (!isImageSizeSupported(m_imageSize) || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return QImage();
    std::unique_ptr<ChartWidget> grid = fileGrid(this);
    QImage image(m_imageSize, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    grid->paintFile(&painter, m_imageSize);
    painter.end();
    return image;
}

QString ChartNode::writeImage(const QString &path, const char *format)
{
    if (!isImageSizeSupported(m_imageSize)) {
        const QString error =
            QStringLiteral("Image size %1 x %2 is not supported").arg(m_imageSize.width()).arg(m_imageSize.height());
        addWarning(error);
        return error;
    }
    const QImage image = renderImage();
    if (image.isNull())
        return QStringLiteral("The chart could not be drawn");
    // The old file stays until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!image.save(&file, format)) {
        const QString error = file.error() != QFileDevice::NoError
                                  ? file.errorString()
                                  : QStringLiteral("The image could not be encoded as %1").arg(QLatin1String(format));
        file.cancelWriting();
        return error;
    }
    return file.commit() ? QString() : file.errorString();
}

QString ChartNode::writePdf(const QString &path)
{
    if (m_pdfResolution < 1) {
        const QString error = QStringLiteral("PDF resolution %1 is not supported").arg(m_pdfResolution);
        addWarning(error);
        return error;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    bool painted = false;
    {
        QPdfWriter writer(&file);
        writer.setPageSize(toQPageSize(m_pdfPageSize));
        writer.setPageOrientation(m_pdfOrientation == PageOrientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait);
        writer.setResolution(m_pdfResolution);
        writer.setCreator(QStringLiteral("%1 %2").arg(QStringLiteral("Mirovane"), versionText()));
        const QRectF points = writer.pageLayout().paintRect(QPageLayout::Point);
        const double pixelsPerPoint = m_pdfResolution / 72.0;
        const QSizeF page(std::ceil(points.width() * pixelsPerPoint), std::ceil(points.height() * pixelsPerPoint));
        // A large page at a high resolution is laid out at a size a widget can have and scaled up;
        // the chart keeps its proportions either way.
        QSizeF layoutSize = page;
        const double longest = std::max(page.width(), page.height());
        if (longest > maxImageSide())
            layoutSize = page * (maxImageSide() / longest);
        const QSize gridSize(std::max(1, int(std::ceil(layoutSize.width()))),
                             std::max(1, int(std::ceil(layoutSize.height()))));
        std::unique_ptr<ChartWidget> grid = fileGrid(this);
        QPainter painter;
        if (painter.begin(&writer)) {
            painted = true;
            const double scale = std::min(page.width() / gridSize.width(), page.height() / gridSize.height());
            painter.translate((page.width() - gridSize.width() * scale) * 0.5,
                              (page.height() - gridSize.height() * scale) * 0.5);
            painter.scale(scale, scale);
            painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
            grid->paintFile(&painter, gridSize);
            grid.reset();
            painter.end();
        }
    }
    if (!painted || file.size() <= 0) {
        const QString error = file.error() != QFileDevice::NoError ? file.errorString()
                                                                   : QStringLiteral("The PDF page could not be drawn");
        file.cancelWriting();
        return error;
    }
    return file.commit() ? QString() : file.errorString();
}

void ChartNode::expandPathVariables(QString &path) const
{
    if (!path.contains(QLatin1Char('{')))
        return;
    QString unused;
    const QString documentPath = AppContext::current()->documentPath();
    expandAliasVariables(documentPath, inputAliasLocations(scene()), path, unused);
    // Still relative once its variables are expanded, the path counts from the document's folder.
    path = documentRelativePath(documentPath, path);
}

bool ChartNode::writeChartFile(const QString &path, QString *error)
{
    QString expanded = path;
    expandPathVariables(expanded);
    m_writtenPath = expanded;
    const QString shown = QDir::toNativeSeparators(QFileInfo(expanded).absoluteFilePath());
    const bool existed = QFileInfo::exists(expanded);
    const ImageType type = effectiveImageType(m_imageType);

    QString reason;
    if (isBlockedChartPath(expanded)) {
        reason = QStringLiteral("The extension for this file is blocked in 'Preferences>Output Extensions':\n%1")
                     .arg(expanded);
        addWarning(reason);
    } else if (type == ImageType::Pdf) {
        reason = writePdf(expanded);
    } else {
        reason = writeImage(expanded, type == ImageType::Jpeg ? "JPG" : "PNG");
    }
    const bool ok = reason.isEmpty();
    if (error)
        *error = reason;

    if (ok) {
        const QString extension = fileSuffixLower(expanded);
        const int extensionType = imageTypeFromExtension(extension);
        if (extensionType != 9 && extensionType != int(type))
            addWarning(QStringLiteral("'%1' extension is '%2' but image type is %3")
                           .arg(shown, extension, imageTypeName(type)));
        addInfo({(existed ? QStringLiteral("Overwrote file '%1'") : QStringLiteral("Created file '%1'")).arg(shown)});
    } else {
        addWarning(QStringLiteral("Unable to write to file '%1'").arg(shown));
    }

    const QStringList warningTexts = removeDuplicateTexts(warnings());
    const QStringList infoTexts = removeDuplicateTexts(infoMessages());
    clearMessages();
    addWarnings(warningTexts);
    addInfo(infoTexts);
    return ok;
}

QString ChartNode::batchOutputPath(bool batch) const
{
    const QString path = m_path;
    if (!batch || !path.contains(QLatin1Char('.')))
        return path;
    QList<Node *> inputs = upstreamOfType(this, InputType, false).values();
    if (inputs.isEmpty() || inputs.size() > 3)
        return path;
    // The upstream set has no order of its own; top to bottom keeps the parts stable.
    sortNodesTopToBottom(inputs);
    QString added;
    for (const Node *input : qAsConst(inputs)) {
        if (path.contains(QLatin1Char('{')))
            break;
        if (!input->alias().isEmpty())
            added += QLatin1Char('_') + aliasVariable(input->alias());
    }
    if (added.isEmpty())
        return path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return path.left(dot) + added + path.mid(dot);
}
