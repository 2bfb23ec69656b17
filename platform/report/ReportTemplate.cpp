/*
 * Reads a report template from XML into a ReportTemplate tree of variables, pages, bands and
 * objects. One QXmlStreamReader moves forward through fromXml, readPage, readBand and readObject,
 * and each of them has to leave it on the end element of what it read, or the caller's loop stops
 * early. A shared Context carries the current template, band and object names, so that a failure
 * at any depth becomes one VlmError saying where it happened. Attributes notes each attribute name
 * that was asked for, and the names left over are refused as unknown. Once the tree is complete,
 * it is searched for TOTALPAGES.
 */
#include "platform/report/ReportTemplate.h"
#include "platform/QuotedText.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QXmlStreamReader>

namespace {

// Where the reading stands, for error messages. readBand and readObject set their name on entry
// and clear it on success; after a failure it stays, since the exception ends the whole load. The
// reader is borrowed and has to outlive the context.
struct Context {
    QString templateName;
    QString band;
    QString object;
    const QXmlStreamReader* xml = nullptr;

    // Being noreturn, it lets flag, choice and expression end in a call to it without returning a
    // value.
    [[noreturn]] void fail(const QString& message) const {
        QString m = message;
        // The line number is added only outside bands and objects, where there is no name to find
        // the place by.
        if (xml && band.isEmpty() && object.isEmpty())
            m = QStringLiteral("строка %1: %2").arg(xml->lineNumber()).arg(message);
        throw VlmError(ReportTemplate::errorText(templateName, band, object, m));
    }
};

// Typed access to the attributes of one element. Each read marks the name as used even when the
// attribute is absent, so checkAllUsed knows the full set the element accepts. It refers to the
// context, which has to outlive it.
class Attributes {
public:
    Attributes(const QXmlStreamAttributes& a, const Context& ctx, const QString& element)
        : m_attrs(a), m_ctx(ctx), m_element(element) {}

    // Does not mark the name as used; a read has to follow for that.
    bool has(const char* name) const { return m_attrs.hasAttribute(QLatin1String(name)); }

    // The default stands in for an absent attribute only: one that is present but empty gives an
    // empty string.
    QString text(const char* name, const QString& def = QString()) {
        m_used.insert(QLatin1String(name));
        return has(name) ? m_attrs.value(QLatin1String(name)).toString() : def;
    }

    // An absent attribute gives the default, but a present one has to be a number: an empty value
    // fails instead of falling back to the default.
    double number(const char* name, double def) {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return def;
        }
        QString s = text(name).trimmed();
        // A decimal comma is accepted as well: "12,5" becomes "12.5" and reads as 12.5.
        s.replace(QLatin1Char(','), QLatin1Char('.'));
        bool ok = false;
        const double v = s.toDouble(&ok);
        if (!ok)
            m_ctx.fail(QStringLiteral("атрибут %1: %2 не является числом")
                           .arg(QLatin1String(name), quotedText(s, u'"', u'"')));
        return v;
    }

    // A value starting with a bracket is kept as an expression, and its constant stays 0; anything
    // else has to be a plain number. So "[W / 2]" fills expr, and "12.5" fills value and leaves
    // expr null.
    ReportNumber size(const char* name, double def) {
        ReportNumber n;
        const QString s = text(name).trimmed();
        if (s.startsWith(QLatin1Char('['))) {
            n.expr = expression(name);
            return n;
        }
        // An absent attribute also gets here, because its text is empty, and number then returns
        // the default.
        n.value = number(name, def);
        return n;
    }

