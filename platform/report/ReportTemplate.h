#pragma once
#include "platform/report/ReportBarcode.h"
#include "platform/report/ReportExpression.h"

#include <QColor>
#include <QList>
#include <QString>
#include <memory>
#include <vector>

// A report template in our XML format (docs/report-templates.md). Sizes
// are millimetres, font sizes points. Loading parses every expression, so a
// template that loads has no syntax errors left.

enum class ReportBandType {
    ReportTitle,
    PageHeader,
    MasterData,
    DetailData,
    GroupHeader,
    GroupFooter,
    PageFooter,
    ReportSummary
};
enum class ReportObjectType { Memo, Picture, Line, Shape, Barcode };
enum class ReportHAlign { Left, Center, Right, Justify };
enum class ReportVAlign { Top, Center, Bottom };
enum class ReportShapeKind { Rectangle, RoundRect, Ellipse };
enum class ReportPictureMode { Stretch, KeepAspect };
enum class ReportLineStyle { Solid, Dash, Dot };

struct ReportFont {
    QString family = QStringLiteral("Arial");
    double size = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QColor color = Qt::black;
};

struct ReportFrame {
    bool left = false, top = false, right = false, bottom = false;
    double width = 0.2;
    QColor color = Qt::black;
    bool any() const { return left || top || right || bottom; }
};

// A size or position: a constant or an [expression].
struct ReportNumber {
    double value = 0;
    ReportExprPtr expr;
};

// A piece of a memo text: literal text or one [expression].
struct ReportTextPart {
    QString literal;
    ReportExprPtr expr;
};

struct ReportObject {
    ReportObjectType type = ReportObjectType::Memo;
    QString name;
    ReportNumber x, y, width, height;
    ReportExprPtr visible;
    // Memo text, picture file name or barcode text.
    QList<ReportTextPart> parts;
    QString source;

    ReportFont font;
    ReportHAlign align = ReportHAlign::Left;
    ReportVAlign valign = ReportVAlign::Top;
    bool wordWrap = true;
    bool stretch = false;
    QString numberFormat;
    QString dateFormat;
    ReportFrame frame;
    QColor fill; // invalid: transparent

    ReportPictureMode pictureMode = ReportPictureMode::KeepAspect;
    double lineWidth = 0.2;
    QColor lineColor = Qt::black;
    ReportLineStyle lineStyle = ReportLineStyle::Solid;
    ReportShapeKind shape = ReportShapeKind::Rectangle;
    ReportBarcodeType barcode = ReportBarcodeType::Code128;
    bool showText = true;
    double moduleWidth = 0; // 0: the bars fill the object's width
};

struct ReportBand {
    ReportBandType type = ReportBandType::MasterData;
    QString name;
    double height = 0;
    QString dataset;         // master and detail bands
    ReportExprPtr condition; // group headers
    QString group;           // group footers: the header they close
    bool newPageAfter = false;
    bool onFirstPage = true; // page headers and footers
    // A heading: printed only where what follows it (in the page's order)
    // down to the first row of data fits below it too, else on the next
    // page with it.
    bool keepWithNext = false;
    // A table's header: kept with its first row as keepWithNext is, and
    // printed again at the top of each page the rows following it continue
    // on, until a band of another kind (not a data band) follows.
    bool repeatOnNewPage = false;
    ReportExprPtr visible;
    std::vector<std::shared_ptr<const ReportObject>> objects;
};

struct ReportPage {
    double width = 210, height = 297;
    double marginLeft = 10, marginTop = 10, marginRight = 10, marginBottom = 10;
    std::vector<std::shared_ptr<const ReportBand>> bands;
};

struct ReportTemplateVariable {
    QString name;
    ReportExprPtr expr;
};

class ReportTemplate {
public:
    // Throws VlmError naming the template, band and object at fault.
    static ReportTemplate fromXml(const QByteArray& xml, const QString& name);
    static ReportTemplate loadFile(const QString& path);
    // The text a new template starts from in the designer.
    static QString newTemplateXml();
    // "Ошибка в шаблоне ...": the message form shared with the engine.
    static QString errorText(const QString& templateName, const QString& band, const QString& object,
                             const QString& message);

    QString name;     // for messages: the file name, else the report's name
    QString fileName; // empty unless loaded from a file
    int copies = 1;
    bool collate = true;
    std::vector<ReportTemplateVariable> variables;
    std::vector<ReportPage> pages;
    bool usesTotalPages = false;

    // Splits "text [expr] text" into parts; throws ReportExprError.
    static QList<ReportTextPart> parseText(const QString& text);
};