    bool flag(const char* name, bool def) {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return def;
        }
        // Case and outer spaces do not matter, but a word outside the two lists is an error, not
        // false.
        const QString s = text(name).trimmed().toLower();
        if (s == QLatin1String("true") || s == QLatin1String("1") || s == QLatin1String("yes"))
            return true;
        if (s == QLatin1String("false") || s == QLatin1String("0") || s == QLatin1String("no"))
            return false;
        m_ctx.fail(QStringLiteral("атрибут %1: ожидается true или false").arg(QLatin1String(name)));
    }

    // There are three outcomes besides an error: the default when absent, an invalid QColor for
    // "none", and the colour itself. Callers can therefore tell "none" from a missing attribute if
    // their default is a valid colour.
    QColor color(const char* name, const QColor& def) {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return def;
        }
        const QString s = text(name).trimmed();
        if (s.compare(QLatin1String("none"), Qt::CaseInsensitive) == 0)
            return QColor();
        // An unknown name also comes back as an invalid colour, so "none" has to be handled before
        // this check.
        const QColor c = QColor::fromString(s);
        if (!c.isValid())
            m_ctx.fail(QStringLiteral("атрибут %1: неизвестный цвет \"%2\"").arg(QLatin1String(name), s));
        return c;
    }

    // One of the listed words (compared without case); returns its index.
    int choice(const char* name, std::initializer_list<const char*> words, int def) {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return def;
        }
        const QString s = text(name).trimmed();
        int i = 0;
        // Callers cast the index straight to an enum, so the words have to stand in the order of
        // its enumerators. With left, center, right, justify the word "Right" gives 2, which is
        // ReportHAlign::Right. A new enumerator needs its word at the same place.
        for (const char* w : words) {
            if (s.compare(QLatin1String(w), Qt::CaseInsensitive) == 0)
                return i;
            ++i;
        }
        m_ctx.fail(QStringLiteral("атрибут %1: недопустимое значение \"%2\"").arg(QLatin1String(name), s));
    }

    // An expression written with or without its enclosing brackets.
    ReportExprPtr expression(const char* name) {
        if (!has(name)) {
            m_used.insert(QLatin1String(name));
            return nullptr;
        }
        QString s = text(name).trimmed();
        // A blank attribute counts as no expression, the same as an absent one; callers test for
        // null.
        if (s.isEmpty())
            return nullptr;
        try {
            return ReportExpression::parse(s);
        } catch (const ReportExprError& e) {
            // The parser's error knows nothing of the template, so it is thrown again as a
            // VlmError with the band and object names.
            m_ctx.fail(e.message());
        }
    }

    // Has to run after the last read of the element, since a name not yet asked for counts as
    // unknown. This also refuses attributes that belong to another kind of object, such as align
    // on a line.
    void checkAllUsed() const {
        for (const QXmlStreamAttribute& a : m_attrs) {
            if (!m_used.contains(a.name().toString()))
                m_ctx.fail(QStringLiteral("неизвестный атрибут %1 элемента <%2>")
                               .arg(a.name().toString(), m_element));
        }
    }

private:
    QXmlStreamAttributes m_attrs;
    const Context& m_ctx;
    QString m_element;
    QSet<QString> m_used;
};

// The font passed in supplies the defaults: an attribute that is absent leaves its field as the
// caller set it.
void readFont(Attributes& a, ReportFont& f) {
    f.family = a.text("fontName", f.family);
    f.size = a.number("fontSize", f.size);
    f.bold = a.flag("bold", f.bold);
    f.italic = a.flag("italic", f.italic);
    f.underline = a.flag("underline", f.underline);
    f.color = a.color("color", f.color);
}

// Sides are a comma-separated list, so "left, bottom" sets two of them. The word "none" works only
// on its own; inside a list it is an unknown side, and so is the empty piece after a trailing
// comma.
void readFrame(Attributes& a, ReportFrame& f, const Context& ctx) {
    const QString sides = a.text("frame").trimmed().toLower();
    if (!sides.isEmpty() && sides != QLatin1String("none")) {
        for (const QString& raw : sides.split(QLatin1Char(','))) {
            const QString s = raw.trimmed();
            if (s == QLatin1String("all"))
                f.left = f.top = f.right = f.bottom = true;
            else if (s == QLatin1String("left"))
                f.left = true;
            else if (s == QLatin1String("top"))
                f.top = true;
            else if (s == QLatin1String("right"))
                f.right = true;
            else if (s == QLatin1String("bottom"))
                f.bottom = true;
            else
                ctx.fail(QStringLiteral("атрибут frame: неизвестная сторона \"%1\"").arg(s));
        }
    }
    // Width and colour are read even when no side is set, so that giving them without a frame is
    // not an unknown attribute.
    f.width = a.number("frameWidth", f.width);
    f.color = a.color("frameColor", f.color);
}

// Expects the reader on a start element and leaves it on the matching end element. The first end
// element met has to be the right one, because a nested element is an error. Text may arrive in
// several pieces, for instance around an XML comment, and is joined.
QString elementText(QXmlStreamReader& xml, const Context& ctx) {
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isCharacters())
            text += xml.text();
        else if (xml.isEndElement())
            return text;
        else if (xml.isStartElement())
            ctx.fail(QStringLiteral("элемент <%1> не может содержать <%2>")
                         .arg(ctx.object.isEmpty() ? QStringLiteral("variable") : ctx.object,
                              xml.name().toString()));
    }
    // Reached when the XML breaks off or is malformed. The partial text is returned, and the final
    // check in fromXml reports the reader's error unless parsing that text fails first.
    return text;
}

// Builds one object from the element the reader stands on. The type decides which attributes are
// accepted and whether the element's inner text is used or skipped.
std::shared_ptr<ReportObject> readObject(QXmlStreamReader& xml, Context& ctx, const ReportFont& defaultFont,
                                         int index) {
    static const struct {
        const char* element;
        ReportObjectType type;
    } kinds[] = {{"memo", ReportObjectType::Memo},
                 {"picture", ReportObjectType::Picture},
                 {"line", ReportObjectType::Line},
                 {"shape", ReportObjectType::Shape},
                 {"barcode", ReportObjectType::Barcode}};
    const QString element = xml.name().toString();
    auto o = std::make_shared<ReportObject>();
    bool known = false;
    for (const auto& k : kinds) {
        if (element == QLatin1String(k.element)) {
            o->type = k.type;
            known = true;
        }
    }
    if (!known)
        ctx.fail(QStringLiteral("неизвестный элемент <%1>").arg(element));
    // Copied while the reader is still on the start element; it has no attributes to give once the
    // text has been read.
    const QXmlStreamAttributes attrs = xml.attributes();
    // The name is looked up directly, before the other attributes, so that an error in any of them
    // already names the object.
    o->name = attrs.value(QLatin1String("name")).toString();
    // The index counts the objects of the whole report, named or not: an unnamed memo that is the
    // fifth object becomes "memo5".
    if (o->name.isEmpty())
        o->name = element + QString::number(index);
    ctx.object = o->name;
    Attributes a(attrs, ctx, element);
    // Read again only to mark the name as used; without this checkAllUsed would refuse it.
    a.text("name");
    o->x = a.size("x", 0);
    o->y = a.size("y", 0);
    o->width = a.size("width", 0);
    o->height = a.size("height", 0);
    o->visible = a.expression("visible");
    o->font = defaultFont;

    // The text that is split into parts below. Lines and shapes leave it empty and so get no
    // parts.
    QString source;
    switch (o->type) {
    case ReportObjectType::Memo:
        readFont(a, o->font);
        o->align = static_cast<ReportHAlign>(a.choice("align", {"left", "center", "right", "justify"}, 0));
        o->valign = static_cast<ReportVAlign>(a.choice("valign", {"top", "center", "bottom"}, 0));
        o->wordWrap = a.flag("wordWrap", true);
        o->stretch = a.flag("stretch", false);
        o->numberFormat = a.text("format");
        o->dateFormat = a.text("dateFormat");
        readFrame(a, o->frame, ctx);
        // The default is an invalid colour, which means transparent.
        o->fill = a.color("fill", QColor());
        source = elementText(xml, ctx);
        break;
    case ReportObjectType::Picture:
        source = a.text("file");
        // Without the attribute the index is 1, keepAspect, the same as the field's own default.
        o->pictureMode = static_cast<ReportPictureMode>(a.choice("mode", {"stretch", "keepAspect"}, 1));
        readFrame(a, o->frame, ctx);
        // Moves to the picture's end element, ignoring any content. If the reader stayed on the
        // start element, readBand's loop would take this end element for the band's and drop the
        // objects that follow.
        xml.skipCurrentElement();
        break;
    case ReportObjectType::Line:
        o->lineWidth = a.number("lineWidth", o->lineWidth);
        o->lineColor = a.color("color", o->lineColor);
        o->lineStyle = static_cast<ReportLineStyle>(a.choice("style", {"solid", "dash", "dot"}, 0));
        o->stretch = a.flag("stretch", false);
        xml.skipCurrentElement();
        break;
    case ReportObjectType::Shape:
        o->shape = static_cast<ReportShapeKind>(a.choice("kind", {"rectangle", "roundRect", "ellipse"}, 0));
        o->lineWidth = a.number("lineWidth", o->lineWidth);
        o->lineColor = a.color("color", o->lineColor);
        o->fill = a.color("fill", QColor());
        o->stretch = a.flag("stretch", false);
        xml.skipCurrentElement();
        break;
    case ReportObjectType::Barcode: {
        const QString kind = a.text("type", QStringLiteral("code128"));
        if (!ReportBarcode::typeFromName(kind, o->barcode))
            ctx.fail(QStringLiteral("неизвестный тип штрихкода \"%1\"").arg(kind));
        o->showText = a.flag("showText", true);
        o->moduleWidth = a.number("moduleWidth", 0);
        // Set before readFont, so a barcode's text is 8 points unless it has its own fontSize; the
        // report's size does not apply to it, though its family does.
        o->font.size = 8;
        readFont(a, o->font);
        source = a.text("text");
        // Read even when the text attribute is given, because this also moves the reader to the
        // end element. The attribute wins over the inner text.
        const QString inner = elementText(xml, ctx);
        if (source.isEmpty())
            source = inner;
        break;
    }
    }
    // Only here has the branch for the object's type asked for all its attributes.
    a.checkAllUsed();
    o->source = source;
    try {
        // Picture file names and barcode texts are split like memo texts, so they may contain
        // [expressions] too.
        o->parts = ReportTemplate::parseText(source);
    } catch (const ReportExprError& e) {
        ctx.fail(e.message());
    }
    // Otherwise a later error in the band or page would be blamed on this object.
    ctx.object.clear();
    return o;
}

// Reads a band and its objects, leaving the reader on the band's end element. The object counter
// is shared by reference and runs on from band to band; the band's own number is already counted
// by the caller.
std::shared_ptr<ReportBand> readBand(QXmlStreamReader& xml, Context& ctx, const ReportFont& defaultFont,
                                     int& objectIndex, int bandIndex) {
    auto b = std::make_shared<ReportBand>();
    const QXmlStreamAttributes attrs = xml.attributes();
    b->name = attrs.value(QLatin1String("name")).toString();
    if (b->name.isEmpty())
        b->name = QStringLiteral("band%1").arg(bandIndex);
    // Set before the attributes are read, so that their errors name the band.
    ctx.band = b->name;
    Attributes a(attrs, ctx, QStringLiteral("band"));
    a.text("name");
    // Checked separately because choice would take an absent type for its default, 0, and quietly
    // make the band a report title.
    if (!a.has("type"))
        ctx.fail(QStringLiteral("не указан тип полосы (type)"));
    // The words follow the order of ReportBandType: "groupHeader" is at index 4, as GroupHeader
    // is.
    b->type =
        static_cast<ReportBandType>(a.choice("type",
                                             {"reportTitle", "pageHeader", "masterData", "detailData",
                                              "groupHeader", "groupFooter", "pageFooter", "reportSummary"},
                                             0));
    // A plain number only; unlike an object's height, it cannot be an expression.
    b->height = a.number("height", 0);
    b->dataset = a.text("dataset").trimmed();
    b->condition = a.expression("condition");
    b->group = a.text("group").trimmed();
    b->newPageAfter = a.flag("newPageAfter", false);
    b->onFirstPage = a.flag("onFirstPage", true);
    b->keepWithNext = a.flag("keepWithNext", false);
    b->repeatOnNewPage = a.flag("repeatOnNewPage", false);
    b->visible = a.expression("visible");
    a.checkAllUsed();
    // A blank condition is refused too, since it is read as null.
    if (b->type == ReportBandType::GroupHeader && !b->condition)
        ctx.fail(QStringLiteral("у заголовка группы нет условия (condition)"));
    while (xml.readNextStartElement())
        b->objects.push_back(readObject(xml, ctx, defaultFont, ++objectIndex));
    // From here on errors belong to the page again and carry a line number.
    ctx.band.clear();
    return b;
}

// Fills the page in place. The paper size is settled in steps, each of which may change the result
// of the one before: named size, explicit width and height, orientation. The margins are checked
// last, against the final size.
void readPage(QXmlStreamReader& xml, Context& ctx, const ReportFont& defaultFont, ReportPage& p,
              int& objectIndex, int& bandIndex) {
    Attributes a(xml.attributes(), ctx, QStringLiteral("page"));
    // Portrait sizes in millimetres.
    static const struct {
        const char* name;
        double w, h;
    } sizes[] = {{"A3", 297, 420},
                 {"A4", 210, 297},
                 {"A5", 148, 210},
                 {"Letter", 215.9, 279.4},
                 {"Legal", 215.9, 355.6}};
    const QString size = a.text("size", QStringLiteral("A4")).trimmed();
    bool found = false;
    for (const auto& s : sizes) {
        if (size.compare(QLatin1String(s.name), Qt::CaseInsensitive) == 0) {
            p.width = s.w;
            p.height = s.h;
            found = true;
        }
    }
    if (!found)
        ctx.fail(QStringLiteral("неизвестный размер страницы \"%1\"").arg(size));
    // Either side may be given alone; the other then keeps the value of the named size.
    p.width = a.number("width", p.width);
    p.height = a.number("height", p.height);
    const bool landscape = a.choice("orientation", {"portrait", "landscape"}, 0) == 1;
    // The orientation has the last word, also over an explicit width and height. A4 as landscape
    // starts as 210 x 297 and is swapped to 297 x 210; a width of 300 and a height of 200 without
    // an orientation count as portrait and become 200 x 300.
    if (landscape != (p.width > p.height))
        std::swap(p.width, p.height);
    p.marginLeft = a.number("marginLeft", p.marginLeft);
    p.marginTop = a.number("marginTop", p.marginTop);
    p.marginRight = a.number("marginRight", p.marginRight);
    p.marginBottom = a.number("marginBottom", p.marginBottom);
    a.checkAllUsed();
    // Margins are not swapped with the sides: the left margin stays the left one on a landscape
    // page.
    if (p.width <= p.marginLeft + p.marginRight || p.height <= p.marginTop + p.marginBottom)
        ctx.fail(QStringLiteral("поля не оставляют места на странице"));
    // Band numbers run on across pages, so unnamed bands on different pages get different default
    // names.
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("band"))
            ctx.fail(
                QStringLiteral("неизвестный элемент <%1> (ожидается <band>)").arg(xml.name().toString()));
        p.bands.push_back(readBand(xml, ctx, defaultFont, objectIndex, ++bandIndex));
    }
}

// An expression that is not set mentions nothing.
bool anyMentions(const ReportExprPtr& e, const QString& name) {
    return e && ReportExpression::mentions(*e, name);
}

// Looks through each place in the tree that holds an expression: variables, band conditions,
// visibility, positions and sizes, and text parts. A new expression field has to be added here, or
// usesTotalPages can stay false although that field uses the name.
bool templateMentions(const ReportTemplate& t, const QString& name) {
    for (const ReportTemplateVariable& v : t.variables)
        if (anyMentions(v.expr, name))
            return true;
    for (const ReportPage& p : t.pages) {
        for (const auto& b : p.bands) {
            if (anyMentions(b->condition, name) || anyMentions(b->visible, name))
                return true;
            for (const auto& o : b->objects) {
                if (anyMentions(o->visible, name) || anyMentions(o->x.expr, name) ||
                    anyMentions(o->y.expr, name) || anyMentions(o->width.expr, name) ||
                    anyMentions(o->height.expr, name))
                    return true;
                for (const ReportTextPart& part : o->parts)
                    if (anyMentions(part.expr, name))
                        return true;
            }
        }
    }
    return false;
}

} // namespace

QString ReportTemplate::errorText(const QString& templateName, const QString& band, const QString& object,
                                  const QString& message) {
    // With no place to name, the message goes out without the prefix.
    if (templateName.isEmpty() && band.isEmpty() && object.isEmpty())
        return message;
    QString where = templateName.isEmpty() ? QStringLiteral("Ошибка в шаблоне")
                                           : QStringLiteral("Ошибка в шаблоне \"%1\"").arg(templateName);
    if (!band.isEmpty())
        where += QStringLiteral(", полоса \"%1\"").arg(band);
    if (!object.isEmpty())
        where += QStringLiteral(", объект \"%1\"").arg(object);
    return where + QStringLiteral(": ") + message;
}

// "Страница [PAGE#] из [TOTALPAGES]" gives four parts: the literal "Страница ", the expression
// PAGE#, the literal " из " and the expression TOTALPAGES. A closing bracket outside an expression
// is ordinary text. An empty text gives no parts.
QList<ReportTextPart> ReportTemplate::parseText(const QString& text) {
    QList<ReportTextPart> parts;
    QString literal;
    int i = 0;
    const int n = text.size();
    while (i < n) {
        const QChar c = text[i];
        if (c != QLatin1Char('[')) {
            literal += c;
            ++i;
            continue;
        }
        // Find the matching bracket, skipping quoted texts.
        int depth = 0;
        // Brackets may nest, so the expression ends where the depth is back at 0. Brackets inside
        // quotes do not count: "[A + ']']" ends at its last character.
        int k = i;
        QChar quote;
        for (; k < n; ++k) {
            const QChar d = text[k];
            // Inside quotes only the same quote character ends them, so an apostrophe within
            // double quotes is ordinary text.
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == QLatin1Char('\'') || d == QLatin1Char('"')) {
                quote = d;
            } else if (d == QLatin1Char('[')) {
                ++depth;
            } else if (d == QLatin1Char(']')) {
                if (--depth == 0)
                    break;
            }
        }
        // A quote left open ends here too, because the closing bracket after it was skipped as
        // quoted.
        if (k >= n)
            throw ReportExprError(QStringLiteral("нет закрывающей скобки в \"%1\"").arg(text.mid(i)));
        if (!literal.isEmpty()) {
            parts << ReportTextPart{literal, nullptr};
            literal.clear();
        }
        // Takes what lies between the brackets. In "Страница [PAGE#]" i is 9 and k is 15, so 5
        // characters are taken from position 10: "PAGE#".
        parts << ReportTextPart{QString(), ReportExpression::parse(text.mid(i + 1, k - i - 1))};
        i = k + 1;
    }
    if (!literal.isEmpty())
        parts << ReportTextPart{literal, nullptr};
    return parts;
}

// Reads the report element, then its variables and pages in whatever order they come. Throws
// VlmError at the first fault, so a partly filled template is not returned.
ReportTemplate ReportTemplate::fromXml(const QByteArray& data, const QString& name) {
    ReportTemplate t;
    t.name = name;
    QXmlStreamReader xml(data);
    Context ctx;
    ctx.templateName = name;
    ctx.xml = &xml;
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("report")) {
        // Malformed XML gets the reader's own message; a well-formed document with another root
        // element gets the one below.
        if (xml.hasError())
            ctx.fail(xml.errorString());
        ctx.fail(QStringLiteral("ожидается элемент <report>"));
    }
    ReportFont defaultFont;
    {
        Attributes a(xml.attributes(), ctx, QStringLiteral("report"));
        const QString own = a.text("name");
        // A name passed in wins over the report's own. The context takes the own name as well, so
        // that later errors can show it.
        if (t.name.isEmpty())
            t.name = ctx.templateName = own;
        // A fraction is cut off: 2.7 becomes 2, while 0.5 becomes 0 and is refused.
        t.copies = static_cast<int>(a.number("copies", 1));
        if (t.copies < 1)
            ctx.fail(QStringLiteral("число копий должно быть не меньше 1"));
        t.collate = a.flag("collate", true);
        // Only the family and size can be set for the whole report; bold or color on this element
        // is an unknown attribute.
        defaultFont.family = a.text("fontName", defaultFont.family);
        defaultFont.size = a.number("fontSize", defaultFont.size);
        a.checkAllUsed();
    }
    int objectIndex = 0, bandIndex = 0;
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("variables")) {
            while (xml.readNextStartElement()) {
                if (xml.name() != QLatin1String("variable"))
                    ctx.fail(QStringLiteral("неизвестный элемент <%1> (ожидается <variable>)")
                                 .arg(xml.name().toString()));
                Attributes a(xml.attributes(), ctx, QStringLiteral("variable"));
                ReportTemplateVariable v;
                v.name = a.text("name").trimmed();
                a.checkAllUsed();
                if (v.name.isEmpty())
                    ctx.fail(QStringLiteral("у переменной нет имени"));
                const QString body = elementText(xml, ctx).trimmed();
                try {
                    // An empty variable is parsed as an empty text literal, so each variable has
                    // an expression.
                    v.expr = ReportExpression::parse(body.isEmpty() ? QStringLiteral("''") : body);
                } catch (const ReportExprError& e) {
                    // The variable is named in the message itself, as the context has only bands
                    // and objects.
                    ctx.fail(QStringLiteral("переменная \"%1\": %2").arg(v.name, e.message()));
                }
                t.variables.push_back(v);
            }
        } else if (xml.name() == QLatin1String("page")) {
            // The page is filled inside the vector; the reference stays valid because readPage
            // does not add pages.
            t.pages.emplace_back();
            readPage(xml, ctx, defaultFont, t.pages.back(), objectIndex, bandIndex);
        } else {
            ctx.fail(QStringLiteral("неизвестный элемент <%1>").arg(xml.name().toString()));
        }
    }
    // Nothing may follow the report element.
    while (!xml.atEnd() && !xml.hasError())
        xml.readNext();
    // The loops above end on broken XML just as they do at an end element, so this check is what
    // keeps a cut-off document from passing as a shorter report.
    if (xml.hasError())
        ctx.fail(xml.errorString());
    // Needs the whole tree, so it comes last.
    t.usesTotalPages = templateMentions(t, QStringLiteral("TOTALPAGES"));
    return t;
}

// The file name becomes the template's name, ahead of the name written in the report. A directory,
// a missing file and one that cannot be opened all give the same message.
ReportTemplate ReportTemplate::loadFile(const QString& path) {
    QFile f(path);
    const QString name = QFileInfo(path).fileName();
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        throw VlmError(QStringLiteral("Не найден файл шаблона - ") + path);
    ReportTemplate t = fromXml(f.readAll(), name);
    t.fileName = path;
    return t;
}

// The text has to load through fromXml, so its attributes must stay among those the readers
// accept. The memos are 180 wide because A4's 210 less the margins of 20 and 10 leaves 180.
QString ReportTemplate::newTemplateXml() {
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<report fontName=\"Times New Roman\" fontSize=\"10\">\n"
        "  <page size=\"A4\" orientation=\"portrait\" marginLeft=\"20\" marginTop=\"10\" marginRight=\"10\" "
        "marginBottom=\"10\">\n"
        "    <band type=\"reportTitle\" name=\"Title\" height=\"12\">\n"
        "      <memo name=\"TitleText\" x=\"0\" y=\"0\" width=\"180\" height=\"10\" align=\"center\" "
        "bold=\"true\" fontSize=\"14\">Заголовок</memo>\n"
        "    </band>\n"
        "    <band type=\"pageFooter\" name=\"PageFooter\" height=\"8\">\n"
        "      <memo name=\"PageNumber\" x=\"0\" y=\"0\" width=\"180\" height=\"6\" align=\"right\">Страница "
        "[PAGE#] из [TOTALPAGES]</memo>\n"
        "    </band>\n"
        "  </page>\n"
        "</report>\n");
}
